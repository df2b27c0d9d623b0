#!/usr/bin/env python3
# Writes the fixtures of what a save keeps of the document's and the pages'
# own dictionaries, and of optional content. Run from this folder:
# python3 make.py
#   dictionaries.pdf  two pages. Catalog: /Lang, /ViewerPreferences,
#                     /PageLayout, /OutputIntents (with an ICC stream),
#                     /Collection, /OCProperties, a structure tree with
#                     /MarkInfo /Marked true; /Info with a custom key and
#                     /Trapped; an XMP packet with a PDF/A identification
#                     and a custom property; a trailer /ID. Page 1 (300 x
#                     200, "Alpha") has trim, bleed and art boxes, /UserUnit
#                     2, a transparency /Group, /Tabs, /Trans, /Dur,
#                     /PieceInfo naming an object, page /Metadata. Page 2
#                     ("Beta") has a MediaBox with a negative origin, a
#                     crop box and a trim box, and /Rotate 90.
#   layers.pdf        two pages; group "Hidden" is OFF in the default
#                     configuration, "Shown" is ON. Page 1 (300 x 200): a red
#                     rectangle over the whole page and the word HIDDENTEXT
#                     in a "Hidden" mark, SHOWNTEXT in a "Shown" mark, a blue
#                     square in a mark of a membership dictionary (any of
#                     "Hidden" on), a form with /OC "Hidden" filling a green
#                     square, a Square annotation with /OC "Hidden" whose
#                     appearance fills magenta, and PLAIN outside any mark.
#                     Page 2 shows "Second".
#   actualtext.pdf    one page: glyphs "XYZ" in a /Span mark whose
#                     /ActualText is "fi", then "after" outside any mark.
#   associated.pdf    two pages ("One", "Two"). The catalog's /AF (an
#                     indirect array) lists both.txt, which the /Names
#                     /EmbeddedFiles tree lists too (the same object), and
#                     only.xml, listed nowhere else (/AFRelationship /Data,
#                     /Desc, its stream Flate-compressed with /Subtype and
#                     /Params /Size /CheckSum /ModDate); page 1's /AF names
#                     only.xml as well. The tree also holds tree.txt. /Names
#                     holds document JavaScript in a tree with /Kids: "Init"
#                     (a /JS string whose /Next is a second action) and
#                     "Later" (a /JS stream), and an /AP tree with one form.
import zlib


def pdf(name, objects, streams, trailer=""):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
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


XMP = b"""<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/" pdfaid:part="2" pdfaid:conformance="B"/>
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Old title</rdf:li></rdf:Alt></dc:title>
</rdf:Description>
<rdf:Description rdf:about="" xmlns:quill="http://example.org/quill/1.0/">
<quill:Batch>B-4711</quill:Batch>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>"""


def dictionaries():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /Lang (de-CH) /PageLayout /TwoColumnLeft"
           " /ViewerPreferences << /HideToolbar true /Direction /R2L >>"
           " /OutputIntents [40 0 R] /Collection << /Type /Collection /View /T >>"
           " /OCProperties << /OCGs [50 0 R] /D << /Order [50 0 R] >> >>"
           " /StructTreeRoot 60 0 R /MarkInfo << /Marked true >> /Metadata 45 0 R >>",
        2: "<< /Type /Pages /Count 2 /Kids [10 0 R 20 0 R] >>",
        3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        4: "<< /Title (Kept) /Company (Acme Print) /Trapped /True >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /TrimBox [10 20 280 170]"
            " /BleedBox [5 5 295 195] /ArtBox [30 40 200 150] /UserUnit 2"
            " /Group << /Type /Group /S /Transparency /CS /DeviceRGB /I true >> /Tabs /S"
            " /Trans << /S /Dissolve /D 2 >> /Dur 5 /PieceInfo << /Quill << /LastModified (D:20200101)"
            " /Private 30 0 R >> >> /Metadata 31 0 R /StructParents 0"
            " /Resources << /Font << /F1 3 0 R >> >> /Contents 11 0 R >>",
        11: "",
        20: "<< /Type /Page /Parent 2 0 R /MediaBox [-50 -50 250 150] /CropBox [-40 -40 240 140]"
            " /TrimBox [-30 -20 200 120] /Rotate 90 /Resources << /Font << /F1 3 0 R >> >> /Contents 21 0 R >>",
        21: "",
        30: "<< /Settings [1 2 3] /Note (private data) >>",
        31: "/Type /Metadata /Subtype /XML",
        40: "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) /DestOutputProfile 41 0 R >>",
        41: "/N 3",
        45: "/Type /Metadata /Subtype /XML",
        50: "<< /Type /OCG /Name (Layer) >>",
        60: "<< /Type /StructTreeRoot /K 61 0 R >>",
        61: "<< /Type /StructElem /S /P /P 60 0 R /Pg 10 0 R /K 0 >>",
    }
    streams = {
        11: (False, b"/P << /MCID 0 >> BDC BT /F1 24 Tf 20 100 Td (Alpha) Tj ET EMC"),
        21: (False, b"BT /F1 24 Tf -20 60 Td (Beta) Tj ET"),
        31: (True, b"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"),
        41: (False, b"not a real profile, bytes kept as stored" * 4),
        45: (True, XMP),
    }
    pdf("dictionaries.pdf", objects, streams,
        " /Info 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]")


dictionaries()


def layers():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R]"
           " /Order [6 0 R 7 0 R] >> >> >>",
        2: "<< /Type /Pages /Count 2 /Kids [10 0 R 20 0 R] >>",
        3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        6: "<< /Type /OCG /Name (Hidden) >>",
        7: "<< /Type /OCG /Name (Shown) >>",
        8: "<< /Type /OCMD /OCGs [6 0 R] /P /AnyOn >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [14 0 R]"
            " /Resources << /Font << /F1 3 0 R >> /XObject << /Fm1 12 0 R >>"
            " /Properties << /oc2 6 0 R /on 7 0 R /md 8 0 R >> >> /Contents 11 0 R >>",
        11: "",
        12: "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /OC 6 0 R",
        13: "/Type /XObject /Subtype /Form /BBox [0 0 40 40]",
        14: "<< /Type /Annot /Subtype /Square /Rect [240 140 280 180] /F 4 /OC 6 0 R /C [1 0 1]"
            " /AP << /N 13 0 R >> >>",
        20: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >>"
            " /Contents 21 0 R >>",
        21: "",
    }
    streams = {
        11: (False, b"/OC /oc2 BDC 1 0 0 rg 0 0 300 200 re f BT /F1 24 Tf 20 150 Td (HIDDENTEXT) Tj ET EMC\n"
                    b"/OC /on BDC 0 g BT /F1 24 Tf 20 100 Td (SHOWNTEXT) Tj ET EMC\n"
                    b"/OC /md BDC 0 0 1 rg 200 10 40 40 re f EMC\n"
                    b"/Fm1 Do\n"
                    b"0 g BT /F1 24 Tf 20 40 Td (PLAIN) Tj ET\n"),
        12: (False, b"0 1 0 rg 140 10 40 40 re f"),
        13: (False, b"1 0 1 rg 0 0 40 40 re f"),
        21: (False, b"BT /F1 24 Tf 20 100 Td (Second) Tj ET"),
    }
    pdf("layers.pdf", objects, streams)


layers()


def actualtext():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >>"
            " /Contents 11 0 R >>",
        11: "",
    }
    streams = {
        11: (False, b"/Span << /ActualText (fi) >> BDC BT /F1 24 Tf 20 100 Td (XYZ) Tj ET EMC\n"
                    b"BT /F1 24 Tf 20 50 Td (after) Tj ET\n"),
    }
    pdf("actualtext.pdf", objects, streams)


actualtext()


def associated():
    only = b"<data>only in /AF</data>\n" * 3
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /Names 5 0 R /AF 6 0 R >>",
        2: "<< /Type /Pages /Count 2 /Kids [10 0 R 20 0 R] >>",
        3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        5: "<< /EmbeddedFiles 50 0 R /JavaScript 60 0 R /AP 70 0 R >>",
        6: "[30 0 R 40 0 R]",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /AF [40 0 R]"
            " /Resources << /Font << /F1 3 0 R >> >> /Contents 11 0 R >>",
        11: "",
        20: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >>"
            " /Contents 21 0 R >>",
        21: "",
        30: "<< /Type /Filespec /F (both.txt) /UF (both.txt) /Desc (In both) /AFRelationship /Supplement"
            " /EF << /F 31 0 R >> >>",
        31: "/Type /EmbeddedFile /Subtype /text#2Fplain /Params << /Size 21 >>",
        32: "<< /Type /Filespec /F (tree.txt) /UF (tree.txt) /EF << /F 33 0 R >> >>",
        33: "/Type /EmbeddedFile",
        40: "<< /Type /Filespec /F (only.xml) /UF (only.xml) /Desc (Only in AF) /AFRelationship /Data"
            " /EF << /F 41 0 R /UF 41 0 R >> >>",
        41: "/Type /EmbeddedFile /Subtype /application#2Fxml /Params << /Size %d"
            " /CheckSum <00112233445566778899AABBCCDDEEFF> /ModDate (D:20240101120000Z) >>" % len(only),
        50: "<< /Names [(both.txt) 30 0 R (tree.txt) 32 0 R] >>",
        60: "<< /Kids [61 0 R] >>",
        61: "<< /Limits [(Init) (Later)] /Names [(Init) 62 0 R (Later) 63 0 R] >>",
        62: "<< /S /JavaScript /JS (var greeting = 'hello';) /Next 64 0 R >>",
        63: "<< /S /JavaScript /JS 65 0 R >>",
        64: "<< /S /JavaScript /JS (var chained = 1;) >>",
        65: "",
        70: "<< /Names [(Face) 71 0 R] >>",
        71: "/Type /XObject /Subtype /Form /BBox [0 0 10 10]",
    }
    streams = {
        11: (False, b"BT /F1 24 Tf 20 100 Td (One) Tj ET"),
        21: (False, b"BT /F1 24 Tf 20 100 Td (Two) Tj ET"),
        31: (True, b"listed in both places"),
        33: (True, b"only in the name tree"),
        41: (False, only),
        65: (False, b"this.dirty = false; // a script kept as stored\n"),
        71: (True, b"0 0 1 rg 0 0 10 10 re f"),
    }
    pdf("associated.pdf", objects, streams)


associated()
