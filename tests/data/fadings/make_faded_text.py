#!/usr/bin/python3
"""Writes faded-text.pdf (run from this folder): blue words shown while the
graphics state holds a soft mask, as figure packages fade text and draw
reflections. Every reader shows the words through the mask; a save keeps
them text, under the mask.

One 300 x 200 pt page per case, "Fading" in 44 pt DejaVu Sans Bold (an
embedded subset), filled in blue:
  1 upright, under a luminosity fading white at the left (shows) to black
    at the right (hides)
  2 a reflection: the words mirrored upside down by the matrix the state is
    set under, fading out away from their baseline
  3 turned by 30 degrees, the fading set under the turn
  4 an alpha mask (/S /Alpha): its group fills the left half opaque and the
    right half at opacity .3
  5 a fading across over a transparency group whose content sets a second
    fading, downwards, before the words: both masks reach them
  6 page 1 on a page the file turns by 90 degrees (/Rotate 90)
Needs Debian's python3 with python3-fonttools and fonts-dejavu-core.
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interactive"))
from fixture_pdf import Objects, truetype_subset, write_pdf  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WORD = b"Fading"
C, S = math.cos(math.radians(30)), math.sin(math.radians(30))


def fixture():
    pdf = Objects([b"<< /Type /Catalog /Pages 2 0 R >>", None])

    def stream(entries, data):
        return pdf.add((b"<< " + entries + b" /Length LEN >>", data))

    ttf, widths = truetype_subset(DEJAVU, WORD.decode())
    descriptor = pdf.add(b"<< /Type /FontDescriptor /FontName /QMFADE+DejaVuSans-Bold /Flags 32 "
                         b"/FontBBox [-1069 -415 1975 1174] /ItalicAngle 0 /Ascent 928 /Descent -236 "
                         b"/CapHeight 729 /StemV 120 /FontFile2 %d 0 R >>"
                         % stream(b"/Length1 %d" % len(ttf), ttf))
    font = pdf.add(b"<< /Type /Font /Subtype /TrueType /BaseFont /QMFADE+DejaVuSans-Bold /FirstChar 32 "
                   b"/LastChar 126 /Widths [%s] /Encoding /WinAnsiEncoding /FontDescriptor %d 0 R >>"
                   % (b" ".join(b"%d" % w for w in widths), descriptor))
    fonts = b"/Font << /F1 %d 0 R >>" % font
    ramp = pdf.add(b"<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>")

    def fading(box, x0, y0, x1, y1):
        """A luminosity mask: a gray shading from white at (x0, y0) to black
        at (x1, y1) over box."""
        shading = pdf.add(b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [%g %g %g %g] /Function %d 0 R "
                          b"/Extend [true true] >>" % (x0, y0, x1, y1, ramp))
        group = stream(b"/Type /XObject /Subtype /Form /BBox [%s] /Group << /S /Transparency /CS /DeviceGray >> "
                       b"/Resources << /Shading << /S %d 0 R >> >>" % (box, shading), b"/S sh\n")
        return b"<< /SMask << /S /Luminosity /G %d 0 R >> >>" % group

    def words(size, x, y):
        return b"0 0 1 rg BT /F1 %d Tf %g %g Td (%s) Tj ET\n" % (size, x, y, WORD)

    pages = []
    # 1: upright
    upright = (b"q /M gs " + words(44, 80, 80) + b"Q\n",
               b"<< %s /ExtGState << /M %s >> >>" % (fonts, fading(b"0 0 300 200", 80, 0, 240, 0)))
    pages.append(upright)
    # 2: a reflection below a baseline at y 100, fading out downwards
    pages.append((b"q 1 0 0 -1 0 200 cm /M gs " + words(44, 80, 100) + b"Q\n",
                  b"<< %s /ExtGState << /M %s >> >>" % (fonts, fading(b"0 0 300 200", 0, 100, 0, 140))))
    # 3: turned by 30 degrees about the page's middle
    pages.append((b"q %.5f %.5f %.5f %.5f 150 100 cm /M gs " % (C, S, -S, C) + words(40, -75, -14) + b"Q\n",
                  b"<< %s /ExtGState << /M %s >> >>" % (fonts, fading(b"-150 -100 150 100", -75, 0, 75, 0))))
    # 4: an alpha mask, the left half opaque, the right half at .3
    halves = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group << /S /Transparency >> "
                    b"/Resources << /ExtGState << /T << /ca .3 >> >> >>",
                    b"0 g 0 0 150 200 re f /T gs 150 0 150 200 re f\n")
    pages.append((b"q /M gs " + words(44, 80, 80) + b"Q\n",
                  b"<< %s /ExtGState << /M << /SMask << /S /Alpha /G %d 0 R >> >> >> >>" % (fonts, halves)))
    # 5: a fading across over a group whose content fades downwards
    inner = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group << /S /Transparency >> "
                   b"/Resources << %s /ExtGState << /V %s >> >>" % (fonts, fading(b"0 0 300 200", 0, 120, 0, 70)),
                   b"/V gs " + words(44, 80, 80))
    pages.append((b"q /M gs /G Do Q\n",
                  b"<< /XObject << /G %d 0 R >> /ExtGState << /M %s >> >>"
                  % (inner, fading(b"0 0 300 200", 80, 0, 240, 0))))
    # 6: page 1 turned by the page
    pages.append(upright + (b"/Rotate 90 ",))

    kids = [pdf.add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] %s/Resources %s /Contents %d 0 R >>"
                    % (page[2] if len(page) > 2 else b"", page[1], stream(b"", page[0])))
            for page in pages]
    pdf.put(2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids)))
    write_pdf("faded-text.pdf", pdf)


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    fixture()
