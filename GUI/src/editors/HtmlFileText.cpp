#include "HtmlFileText.h"

#include <QStringDecoder>

QString decodeHtmlBytes(const QByteArray& bytes)
{
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Latin1);
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    // UTF-8 is also the answer when the file declares nothing; bytes that are
    // not UTF-8 then come from an 8-bit editor and read as Latin-1.
    if (decoder.hasError() && encoding == QStringConverter::Utf8)
        return QString::fromLatin1(bytes);
    return text;
}
