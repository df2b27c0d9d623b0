#pragma once
#include <QString>
#include <QStringList>
// export-image FILE OUTBASE --format bmp|png|jpg|tif [--dpi D] [--pages A-B]
// [--compression 0-4] [--quality Q] [--multipage]: the image export of the
// editor, headless. args holds what follows the command name.
// Exit 0 written, 1 password, 2 unreadable, 4 usage, 5 a file not written.
int inspectExportImage(int argc, char** argv, const QStringList& args, const QString& password);
