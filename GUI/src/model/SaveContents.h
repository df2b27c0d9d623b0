#pragma once
// Writing an object's contents to a file the user names: an attachment's
// embedded file or an image object's picture. A write either replaces the
// target whole or leaves the folder as it was: nothing half-written, no
// stray temporary file.

#include <QByteArray>
#include <QString>

class QImage;

// The name a save dialog may propose for a file name taken from a document:
// its last path component ("/" and "\" both separate) without control
// characters; empty for "." and "..", and for a name that ends with a
// separator.
QString proposedFileName(const QString& storedName);

// Writes the bytes unchanged to path. False when the file could not be
// written whole; the target is then untouched.
bool writeFileContents(const QString& path, const QByteArray& bytes);

// Encodes the picture in format ("png", "bmp", ...) and writes it to path as
// writeFileContents does. False for a null picture or a failed encoding too.
bool writeImageFile(const QString& path, const QImage& image, const char* format);

// The text of the message that reports a failed write: "Can't save to the
// file:", then the path on its own line.
QString cantSaveMessage(const QString& path);
