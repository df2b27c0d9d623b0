#!/usr/bin/env python3
"""Writes the pages bench-effects renders: shading- and mask-heavy pages.

  python3 make_pages.py OUT.pdf [PAGES]

Each page (A4) holds clipped axial and radial shadings at /ca 0.7, a
transparency-group form at half alpha holding a shading, a luminosity soft
mask made of a radial shading over a band of rectangles, and a Multiply
rectangle; the pages differ in their coordinates so no two are alike.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "images"))
from make import Pdf  # noqa: E402


def axial(x0, y0, x1, y1, c0, c1, extend=b"true true"):
    return (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [%d %d %d %d] /Extend [%s] "
            b"/Function << /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >> >>"
            % (x0, y0, x1, y1, extend, c0, c1))


def radial(x0, y0, r0, x1, y1, r1, c0, c1):
    return (b"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [%d %d %d %d %d %d] /Extend [true true] "
            b"/Function << /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >> >>"
            % (x0, y0, r0, x1, y1, r1, c0, c1))


def page(pdf, k):
    d = (k * 7) % 40
    shadings = []
    content = bytearray(b"/Half gs\n")
    # A grid of clipped shadings, alternately axial and radial.
    for row in range(4):
        for col in range(3):
            x, y = 40 + col * 180 + d, 560 + row * 60
            name = b"S%d_%d" % (row, col)
            if (row + col) % 2:
                sh = axial(x, y, x + 160, y + 50, b"0.9 0.2 0.1", b"0.1 0.3 0.9")
            else:
                sh = radial(x + 80, y + 25, 2, x + 80, y + 25, 70, b"1 0.9 0.2", b"0.2 0.5 0.1")
            shadings.append(b"/" + name + b" " + sh)
            content += b"q %d %d 160 50 re W n /%s sh Q\n" % (x, y, name)
    # A group form at half alpha holding a shading and a square.
    form = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group << /S /Transparency >> "
                          b"/Resources << /Shading << /G " + axial(0, 0, 300, 0, b"0 0.6 0.3", b"0.8 0 0.6")
                          + b" >> >>",
                          b"0.2 0.2 0.8 rg 20 20 120 160 re f q 150 0 150 200 re W n /G sh Q\n")
    content += b"q 1 0 0 1 %d 330 cm /Fm Do Q\n" % (60 + d)
    # A luminosity soft mask made of a radial shading over a band of rectangles.
    mask = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                          b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /M "
                          b"<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [300 200 0 300 200 220] "
                          b"/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] "
                          b"/N 1 >> >> >> >>", b"/M sh\n")
    content += b"q /Mask gs\n"
    for i in range(12):
        content += b"%.2f 0.3 %.2f rg %d 80 40 240 re f\n" % (i / 12, 1 - i / 12, 60 + i * 40)
    content += b"Q\n"
    content += b"q /Mul gs 1 0.8 0 rg %d 300 200 150 re f Q\n" % (300 - d)
    resources = (b"<< /Shading << " + b" ".join(shadings) + b" >> /XObject << /Fm %d 0 R >> "
                 b"/ExtGState << /Half << /ca 0.7 >> /Mul << /BM /Multiply >> "
                 b"/Mask << /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >> >> >>" % (form, mask))
    return bytes(content), resources, b""


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    pdf = Pdf()
    pdf.write(out, [page(pdf, k) for k in range(count)])


if __name__ == "__main__":
    main()
