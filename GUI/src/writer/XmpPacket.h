#pragma once
// The XMP metadata packet of a written file: title, subject, producer,
// keywords, creator tool and creation date, and, when asked for, the PDF/A-1
// identification (part 1, conformance A). The identification only states
// what the file claims; nothing here checks that the file conforms.

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct XmpFields {
    QString title;
    QString subject;
    QString producer;   // already defaulted by the caller
    QString keywords;
    QDateTime created;  // UTC
    bool pdfaIdentification = true;
};

// The packet bytes, from the opening to the closing xpacket instruction and
// its line feed, padded with 21 lines of 100 blanks.
QByteArray buildXmpPacket(const XmpFields& fields);

// UTF-8 of the text for XML element content: "&", "<" and ">" as entities,
// characters that XML 1.0 does not allow (most controls, lone surrogates,
// U+FFFE, U+FFFF) left out.
QByteArray xmlElementText(const QString& text);
