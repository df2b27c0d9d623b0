#pragma once
#include <QString>
#include <QStringList>
// print FILE OUT.pdf [--pages A-B]: the editor's print road, headless.
// args holds what follows the command name.
// Exit 0 written, 1 password, 2 unreadable, 4 usage, 5 nothing written.
int inspectPrint(int argc, char** argv, const QStringList& args, const QString& password);
