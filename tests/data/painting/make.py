#!/usr/bin/env python3
"""Writes painting.pdf beside this script: one A4 page per case, each a
drawing other readers agree on, to be read against pdftoppm in the window
and in the saved file.

  1 an RGB picture under two clips that do not meet: nothing shows
  2 a fill and a stroke under two clips that do not meet: nothing shows
  3 a word under two clips that do not meet: nothing shows
  4 a tiling pattern of 50 pt cells (a 40 pt square each) filling 100 .. 300
    both ways: no cell outside the fill shows, however the cells start
  5 a red stencil (/ImageMask) under /ca .3
  6 a 0.5 gray stencil under /ca .5
  7 a 150 pt "I" filled red at /ca .3 and stroked blue at /CA .6 (2 Tr)
  8 the same with both at .3: where the stroke covers the fill both show
  9 a word and a stroked no-entry sign drawn under one /ExtGState of
    /ca .5 /CA .5, the word inside the ring, as a graphics manual draws it
 10 a Type 3 font whose glyph strokes a square, shown in red (2 Tr): the
    saved file keeps the red square and its text, in no black copy
 11 a 150 pt "I" only stroked blue at /CA .6 under /ca .2 (1 Tr): the
    outline takes the stroke opacity
"""
import os
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
from make import Pdf  # noqa: E402

K = 0.5523


def circle(cx, cy, r):
    k = K * r
    return (b"%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h"
            % (cx + r, cy,
               cx + r, cy + k, cx + k, cy + r, cx, cy + r,
               cx - k, cy + r, cx - r, cy + k, cx - r, cy,
               cx - r, cy - k, cx - k, cy - r, cx, cy - r,
               cx + k, cy - r, cx + r, cy - k, cx + r, cy))


def main():
    pdf = Pdf()
    helvetica = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    bold = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>")
    picture = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
                             b"/BitsPerComponent 8", bytes((200, 40, 40)) * 64)
    stencil = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true "
                             b"/BitsPerComponent 1", bytes(8))
    cell = pdf.add_stream(b"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 50 50] "
                          b"/XStep 50 /YStep 50 /Resources << >>", b"0 0 1 rg 5 5 40 40 re f\n")
    # A pattern whose cells start half a cell off the fill's edges.
    shifted = pdf.add_stream(b"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 50 50] "
                             b"/XStep 50 /YStep 50 /Matrix [1 0 0 1 25 25] /Resources << >>",
                             b"0 .5 0 rg 5 5 40 40 re f\n")
    square = pdf.add_stream(b"", b"1000 0 0 0 1000 1000 d1 80 w 150 150 700 700 re S\n")
    type3 = pdf.add(b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [.001 0 0 .001 0 0] "
                    b"/CharProcs << /sq %d 0 R >> /Encoding << /Type /Encoding /Differences [65 /sq] >> "
                    b"/FirstChar 65 /LastChar 65 /Widths [1000] /Resources << >> >>" % square)

    def states(entries):
        return b"/ExtGState << /A << %s >> >>" % entries

    apart = b"0 0 100 100 re W n 300 300 100 100 re W n\n"
    marker = b"0 g 500 780 40 40 re f\n"   # every page shows something
    pages = [
        (b"q " + apart + b"200 0 0 200 100 100 cm /P Do Q\n" + marker,
         b"<< /XObject << /P %d 0 R >> >>" % picture),
        (b"q " + apart + b"1 0 0 rg 50 50 300 300 re f 0 0 1 RG 10 w 60 60 280 280 re S Q\n" + marker, b"<< >>"),
        (b"q " + apart + b"0 g BT /F1 60 Tf 60 200 Td (Hidden) Tj ET Q\n" + marker,
         b"<< /Font << /F1 %d 0 R >> >>" % helvetica),
        (b"/Pattern cs /T scn 100 100 200 200 re f /S scn 100 400 200 200 re f\n" + marker,
         b"<< /Pattern << /T %d 0 R /S %d 0 R >> >>" % (cell, shifted)),
        (b"q /A gs 1 0 0 rg 200 0 0 200 100 500 cm /M Do Q\n" + marker,
         b"<< " + states(b"/ca .3") + b" /XObject << /M %d 0 R >> >>" % stencil),
        (b"q /A gs .5 g 200 0 0 200 100 500 cm /M Do Q\n" + marker,
         b"<< " + states(b"/ca .5") + b" /XObject << /M %d 0 R >> >>" % stencil),
        (b"q /A gs 1 0 0 rg 0 0 1 RG 12 w 2 Tr BT /F1 400 Tf 100 300 Td (I) Tj ET Q\n" + marker,
         b"<< " + states(b"/ca .3 /CA .6") + b" /Font << /F1 %d 0 R >> >>" % helvetica),
        (b"q /A gs 1 0 0 rg 0 0 1 RG 12 w 2 Tr BT /F1 400 Tf 100 300 Td (I) Tj ET Q\n" + marker,
         b"<< " + states(b"/ca .3 /CA .3") + b" /Font << /F1 %d 0 R >> >>" % helvetica),
        (b"q /A gs 0 g BT /F1 40 Tf 1 0 0 1 135 405 Tm (Smoking) Tj ET\n"
         b"1 0 0 RG 30 w " + circle(300, 420, 150) + b" S 194 526 m 406 314 l S Q\n" + marker,
         b"<< " + states(b"/ca .5 /CA .5") + b" /Font << /F1 %d 0 R >> >>" % bold),
        (b"1 0 0 RG 0 g 2 Tr BT /F1 200 Tf 100 400 Td (A) Tj ET\n" + marker,
         b"<< /Font << /F1 %d 0 R >> >>" % type3),
        (b"q /A gs 1 0 0 rg 0 0 1 RG 12 w 1 Tr BT /F1 400 Tf 100 300 Td (I) Tj ET Q\n" + marker,
         b"<< " + states(b"/ca .2 /CA .6") + b" /Font << /F1 %d 0 R >> >>" % helvetica),
    ]
    pdf.write(os.path.join(os.path.dirname(os.path.abspath(__file__)), "painting.pdf"),
              [(content, resources, b"") for content, resources in pages])


main()
