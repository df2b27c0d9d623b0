#!/usr/bin/env python3
"""Writes the stroke fixtures. Run from this folder.

dots.pdf    one 200 x 120 pt page per case of zero-length subpaths (a move
            followed by segments that stay at its point), each at
            whole and fractional positions and several widths:
  1 round caps: "x y m x y l S" (MetaPost's drawdot), a move and a close,
    a zero-length curve, and 0.1-scaled drawdots as a distiller writes them
  2 round caps with a dash pattern in effect (one phase starts in a gap)
  3 square caps: nothing is drawn (no direction for the square)
  4 square caps with a dash pattern: nothing either
  5 butt caps: nothing
  6 zero-length dashes with round caps along lines: a row of dots
  7 dashes with square caps along lines: each dash longer by its caps
  8 round dots among other subpaths of the same path, and a lone move
    (which draws nothing)

weights.pdf one 200 x 200 pt page per width (0.1, 0.25, 0.5, 1 pt) of thin
            strokes: a slanted line, a circle of curves, and a horizontal
            and a vertical rule; the rules keep to whole pixels at 72 dpi
"""

def pdf(pages, width, height):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for content in pages:
        page = len(objects) + 1
        kids.append(b"%d 0 R" % page)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R /Resources << >> >>"
                       % (width, height, page + 1))
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream")
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(kids)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def dots(head, dash=b"[] 0 d", cols=range(5)):
    """Zero-length lines at a grid of places and widths after `head`."""
    out = head + b" " + dash + b"\n"
    for row, width in enumerate((9.1, 4.0, 1.5)):
        for col in cols:
            x = 20 + col * 37 + col * 0.3
            y = 95 - row * 35 + row * 0.45
            out += b"%.2f w %.2f %.2f m %.2f %.2f l S\n" % (width, x, y, x, y)
    return out


round_solid = (dots(b"0 0 0 RG 1 J")
               + b"6 w 60 12 m h S 8 w 110.5 12.5 m 110.5 12.5 110.5 12.5 110.5 12.5 c S\n"
               + b"q 0.1 0 0 0.1 0 0 cm 91 w 1605 125 m 1605 125 l S 65 w 1755 125 m 1755 125 l S Q\n")
pages = [
    round_solid,
    dots(b"0 0 0 RG 1 J", b"[3 2] 0 d", (0, 1, 2)) + dots(b"", b"[2 4] 3 d", (3, 4)),
    dots(b"0 0 0 RG 2 J"),
    dots(b"0 0 0 RG 2 J", b"[3 2] 0 d"),
    dots(b"0 0 0 RG 0 J"),
    b"0 0 0 RG 1 J [0 14] 0 d 6 w 20 90 m 180 90 l S 3 w 20.5 50.5 m 180.5 50.5 l S\n"
    b"[0 20] 5 d 8 w 25 20 m 175 20 l S\n",
    b"0 0 0 RG 2 J [6 14] 0 d 6 w 20 90 m 180 90 l S 3 w 20.5 50.5 m 180.5 50.5 l S\n"
    b"0 J [6 14] 0 d 6 w 20 20 m 180 20 l S\n",
    b"0 0 0 RG 1 J 6 w 30 30 m 30 30 l 60 30 m 120 30 l 150 60 m 150 60 l 170 90 m S\n"
    b"4 w 40 90 m 40 90 l h 80 90 m 100 100 l S\n",
]
open("dots.pdf", "wb").write(pdf(pages, 200, 120))


def weights(width):
    kappa = 0.5523
    cx, cy, r = 140, 140, 40
    k = r * kappa
    circle = (b"%.2f %.2f m " % (cx + r, cy)
              + b"%.2f %.2f %.2f %.2f %.2f %.2f c " % (cx + r, cy + k, cx + k, cy + r, cx, cy + r)
              + b"%.2f %.2f %.2f %.2f %.2f %.2f c " % (cx - k, cy + r, cx - r, cy + k, cx - r, cy)
              + b"%.2f %.2f %.2f %.2f %.2f %.2f c " % (cx - r, cy - k, cx - k, cy - r, cx, cy - r)
              + b"%.2f %.2f %.2f %.2f %.2f %.2f c S\n" % (cx + k, cy - r, cx + r, cy - k, cx + r, cy))
    return (b"0 0 0 RG 0 J %.2f w 10 20 m 80 90 l S 10 95 m 80 175 l S\n" % width
            + circle
            + b"100 40.5 m 190 40.5 l S 150.5 60 m 150.5 90 l S\n")


open("weights.pdf", "wb").write(pdf([weights(w) for w in (0.1, 0.25, 0.5, 1.0)], 200, 200))
