#!/usr/bin/env python3
"""Writes the Type 3 text fixtures beside this script.

  python3 make_type3_text.py

numeric-names.pdf: text set in two bitmap fonts (every glyph procedure draws
an image mask of a 5 x 9 dot letter, each dot 4 x 4 pixels), the way
bitmap fonts of typeset documents come:
  F1 (line 1) has glyph space y down (a font matrix of negative d), its codes
     numbered 1, 2, 3 ... in order of first use under names /a1, /a2 ...
     that say nothing of the letters, and a ToUnicode map;
  F2 (lines 2 and 3) has glyph space y up, images drawn flipped, codes that
     are the letters' own under numeric names /g97, /g98 ... and no
     ToUnicode.

vector-font.pdf: text set in a Type 3 font of filled and stroked shapes:
/l and /t are rectangles, /o two ellipses filled even-odd, /e an outer and
an inner contour turning opposite ways filled non-zero with a bar, /c and
/n partly stroked arcs, /h a stem and an arch; /space draws nothing (d0).
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 9 dot letters: rows 0-1 above the x-height, 2-6 the x-height (the
# baseline under row 6), 7-8 below it.
DOTS = {
    "a": ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####", "     ", "     "],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### ", "     ", "     "],
    "c": ["     ", "     ", " ####", "#    ", "#    ", "#    ", " ####", "     ", "     "],
    "d": ["    #", "    #", " ####", "#   #", "#   #", "#   #", " ####", "     ", "     "],
    "e": ["     ", "     ", " ### ", "#   #", "#####", "#    ", " ####", "     ", "     "],
    "f": ["  ## ", " #   ", "#### ", " #   ", " #   ", " #   ", " #   ", "     ", "     "],
    "g": ["     ", "     ", " ####", "#   #", "#   #", " ####", "    #", "    #", " ### "],
    "h": ["#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#   #", "     ", "     "],
    "i": ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### ", "     ", "     "],
    "k": ["#    ", "#    ", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "     ", "     "],
    "l": [" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### ", "     ", "     "],
    "m": ["     ", "     ", "## # ", "# # #", "# # #", "# # #", "#   #", "     ", "     "],
    "n": ["     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #", "     ", "     "],
    "o": ["     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### ", "     ", "     "],
    "p": ["     ", "     ", "#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "r": ["     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    ", "     ", "     "],
    "s": ["     ", "     ", " ####", "#    ", " ### ", "    #", "#### ", "     ", "     "],
    "t": [" #   ", " #   ", "#### ", " #   ", " #   ", " #  #", "  ## ", "     ", "     "],
    "v": ["     ", "     ", "#   #", "#   #", "#   #", " # # ", "  #  ", "     ", "     "],
    "w": ["     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # ", "     ", "     "],
    "y": ["     ", "     ", "#   #", "#   #", "#   #", " ####", "    #", "    #", " ### "],
}
DOT = 4                 # pixels a dot
W, H = 5 * DOT, 9 * DOT
BASE = 7 * DOT          # pixel rows above the baseline
ADVANCE = W + 2 * DOT   # glyph space units (pixels)
EM = 40                 # pixels an em: the font matrix scale is 1 / EM

LINE1 = "Bitmap glyphs keep their words"
LINE2 = "search finds every word"
LINE3 = "whatever the codes say"


def rows_of(letter, bottom_up=False):
    """The letter as 1-bit rows (W pixels, 3 bytes a row), top row first."""
    rows = []
    for dots in DOTS[letter]:
        bits = 0
        for x, ch in enumerate(dots):
            if ch == "#":
                for k in range(DOT):
                    bits |= 1 << (23 - (x * DOT + k))
        rows.extend([bits.to_bytes(3, "big")] * DOT)
    if bottom_up:
        rows.reverse()
    return b"".join(rows)


def stream(data):
    return b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def pdf_bytes(objs):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, o in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    return bytes(out)


def escape(text):
    return text.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")


def numeric_names():
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            None, None, None, None]  # page, content, F1, F2
    image = b"BI /IM true /W %d /H %d /BPC 1 /D [1 0] /F /AHx ID\n%s>\nEI"

    # F1: codes in order of first use, glyph space y down, ToUnicode.
    order = []
    for ch in LINE1:
        if ch != " " and ch not in order:
            order.append(ch)
    f1_code = {ch: i + 1 for i, ch in enumerate(order)}
    f1_code[" "] = len(order) + 1
    procs, names, widths = [], [], []
    for ch in order + [" "]:
        code = f1_code[ch]
        if ch == " ":
            body = b"%d 0 0 0 0 0 d1" % ADVANCE
        else:
            # y down: the image's top row at -BASE, its matrix upright there.
            body = (b"%d 0 0 %d %d %d d1 q %d 0 0 -%d 0 %d cm " % (ADVANCE, -BASE, W, H - BASE, W, H, H - BASE)
                    + image % (W, H, rows_of(ch).hex().encode()) + b" Q")
        objs.append(stream(body))
        procs.append(b"/a%d %d 0 R" % (code, len(objs)))
        names.append(b"/a%d" % code)
        widths.append(b"%d" % ADVANCE)
    bfchars = b"".join(b"<%02X> <%04X>\n" % (f1_code[ch], ord(ch)) for ch in order + [" "])
    cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            b"/CIDSystemInfo << /Registry (TeX) /Ordering (bitmap) /Supplement 0 >> def\n"
            b"/CMapName /TeX-bitmap-0 def /CMapType 2 def\n1 begincodespacerange <00> <FF> endcodespacerange\n"
            + b"%d beginbfchar\n" % len(f1_code) + bfchars + b"endbfchar\nendcmap CMapName currentdict "
            b"/CMap defineresource pop end end")
    objs.append(stream(cmap))
    to_unicode = len(objs)
    s = 1.0 / EM
    objs[4] = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 %d %d %d] /FontMatrix [%.6f 0 0 %.6f 0 0] "
               % (-BASE, W, H - BASE, s, -s)
               + b"/FirstChar 1 /LastChar %d /Widths [%s] " % (len(widths), b" ".join(widths))
               + b"/Encoding << /Type /Encoding /Differences [1 %s] >> " % b" ".join(names)
               + b"/CharProcs << %s >> /Resources << >> /ToUnicode %d 0 R >>" % (b" ".join(procs), to_unicode))

    # F2: the letters' own codes under /g<code>, glyph space y up, images
    # stored bottom row first and drawn flipped; no ToUnicode.
    letters = sorted(set(LINE2 + LINE3) - {" "}) + [" "]
    procs, names = [], []
    for ch in letters:
        code = ord(ch)
        if ch == " ":
            body = b"%d 0 0 0 0 0 d1" % ADVANCE
        else:
            body = (b"%d 0 0 %d %d %d d1 q %d 0 0 -%d 0 %d cm " % (ADVANCE, BASE - H, W, BASE, W, H, BASE)
                    + image % (W, H, rows_of(ch, bottom_up=True).hex().encode()) + b" Q")
        objs.append(stream(body))
        procs.append(b"/g%d %d 0 R" % (code, len(objs)))
    first, last = min(map(ord, letters)), max(map(ord, letters))
    diffs = b" ".join(b"%d /g%d" % (ord(ch), ord(ch)) for ch in sorted(letters))
    widths = b" ".join(b"%d" % (ADVANCE if chr(c) in letters else 0) for c in range(first, last + 1))
    objs[5] = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 %d %d %d] /FontMatrix [%.6f 0 0 %.6f 0 0] "
               % (BASE - H, W, BASE, s, s)
               + b"/FirstChar %d /LastChar %d /Widths [%s] " % (first, last, widths)
               + b"/Encoding << /Type /Encoding /Differences [%s] >> " % diffs
               + b"/CharProcs << %s >> /Resources << >> >>" % b" ".join(procs))

    line1 = bytes(f1_code[ch] for ch in LINE1)
    # Baselines off whole points, where a renderer's rounding of a place on
    # a pixel's edge would tell nothing of the glyphs.
    content = (b"BT /F1 12 Tf 30 150.4 Td (" + escape(line1) + b") Tj ET\n"
               b"BT /F2 12 Tf 30 110.4 Td (" + escape(LINE2.encode()) + b") Tj\n"
               b"0 -24 Td (" + escape(LINE3.encode()) + b") Tj ET")
    objs[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] "
               b"/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> /Contents 4 0 R >>")
    objs[3] = stream(content)
    open(os.path.join(HERE, "numeric-names.pdf"), "wb").write(pdf_bytes(objs))


def ellipse(cx, cy, rx, ry, clockwise=False):
    """A closed ellipse as four curves (0.5523 of the radius for the controls)."""
    k = 0.5523
    pts = [(cx + rx, cy), (cx, cy + ry), (cx - rx, cy), (cx, cy - ry)]
    if clockwise:
        pts = [pts[0], pts[3], pts[2], pts[1]]
    ops = [b"%d %d m" % pts[0]]
    for i in range(4):
        a, b = pts[i], pts[(i + 1) % 4]
        # Controls along the tangents at a and b.
        ax, ay = a[0] - cx, a[1] - cy
        bx, by = b[0] - cx, b[1] - cy
        sign = -1 if clockwise else 1
        c1 = (a[0] - sign * k * ay * rx / max(ry, 1), a[1] + sign * k * ax * ry / max(rx, 1))
        c2 = (b[0] + sign * k * by * rx / max(ry, 1), b[1] - sign * k * bx * ry / max(rx, 1))
        ops.append(b"%.1f %.1f %.1f %.1f %d %d c" % (c1[0], c1[1], c2[0], c2[1], b[0], b[1]))
    ops.append(b"h")
    return b" ".join(ops)


def arc(cx, cy, r, start, end, steps=4):
    """An open arc from angle start to end (degrees) as curves."""
    ops = []
    span = math.radians(end - start) / steps
    k = 4.0 / 3.0 * math.tan(span / 4)
    for i in range(steps):
        a0 = math.radians(start) + i * span
        a1 = a0 + span
        p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
        p3 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
        c1 = (p0[0] - k * r * math.sin(a0), p0[1] + k * r * math.cos(a0))
        c2 = (p3[0] + k * r * math.sin(a1), p3[1] - k * r * math.cos(a1))
        if i == 0:
            ops.append(b"%.1f %.1f m" % p0)
        ops.append(b"%.1f %.1f %.1f %.1f %.1f %.1f c" % (c1 + c2 + p3))
    return b" ".join(ops)


VECTOR_GLYPHS = {
    "l": (280, b"280 0 80 0 200 720 d1 80 0 120 720 re f"),
    "t": (360, b"360 0 20 0 340 640 d1 120 0 100 640 re f 20 420 320 90 re f"),
    "o": (560, b"560 0 30 -10 530 510 d1 " + ellipse(280, 250, 250, 260) + b" " + ellipse(280, 250, 150, 170)
          + b" f*"),
    "e": (540, b"540 0 30 -10 510 510 d1 " + ellipse(270, 250, 240, 260) + b" "
          + ellipse(270, 250, 140, 170, clockwise=True) + b" f 60 220 420 70 re f"),
    "c": (520, b"520 0 20 -20 500 520 d1 q 90 w 1 J " + arc(270, 250, 200, 40, 320) + b" S Q"),
    "n": (560, b"560 0 60 0 500 520 d1 60 0 100 500 re f q 90 w 0 J " + arc(300, 300, 150, 180, 0, 2)
          + b" 450 300 l 450 0 l S Q"),
    "h": (560, b"560 0 60 0 500 720 d1 60 0 100 720 re f q 90 w 0 J " + arc(300, 300, 150, 180, 0, 2)
          + b" 450 300 l 450 0 l S Q"),
    " ": (300, b"300 0 d0"),
}
VECTOR_LINES = ["hello cool note", "cloth tell"]


def vector_font():
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None, None, None]
    procs, diffs = [], []
    names = {" ": "space"}
    for ch in sorted(VECTOR_GLYPHS, key=ord):
        objs.append(stream(VECTOR_GLYPHS[ch][1]))
        name = names.get(ch, ch).encode()
        procs.append(b"/%s %d 0 R" % (name, len(objs)))
        diffs.append(b"%d /%s" % (ord(ch), name))
    first = min(map(ord, VECTOR_GLYPHS))
    last = max(map(ord, VECTOR_GLYPHS))
    widths = b" ".join(b"%d" % VECTOR_GLYPHS[chr(c)][0] if chr(c) in VECTOR_GLYPHS else b"0"
                       for c in range(first, last + 1))
    objs[4] = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 -20 560 720] /FontMatrix [0.001 0 0 0.001 0 0] "
               + b"/FirstChar %d /LastChar %d /Widths [%s] " % (first, last, widths)
               + b"/Encoding << /Type /Encoding /Differences [%s] >> " % b" ".join(diffs)
               + b"/CharProcs << %s >> /Resources << >> >>" % b" ".join(procs))
    content = b"0.1 0.2 0.5 rg BT /V1 24 Tf 30 130.4 Td (" + VECTOR_LINES[0].encode() + b") Tj ET\n"
    content += b"0 g BT /V1 24 Tf 30 80.4 Td (" + VECTOR_LINES[1].encode() + b") Tj ET"
    objs[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] "
               b"/Resources << /Font << /V1 5 0 R >> >> /Contents 4 0 R >>")
    objs[3] = stream(content)
    open(os.path.join(HERE, "vector-font.pdf"), "wb").write(pdf_bytes(objs))


numeric_names()
vector_font()
