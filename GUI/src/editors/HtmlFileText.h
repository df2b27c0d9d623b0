#pragma once
// Reading the text of an HTML file the user opens in the formatted-text
// window. The encoding is the one a byte-order mark or the file's <meta>
// charset names; a charset this program cannot decode reads as Latin-1, and
// so does a file that declares nothing and is not valid UTF-8.

#include <QByteArray>
#include <QString>

QString decodeHtmlBytes(const QByteArray& bytes);
