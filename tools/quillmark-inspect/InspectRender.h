#pragma once
#include <QString>
// The render command: page onlyPage (from 1) painted by the page painter at
// dpi dots per inch into the PNG outFile. 0 written, 1 password needed or
// wrong, 2 unreadable, 3 no such page, 5 the image could not be written.
int inspectRender(int argc, char** argv, const QString& file, const QString& password, int onlyPage, double dpi,
                  const QString& outFile);
