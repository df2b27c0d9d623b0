/*
 * Streams through an XMP packet and collects the document properties it recognises into a PdfInfo.
 * The main loop matches attributes and child elements of an rdf:Description against one table,
 * whose rows name the setter and tell whether the text is a date. Element values are gathered by a
 * helper that consumes the whole element, so the loop goes on at the next sibling. Merging the
 * result into existing information is a separate step that touches empty fields only.
 */
#include "XmpInfo.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kXmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kPdf = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
const QString kXmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");

// One row of the lookup table. `ns` is a reference, so it must bind to a string that outlives the
// table, as the constants above do.
struct Property {
    const QString& ns;
    const char* name;
    void (PdfInfo::*set)(const QString&);
    bool date;
};

// The names cross over: dc:creator fills the author, while xmp:CreatorTool fills the creator.
const Property kProperties[] = {
    {kDc, "title", &PdfInfo::setTitle, false},
    {kDc, "creator", &PdfInfo::setAuthor, false},
    {kDc, "description", &PdfInfo::setSubject, false},
    {kPdf, "Keywords", &PdfInfo::setKeywords, false},
    {kXmp, "CreatorTool", &PdfInfo::setCreator, false},
    {kPdf, "Producer", &PdfInfo::setProducer, false},
    {kXmp, "CreateDate", &PdfInfo::setCreationDate, true},
    {kXmp, "ModifyDate", &PdfInfo::setModDate, true},
};

const Property* propertyOf(QStringView ns, QStringView name)
{
    for (const Property& p : kProperties)
        if (ns == p.ns && name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

// The text of the property element at the reader, read to its end: a
// simple value, the x-default (else first) item of a language alternative,
// or the items of a list joined.
QString propertyText(QXmlStreamReader& in)
{
    QString direct, chosen;
    QStringList items;
    bool alternatives = false, haveDefault = false;
    // Counts open elements, the property itself being 1, so its own end tag brings the count to 0
    // and ends the loop.
    int depth = 1;
    while (depth > 0 && !in.atEnd() && !in.hasError()) {
        in.readNext();
        if (in.isStartElement()) {
            if (in.namespaceUri() == kRdf && in.name() == QLatin1String("Alt"))
                alternatives = true;
            if (in.namespaceUri() == kRdf && in.name() == QLatin1String("li")) {
                const QString lang = in.attributes().value(kXmlNs, QStringLiteral("lang")).toString();
                // Reads up to and including the item's end tag; that tag never reaches the loop,
                // so depth must not be raised for the item.
                const QString text = in.readElementText(QXmlStreamReader::IncludeChildElements);
                if (lang == QLatin1String("x-default") && !haveDefault) {
                    chosen = text;
                    haveDefault = true;
                }
                items.append(text);
                continue;
            }
            ++depth;
        } else if (in.isEndElement()) {
            --depth;
        } else if (in.isCharacters() && depth == 1) {
            // Depth 1 keeps out the white space between the tags of a container.
            direct += in.text();
        }
    }
    // For example, an Alt of "Titel" (de) and "Title" (x-default) gives "Title"; a list of "Ann"
    // and "Bob" gives "Ann; Bob".
    if (haveDefault)
        return chosen;
    if (!items.isEmpty())
        return alternatives ? items.first() : items.join(QStringLiteral("; "));
    return direct.trimmed();
}

void setProperty(PdfInfo& info, const Property& p, const QString& text)
{
    // An unreadable date turns into an empty value and is dropped like empty text, so neither
    // reaches the setter.
    const QString value = p.date ? xmpDateToPdfDate(text) : text;
    if (!value.isEmpty())
        (info.*p.set)(value);
}

} // namespace

PdfInfo xmpDocumentInfo(const QByteArray& packet)
{
    PdfInfo info;
    QXmlStreamReader in(packet);
    bool inDescription = false;
    while (!in.atEnd() && !in.hasError()) {
        in.readNext();
        if (in.isStartElement()) {
            if (in.namespaceUri() == kRdf && in.name() == QLatin1String("Description")) {
                inDescription = true;
                for (const QXmlStreamAttribute& a : in.attributes())
                    if (const Property* p = propertyOf(a.namespaceUri(), a.name()))
                        setProperty(info, *p, a.value().toString());
                continue;
            }
            // Wrapper elements around the description are entered, not skipped, because the
            // description lies inside them.
            if (!inDescription)
                continue;
            // Both branches below consume the element to its end tag. A description nested in an
            // unknown property is therefore not mistaken for the outer one and cannot clear the
            // flag early.
            const Property* p = propertyOf(in.namespaceUri(), in.name());
            if (p)
                setProperty(info, *p, propertyText(in));
            else
                in.skipCurrentElement();
        } else if (in.isEndElement() && in.namespaceUri() == kRdf && in.name() == QLatin1String("Description")) {
            inDescription = false;
        }
    }
    // An error late in the packet also discards the properties already read.
    return in.hasError() ? PdfInfo() : info;
}

QString xmpDateToPdfDate(const QString& text)
{
    // The optional groups are nested, so a part can only appear after the ones before it, and a
    // zone only after a time.
    static const QRegularExpression date(QStringLiteral(
        "^\\s*(\\d{4})(?:-(\\d{2})(?:-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?"
        "(Z|[+-]\\d{2}:\\d{2})?)?)?)?\\s*$"));
    const QRegularExpressionMatch m = date.match(text);
    if (!m.hasMatch())
        return QString();
    QString out = QStringLiteral("D:");
    // Parts that are absent are captured as empty text: "2024-05" gives "D:202405".
    for (int k = 1; k <= 6; ++k)
        out += m.captured(k);
    // A time given to the minute is read as to the second; the zone goes
    // after whole seconds.
    if (!m.captured(4).isEmpty() && m.captured(6).isEmpty())
        out += QStringLiteral("00");
    const QString zone = m.captured(7);
    // "+02:00" becomes "+02'00'", so "2024-05-01T10:30+02:00" ends up as
    // "D:20240501103000+02'00'".
    if (zone == QLatin1String("Z"))
        out += QLatin1Char('Z');
    else if (!zone.isEmpty())
        out += zone.left(3) + QLatin1Char('\'') + zone.mid(4, 2) + QLatin1Char('\'');
    return out;
}

void fillMissingInfo(PdfInfo& info, const PdfInfo& from)
{
    // Pointers to members let one loop treat the eight fields alike; a field empty in both stays
    // empty.
    QString PdfInfo::*const fields[] = {&PdfInfo::Title,    &PdfInfo::Author,   &PdfInfo::Subject,
                                        &PdfInfo::Keywords, &PdfInfo::Creator,  &PdfInfo::Producer,
                                        &PdfInfo::CreationDate, &PdfInfo::ModDate};
    for (QString PdfInfo::*f : fields)
        if ((info.*f).isEmpty())
            info.*f = from.*f;
}
