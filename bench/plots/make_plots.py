#!/usr/bin/env python3
"""Writes the plot pages bench-plots reads, into the folder given (default:
this one). Each file is one page, its content one stream:

scatter50k.pdf   a plotting library's scatter of 50,000 points on a
                 720 x 540 pt page: each marker one form XObject (a circle
                 of four curves, filled and stroked with one B), placed
                 with `q 1 0 0 1 x y cm /M0 Do Q`; then the axes, the tick
                 marks, the tick labels and the title, drawn after the points
squares300k.pdf  a dense plot of 300,000 small filled squares (`re f`) in
                 eight colours, its title, axis words and axes drawn last
squares1m.pdf    1,000,000 small filled squares on one page, the same way

The points come from a fixed seed, so the files are the same on every run.
"""
import os
import random
import sys
import zlib

sys.dont_write_bytecode = True


def write_pdf(path, content, resources, extra, size):
    """extra: bodies of further objects, numbered from 5 on."""
    data = zlib.compress(content, 6)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources %s /Contents 4 0 R >>"
               % (size[0], size[1], resources),
               b"<< /Filter /FlateDecode /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"] + extra
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def num(v):
    return (b"%.3f" % v).rstrip(b"0").rstrip(b".")


def axes(left, bottom, width, height, title):
    """Frame, ticks, tick labels and title in Helvetica (font /F1)."""
    out = [b"0 G 0.8 w %s %s %s %s re S\n" % (num(left), num(bottom), num(width), num(height))]
    for i in range(6):
        x = left + width * i / 5
        y = bottom + height * i / 5
        label = b"%.1f" % (i / 5)
        out.append(b"%s %s m %s %s l S\n" % (num(x), num(bottom), num(x), num(bottom - 3.5)))
        out.append(b"%s %s m %s %s l S\n" % (num(left), num(y), num(left - 3.5), num(y)))
        out.append(b"BT /F1 10 Tf %s %s Td (%s) Tj ET\n" % (num(x - 7), num(bottom - 16), label))
        out.append(b"BT /F1 10 Tf %s %s Td (%s) Tj ET\n" % (num(left - 24), num(y - 3), label))
    out.append(b"BT /F1 12 Tf %s %s Td (%s) Tj ET\n" % (num(left + width / 2 - 60), num(bottom + height + 8), title))
    out.append(b"BT /F1 10 Tf %s %s Td (x value) Tj ET\n" % (num(left + width / 2 - 20), num(bottom - 30)))
    return b"".join(out)


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"


def scatter(path, count):
    rnd = random.Random(50)
    r, k = 3.0, 3.0 * 0.5523
    circle = (b"0 -%s m %s -%s %s -%s %s 0 c %s %s %s %s 0 %s c -%s %s -%s %s -%s 0 c "
              b"-%s -%s -%s -%s 0 -%s c h B\n"
              % tuple(num(v) for v in (r, k, r, r, k, r, r, k, k, r, r, k, r, r, k, r, r, k, k, r, r)))
    marker = (b"<< /Type /XObject /Subtype /Form /BBox [-4 -4 4 4] /Length %d >>\nstream\n" % len(circle)
              + circle + b"\nendstream")
    left, bottom, width, height = 72.0, 54.0, 576.0, 432.0
    body = [b"1 j 1 J 0.122 0.467 0.706 rg 0.122 0.467 0.706 RG 1 w\n"]
    for _ in range(count):
        x = left + width * min(max(rnd.gauss(0.5, 0.18), 0.0), 1.0)
        y = bottom + height * min(max(rnd.gauss(0.5, 0.18), 0.0), 1.0)
        body.append(b"q 1 0 0 1 %s %s cm /M0 Do Q\n" % (num(x), num(y)))
    body.append(axes(left, bottom, width, height, b"Scatter of %d points" % count))
    write_pdf(path, b"".join(body), b"<< /XObject << /M0 5 0 R >> /Font << /F1 6 0 R >> >>",
              [marker, FONT], (720, 540))


COLOURS = [b"0.122 0.467 0.706", b"1 0.498 0.055", b"0.173 0.627 0.173", b"0.839 0.153 0.157",
           b"0.58 0.404 0.741", b"0.549 0.337 0.294", b"0.89 0.467 0.761", b"0.498 0.498 0.498"]


def squares(path, count, size):
    rnd = random.Random(count)
    left, bottom = 60.0, 60.0
    width, height = size[0] - 100.0, size[1] - 110.0
    body = []
    colour = -1
    for i in range(count):
        c = (i * len(COLOURS)) // count
        if c != colour:
            body.append(COLOURS[c] + b" rg\n")
            colour = c
        x = left + rnd.random() * (width - 1.2)
        y = bottom + rnd.random() * (height - 1.2)
        body.append(b"%s %s 1.2 1.2 re f\n" % (num(x), num(y)))
    body.append(axes(left, bottom, width, height, b"Density of %d samples" % count))
    write_pdf(path, b"".join(body), b"<< /Font << /F1 5 0 R >> >>", [FONT], size)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    scatter(os.path.join(folder, "scatter50k.pdf"), 50000)
    squares(os.path.join(folder, "squares300k.pdf"), 300000, (800, 600))
    squares(os.path.join(folder, "squares1m.pdf"), 1000000, (1200, 900))


main()
