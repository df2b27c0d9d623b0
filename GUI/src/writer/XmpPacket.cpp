#include "XmpPacket.h"

namespace {

bool xmlAllowed(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

QByteArray line(int blanks, const QByteArray& text)
{
    return QByteArray(blanks, ' ') + text + '\n';
}

} // namespace

QByteArray xmlElementText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || !xmlAllowed(c.unicode()))
            continue;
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
    p += line(0, "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
    p += line(0, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">");
    p += line(1, "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
    if (f.pdfaIdentification) {
        p += line(2, "<rdf:Description rdf:about=\"\"");
        p += line(6, "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">");
        p += line(3, "<pdfaid:part>1</pdfaid:part>");
        p += line(3, "<pdfaid:conformance>A</pdfaid:conformance>");
        p += line(2, "</rdf:Description>");
    }
    p += line(2, "<rdf:Description rdf:about=\"\"");
    p += line(5, "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">");
    p += line(4, "<dc:title>");
    p += line(5, "<rdf:Alt>");
    p += line(6, "<rdf:li xml:lang=\"x-default\">" + xmlElementText(f.title) + "</rdf:li>");
    p += line(5, "</rdf:Alt>");
    p += line(4, "</dc:title>");
    p += line(4, "<dc:description>");
    p += line(8, "<rdf:Alt>");
    p += line(9, "<rdf:li xml:lang=\"x-default\">" + xmlElementText(f.subject) + "</rdf:li>");
    p += line(8, "</rdf:Alt>");
    p += line(7, "</dc:description>");
    if (!f.author.isEmpty()) {
        p += line(4, "<dc:creator>");
        p += line(5, "<rdf:Seq>");
        p += line(6, "<rdf:li>" + xmlElementText(f.author) + "</rdf:li>");
        p += line(5, "</rdf:Seq>");
        p += line(4, "</dc:creator>");
    }
    p += line(2, "</rdf:Description>");
    p += line(2, "<rdf:Description rdf:about=\"\"");
    p += line(5, "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">");
    p += line(3, "<pdf:Producer>" + xmlElementText(f.producer) + "</pdf:Producer>");
    p += line(3, "<pdf:Keywords>" + xmlElementText(f.keywords) + "</pdf:Keywords>");
    p += line(2, "</rdf:Description>");
    p += line(2, "<rdf:Description rdf:about=\"\"");
    p += line(4, "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">");
    const QString tool = f.creator.isEmpty() ? QStringLiteral("Quillmark") : f.creator;
    p += line(3, "<xmp:CreatorTool>" + xmlElementText(tool) + "</xmp:CreatorTool>");
    p += line(3, "<xmp:CreateDate>" + f.created.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1()
                     + "</xmp:CreateDate>");
    if (f.modified.isValid())
        p += line(3, "<xmp:ModifyDate>" + f.modified.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1()
                         + "</xmp:ModifyDate>");
    p += line(2, "</rdf:Description>");
    p += line(1, "</rdf:RDF>");
    p += line(0, "</x:xmpmeta>");
    for (int i = 0; i < 21; ++i)
        p += line(100, QByteArray());
    p += line(0, "<?xpacket end=\"w\"?>");
    return p;
}

QDateTime pdfDateToUtc(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("D:")))
        t = t.mid(2);
    int pos = 0;
    // The next `digits` characters as a number; fallback when they are not there.
    auto field = [&](int digits, int fallback) {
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
    const int month = field(2, 1), day = field(2, 1), hour = field(2, 0), minute = field(2, 0), second = field(2, 0);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    int offset = 0;
    if (pos < t.size() && (t[pos] == QLatin1Char('+') || t[pos] == QLatin1Char('-'))) {
        const int sign = t[pos] == QLatin1Char('-') ? -1 : 1;
        ++pos;
        const int oh = field(2, 0);
        if (pos < t.size() && t[pos] == QLatin1Char('\''))
            ++pos;
        const int om = field(2, 0);
        offset = sign * (oh * 3600 + om * 60);
    }
    // The wall time at that offset, turned into UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}
