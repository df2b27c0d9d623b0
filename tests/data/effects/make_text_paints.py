#!/usr/bin/env python3
"""Writes textpaints.pdf (run from this folder, or through make.sh):

  page 1: Helvetica-Bold text filled with an axial shading pattern (red to
          blue) and text filled with a coloured tiling pattern (a checker of
          green and orange cells)
  page 2: a transparency-group form of two overlapping rectangles drawn
          while a luminosity soft mask is in force (a white band on mid
          gray, across the black rectangle only), over a pale background;
          masked one by one, the black rectangle would show through the
          green one where they overlap
  page 3: text filled with a pattern whose cell draws nothing, then an
          image (not clipped by that text); text in render mode 4 (fill and
          clip) filled with a shading, then an image inside the text clip
"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
from make import Pdf  # noqa: E402

FONT = b"/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >> >>"


def text_paints(pdf):
    tile = pdf.add_stream(b"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 12 12] "
                          b"/XStep 12 /YStep 12 /Resources << >>",
                          b"0 0.6 0 rg 0 0 6 6 re f 6 6 6 6 re f 1 0.6 0 rg 6 0 6 6 re f 0 6 6 6 re f\n")
    shade = (b"<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 0 540 0] "
             b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
             b"/Extend [true true] >> >>")
    content = (b"BT /F1 96 Tf /Pattern cs /Sh scn 40 660 Td (Shade) Tj ET\n"
               b"BT /F1 96 Tf /Pattern cs /Tl scn 40 480 Td (Tiles) Tj ET\n")
    resources = b"<< " + FONT + b" /Pattern << /Sh " + shade + b" /Tl %d 0 R >> >>" % tile
    return content, resources, b""


def masked_group(pdf):
    mask = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                          b"/Group << /S /Transparency /CS /DeviceGray >>",
                          b"0.5 g 0 0 595 842 re f 1 g 0 500 595 150 re f\n")
    form = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Group << /S /Transparency >>",
                          b"0 g 0 100 250 250 re f 0 0.5 0 rg 150 0 250 250 re f\n")
    content = (b"0.85 0.9 1 rg 0 0 595 842 re f\n"
               b"q /Mask gs 1 0 0 1 100 200 cm /Fm Do Q\n")
    resources = (b"<< /XObject << /Fm %d 0 R >> /ExtGState << /Mask << /SMask << /Type /Mask "
                 b"/S /Luminosity /G %d 0 R >> >> >> >>" % (form, mask))
    return content, resources, b""


def clip_after_paint(pdf):
    empty = pdf.add_stream(b"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] "
                           b"/XStep 10 /YStep 10 /Resources << >>", b"")
    pixels = b"".join(bytes((x * 16, y * 32, 255 - x * 16)) for y in range(8) for x in range(16))
    image = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB "
                           b"/BitsPerComponent 8", pixels, compress=True)
    content = (b"BT /F1 96 Tf /Pattern cs /Empty scn 40 700 Td (Gone) Tj ET\n"
               b"q 300 0 0 120 40 560 cm /Im Do Q\n"
               b"q BT /F1 96 Tf 4 Tr /Pattern cs /Sh scn 40 300 Td (Clip) Tj ET\n"
               b"q 400 0 0 150 30 270 cm /Im Do Q Q\n")
    shade = (b"<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 0 340 0] "
             b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.5 0] /C1 [1 0.8 0] /N 1 >> >> >>")
    resources = (b"<< " + FONT + b" /Pattern << /Empty %d 0 R /Sh " % empty + shade
                 + b" >> /XObject << /Im %d 0 R >> >>" % image)
    return content, resources, b""


if __name__ == "__main__":
    pdf = Pdf()
    pages = [text_paints(pdf), masked_group(pdf), clip_after_paint(pdf)]
    pdf.write("textpaints.pdf", pages)
