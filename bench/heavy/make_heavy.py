#!/usr/bin/env python3
"""Writes the heavy-page documents the loader benchmark is measured on.

  python3 make_heavy.py type3 OUT.pdf [PAGES]     dense text in a bitmap font
  python3 make_heavy.py photos OUT.pdf [PAGES]    one 4000 x 3000 photograph a page
  python3 make_heavy.py groups OUT.pdf [PAGES]    shadings inside soft-masked groups

type3 (default 30 pages): every page is 70 lines of 96 characters in one
Type 3 font whose glyph procedures each draw a 24 x 32 stencil image
(an inline image mask), as bitmap fonts of typeset documents do.

photos (default 100 pages): every page draws its own 4000 x 3000 DCT image
(separate image objects holding the same JPEG, which Ghostscript makes
once from a generated picture) over the whole page.

groups (default 100 pages): every page draws ten shadings, each inside a
transparency group form covering the page with a luminosity soft mask; the
shading is clipped to a band of the page.
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "images"))
from make import Pdf  # noqa: E402

GLYPH_W, GLYPH_H = 24, 32


def glyph_bits(code):
    """A 24 x 32 stencil (1 bit a pixel, rows of 3 bytes) that differs per code."""
    rows = bytearray()
    seed = code * 2654435761 & 0xffffffff
    for y in range(GLYPH_H):
        row = 0
        for x in range(GLYPH_W):
            seed = (seed * 1103515245 + 12345) & 0x7fffffff
            inside = 3 <= x < GLYPH_W - 3 and 4 <= y < GLYPH_H - 2
            if inside and (seed >> 16) % 3 != 0:
                row |= 1 << (GLYPH_W - 1 - x)
        rows += row.to_bytes(3, "big")
    return bytes(rows)


def type3(out, pages):
    pdf = Pdf()
    procs = []
    names = []
    for code in range(32, 127):
        name = b"g%d" % code
        if code == 32:
            body = b"500 0 0 0 0 0 d1\n"
        else:
            body = (b"600 0 0 -150 600 700 d1\nq 600 0 0 800 0 -150 cm\n"
                    b"BI /IM true /W %d /H %d /BPC 1 /D [1 0] /F /AHx ID\n" % (GLYPH_W, GLYPH_H)
                    + glyph_bits(code).hex().encode() + b">\nEI Q\n")
        procs.append(b"/" + name + b" %d 0 R" % pdf.add_stream(b"", body))
        names.append(b"/" + name)
    widths = b" ".join(b"500" if c == 32 else b"600" for c in range(32, 127))
    font = pdf.add(b"<< /Type /Font /Subtype /Type3 /FontBBox [0 -150 600 700] "
                   b"/FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 32 /LastChar 126 /Widths [" + widths + b"] "
                   b"/Encoding << /Type /Encoding /Differences [32 " + b" ".join(names) + b"] >> "
                   b"/CharProcs << " + b" ".join(procs) + b" >> /Resources << >> >>")
    words = [b"bitmap", b"glyph", b"manual", b"(chapter)", b"page", b"text", b"set", b"in", b"a", b"Type",
             b"font", b"of", b"the", b"reader", b"and", b"printer", b"1999.", b"Section", b"12,", b"figure"]
    out_pages = []
    for p in range(pages):
        content = bytearray(b"BT /F1 8 Tf 9.6 TL 30 800 Td\n")
        k = p * 7
        for line in range(70):
            text = bytearray()
            while len(text) < 96:
                text += words[k % len(words)] + b" "
                k += 3
            content += b"(" + bytes(text[:96]).replace(b"(", b"\\(").replace(b")", b"\\)") + b") '\n"
        content += b"ET\n"
        out_pages.append((bytes(content), b"<< /Font << /F1 %d 0 R >> >>" % font, b""))
    pdf.write(out, out_pages)


PHOTO_PS = b"""
<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 4000 3000] /Extend [true true]
   /Function << /FunctionType 2 /Domain [0 1] /C0 [0.12 0.3 0.6] /C1 [0.9 0.75 0.4] /N 1 >> >> shfill
1 srand
0 1 2999 { pop rand 4000 mod rand 3000 mod rand 60 mod 4 add 0 360 arc
  rand 100 mod 100 div rand 100 mod 100 div rand 100 mod 100 div setrgbcolor fill } for
showpage
"""


def photo_jpeg():
    """A 4000 x 3000 JPEG (Ghostscript): a colour ramp under 3,000 discs."""
    with tempfile.TemporaryDirectory() as tmp:
        ps, path = os.path.join(tmp, "photo.ps"), os.path.join(tmp, "photo.jpg")
        open(ps, "wb").write(PHOTO_PS)
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=jpeg", "-dJPEGQ=85", "-r72",
                        "-g4000x3000", "-sOutputFile=" + path, ps], check=True)
        return open(path, "rb").read()


def photos(out, pages):
    pdf = Pdf()
    jpeg = photo_jpeg()
    out_pages = []
    for p in range(pages):
        image = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 4000 /Height 3000 /ColorSpace /DeviceRGB "
                               b"/BitsPerComponent 8 /Filter /DCTDecode", jpeg)
        content = b"q 555 0 0 416 20 %d cm /Im0 Do Q\n" % (400 - p % 5)
        out_pages.append((content, b"<< /XObject << /Im0 %d 0 R >> >>" % image, b""))
    pdf.write(out, out_pages)


def groups(out, pages):
    pdf = Pdf()
    out_pages = []
    for p in range(pages):
        xobjects, states, content = [], [], bytearray()
        for i in range(10):
            y = 40 + i * 78 + p % 7
            x0 = 40 + (p * 13 + i * 29) % 120
            shade = (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [%d 0 %d 0] /Extend [true true] "
                     b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0.9 0.%d 0.1] /C1 [0.1 0.3 0.9] "
                     b"/N 1 >> >>" % (x0, x0 + 400, i))
            form = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                                  b"/Group << /S /Transparency /CS /DeviceRGB >> /Resources << /Shading << /S "
                                  + shade + b" >> >>", b"q %d %d 420 60 re W n /S sh Q\n" % (x0, y))
            mask = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                                  b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /M "
                                  b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 %d 0 %d] "
                                  b"/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1] "
                                  b"/C1 [0.2] /N 1 >> >> >> >>" % (y, y + 60),
                                  b"q %d %d 420 60 re W n /M sh Q\n" % (x0, y))
            xobjects.append(b"/F%d %d 0 R" % (i, form))
            states.append(b"/M%d << /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >>" % (i, mask))
            content += b"q /M%d gs /F%d Do Q\n" % (i, i)
        resources = (b"<< /XObject << " + b" ".join(xobjects) + b" >> /ExtGState << " + b" ".join(states)
                     + b" >> >>")
        out_pages.append((bytes(content), resources, b""))
    pdf.write(out, out_pages)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    default = {"type3": 30, "photos": 100, "groups": 100}[kind]
    pages = int(sys.argv[3]) if len(sys.argv) > 3 else default
    {"type3": type3, "photos": photos, "groups": groups}[kind](out, pages)


if __name__ == "__main__":
    main()
