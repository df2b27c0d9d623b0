#include "PdfText.h"

#include "PdfDocEncoding.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTime>

QString pdfCurrentDate()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate d = now.date();
    const QTime t = now.time();
    // The trailing Z says the time is UTC; without it readers take it as local time.
    return QString::asprintf("D:%d%02d%02d%02d%02d%02dZ", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

int utf16beToUtf8Capacity(int length)
{
    return length > 0 ? 3 * (length / 2) + 1 : 1;
}

void utf16beToUtf8(char* out, const unsigned char* in, int length)
{
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    const int units = length > 0 ? length / 2 : 0;
    for (int i = 0; i < units; ++i) {
        unsigned int c = (unsigned(in[2 * i]) << 8) | in[2 * i + 1];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const unsigned int low = (unsigned(in[2 * i + 2]) << 8) | in[2 * i + 3];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                const unsigned int cp = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
                *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
                *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                ++i;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;   // unpaired surrogate
        // U+0000 is dropped: the output ends at its first zero byte, and a
        // two-byte form of it would read back as replacement characters.
        if (c == 0) continue;
        if (c <= 127) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c <= 2047) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    *o = 0;
}

QString pdfTextStringToText(const QByteArray& bytes)
{
    const int n = int(bytes.size());
    const unsigned char* u = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (n >= 2 && u[0] == 0xFE && u[1] == 0xFF) {
        // The whole string is converted, whatever its length.
        QByteArray utf8(utf16beToUtf8Capacity(n - 2), '\0');
        utf16beToUtf8(utf8.data(), u + 2, n - 2);
        return QString::fromUtf8(utf8.constData());
    }
    if (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        QString text = QString::fromUtf8(bytes.constData() + 3, n - 3);
        text.remove(QChar(0));
        return text;
    }
    const int zero = int(bytes.indexOf('\0'));
    return pdfDocEncodingToText(bytes.constData(), zero >= 0 ? zero : n);
}

int pdfVersionNumber(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot + 1 >= text.size())
        return 0;
    bool majorOk = false, minorOk = false;
    const int major = text.left(dot).toInt(&majorOk);
    const int minor = text.mid(dot + 1).toInt(&minorOk);
    if (!majorOk || !minorOk || major < 1 || major > 9 || minor < 0 || minor > 99)
        return 0;
    return major * 100 + minor;
}

QByteArray md5OfText(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) bytes.append(char(ch.unicode() & 0xFF));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QString makeDocumentIdText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    QString seed = "D:";
    seed += QString::asprintf("%4d", d.year()).replace(' ', '0');
    seed += QString::asprintf("%2d", d.month()).replace(' ', '0');
    seed += QString::asprintf("%2d", d.day()).replace(' ', '0');
    seed += now.time().toString("hh:mm:ss").remove(':');
    seed += "m_fileName";
    seed += "Inkfold";
    // The time alone repeats for files saved in the same second, and the
    // identifier goes into the encryption key: equal identifiers with equal
    // passwords would reuse one RC4 keystream. Random bytes make each unique.
    quint32 noise[4];
    QRandomGenerator::system()->fillRange(noise);
    seed += QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(noise), sizeof noise).toHex());
    // Every byte of the digest counts: a zero byte is a value like any other.
    const QByteArray digest = md5OfText(seed);
    return QString::fromLatin1(digest.toHex()).toUpper();
}
