#!/usr/bin/env python3
"""Writes the Type 3 save fixtures beside this script.

  python3 make_flipped_type3.py

flipped-bitmap.pdf: a Type 3 font as the common PostScript route writes
bitmap fonts: /FontMatrix [1 0 0 -1 0 0] (glyph space y down), shown
through a text matrix that turns y over again (1 0 0 -1 x y Tm). Code A
(/L) is an L of two filled rectangles (d1), code B (/o) a 5 x 6 image mask
placed on the glyph's box. The words "Lo Lo" are shown once at size 1 in
black (room is left after the first word for letters typed there) and once
at half size in blue, its two words one run apart by a 20 point gap of the
TJ array (the font has no space glyph); a ToUnicode map gives the letters.

wide-glyph.pdf: a Type 3 font of upright glyphs (/FontMatrix 0.001) whose
code C (never shown) is 1,000,000 units wide, beside an ordinary L and o
(codes A, B): the words "Lo Lo" in black.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def stream(dictionary, data):
    return b"<< %s /Length %d >>\nstream\n" % (dictionary, len(data)) + data + b"\nendstream"


def pdf_bytes(objs):
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    return out


TO_UNICODE = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
              b"/CMapName /Quill-LoLo def /CMapType 2 def\n"
              b"1 begincodespacerange <00> <FF> endcodespacerange\n"
              b"2 beginbfchar <41> <004C> <42> <006F> endbfchar\n"
              b"endcmap CMapName currentdict /CMap defineresource pop end end\n")

# A small "o" as 5 x 6 one-bit rows (1 paints under /Decode [1 0]).
O_ROWS = bytes([0x70, 0x88, 0x88, 0x88, 0x88, 0x70])


def page_objects(font, content, width, height):
    return [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /T3 4 0 R >> >> /Contents 5 0 R >>"
        % (width, height),
        font,
        stream(b"", content),
    ]


def flipped_bitmap():
    l_proc = b"60 0 0 -60 50 0 d1 0 -60 10 60 re f 0 -10 40 10 re f"
    o_proc = (b"60 0 0 -60 50 0 d1 q 50 0 0 -60 0 0 cm BI /IM true /W 5 /H 6 /BPC 1 /D [1 0] ID "
              + O_ROWS + b" EI Q")
    objs = page_objects(
        b"<< /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 -1 0 0] /FontBBox [0 -60 50 0]"
        b" /CharProcs << /L 6 0 R /o 7 0 R >> /Encoding << /Type /Encoding /Differences [65 /L /o] >>"
        b" /FirstChar 65 /LastChar 66 /Widths [60 60] /Resources << >> /ToUnicode 8 0 R >>",
        b"BT /T3 1 Tf 1 0 0 -1 20 150 Tm (AB) Tj 1 0 0 -1 320 150 Tm (AB) Tj ET\n"
        b"BT 0 0 1 rg /T3 0.5 Tf 1 0 0 -1 20 250 Tm [(AB) -40000 (AB)] TJ ET\n",
        460, 320)
    objs += [stream(b"", l_proc), stream(b"", o_proc), stream(b"", TO_UNICODE)]
    return pdf_bytes(objs)


def wide_glyph():
    l_proc = b"600 0 0 0 500 700 d1 0 0 100 700 re f 0 0 400 100 re f"
    o_proc = b"600 0 0 0 500 500 d1 250 250 m 450 250 450 450 250 450 c 50 450 50 250 250 250 c h 30 w S"
    wide_proc = b"1000000 0 0 0 1000000 700 d1 0 0 1000000 700 re f"
    objs = page_objects(
        b"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000000 700]"
        b" /CharProcs << /L 6 0 R /o 7 0 R /wide 9 0 R >>"
        b" /Encoding << /Type /Encoding /Differences [65 /L /o /wide] >>"
        b" /FirstChar 65 /LastChar 67 /Widths [600 600 1000000] /Resources << >> /ToUnicode 8 0 R >>",
        b"BT /T3 40 Tf 20 100 Td (AB) Tj 70 0 Td (AB) Tj ET\n",
        300, 200)
    objs += [stream(b"", l_proc), stream(b"", o_proc), stream(b"", TO_UNICODE), stream(b"", wide_proc)]
    return pdf_bytes(objs)


for name, data in (("flipped-bitmap.pdf", flipped_bitmap()), ("wide-glyph.pdf", wide_glyph())):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
