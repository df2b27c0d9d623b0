#!/usr/bin/env python3
"""Writes the pages bench-clips renders: many small fills under one clip.

  python3 make_pages.py OUTDIR

Three one-page files (A4), each with the same 10,000 fills of 5 x 5 pt in a
grid of 100 x 100 cells, coloured by row and column:
  unclipped.pdf  the fills alone
  rectangle.pdf  the fills under one rectangle clip that cuts the grid's
                 edges (some fills wholly inside, some cut, some outside)
  diamond.pdf    the fills under one diamond clip standing on a corner
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "images"))
from make import Pdf  # noqa: E402

PITCH = 5.5
LEFT, BOTTOM = 22.5, 146.0


def fills():
    out = bytearray()
    for row in range(100):
        out += b"%.3f %.3f %.3f rg\n" % (row / 99, 0.4, 1 - row / 99)
        for col in range(100):
            if col % 25 == 0:
                out += b"%.3f %.3f %.3f rg\n" % (row / 99, col / 99, 1 - row / 99)
            out += b"%.1f %.1f 5 5 re f\n" % (LEFT + col * PITCH, BOTTOM + row * PITCH)
    return bytes(out)


def write(path, clip):
    content = b"q\n" + clip + fills() + b"Q\n"
    Pdf().write(path, [(content, b"<< >>", b"")])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    cx, cy, r = LEFT + 50 * PITCH, BOTTOM + 50 * PITCH, 290
    write(os.path.join(out, "unclipped.pdf"), b"")
    write(os.path.join(out, "rectangle.pdf"), b"60 180 470 480 re W n\n")
    write(os.path.join(out, "diamond.pdf"),
          b"%.1f %.1f m %.1f %.1f l %.1f %.1f l %.1f %.1f l h W n\n"
          % (cx, cy - r, cx + r, cy, cx, cy + r, cx - r, cy))


if __name__ == "__main__":
    main()
