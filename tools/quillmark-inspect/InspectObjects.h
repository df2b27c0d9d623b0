#pragma once
#include <QString>
// The objects command: 0 printed, 1 password needed or wrong, 2 unreadable.
// onlyPage counts from 1; 0 prints every page.
int inspectObjects(int argc, char** argv, const QString& file, const QString& password, int onlyPage);
