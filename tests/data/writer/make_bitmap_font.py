#!/usr/bin/env python3
"""Writes quill-bitmap.bdf: a bitmap-only font (no outlines) for the writer's
text tests. 10 pixels per em, one 8 x 10 glyph for each of the printable ASCII
characters. The glyph shapes are made from a fixed formula, not drawn: a frame
with a pattern inside, so that every glyph has holes and pixels that touch
only at a corner. The family name holds blanks, parentheses and a number sign,
and the font has no PostScript name, so written font names must be made and
escaped."""
import sys

WIDTH, HEIGHT, DESCENT = 8, 10, 2


def rows(code):
    out = []
    for y in range(HEIGHT):
        bits = 0
        for x in range(WIDTH):
            frame = x in (0, WIDTH - 1) or y in (0, HEIGHT - 1)
            inner = (x * 3 + y * 5 + code) % 4 == 0
            if frame or inner:
                bits |= 0x80 >> x
        out.append(bits)
    return out


def main(path):
    codes = range(33, 127)
    lines = [
        "STARTFONT 2.1",
        "FONT -Quill-Bitmap-Medium-R-Normal--10-100-72-72-C-80-ISO10646-1",
        "SIZE 10 72 72",
        f"FONTBOUNDINGBOX {WIDTH} {HEIGHT} 0 {-DESCENT}",
        "STARTPROPERTIES 5",
        'FAMILY_NAME "Quill (Test) #1"',
        "PIXEL_SIZE 10",
        f"FONT_ASCENT {HEIGHT - DESCENT}",
        f"FONT_DESCENT {DESCENT}",
        "DEFAULT_CHAR 32",
        "ENDPROPERTIES",
        f"CHARS {len(codes) + 1}",
        "STARTCHAR space",
        "ENCODING 32",
        "SWIDTH 900 0",
        f"DWIDTH {WIDTH + 1} 0",
        "BBX 1 1 0 0",
        "BITMAP",
        "00",
        "ENDCHAR",
    ]
    for code in codes:
        lines += [
            f"STARTCHAR U{code:04X}",
            f"ENCODING {code}",
            "SWIDTH 900 0",
            f"DWIDTH {WIDTH + 1} 0",
            f"BBX {WIDTH} {HEIGHT} 0 {-DESCENT}",
            "BITMAP",
        ]
        lines += [f"{r:02X}" for r in rows(code)]
        lines.append("ENDCHAR")
    lines.append("ENDFONT")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "quill-bitmap.bdf")
