#!/usr/bin/env python3
"""Writes clips.pdf (run from this folder, or through make.sh): drawings
under clips that are not rectangles, whose pictures must not depend on when
the device rasterises a clip's mask.

  page 1  vector only: fills and strokes inside a diamond, inside an
          even-odd star and inside a circle of curves
  page 2  shadings inside: `sh` inside a diamond, a shading pattern filling
          a square inside a circle
  page 3  stencils inside: an image mask XObject and an inline image mask
          inside a diamond, a stencil in a circle
  page 4  nested: a circle inside a rectangle inside a diamond, with fills,
          a shading and a stencil at each depth and fills after the clips end
  page 5  pixels of a group and a soft mask inside: a transparency group form
          at half opacity inside a diamond, a fill under a luminosity soft
          mask inside a circle
  page 6  clips that meet in a sliver: a fill, a stroke and a shading inside a
          diamond inside another diamond whose corner reaches half a point
          into it
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
from make import Pdf  # noqa: E402

DIAMOND = b"297.5 80 m 540 421 l 297.5 762 l 55 421 l h"
K = 0.5523


def circle(cx, cy, r):
    k = K * r
    return (b"%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h"
            % (cx + r, cy,
               cx + r, cy + k, cx + k, cy + r, cx, cy + r,
               cx - k, cy + r, cx - r, cy + k, cx - r, cy,
               cx - r, cy - k, cx - k, cy - r, cx, cy - r,
               cx + k, cy - r, cx + r, cy - k, cx + r, cy))


STAR = b"297.5 700 m 380 440 l 160 600 l 435 600 l 215 440 l h"

AXIAL = (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [60 0 540 0] /Extend [true true] "
         b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0.9 0.2 0.1] /C1 [0.1 0.3 0.9] /N 1 >> >>")
RADIAL = (b"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [300 420 10 300 420 260] /Extend [true true] "
          b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0.2] /C1 [0 0.5 0.3] /N 1 >> >>")


def checker():
    """A 16 x 16 one-bit stencil: a checkerboard of 4 x 4 cells with a diagonal."""
    rows = bytearray()
    for y in range(16):
        v = 0
        for x in range(16):
            on = ((x // 4) + (y // 4)) % 2 == 0 or x == y
            v |= (1 << (15 - x)) if on else 0
        rows += v.to_bytes(2, "big")
    return bytes(rows)


def main():
    pdf = Pdf()
    stencil = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ImageMask true "
                             b"/BitsPerComponent 1 /Decode [1 0]", checker())
    group = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                           b"/Group << /S /Transparency /CS /DeviceRGB >>",
                           b"0.1 0.6 0.2 rg 100 200 300 400 re f 0.8 0.1 0.5 rg 250 350 250 300 re f\n")
    mask = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                          b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /M "
                          b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 200 0 650] /Extend [true true] "
                          b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.1] /N 1 >> >> >> >>",
                          b"/M sh\n")
    resources = (b"<< /XObject << /St %d 0 R /G %d 0 R >> /Shading << /Ax %s /Ra %s >> "
                 b"/Pattern << /P << /PatternType 2 /Shading %s >> >> "
                 b"/ExtGState << /SM << /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >> >> >>"
                 % (stencil, group, AXIAL, RADIAL, RADIAL, mask))
    inline = b"BI /W 16 /H 16 /IM true /BPC 1 /D [1 0] ID " + checker() + b" EI"
    pages = [
        # 1: vector only
        b"q " + DIAMOND + b" W n 0.9 0.3 0.1 rg 40 300 515 240 re f 0 0 0.7 RG 9 w 40 120 m 555 760 l S "
        b"0.2 0.7 0.3 rg " + circle(297.5, 421, 80) + b" f Q\n"
        b"q " + STAR + b" W* n 0.3 0.3 0.9 rg 100 420 400 300 re f Q\n"
        b"q " + circle(120, 130, 70) + b" W n 0.6 0.1 0.6 rg 40 60 160 140 re f 0 0 0 RG 2 w 40 60 m 200 200 l S Q\n",
        # 2: shadings inside
        b"q " + DIAMOND + b" W n /Ax sh Q\n"
        b"q " + circle(450, 130, 90) + b" W n /Pattern cs /P scn 340 20 220 220 re f Q\n",
        # 3: stencils inside
        b"q " + DIAMOND + b" W n 0.1 0.2 0.8 rg q 360 0 0 360 117 241 cm /St Do Q "
        b"0.8 0.1 0.1 rg q 120 0 0 120 237 80 cm " + inline + b" Q Q\n"
        b"q " + circle(470, 120, 80) + b" W n 0 0.5 0 rg q 200 0 0 200 370 20 cm /St Do Q Q\n",
        # 4: nested
        b"q " + DIAMOND + b" W n 0.9 0.8 0.2 rg 0 0 595 842 re f "
        b"q 120 200 360 440 re W n 0.2 0.2 0.2 rg 0 400 595 20 re f "
        b"q " + circle(297.5, 421, 150) + b" W n /Ra sh 0 0 0.6 rg q 160 0 0 160 217 341 cm /St Do Q "
        b"1 1 1 rg 280 300 40 240 re f Q "
        b"0.7 0 0 rg q 80 0 0 80 380 560 cm /St Do Q Q "
        b"q 0 130 595 60 re W n /Ax sh Q Q\n"
        b"0 0.4 0.8 rg 20 20 100 40 re f 0 0 0 RG 3 w 20 800 m 575 800 l S\n",
        # 5: group and soft mask inside
        b"q " + DIAMOND + b" W n 0.5 0.5 0.5 rg 0 380 595 80 re f q /GA gs /G Do Q Q\n"
        b"q " + circle(297.5, 421, 220) + b" W n q /SM gs 0.9 0.1 0.1 rg 60 180 475 480 re f Q Q\n",
        # 6: clips that meet in a sliver
        b"q 150 300 m 250 400 l 150 500 l 50 400 l h W n 350 300 m 450 400 l 350 500 l 249.5 400 l h W n "
        b"0.2 0.6 0.9 rg 0 0 595 842 re f 0 0 0 RG 5 w 0 0 m 595 842 l S /Ax sh Q\n"
        b"0 0.6 0 rg 20 20 60 60 re f\n",
    ]
    gs_alpha = b"/GA << /ca 0.5 /CA 0.5 >>"
    res = resources.replace(b"/ExtGState << ", b"/ExtGState << " + gs_alpha + b" ")
    pdf.write("clips.pdf", [(content, res, b"") for content in pages])


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    main()
