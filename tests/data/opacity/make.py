#!/usr/bin/env python3
"""Writes the opacity fixtures. Run from this folder.

pictures.pdf  one 120 x 120 pt page per case, the picture over the middle
              (40 x 40 pt at 40, 40) on white; 8 x 8 pictures:
  1 a black DeviceGray picture whose /SMask is all 255, under /ca .2
  2 the same with a /SMask of 128
  3 a red DeviceRGB picture whose /SMask is all 255, under /ca .5
  4 a transparency group drawn at /ca .2 holding a black 1-bit picture
    whose 8-bit /SMask is all 255 (a drop shadow as TikZ draws one)
  5 a black stencil (/ImageMask) under /ca .2
  6 a gray picture without a mask under /ca .2, drawn with /SMask 200
    through the state (the picture's own alpha times the state's)

text.pdf      one 200 x 200 pt page per case, a 150 pt "I" at 40, 30 in
              Helvetica under a state of fill and stroke opacity:
  1 gray 0 g under /ca .3
  2 RGB 1 0 0 rg under /ca .4
  3 CMYK 0 0 0 1 k under /ca .3
  4 stroked (1 Tr, 8 pt pen) 0 0 1 RG under /ca .3 /CA .3

blends.pdf    one 200 x 200 pt page per case, an isolated transparency
              group (/I true) of two overlapping 100 x 100 fills, the
              second at 70, 70, each under /BM:
  1 Screen, both fills 0 .5 .5 (their overlap 0 .75 .75)
  2 Multiply, both fills 0 .5 .5 (their overlap 0 .25 .25)
  3 Screen, then a black "I" over the overlap drawn Normal (the text
    stays over the group's drawing)

faint.pdf     one 200 x 200 pt page per case, twenty black fills of the
              square 40, 40, 120 x 120 laid over each other, each at
              fill opacity .01 (grey about 200 where they all lie):
  1 on the page
  2 each fill, with a stroke of its edge at stroke opacity .01, in a
    knockout group of its own (a shadow as a box-drawing package
    builds one)
  3 all twenty in one group that is not knockout
"""
import os
import sys
import zlib

sys.dont_write_bytecode = True


class Pdf:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def stream(self, entries, data):
        data = zlib.compress(data, 9)
        return self.add(b"<< " + entries + b" /Filter /FlateDecode /Length %d >>\nstream\n" % len(data)
                        + data + b"\nendstream")

    def write(self, path, pages, size):
        """pages: (content, resources) pairs."""
        pages_number = self.add(None)
        kids = []
        for content, resources in pages:
            c = self.stream(b"", content)
            kids.append(self.add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Resources %s /Contents %d 0 R >>"
                                 % (pages_number, size, size, resources, c)))
        self.objects[pages_number - 1] = (b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids)
                                          + b"] /Count %d >>" % len(kids))
        catalog = self.add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_number)
        out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, catalog, xref)
        open(path, "wb").write(out)


def pictures():
    pdf = Pdf()

    def mask(value):
        return pdf.stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                          b"/BitsPerComponent 8", bytes([value]) * 64)

    def image(space, bpc, samples, smask):
        return pdf.stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /%s "
                          b"/BitsPerComponent %d /SMask %d 0 R" % (space, bpc, smask), samples)

    def page(ca, xobject):
        return (b"q /A gs 40 0 0 40 40 40 cm /P Do Q\n",
                b"<< /ExtGState << /A << /ca %s >> >> /XObject << /P %d 0 R >> >>" % (ca, xobject))

    gray255 = image(b"DeviceGray", 8, bytes(64), mask(255))
    gray128 = image(b"DeviceGray", 8, bytes(64), mask(128))
    red = image(b"DeviceRGB", 8, b"\xff\x00\x00" * 64, mask(255))
    shadow = image(b"DeviceGray", 1, bytes(8), mask(255))
    group = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >> "
                       b"/Resources << /XObject << /P %d 0 R >> >>" % shadow, b"/P Do\n")
    stencil = pdf.stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true "
                         b"/BitsPerComponent 1", bytes(8))
    plain = pdf.stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                       b"/BitsPerComponent 8 /SMask %d 0 R" % mask(200), bytes([64]) * 64)
    pages = [page(b".2", gray255), page(b".2", gray128), page(b".5", red), page(b".2", group),
             (b"q /A gs 0 g 40 0 0 40 40 40 cm /P Do Q\n",
              b"<< /ExtGState << /A << /ca .2 >> >> /XObject << /P %d 0 R >> >>" % stencil),
             page(b".2", plain)]
    pdf.write("pictures.pdf", pages, 120)


def text():
    pdf = Pdf()
    font = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    pages = []
    for state, paint in ((b"/ca .3", b"0 g"), (b"/ca .4", b"1 0 0 rg"), (b"/ca .3", b"0 0 0 1 k"),
                         (b"/ca .3 /CA .3", b"0 0 1 RG 1 Tr 8 w")):
        pages.append((b"/A gs %s BT /F1 150 Tf 40 30 Td (I) Tj ET\n" % paint,
                      b"<< /ExtGState << /A << %s >> >> /Font << /F1 %d 0 R >> >>" % (state, font)))
    pdf.write("text.pdf", pages, 200)


def blends():
    pdf = Pdf()
    font = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    fills = b"0 .5 .5 rg 20 20 100 100 re f 70 70 100 100 re f\n"
    pages = []
    for mode, after in ((b"Screen", b""), (b"Multiply", b""),
                        (b"Screen", b"0 g BT /F1 60 Tf 88 80 Td (I) Tj ET\n")):
        group = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                           b"/Group << /S /Transparency /I true /CS /DeviceRGB >> "
                           b"/Resources << /ExtGState << /B << /BM /%s >> >> /Font << /F1 %d 0 R >> >>"
                           % (mode, font), b"q /B gs " + fills + b"Q\n" + after)
        pages.append((b"/G Do\n", b"<< /XObject << /G %d 0 R >> >>" % group))
    pdf.write("blends.pdf", pages, 200)


def faint():
    pdf = Pdf()
    state = b"<< /ExtGState << /A << /ca .01 /CA .01 >> >> >>"
    fill = b"/A gs 0 g 40 40 120 120 re f\n"
    knockouts = []
    for _ in range(20):
        knockouts.append(pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                                    b"/Group << /S /Transparency /K true >> /Resources %s" % state,
                                    fill + b"0 G 2 w 40 40 120 120 re S\n"))
    group = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                       b"/Group << /S /Transparency >> /Resources %s" % state, fill * 20)
    names = b" ".join(b"/K%d %d 0 R" % (i, k) for i, k in enumerate(knockouts))
    pages = [(fill * 20, state),
             (b"".join(b"/K%d Do\n" % i for i in range(20)), b"<< /XObject << %s >> >>" % names),
             (b"/G Do\n", b"<< /XObject << /G %d 0 R >> >>" % group)]
    pdf.write("faint.pdf", pages, 200)


os.chdir(os.path.dirname(os.path.abspath(__file__)))
pictures()
text()
blends()
faint()
