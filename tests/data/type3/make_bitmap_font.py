#!/usr/bin/env python3
"""Writes bitmap-font.pdf: text set in a Type 3 font whose glyphs are image
masks, as bitmap fonts of typeset documents draw them.

  python3 make_bitmap_font.py [OUT.pdf]

Page 1: twelve lines of forty glyphs in black at whole-point places, one
line in red, one line at twice the size, and a line whose glyph procedure
clips before drawing its image (/c) and one whose image is drawn upside
down (/f). Page 2: the same text on a page turned by /Rotate 90.
"""
import os
import sys

W, H = 16, 20


def bits(code):
    """A 16 x 20 stencil, 1 bit a pixel, that differs per code."""
    rows = bytearray()
    seed = code * 2654435761 & 0xffffffff
    for y in range(H):
        row = 0
        for x in range(W):
            seed = (seed * 1103515245 + 12345) & 0x7fffffff
            if 2 <= x < W - 2 and 3 <= y < H - 2 and (seed >> 16) % 3:
                row |= 1 << (W - 1 - x)
        rows += row.to_bytes(2, "big")
    return bytes(rows).hex().encode()


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                             "bitmap-font.pdf")
    image = b"BI /IM true /W %d /H %d /BPC 1 /D [1 0] /F /AHx ID\n%s>\nEI"
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 6 0 R >> >> "
            b"/Contents 5 0 R >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate 90 "
            b"/Resources << /Font << /F1 6 0 R >> >> /Contents 5 0 R >>"]
    content = bytearray(b"BT /F1 6 Tf 10 380 Td 10 TL\n")
    letters = b"abcdefgh"
    for line in range(12):
        text = bytes(letters[(line + i * 3) % len(letters)] for i in range(40))
        content += b"(" + text + b") '\n"
    content += b"1 0 0 rg (" + letters * 5 + b") ' 0 g\n"
    content += b"/F1 12 Tf 0 -20 Td (abcabc) Tj /F1 6 Tf\n"
    content += b"0 -20 Td (cfcfcfcfcfcf) Tj\nET\n"
    objs.append(stream(b"", bytes(content)))
    procs = []
    first = len(objs) + 2
    names = []
    for i, c in enumerate(letters):
        name = bytes([c])
        names.append(b"/" + name)
        procs.append(b"/" + name + b" %d 0 R" % (first + i))
    objs.append(b"<< /Type /Font /Subtype /Type3 /FontBBox [0 -150 600 700] /FontMatrix [0.001 0 0 0.001 0 0] "
                b"/FirstChar 97 /LastChar 104 /Widths [600 600 600 600 600 600 600 600] "
                b"/Encoding << /Type /Encoding /Differences [97 " + b" ".join(names) + b"] >> "
                b"/CharProcs << " + b" ".join(procs) + b" >> /Resources << >> >>")
    for c in letters:
        name = bytes([c])
        if name == b"c":
            body = (b"600 0 0 -150 600 700 d1 q 0 0 300 700 re W n 600 0 0 800 0 -150 cm "
                    + image % (W, H, bits(c)) + b" Q")
        elif name == b"f":
            body = b"600 0 0 -150 600 700 d1 q 600 0 0 -800 0 650 cm " + image % (W, H, bits(c)) + b" Q"
        else:
            body = b"600 0 0 -150 600 700 d1 q 600 0 0 800 0 -150 cm " + image % (W, H, bits(c)) + b" Q"
        objs.append(stream(b"", body))
    pdf = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, o in enumerate(objs, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        pdf += b"%010d 00000 n \n" % off
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    open(out, "wb").write(pdf)


if __name__ == "__main__":
    main()
