#pragma once
// Small file, path, number, user and folder functions shared across the
// editor. Both "/" and "\" count as path separators.

#include <QString>

// Whether a file of that name exists; false for an empty path.
bool fileExists(const QString& path);

// Deletes the file; a missing or protected file is left alone silently.
void removeFile(const QString& path);

// The text after the last separator; the whole text without one; empty
// when the path ends with a separator.
QString fileNameOfPath(QString path);

// The path without its file name, so the folder with its trailing
// separator; empty without a separator; the path itself when it ends with one.
QString folderOfPath(QString path);

// Decimal value of text; 0 for text that is not a decimal int (empty,
// trailing letters, out of range).
int stringToInt(const QString& text);

// Decimal text of value, "-" first when negative.
QString intToString(int value);

// The USER environment variable as text; a null string when unset.
QString currentUserName();

// The desktop's temporary-files folder followed by "/".
QString tempDirPath();
