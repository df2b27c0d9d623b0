#!/usr/bin/env python3
"""Writes the figure-heavy document bench-figures loads and saves.

  python3 make_figures.py OUT.pdf [PAGES]

A manual of tables drawn the way TeX picture packages draw them (PAGES A4
pages, 120 by default, a few MB): on each page a table of 8 by 5 cells, each
cell clipped to a rounded frame, filled with a colour and a fading (an axial
shading shown through a luminosity soft mask of its own, an extended
graphics state and a group form made per use as those packages make them),
framed by a thin stroke and holding a line of text. Every third cell carries
a small drop mark under a soft mask (a few points wide), every fifth a half
transparent band. Coordinates carry five decimals as the packages write
them; no two pages are alike.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "images"))
from make import Pdf  # noqa: E402

ROWS, COLS = 8, 5
CELL_W, CELL_H = 98.5, 78.25


def num(v):
    return b"%.5f" % v


def rounded(x, y, w, h, r):
    """A rounded rectangle as TeX picture packages write it."""
    k = r * 0.55228
    p = [
        b"%s %s m" % (num(x + r), num(y)),
        b"%s %s l" % (num(x + w - r), num(y)),
        b"%s %s %s %s %s %s c" % (num(x + w - r + k), num(y), num(x + w), num(y + r - k), num(x + w), num(y + r)),
        b"%s %s l" % (num(x + w), num(y + h - r)),
        b"%s %s %s %s %s %s c" % (num(x + w), num(y + h - r + k), num(x + w - r + k), num(y + h),
                                   num(x + w - r), num(y + h)),
        b"%s %s l" % (num(x + r), num(y + h)),
        b"%s %s %s %s %s %s c" % (num(x + r - k), num(y + h), num(x), num(y + h - r + k), num(x), num(y + h - r)),
        b"%s %s l" % (num(x), num(y + r)),
        b"%s %s %s %s %s %s c" % (num(x), num(y + r - k), num(x + r - k), num(y), num(x + r), num(y)),
        b"h",
    ]
    return b"\n".join(p) + b"\n"


def fading_mask(pdf, w, h, turn):
    """A luminosity group form per use: a gray axial shading from white to black."""
    coords = b"0 0 %s 0" % num(w) if turn % 2 == 0 else b"0 0 0 %s" % num(h)
    return pdf.add_stream(
        b"/Type /XObject /Subtype /Form /BBox [0 0 %s %s] /Group << /S /Transparency /CS /DeviceGray >> "
        b"/Resources << /Shading << /F << /ShadingType 2 /ColorSpace /DeviceGray /Coords [%s] "
        b"/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >> >> >>"
        % (num(w), num(h), coords), b"/F sh\n", compress=True)


def page(pdf, k):
    content = bytearray()
    gstates, shadings = [], []
    shift = (k % 7) * 0.73125
    # A caption line and the table's title bar.
    content += b"BT /F2 14 Tf 1 0 0 1 56.69291 790.15234 Tm (Table %d: the cells of this page) Tj ET\n" % (k + 1)
    content += b"q 0.2 0.3 0.5 rg 0 0 0 RG 0.4 w\n" + rounded(40.5, 760.0, 514.0, 20.0, 4.0) + b"B Q\n"
    for row in range(ROWS):
        for col in range(COLS):
            n = row * COLS + col
            x = 42.51968 + col * (CELL_W + 4.0)
            y = 60.12345 + row * (CELL_H + 4.5) + shift
            w, h = CELL_W - shift / 3, CELL_H
            hue = ((k * 13 + n * 7) % 100) / 100.0
            content += b"q\n" + rounded(x, y, w, h, 6.0) + b"W n\n"
            content += b"%s %s %s rg\n" % (num(0.3 + hue * 0.6), num(0.8 - hue * 0.5), num(0.5 + hue * 0.3))
            content += b"%s %s %s %s re f\n" % (num(x), num(y), num(w), num(h))
            # The fading: a shading seen through a soft mask made for this use.
            mask = fading_mask(pdf, w, h, n + k)
            gs = b"Fa%d" % n
            gstates.append(b"/%s << /Type /ExtGState /ca 1 /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >>"
                           % (gs, mask))
            sh = b"Sh%d" % n
            shadings.append(b"/%s << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 %s %s] /Extend [true true] "
                            b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [%s %s %s] /N 1 >> >>"
                            % (sh, num(w), num(h), num(hue), num(1 - hue), num(0.4)))
            content += b"q 1 0 0 1 %s %s cm /%s gs /%s sh Q\n" % (num(x), num(y), gs, sh)
            if n % 5 == 0:
                content += b"q /Half gs 1 1 1 rg %s %s %s 12.5 re f Q\n" % (num(x), num(y + h - 18.0), num(w))
            if n % 3 == 0:
                # A drop mark a few points wide under a soft mask of its own.
                dm = fading_mask(pdf, 3.2, 3.2, n)
                dg = b"Dm%d" % n
                gstates.append(b"/%s << /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >>"
                               % (dg, dm))
                content += (b"q 1 0 0 1 %s %s cm /%s gs 0 0 0 rg 0 0 3.2 3.2 re f Q\n"
                            % (num(x + w - 9.0), num(y + 5.0), dg))
            content += b"Q\n"
            content += b"q 0.4 w 0.1 0.1 0.1 RG\n" + rounded(x, y, w, h, 6.0) + b"S Q\n"
            content += (b"BT /F1 7.97 Tf 0 0 0 rg 1 0 0 1 %s %s Tm (Cell %d.%d of page %d) Tj "
                        b"0 -9.46 Td (value %d) Tj ET\n" % (num(x + 6.0), num(y + h - 14.0), row + 1, col + 1, k + 1,
                                                            (k * 331 + n * 17) % 10007))
    resources = (b"<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                 b"/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> "
                 b"/ExtGState << /Half << /ca 0.5 >> " + b" ".join(gstates) + b" >> "
                 b"/Shading << " + b" ".join(shadings) + b" >> >>")
    return bytes(content), resources, b""


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 120
    pdf = Pdf()
    pdf.write(out, [page(pdf, k) for k in range(count)])


if __name__ == "__main__":
    main()
