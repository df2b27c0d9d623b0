#!/usr/bin/env python3
# Writes the fixtures of optional content that a save must keep hidden, and of
# conformance claims a save cannot keep. Run from this folder: python3 make_saved.py
#   appearance.pdf  one page (300 x 200): PLAIN in black, and a Square
#                   annotation (no /OC of its own) whose appearance fills a
#                   black square and, in group "Hidden" (OFF by default), a red
#                   square in an /OC mark, a form with /OC filling a green
#                   square and a 2 x 2 blue picture with /OC.
#   layered.pdf     one page (300 x 200): group "Secret" is OFF, "Open" ON.
#                   In a "Secret" mark a red rectangle over the page, the word
#                   SECRETWORD and a blue picture; OPENWORD in an "Open" mark;
#                   a gray picture outside any mark and a green picture with
#                   /OC "Secret".
#   plain.pdf       one page (300 x 200) showing HOST; no optional content.
#   tagged.pdf      one page showing Tagged; a structure tree and an XMP packet
#                   claiming PDF/A-2a (as attributes), PDF/UA-1 (as elements)
#                   and a custom property.


from make import pdf  # the file writer the layer fixtures share


FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def picture(rgb):
    return "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", \
        bytes(rgb) * 4


def appearance():
    image, pixels = picture((0, 0, 255))
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >> >>",
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: FONT,
        6: "<< /Type /OCG /Name (Hidden) >>",
        7: "<< /Type /OCG /Name (Shown) >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [14 0 R]"
            " /Resources << /Font << /F1 3 0 R >> >> /Contents 11 0 R >>",
        11: "",
        14: "<< /Type /Annot /Subtype /Square /Rect [100 20 260 180] /F 4 /C [0 0 0] /AP << /N 15 0 R >> >>",
        15: "/Type /XObject /Subtype /Form /BBox [0 0 160 160]"
            " /Resources << /Properties << /h 6 0 R >> /XObject << /Fm 16 0 R /Im 17 0 R >> >>",
        16: "/Type /XObject /Subtype /Form /BBox [0 0 160 160] /OC 6 0 R",
        17: image + " /OC 6 0 R",
    }
    streams = {
        11: b"0 g BT /F1 24 Tf 20 100 Td (PLAIN) Tj ET\n",
        15: b"0 g 0 0 40 40 re f\n/OC /h BDC 1 0 0 rg 50 0 40 40 re f EMC\n/Fm Do\n"
            b"q 40 0 0 40 0 60 cm /Im Do Q\n",
        16: b"0 1 0 rg 100 0 40 40 re f",
        17: pixels,
    }
    pdf("appearance.pdf", objects, streams)


def layered():
    gray, gray_pixels = picture((128, 128, 128))
    blue, blue_pixels = picture((0, 0, 255))
    green, green_pixels = picture((0, 255, 0))
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R]"
           " /Order [6 0 R 7 0 R] >> >> >>",
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: FONT,
        6: "<< /Type /OCG /Name (Secret) >>",
        7: "<< /Type /OCG /Name (Open) >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200]"
            " /Resources << /Font << /F1 3 0 R >> /Properties << /s 6 0 R /o 7 0 R >>"
            " /XObject << /Gray 12 0 R /Blue 13 0 R /Green 14 0 R >> >> /Contents 11 0 R >>",
        11: "",
        12: gray,
        13: blue,
        14: green + " /OC 6 0 R",
    }
    streams = {
        11: b"/OC /s BDC 1 0 0 rg 0 0 300 200 re f BT /F1 24 Tf 20 150 Td (SECRETWORD) Tj ET"
            b" q 40 0 0 40 200 60 cm /Blue Do Q EMC\n"
            b"/OC /o BDC 0 g BT /F1 24 Tf 20 100 Td (OPENWORD) Tj ET EMC\n"
            b"q 40 0 0 40 200 10 cm /Gray Do Q\n"
            b"q 40 0 0 40 250 10 cm /Green Do Q\n",
        12: gray_pixels,
        13: blue_pixels,
        14: green_pixels,
    }
    pdf("layered.pdf", objects, streams)


def plain():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: FONT,
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >>"
            " /Contents 11 0 R >>",
        11: "",
    }
    pdf("plain.pdf", objects, {11: b"0 g BT /F1 24 Tf 20 100 Td (HOST) Tj ET\n"})


XMP = b"""<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/" pdfaid:part="2" pdfaid:conformance="A"/>
<rdf:Description rdf:about="" xmlns:pdfuaid="http://www.aiim.org/pdfua/ns/id/">
<pdfuaid:part>1</pdfuaid:part>
</rdf:Description>
<rdf:Description rdf:about="" xmlns:quill="http://example.org/quill/1.0/">
<quill:Batch>B-4711</quill:Batch>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>"""


def tagged():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R /MarkInfo << /Marked true >> /StructTreeRoot 5 0 R"
           " /Lang (en) >>",
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: FONT,
        4: "<< /Type /Metadata /Subtype /XML /Length %d >>\nstream\n" % len(XMP),
        5: "<< /Type /StructTreeRoot /K 8 0 R /ParentTree << /Nums [0 [8 0 R]] >> >>",
        8: "<< /Type /StructElem /S /P /P 5 0 R /Pg 10 0 R /K 0 >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >>"
            " /Contents 11 0 R /StructParents 0 >>",
        11: "",
    }
    # The packet goes unfiltered, as readers of metadata expect.
    objects[4] = objects[4] + XMP.decode("latin-1") + "\nendstream"
    pdf("tagged.pdf", objects, {11: b"/P << /MCID 0 >> BDC 0 g BT /F1 24 Tf 20 100 Td (Tagged) Tj ET EMC\n"})


appearance()
layered()
plain()
tagged()
