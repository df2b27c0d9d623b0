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

uneven-pens.pdf one 200 x 200 pt page of strokes whose pen the matrix draws
            out of round, as MetaPost's calligraphic pens are: an L and a
            circle under "2 0 0 0.5 cm", a curve under a skewed matrix of the
            kind MetaPost writes, a dashed line and round dots (drawdot) under
            an uneven scale

dotted-lines.pdf one 400 x 200 pt page per case of dotted and dashed lines:
  1 zero-length dashes under pens the matrix squashes ("1 0 0 0.25 cm",
    "0.25 0 0 1 cm"): round caps give flat dots at the pattern's pitch,
    butt caps nothing
  2 a thin gray dotted line (0.75 pt, round caps, [0 3.75]) upright and
    lying, as a PSTricks grid draws it
  3 thin dashes (0.75 pt, [3 3] and [1 2] butt caps) upright and lying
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


def uneven_pens():
    k = 0.5523
    circle = (b"30 0 m 30 %.3f %.3f 30 0 30 c %.3f 30 -30 %.3f -30 0 c -30 %.3f %.3f -30 0 -30 c "
              b"%.3f -30 30 %.3f 30 0 c S\n" % (30 * k, 30 * k, -30 * k, 30 * k, -30 * k, -30 * k, 30 * k, -30 * k))
    return (b"q 2 0 0 0.5 20 120 cm 4 w 0 0 m 0 100 l 30 100 l S Q\n"
            b"q 2 0 0 0.5 130 150 cm 3 w " + circle + b"Q\n"
            b"q 0.5547 -0.11429 0.83205 0.0762 40 60 cm 6 w 1 J 0 0 m 60 100 120 -100 180 0 c S Q\n"
            b"q 1.6 0 0 0.6 20 20 cm 2 w [6 4] 0 d 0 0 m 100 0 l S Q\n"
            b"q 0.5 0 0 2 140 30 cm 9 w 1 J 0 0 m 0 0 l S 20 5 m 20 5 l S Q\n")


open("uneven-pens.pdf", "wb").write(pdf([uneven_pens()], 200, 200))


def dotted_lines():
    squashed = (b"0 0 0 RG q 1 0 0 0.25 0 0 cm 6 w 1 J [0 15] 0 d 50 600 m 350 600 l S Q\n"
                b"q 1 0 0 0.25 0 0 cm 6 w 0 J [0 15] 0 d 50 200 m 350 200 l S Q\n"
                b"q 0.25 0 0 1 0 0 cm 8 w 1 J [0 12] 6 d 1500 20 m 1500 180 l S Q\n")
    dotted = (b"1 J 0.75 w 0.5 G [0 3.75] 0 d 50 20 m 50 180 l S\n"
              b"100 100 m 260 100 l S\n"
              b"0 G 300.5 20 m 300.5 180 l S 100 40.5 m 260 40.5 l S\n")
    dashed = (b"0 J 0.75 w 0 G [3 3] 0 d 50 20 m 50 180 l S 100 100 m 260 100 l S\n"
              b"[1 2] 0 d 300.5 20 m 300.5 180 l S 100 40.5 m 260 40.5 l S\n")
    return [squashed, dotted, dashed]


open("dotted-lines.pdf", "wb").write(pdf(dotted_lines(), 400, 200))
