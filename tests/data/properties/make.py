#!/usr/bin/env python3
# Writes the fixtures of a file's version, its text strings, its document
# properties and its page boxes. Run from this folder: python3 make.py
#   version-two.pdf   a %PDF-2.0 header, no /Info and no metadata; one page
#                     (300 x 200) showing "Second edition text".
#   title-utf8.pdf    /Info /Title and the one outline item's title:
#   title-utf16.pdf   UNICODE_TITLE as UTF-8 (with its mark), as UTF-16BE
#   title-pdfdoc.pdf  (with its mark), and DOC_TITLE in PDFDocEncoding.
#   xmp-only.pdf      no /Info: the XMP packet alone holds a title in two
#                     languages (x-default "Annual report", fr "Rapport
#                     annuel"), the creator "Ada Lovelace", a description,
#                     the keywords and the producer (given as attributes),
#                     the creator tool, the creation date with a zone
#                     (+02:00), a change date in UTC and a custom property.
#   media-offset.pdf  one page whose /MediaBox is [100 100 400 300] (no crop
#                     box): a black square near its lower left corner and a
#                     gray bar near its upper right one.
#   media-offset-turned.pdf  the same page with /Rotate 90.
import zlib

UNICODE_TITLE = "Caf\u00e9 \u20ac \u65e5\u672c \u2713 \U0001d11e"
DOC_TITLE = "Caf\u00e9 \u20ac \u2014 na\u00efve \ufb01"
DOC_BYTES = b"Caf\xe9 \xa0 \x84 na\xefve \x93"


def pdf(name, objects, streams, trailer="", header=b"%PDF-1.7"):
    out = bytearray(header + b"\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n
        if n in streams:
            raw, data = streams[n]
            extra = "" if raw else " /Filter /FlateDecode"
            body = data if raw else zlib.compress(data)
            out += ("<< %s /Length %d%s >>\nstream\n" % (objects[n], len(body), extra)).encode("latin-1")
            out += body + b"\nendstream"
        else:
            out += objects[n].encode("latin-1")
        out += b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    out += ("trailer\n<< /Size %d /Root 1 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" % (size, trailer, xref)).encode(
        "latin-1")
    with open(name, "wb") as f:
        f.write(out)


def text_page(text, extra_catalog=""):
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R%s >>" % extra_catalog,
        2: "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 4 0 R >> >>"
           " /Contents 5 0 R >>",
        4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        5: "",
    }
    streams = {5: (False, b"BT /F1 18 Tf 20 100 Td (" + text + b") Tj ET")}
    return objects, streams


def version_two():
    objects, streams = text_page(b"Second edition text")
    pdf("version-two.pdf", objects, streams, header=b"%PDF-2.0")


def titles():
    for name, raw in (("utf8", b"\xef\xbb\xbf" + UNICODE_TITLE.encode("utf-8")),
                      ("utf16", b"\xfe\xff" + UNICODE_TITLE.encode("utf-16-be")),
                      ("pdfdoc", DOC_BYTES)):
        objects, streams = text_page(b"Titled page", " /Outlines 6 0 R")
        title = "<" + raw.hex().upper() + ">"
        objects[6] = "<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>"
        objects[7] = "<< /Title %s /Parent 6 0 R /Dest [3 0 R /XYZ 0 200 0] >>" % title
        objects[8] = "<< /Title %s >>" % title
        pdf("title-%s.pdf" % name, objects, streams, " /Info 8 0 R")


XMP = """<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Annual report</rdf:li><rdf:li xml:lang="fr">Rapport annuel</rdf:li></rdf:Alt></dc:title>
<dc:creator><rdf:Seq><rdf:li>Ada Lovelace</rdf:li></rdf:Seq></dc:creator>
<dc:description><rdf:Alt><rdf:li xml:lang="x-default">Figures of the year</rdf:li></rdf:Alt></dc:description>
</rdf:Description>
<rdf:Description rdf:about="" xmlns:pdf="http://ns.adobe.com/pdf/1.3/" pdf:Keywords="ledger; figures" pdf:Producer="Hand Press 2"/>
<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/">
<xmp:CreatorTool>Hand Writer 3</xmp:CreatorTool>
<xmp:CreateDate>2021-03-04T05:06:07+02:00</xmp:CreateDate>
<xmp:ModifyDate>2022-01-02T03:04:05Z</xmp:ModifyDate>
</rdf:Description>
<rdf:Description rdf:about="" xmlns:quill="http://example.org/quill/1.0/">
<quill:Batch>B-17</quill:Batch>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>""".encode("utf-8")


def xmp_only():
    objects, streams = text_page(b"Metadata only", " /Metadata 6 0 R")
    objects[6] = "/Type /Metadata /Subtype /XML"
    streams[6] = (True, XMP)
    pdf("xmp-only.pdf", objects, streams)


def media_offset():
    for name, rotate in (("media-offset.pdf", ""), ("media-offset-turned.pdf", " /Rotate 90")):
        objects = {
            1: "<< /Type /Catalog /Pages 2 0 R >>",
            2: "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
            3: "<< /Type /Page /Parent 2 0 R /MediaBox [100 100 400 300]%s /Resources << >>"
               " /Contents 4 0 R >>" % rotate,
            4: "",
        }
        streams = {4: (False, b"0 g 120 120 40 40 re f 0.5 g 320 260 60 20 re f")}
        pdf(name, objects, streams)


version_two()
titles()
xmp_only()
media_offset()
