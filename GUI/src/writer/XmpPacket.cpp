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
    p += line(2, "</rdf:Description>");
    p += line(2, "<rdf:Description rdf:about=\"\"");
    p += line(5, "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">");
    p += line(3, "<pdf:Producer>" + xmlElementText(f.producer) + "</pdf:Producer>");
    p += line(3, "<pdf:Keywords>" + xmlElementText(f.keywords) + "</pdf:Keywords>");
    p += line(2, "</rdf:Description>");
    p += line(2, "<rdf:Description rdf:about=\"\"");
    p += line(4, "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">");
    p += line(3, "<xmp:CreatorTool>Quillmark</xmp:CreatorTool>");
    p += line(3, "<xmp:CreateDate>" + f.created.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1()
                     + "</xmp:CreateDate>");
    p += line(2, "</rdf:Description>");
    p += line(1, "</rdf:RDF>");
    p += line(0, "</x:xmpmeta>");
    for (int i = 0; i < 21; ++i)
        p += line(100, QByteArray());
    p += line(0, "<?xpacket end=\"w\"?>");
    return p;
}
