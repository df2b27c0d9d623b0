#pragma once
#include <QString>
// The outline command: opens the file through the loader, runs the page
// loop, and prints the bookmark tree and the attachments panel as JSON.
// 0 printed, 1 password needed or wrong, 2 unreadable.
int inspectOutline(int argc, char** argv, const QString& file, const QString& password);
