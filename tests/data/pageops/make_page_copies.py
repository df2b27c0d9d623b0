#!/usr/bin/env python3
# Writes page-copies.pdf: three pages (612 x 792, the text "Page n") whose
# form, links and note the copies of a page (a file inserted twice, or
# into itself) and the subsets of its pages keep apart.
# Run from this folder: python3 make_page_copies.py
#   page 1  the text field "name" (value "Ann", merged with its widget);
#           a kid widget of the field "city" (value "Oslo"), whose other kid
#           is on page 2; the widget "both" (value "shared"), one object that
#           pages 1 and 2 list; a link to (two) through a GoTo action and a
#           link whose /Dest is (three); a Text note whose /Rect numbers
#           (100.5 568.46 120.25 588.46) a float would not hold, with a
#           closed pop-up
#   page 2  the second kid of "city" and the widget "both"
#   page 3  nothing but its text
#   names   (two) -> page 2, (three) -> page 3, in the /Dests name tree
import zlib

objects = {}


def obj(n, body):
    objects[n] = body


PAGES = {1: 10, 2: 12, 3: 14}
obj(1, "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 50 0 R >> /AcroForm << /Fields [20 0 R 22 0 R 24 0 R]"
       " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >> >>")
obj(2, "<< /Type /Pages /Count 3 /Kids [10 0 R 12 0 R 14 0 R] >>")
obj(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
annots = {1: [20, 23, 24, 30, 31, 32, 33], 2: [25, 24], 3: []}
for n, p in PAGES.items():
    extra = " /Annots [%s]" % " ".join("%d 0 R" % a for a in annots[n]) if annots[n] else ""
    obj(p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>"
        " /Contents %d 0 R%s >>" % (p + 1, extra))
    obj(p + 1, ("BT /F1 24 Tf 20 750 Td (Page %d) Tj ET" % n).encode())

obj(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /DA (/Helv 12 Tf 0 g) /F 4"
        " /Rect [50 700 250 720] /P 10 0 R /AP << /N 21 0 R >> >>")
obj(21, b"/Tx BMC BT /Helv 12 Tf 0 g 2 6 Td (Ann) Tj ET EMC")
obj(22, "<< /FT /Tx /T (city) /V (Oslo) /DA (/Helv 12 Tf 0 g) /Kids [23 0 R 25 0 R] >>")
obj(23, "<< /Type /Annot /Subtype /Widget /Parent 22 0 R /F 4 /Rect [50 650 250 670] /P 10 0 R /AP << /N 26 0 R >> >>")
obj(25, "<< /Type /Annot /Subtype /Widget /Parent 22 0 R /F 4 /Rect [50 650 250 670] /P 12 0 R /AP << /N 26 0 R >> >>")
obj(26, b"/Tx BMC BT /Helv 12 Tf 0 g 2 6 Td (Oslo) Tj ET EMC")
obj(24, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (both) /V (shared) /DA (/Helv 12 Tf 0 g) /F 4"
        " /Rect [300 600 500 620] /P 10 0 R /AP << /N 27 0 R >> >>")
obj(27, b"/Tx BMC BT /Helv 12 Tf 0 g 2 6 Td (shared) Tj ET EMC")
obj(30, "<< /Type /Annot /Subtype /Link /Rect [50 500 150 520] /Border [0 0 1] /A << /S /GoTo /D (two) >> >>")
obj(31, "<< /Type /Annot /Subtype /Link /Rect [50 470 150 490] /Border [0 0 1] /Dest (three) >>")
obj(32, "<< /Type /Annot /Subtype /Text /Rect [100.5 568.46 120.25 588.46] /Contents (Kept note) /C [1 1 0]"
        " /F 28 /Name /Comment /Popup 33 0 R /P 10 0 R >>")
obj(33, "<< /Type /Annot /Subtype /Popup /Parent 32 0 R /Rect [130.5 500.25 330.5 600.75] /Open false /F 28 >>")
obj(50, "<< /Names [(three) [14 0 R /Fit] (two) [12 0 R /XYZ 0 792 0]] >>")

streams = {11, 13, 15, 21, 26, 27}
out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for n in sorted(objects):
    offsets[n] = len(out)
    body = objects[n]
    out += b"%d 0 obj\n" % n
    if n in streams:
        data = zlib.compress(body)
        extra = b""
        if n in (21, 26, 27):
            extra = b" /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 3 0 R >> >>"
        out += b"<< /Length %d /Filter /FlateDecode%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"
    else:
        out += body.encode("latin-1")
    out += b"\nendobj\n"
size = max(objects) + 1
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % size
for n in range(1, size):
    if n in offsets:
        out += b"%010d 00000 n \n" % offsets[n]
    else:
        out += b"0000000000 65535 f \n"
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
with open("page-copies.pdf", "wb") as f:
    f.write(out)
