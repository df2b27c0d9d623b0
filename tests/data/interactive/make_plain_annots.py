#!/usr/bin/env python3
"""Writes plain-annots.pdf, the fixture of tests/loader tst_annotation_looks.

One 612 x 792 page of annotations that carry no appearance (/AP), each in a
box of its own, which readers draw from the annotation's own entries:
a yellow Highlight, a red Underline, a blue StrikeOut, a green Squiggly (each
over one quadrilateral), a blue Line 3 wide, a Square (red border, green
inside), a Circle (blue border, yellow inside), a Polygon (black border, blue
inside), a red PolyLine, a dark green Ink stroke, a blue Caret, a yellow Text
note and a red Square at /CA 0.5.
Below them three text fields without appearances: a password field holding
"secret", a plain field holding "******" and a plain field holding "secret".

Run: python3 make_plain_annots.py (in this folder). Plain PDF syntax.
"""

from fixture_pdf import Objects, write_pdf


def quad(x0, y0, x1, y1):
    return b"[%d %d %d %d %d %d %d %d]" % (x0, y1, x1, y1, x0, y0, x1, y0)


objects = Objects()
catalog = objects.add(None)
pages = objects.add(None)
page = objects.add(None)
content = objects.add((b"<< /Length LEN >>", b""))
annots = [
    b"/Subtype /Highlight /Rect [50 700 200 720] /QuadPoints %s /C [1 1 0]" % quad(50, 700, 200, 720),
    b"/Subtype /Underline /Rect [50 650 200 670] /QuadPoints %s /C [1 0 0]" % quad(50, 650, 200, 670),
    b"/Subtype /StrikeOut /Rect [50 600 200 621] /QuadPoints %s /C [0 0 1]" % quad(50, 600, 200, 621),
    b"/Subtype /Squiggly /Rect [50 550 200 570] /QuadPoints %s /C [0 0.6 0]" % quad(50, 550, 200, 570),
    b"/Subtype /Line /Rect [290 690 510 710] /L [300 700 500 700] /C [0 0 1] /BS << /W 3 >>",
    b"/Subtype /Square /Rect [300 600 400 680] /C [1 0 0] /IC [0 1 0] /BS << /W 2 >>",
    b"/Subtype /Circle /Rect [420 600 520 680] /C [0 0 1] /IC [1 1 0] /BS << /W 2 >>",
    b"/Subtype /Polygon /Rect [300 500 400 580] /Vertices [300 500 400 500 350 580] /C [0 0 0] /IC [0 0 1]",
    b"/Subtype /PolyLine /Rect [420 500 520 580] /Vertices [420 500 470 580 520 500] /C [1 0 0] /BS << /W 2 >>",
    b"/Subtype /Ink /Rect [45 395 155 455] /InkList [[50 400 100 450 150 400]] /C [0 0.5 0] /BS << /W 3 >>",
    b"/Subtype /Caret /Rect [200 400 220 420] /C [0 0 1]",
    b"/Subtype /Text /Rect [300 400 320 420] /C [1 1 0] /Contents (a note)",
    b"/Subtype /Square /Rect [420 400 520 460] /C [1 0 0] /IC [1 0 0] /CA 0.5",
]
numbers = [objects.add(b"<< /Type /Annot " + a + b" /F 4 >>") for a in annots]
fields = []
for rect, flags, value in ((b"50 300 250 330", 8192, b"secret"), (b"300 300 500 330", 0, b"******"),
                           (b"50 250 250 280", 0, b"secret")):
    fields.append(objects.add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /Rect [%s] /Ff %d /V (%s) "
                              b"/DA (/Helv 14 Tf 0 g) /F 4 /P %d 0 R >>"
                              % (len(fields), rect, flags, value, page)))
helv = objects.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
refs = lambda ns: b" ".join(b"%d 0 R" % n for n in ns)
objects.put(catalog, b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) "
                     b"/DR << /Font << /Helv %d 0 R >> >> >> >>" % (pages, refs(fields), helv))
objects.put(pages, b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
objects.put(page, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Annots [%s] >>"
                  % (pages, content, refs(numbers + fields)))
write_pdf("plain-annots.pdf", objects)
