#!/usr/bin/env python3
"""Writes small Type 3 documents, each showing one way a Type 3 font's glyphs
must be drawn in the window:

  python3 make_window_cases.py [OUT_DIR]     (committed in window/)

own-colour.pdf    glyphs that paint after d0 in a gray of their own (0.6 sc)
                  and at an opacity of their own (/GS1 gs, /ca 0.3), beside
                  a glyph that paints in the text colour: three squares.
hollow-ring.pdf   a ring filled even-odd whose inner circle starts with a
                  line from a point on the outer circle (16300 0 m 14670 0 l,
                  as PostScript's arc adds after an open subpath).
justified.pdf     one line of words in a bitmap-like font with a flipped
                  font matrix and fractional widths (25.33, 49.74 ...),
                  spaced by word spacing to end at x = 500.
wide-glyph.pdf    a font one of whose unused glyphs is 1,000,000 units wide
                  and another reaches that far: the other glyphs still draw.
own-font.pdf      a glyph whose procedure shows eight glyphs of its own font,
                  a form that does the same, and a rectangle drawn after the
                  text: the rectangle and the other glyphs are drawn.
tiny-dots.pdf     a curve plotted as 4,000 dots, each a 5 x 5 stencil glyph
                  0.08 pt wide.
"""
import math
import os
import sys


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write(path, objs):
    """objs[0] is object 1: the catalog, objs[1] the pages, objs[2] the page."""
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
    with open(path, "wb") as f:
        f.write(pdf)


def page_doc(path, box, content, fonts, extra_objs, xobjects=b""):
    """One page; `fonts` and `xobjects` are resource entries naming objects
    from 6 on (extra_objs, in order)."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << %s >> %s >> "
            b"/Contents 4 0 R >>" % (box[0], box[1], fonts, xobjects),
            stream(b"", content),
            b"<< >>"]   # 5: unused, keeps the numbering of the fonts at 6
    write(path, objs + extra_objs)


def font(first, widths, names, procs, matrix=b"0.001 0 0 0.001 0 0", bbox=b"0 0 1000 1000", resources=b"<< >>"):
    return (b"<< /Type /Font /Subtype /Type3 /FontBBox [" + bbox + b"] /FontMatrix [" + matrix + b"] "
            b"/FirstChar %d /LastChar %d /Widths [" % (first, first + len(widths) - 1)
            + b" ".join(widths) + b"] /Encoding << /Type /Encoding /Differences [%d " % first
            + b" ".join(b"/" + n for n in names) + b"] >> /CharProcs << "
            + b" ".join(b"/" + n + b" %d 0 R" % p for n, p in procs) + b" >> /Resources " + resources + b" >>")


def own_colour(out):
    procs = [b"1000 0 d0 0.6 sc 0 0 800 800 re f",
             b"1000 0 d0 /GS1 gs 0 0 800 800 re f",
             b"1000 0 0 0 800 800 d1 0 0 800 800 re f"]
    f = font(97, [b"1000"] * 3, [b"a", b"b", b"c"], [(b"a", 7), (b"b", 8), (b"c", 9)],
             resources=b"<< /ExtGState << /GS1 << /CA 0.3 /ca 0.3 >> >> >>")
    content = b"BT /F1 50 Tf 10 20 Td (abc) Tj ET"
    page_doc(os.path.join(out, "own-colour.pdf"), (170, 70), content, b"/F1 6 0 R",
             [f] + [stream(b"", p) for p in procs])


def circle(r, start_with_move=True):
    """A circle of radius r about 0, 0 as four curves from (r, 0), counterclockwise."""
    k = 0.5523 * r
    ops = []
    if start_with_move:
        ops.append(b"%d 0 m" % r)
    ops.append(b"%d %d %d %d 0 %d c" % (r, k, k, r, r))
    ops.append(b"%d %d %d %d %d 0 c" % (-k, r, -r, k, -r))
    ops.append(b"%d %d %d %d 0 %d c" % (-r, -k, -k, -r, -r))
    ops.append(b"%d %d %d %d %d 0 c" % (k, -r, r, -k, r))
    return b" ".join(ops)


def hollow_ring(out):
    proc = (b"40000 0 -16300 -16300 16300 16300 d1 " + circle(16300) + b" h 16300 0 m 14670 0 l "
            + circle(14670, start_with_move=False) + b" f*")
    f = font(97, [b"40000"], [b"a"], [(b"a", 7)], matrix=b"0.00003 0 0 0.00003 0 0",
             bbox=b"-16300 -16300 16300 16300")
    content = b"BT /F1 100 Tf 50 50 Td (a) Tj ET"
    page_doc(os.path.join(out, "hollow-ring.pdf"), (100, 100), content, b"/F1 6 0 R", [f, stream(b"", proc)])


def justified(out):
    # A flipped bitmap-style font: glyph space y down, a box per letter.
    names = [b"a", b"b", b"c", b"d", b"e"]
    widths = [b"25.33", b"49.74", b"31.1", b"44.87", b"38.49"]
    procs = []
    objs = []
    for i, (n, w) in enumerate(zip(names, widths)):
        wv = float(w)
        procs.append((n, 7 + i))
        objs.append(stream(b"", b"%s 0 2 -60 %.2f 0 d1 2 -60 %.2f 60 re f" % (w, wv - 2, wv - 4)))
    f = font(97, widths, names, procs, matrix=b"0.01204 0 0 -0.01204 0 0", bbox=b"0 -60 50 0")
    words = [b"abcde", b"edcba", b"aabbe", b"ddcea", b"bbadc", b"eeacd", b"cabde", b"dbeac"]
    text = b" ".join(words)
    # Word spacing that makes the line end at x = 500 (font size 10, start 20).
    wmap = dict(zip(names, (float(w) for w in widths)))
    glyphs = sum(wmap[bytes([c])] for c in text if c != 32) * 0.01204 * 10
    spaces = text.count(b" ")
    tw = (480.0 - glyphs) / spaces
    content = b"BT 1 0 0 -1 20 50 Tm /F1 10 Tf %.4f Tw (%s) Tj ET 0 g 499.5 60 1 8 re f" % (tw, text)
    # The font has no space glyph: code 32 advances by word spacing alone.
    page_doc(os.path.join(out, "justified.pdf"), (520, 80), content, b"/F1 6 0 R", [f] + objs)


def wide_glyph(out):
    procs = [b"600 0 0 0 500 700 d1 0 0 500 700 re f",
             b"1000000 0 0 0 1000000 700 d1 0 0 1000000 700 re f",
             b"600 0 0 0 1000000 700 d1 0 0 500 700 re f 999000 0 1000 700 re f"]
    f = font(97, [b"600", b"1000000", b"600"], [b"a", b"w", b"r"], [(b"a", 7), (b"w", 8), (b"r", 9)])
    content = b"BT /F1 20 Tf 10 20 Td (aaaaaa) Tj ET"
    page_doc(os.path.join(out, "wide-glyph.pdf"), (150, 60), content, b"/F1 6 0 R",
             [f] + [stream(b"", p) for p in procs])


def own_font(out):
    # /s shows two glyphs of its own font; /x draws a form that does the
    # same; /a is a plain square. Font 6, glyphs 7 to 9, form 10.
    procs = [b"1000 0 0 0 800 800 d1 0 0 800 800 re f",
             b"1000 0 0 0 800 800 d1 BT /F1 1 Tf (ssssssss) Tj ET",
             b"1000 0 0 0 800 800 d1 /X1 Do"]
    f = font(97, [b"1000"] * 3, [b"a", b"s", b"x"], [(b"a", 7), (b"s", 8), (b"x", 9)],
             resources=b"<< /Font << /F1 6 0 R >> /XObject << /X1 10 0 R >> >>")
    form = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 1000 1000] /Resources << /Font << /F1 6 0 R >> >>",
                  b"BT /F1 1 Tf (xxxxxxxx) Tj ET")
    content = b"BT /F1 20 Tf 10 30 Td (asxa) Tj ET 1 0 0 rg 120 10 30 40 re f"
    page_doc(os.path.join(out, "own-font.pdf"), (160, 60), content, b"/F1 6 0 R",
             [f] + [stream(b"", p) for p in procs] + [form])


def tiny_dots(out):
    # A 5 x 5 round dot stencil; glyph space is the dot's pixels.
    rows = [0x70, 0xF8, 0xF8, 0xF8, 0x70]
    bits = bytes(rows).hex().encode()
    proc = (b"5 0 0 0 5 5 d1 q 5 0 0 5 0 0 cm BI /IM true /W 5 /H 5 /BPC 1 /D [1 0] /F /AHx ID\n"
            + bits + b">\nEI Q")
    f = font(97, [b"5"], [b"a"], [(b"a", 7)], matrix=b"0.016 0 0 0.016 0 0", bbox=b"0 0 5 5")
    content = bytearray(b"BT /F1 1 Tf\n")
    for i in range(4000):
        x = 20 + i * 0.09
        y = 100 + 70 * math.sin(i / 300.0)
        content += b"1 0 0 1 %.3f %.3f Tm (a) Tj\n" % (x, y)
    content += b"ET\n"
    page_doc(os.path.join(out, "tiny-dots.pdf"), (400, 200), bytes(content), b"/F1 6 0 R", [f, stream(b"", proc)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    own_colour(out)
    hollow_ring(out)
    justified(out)
    wide_glyph(out)
    own_font(out)
    tiny_dots(out)


if __name__ == "__main__":
    main()
