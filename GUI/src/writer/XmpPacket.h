#pragma once
// The XMP metadata packet of a written file: title, subject, author,
// producer, keywords, creator tool, creation and modification dates, and, when asked for, the PDF/A-1
// identification (part 1, conformance A). The identification only states
// what the file claims; nothing here checks that the file conforms.

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The program's own properties, as bits of XmpFields::asRead.
enum XmpOwnProperty : unsigned {
    XmpTitle = 1u << 0,        // dc:title
    XmpDescription = 1u << 1,  // dc:description
    XmpAuthor = 1u << 2,       // dc:creator
    XmpProducer = 1u << 3,     // pdf:Producer
    XmpKeywords = 1u << 4,     // pdf:Keywords
    XmpCreatorTool = 1u << 5,  // xmp:CreatorTool
    XmpCreateDate = 1u << 6,   // xmp:CreateDate
};

struct XmpFields {
    // Each text property is left out when empty.
    QString title;
    QString subject;
    QString producer;   // already defaulted by the caller
    QString keywords;
    QString author;     // dc:creator; left out when empty
    QString creator;    // the information dictionary's Creator: the creator tool; left out when empty
    QDateTime created;  // written with its zone: UTC, or the offset it was read with
    QDateTime modified; // the same; left out when not valid
    bool pdfaIdentification = true;
    // The own properties (XmpOwnProperty bits) the file's packet holds with
    // the values above: written as read among `kept`, not here.
    unsigned asRead = 0;
    // Further properties, kept from the file's own packet
    // (keptXmpProperties): written after the program's own.
    QByteArray kept;
};

// The properties of `packet` (a file's XMP) that the program does not
// write, as one rdf:Description with the namespaces they use: a PDF/A
// identification, rights, custom schemas... The title, description,
// creator, producer, keywords, creator tool and dates are the program's
// (and the identification too when `identification`), but for those
// `asRead` names (XmpOwnProperty bits), kept as they are. Claims the saved
// file cannot keep are left out: PDF/UA identification, and a PDF/A
// identification of a level that needs tags (conformance A), since a save
// writes no structure tree. Empty when nothing is left or the packet is not
// well-formed XML.
QByteArray keptXmpProperties(const QByteArray& packet, bool identification, unsigned asRead = 0);

// The time a PDF date text ("D:YYYYMMDDHHmmSSOHH'mm'", every part after the
// year optional) stands for, at the offset from UTC the text gives (UTC for
// "Z", for a text without a zone and for an offset past 14 hours); not valid
// when the text is not a date.
QDateTime pdfDateTime(const QString& text);

// The packet bytes, from the opening to the closing xpacket instruction and
// its line feed, padded with 21 lines of 100 blanks.
QByteArray buildXmpPacket(const XmpFields& fields);

// UTF-8 of the text for XML element content: "&", "<" and ">" as entities,
// characters that XML 1.0 does not allow (most controls, lone surrogates,
// U+FFFE, U+FFFF) left out.
QByteArray xmlElementText(const QString& text);
