/*
 * Writes the XMP packet of a saved file and carries over what an earlier packet held.
 * keptXmpProperties filters the old packet into one description element, which the caller hands on
 * as XmpFields::kept, and buildXmpPacket sets it behind the program's own properties. Both follow
 * the same XmpOwnProperty bits: a set bit makes the filter keep a property and the builder leave
 * it out, so both calls need the same mask, or a property comes out twice or is lost. pdfDateTime
 * turns PDF date texts into times that carry an offset, the form xmpDate needs to print a zone.
 */
#include "XmpPacket.h"

#include <QBuffer>
#include <QList>
#include <QPair>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdlib>

namespace {

bool xmlAllowed(char32_t c)
{
    // The gap between 0xD7FF and 0xE000 is the surrogate range: half a pair is not a character of
    // its own.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

QByteArray line(int blanks, const QByteArray& text)
{
    // The text goes in as it is, so values must already be escaped and in UTF-8.
    return QByteArray(blanks, ' ') + text + '\n';
}

// An XMP date: "yyyy-MM-ddThh:mm:ss" and the time's zone, "Z" for UTC or
// "+hh:mm" / "-hh:mm" for an offset from it. A time without a zone would be
// read as local time, another moment for every reader in another zone.
QByteArray xmpDate(const QDateTime& time)
{
    return time.toString(Qt::ISODate).toLatin1();
}

// The widest offset from UTC a zone has: 14 hours.
constexpr int kLargestZoneOffset = 14 * 3600;

// Properties are matched by namespace URI and not by prefix, since a packet may bind any prefix to
// these URIs.
const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kPdfaId = QStringLiteral("http://www.aiim.org/pdfa/ns/id/");
const QString kPdfuaId = QStringLiteral("http://www.aiim.org/pdfua/ns/id/");

// A property the packet the program writes holds itself (unless it is
// kept as read: `asRead`).
bool ownProperty(QStringView ns, QStringView name, bool identification, unsigned asRead)
{
    static const struct {
        const char* ns;
        const char* name;
        // With a bit of 0 no mask can keep the property: it counts as the program's own whatever
        // asRead holds.
        unsigned bit;
    } own[] = {{"http://purl.org/dc/elements/1.1/", "title", XmpTitle},
               {"http://purl.org/dc/elements/1.1/", "description", XmpDescription},
               {"http://purl.org/dc/elements/1.1/", "creator", XmpAuthor},
               {"http://ns.adobe.com/pdf/1.3/", "Producer", XmpProducer},
               {"http://ns.adobe.com/pdf/1.3/", "Keywords", XmpKeywords},
               {"http://ns.adobe.com/xap/1.0/", "CreatorTool", XmpCreatorTool},
               {"http://ns.adobe.com/xap/1.0/", "CreateDate", XmpCreateDate},
               {"http://ns.adobe.com/xap/1.0/", "ModifyDate", 0},
               {"http://ns.adobe.com/xap/1.0/", "MetadataDate", 0}};
    if (identification && ns == kPdfaId)
        return true;
    // For example, asRead = 5 (title and author): the title gives 5 & 1 = 1, so it is not the
    // program's and stays; the description gives 5 & 2 = 0, so it is dropped and left to
    // buildXmpPacket.
    for (const auto& p : own)
        if (ns == QLatin1String(p.ns) && name == QLatin1String(p.name))
            return (asRead & p.bit) == 0;
    return false;
}

// An rdf:Description: the elements directly inside it are properties.
bool isDescription(const QXmlStreamReader& in)
{
    return in.namespaceUri() == kRdf && in.name() == QLatin1String("Description");
}

// The element at the reader and what it holds, written as it is.
void copyElement(QXmlStreamReader& in, QXmlStreamWriter& out)
{
    // The reader must stand on a start element. Depth counts the open elements: for an element
    // with one child it goes 1, 2, 1, 0. At 0 the reader is left on the element's own end, so the
    // caller's next readNext moves on to what follows it.
    int depth = 0;
    while (!in.hasError()) {
        if (in.isStartElement()) {
            // Written by URI: the writer uses the prefix declared for it, or makes one up when
            // there is none.
            out.writeStartElement(in.namespaceUri().toString(), in.name().toString());
            for (const QXmlStreamAttribute& a : in.attributes()) {
                // An attribute without a prefix is in no namespace, even where a default namespace
                // is declared.
                if (a.namespaceUri().isEmpty())
                    out.writeAttribute(a.name().toString(), a.value().toString());
                else
                    out.writeAttribute(a.namespaceUri().toString(), a.name().toString(), a.value().toString());
            }
            ++depth;
        } else if (in.isEndElement()) {
            out.writeEndElement();
            if (--depth == 0)
                return;
        } else if (in.isCharacters() && !in.isWhitespace()) {
            // Text of blanks alone, mostly indentation between elements, is not copied, so a value
            // made only of blanks becomes empty.
            out.writeCharacters(in.text().toString());
        }
        if (in.atEnd())
            return;
        in.readNext();
    }
}

// Whether the packet claims a PDF/A level that needs a tagged file (a
// conformance of "A"), as an attribute or an element of a description.
bool claimsTaggedPdfA(const QByteArray& packet)
{
    // A pass of its own, because the conformance may stand behind other properties, while the
    // answer is needed before the first one is filtered.
    QXmlStreamReader in(packet);
    while (!in.atEnd() && !in.hasError()) {
        in.readNext();
        if (!in.isStartElement())
            continue;
        if (isDescription(in)) {
            // A missing attribute gives an empty value, which does not match. " a " does match, as
            // blanks and case are ignored.
            const QStringView level = in.attributes().value(kPdfaId, QStringLiteral("conformance"));
            if (level.trimmed().compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
                return true;
        } else if (in.namespaceUri() == kPdfaId && in.name() == QLatin1String("conformance")) {
            const QString level = in.readElementText(QXmlStreamReader::SkipChildElements);
            if (level.trimmed().compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

QByteArray keptXmpProperties(const QByteArray& packet, bool identification, unsigned asRead)
{
    // A save never writes a structure tree: a claim to PDF/UA, or to a PDF/A
    // level that needs tags, would be false of the saved file.
    const bool dropPdfA = identification || claimsTaggedPdfA(packet);
    // Both passes ask this, so a property is treated alike as attribute and as element. PDF/A goes
    // as a whole namespace: with conformance "A" the part is dropped too, while with "B" and no
    // identification of our own both stay.
    const auto dropped = [&](QStringView ns, QStringView name) {
        return ns == kPdfuaId || (dropPdfA && ns == kPdfaId) || ownProperty(ns, name, identification, asRead);
    };
    // First the namespaces and the properties given as attributes.
    QList<QPair<QString, QString>> namespaces;   // uri, prefix
    QList<QXmlStreamAttribute> attributes;
    {
        // Namespaces and attributes must be written before the first child element, and the writer
        // cannot go back, so they are collected in a pass of their own.
        QXmlStreamReader in(packet);
        while (!in.atEnd()) {
            in.readNext();
            if (!in.isStartElement())
                continue;
            for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations()) {
                bool known = false;
                // The first declaration wins. A prefix can be bound only once on the element
                // written, so a second URI under a taken prefix is left for the writer to name.
                for (const auto& n : std::as_const(namespaces))
                    known = known || n.first == d.namespaceUri() || n.second == d.prefix();
                if (!known && !d.prefix().isEmpty())
                    namespaces.append({d.namespaceUri().toString(), d.prefix().toString()});
            }
            if (!isDescription(in))
                continue;
            for (const QXmlStreamAttribute& a : in.attributes()) {
                const QStringView ns = a.namespaceUri();
                // rdf:about falls out here too; the description written below gets its own.
                if (ns.isEmpty() || ns == kRdf || dropped(ns, a.name()))
                    continue;
                attributes.append(a);
            }
        }
        // This pass reads to the end, so an error anywhere, even behind the last property,
        // discards everything before any output is made.
        if (in.hasError())
            return QByteArray();
    }
    QByteArray kept;
    QBuffer buffer(&kept);
    buffer.open(QIODevice::WriteOnly);
    // No document start is written: an XML declaration would not be allowed in the middle of the
    // packet this goes into.
    QXmlStreamWriter out(&buffer);
    out.writeNamespace(kRdf, QStringLiteral("rdf"));
    // The prefix "rdf" is bound just above and must not be bound again; "x" belongs to the wrapper
    // buildXmpPacket writes. Namespaces of dropped identifications are not declared either.
    for (const auto& n : std::as_const(namespaces))
        if (n.first != kRdf && n.second != QLatin1String("rdf") && n.second != QLatin1String("x")
            && n.first != kPdfuaId && !(dropPdfA && n.first == kPdfaId))
            out.writeNamespace(n.first, n.second);
    out.writeStartElement(kRdf, QStringLiteral("Description"));
    out.writeAttribute(kRdf, QStringLiteral("about"), QString());
    for (const QXmlStreamAttribute& a : std::as_const(attributes))
        out.writeAttribute(a.namespaceUri().toString(), a.name().toString(), a.value().toString());
    bool any = !attributes.isEmpty();
    // Then the properties given as elements, each with what it holds.
    QXmlStreamReader in(packet);
    bool inDescription = false;   // the reader is among a description's properties
    while (!in.atEnd() && !in.hasError()) {
        in.readNext();
        if (in.isStartElement()) {
            if (!inDescription) {
                inDescription = isDescription(in);
                continue;
            }
            if (dropped(in.namespaceUri(), in.name())) {
                // Skips to the element's end, so its children are not taken for properties.
                in.skipCurrentElement();
                continue;
            }
            copyElement(in, out);
            // Copying and skipping both consume whole properties, so a description nested in a
            // value never reaches this test: the end seen here is that of the outer one.
            any = true;
        } else if (in.isEndElement() && inDescription && isDescription(in)) {
            inDescription = false;
        }
    }
    // Without any property the result would be an empty description, so nothing is returned
    // instead.
    if (in.hasError() || !any)
        return QByteArray();
    out.writeEndElement();
    buffer.close();
    return kept;
}

QByteArray xmlElementText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair is kept whole: U+1F600 is the units D83D and DE00, and ++i steps over the second.
        // A high surrogate at the end of the text has no partner and is dropped below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || !xmlAllowed(c.unicode()))
            continue;
        // Each character is looked at once, so the "&" of an inserted entity is not escaped again.
        // Quotes stay as they are, which suits element content but not attribute values.
        if (c == u'&')
            kept += QStringLiteral("&amp;");
        else if (c == u'<')
            kept += QStringLiteral("&lt;");
        else if (c == u'>')
            kept += QStringLiteral("&gt;");
        else
            kept += c;
    }
    return kept.toUtf8();
}

QByteArray buildXmpPacket(const XmpFields& f)
{
    QByteArray p;
    // The three bytes are the UTF-8 byte order mark, by which a scanner learns the packet's
    // encoding.
    p += line(0, "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
    p += line(0, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">");
    p += line(1, "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
    // The same flag must go to keptXmpProperties, or an old identification stays beside this one.
    if (f.pdfaIdentification) {
        p += line(2, "<rdf:Description rdf:about=\"\"");
        p += line(6, "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">");
        p += line(3, "<pdfaid:part>1</pdfaid:part>");
        p += line(3, "<pdfaid:conformance>A</pdfaid:conformance>");
        p += line(2, "</rdf:Description>");
    }
    // A property is written when it has a value the file's packet does not
    // hold as it is.
    const auto wanted = [&f](unsigned bit, const QString& value) { return !(f.asRead & bit) && !value.isEmpty(); };
    // The test repeats the conditions inside, so that no empty description is written; a property
    // added to the group belongs in both places.
    if (wanted(XmpTitle, f.title) || wanted(XmpDescription, f.subject) || wanted(XmpAuthor, f.author)) {
        p += line(2, "<rdf:Description rdf:about=\"\"");
        p += line(5, "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">");
        if (wanted(XmpTitle, f.title)) {
            p += line(4, "<dc:title>");
            p += line(5, "<rdf:Alt>");
            // XMP holds titles and descriptions as language alternatives, hence the Alt list and
            // its default entry.
            p += line(6, "<rdf:li xml:lang=\"x-default\">" + xmlElementText(f.title) + "</rdf:li>");
            p += line(5, "</rdf:Alt>");
            p += line(4, "</dc:title>");
        }
        if (wanted(XmpDescription, f.subject)) {
            p += line(4, "<dc:description>");
            p += line(8, "<rdf:Alt>");
            p += line(9, "<rdf:li xml:lang=\"x-default\">" + xmlElementText(f.subject) + "</rdf:li>");
            p += line(8, "</rdf:Alt>");
            p += line(7, "</dc:description>");
        }
        if (wanted(XmpAuthor, f.author)) {
            p += line(4, "<dc:creator>");
            p += line(5, "<rdf:Seq>");
            // The author text is one list entry, even when it names several people.
            p += line(6, "<rdf:li>" + xmlElementText(f.author) + "</rdf:li>");
            p += line(5, "</rdf:Seq>");
            p += line(4, "</dc:creator>");
        }
        p += line(2, "</rdf:Description>");
    }
    if (wanted(XmpProducer, f.producer) || wanted(XmpKeywords, f.keywords)) {
        p += line(2, "<rdf:Description rdf:about=\"\"");
        p += line(5, "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">");
        if (wanted(XmpProducer, f.producer))
            p += line(3, "<pdf:Producer>" + xmlElementText(f.producer) + "</pdf:Producer>");
        if (wanted(XmpKeywords, f.keywords))
            p += line(3, "<pdf:Keywords>" + xmlElementText(f.keywords) + "</pdf:Keywords>");
        p += line(2, "</rdf:Description>");
    }
    p += line(2, "<rdf:Description rdf:about=\"\"");
    p += line(4, "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">");
    if (wanted(XmpCreatorTool, f.creator))
        p += line(3, "<xmp:CreatorTool>" + xmlElementText(f.creator) + "</xmp:CreatorTool>");
    // Only the bit decides here, the time is not tested: it must be valid unless the bit is set.
    if (!(f.asRead & XmpCreateDate))
        p += line(3, "<xmp:CreateDate>" + xmpDate(f.created) + "</xmp:CreateDate>");
    if (f.modified.isValid())
        p += line(3, "<xmp:ModifyDate>" + xmpDate(f.modified) + "</xmp:ModifyDate>");
    p += line(2, "</rdf:Description>");
    // Inserted without escaping, since it is XML already and declares the prefixes it uses.
    if (!f.kept.isEmpty())
        p += line(2, f.kept);
    p += line(1, "</rdf:RDF>");
    p += line(0, "</x:xmpmeta>");
    // 21 lines of 101 bytes with their line feeds, 2121 in all: room for an editor to enlarge the
    // packet in place, which the "w" in the closing instruction permits.
    for (int i = 0; i < 21; ++i)
        p += line(100, QByteArray());
    p += line(0, "<?xpacket end=\"w\"?>");
    return p;
}

QDateTime pdfDateTime(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("D:")))
        t = t.mid(2);
    int pos = 0;
    // The next `digits` characters as a number; fallback when they are not there.
    auto field = [&](int digits, int fallback) {
        // A part that is missing leaves pos where it was. "D:202403" gives year 2024 and month 3,
        // then day 1 and 00:00:00 from the fallbacks.
        if (pos + digits > t.size())
            return fallback;
        bool ok = false;
        const int v = t.mid(pos, digits).toInt(&ok);
        if (!ok)
            return fallback;
        pos += digits;
        return v;
    };
    const int year = field(4, -1);
    if (year < 0)
        return QDateTime();
    // Each call moves pos, so the order of these declarations is the order of the parts in the
    // text.
    const int month = field(2, 1), day = field(2, 1), hour = field(2, 0), minute = field(2, 0), second = field(2, 0);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // A part out of range, such as month 13 or February 30, makes the whole text invalid; it is
    // not rolled over.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    int offset = 0;
    if (pos < t.size() && (t[pos] == QLatin1Char('+') || t[pos] == QLatin1Char('-'))) {
        const int sign = t[pos] == QLatin1Char('-') ? -1 : 1;
        ++pos;
        const int oh = field(2, 0);
        // The apostrophe is optional: "+05'30'" and "+0530" both give 5 * 3600 + 30 * 60 = 19800
        // seconds.
        if (pos < t.size() && t[pos] == QLatin1Char('\''))
            ++pos;
        const int om = field(2, 0);
        // The sign covers hours and minutes: "-03'30'" is -12600. An offset of "+15'00'" is 54000,
        // past the limit of 50400, so 12:00 becomes 21:00 UTC of the day before.
        offset = sign * (oh * 3600 + om * 60);
    }
    // The wall time at that offset, which it keeps; an offset past the
    // zones there are turns it into UTC.
    if (offset == 0 || std::abs(offset) > kLargestZoneOffset)
        return QDateTime(date, time, Qt::UTC).addSecs(-offset);
    // 14:30 at 19800 stays 14:30 and is printed with "+05:30", the same moment as 09:00 UTC.
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}
