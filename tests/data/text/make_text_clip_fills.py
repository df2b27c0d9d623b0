#!/usr/bin/env python3
"""Writes textclipfills.pdf (run from this folder): paths drawn after text
that clips (render modes 4 and 7), each page a red rectangle 0 110 300 80
over the word PATH (Helvetica-Bold 60 at 20 120):

  page 1: 7 Tr (clip only), then the rectangle filled: red letters
  page 2: 4 Tr (black letters that clip), then the rectangle filled: red letters
  page 3: 7 Tr, then a line across the letters (0 140 to 300 140) stroked
          with a 20 point pen: only the parts of the letters under the pen
          are red
  page 4: q 7 Tr ... Q, then the rectangle filled: the clip ended with its
          state, the whole rectangle is red
  page 5: 7 Tr, then a red image drawn twice over the rectangle: the second
          picture is clipped as the first
"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
from make import Pdf  # noqa: E402

FONT = b"<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >> >> >>"
WORD = b"/F1 60 Tf 20 120 Td (PATH) Tj ET\n"

PAGES = [
    b"BT 7 Tr " + WORD + b"1 0 0 rg 0 110 300 80 re f\n",
    b"BT 4 Tr " + WORD + b"1 0 0 rg 0 110 300 80 re f\n",
    b"BT 7 Tr " + WORD + b"1 0 0 RG 20 w 0 140 m 300 140 l S\n",
    b"q BT 7 Tr " + WORD + b"Q 1 0 0 rg 0 110 300 80 re f\n",
    b"BT 7 Tr " + WORD + b"q 300 0 0 80 0 110 cm /Im Do Q q 300 0 0 80 0 110 cm /Im Do Q\n",
]

pdf = Pdf()
red = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                     b"/BitsPerComponent 8", b"\xff\x00\x00" * 4)
RESOURCES = FONT[:-3] + b" /XObject << /Im %d 0 R >> >>" % red
pdf.write("textclipfills.pdf", [(c, RESOURCES, b"") for c in PAGES])
