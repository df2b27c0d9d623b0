#!/usr/bin/env python3
"""Writes the stencil fixtures: pictures and one-pixel stencils stretched to
boxes, strips and rules, as PostScript distillers and drawing packages write
them. Run from anywhere:
    python3 tests/data/stencils/make.py            (the committed files)
    python3 tests/data/stencils/make.py many OUT   (the large file, at test time)

boxes.json, slants.json   what page 1 of each paints, in points (y up):
             "boxes" [x0, y0, x1, y1] and "rules" [x0, y0, x1, y1] (the
             rule's middle line from end to end)
boxes.pdf    page 1: under "0.1 0 0 0.1 0 0 cm", light-blue boxes and
             strips (224.9 x 4.1, 3.6 x 13.6, 60 x 0.24 ...) drawn as 1 x 1
             image masks stretched over them, upright and upside down (a
             negative height), inline and through one shared stencil
             XObject; a dark frame drawn the same way
             page 2: the same page with /Rotate 90
slants.pdf   page 1: 1 x 1 stencils stretched to rules 0.4 points wide at 45,
             135, 30 and -20 degrees (inline with /Decode [1 0], and through
             an XObject), a stencil stretched to a box turned 30 degrees and
             a 2 x 2 RGB picture turned -30 degrees
             page 2: the same page with /Rotate 90
kept.pdf     untouched pictures a save writes back as they are: a 1 x 1
             stencil XObject (one byte, no filter), a 1 x 1 stencil of 2 Flate
             bytes with /Decode [1 0], and a 2 x 2 gray picture with its own
             /Metadata stream and /Name
many.pdf     (not committed) 10,000 rules drawn as inline 1 x 1 stencils in
             a Flate content stream over 25 pages
"""
import json
import math
import os
import sys
import zlib


def pdf(objects):
    """A PDF file whose object i + 1 is objects[i] (object 1 the catalog)."""
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def num(v):
    text = ("%.5f" % v).rstrip("0").rstrip(".")
    return (text if text not in ("", "-0") else "0").encode()


def cm(a, b, c, d, e, f):
    return b" ".join(num(v) for v in (a, b, c, d, e, f)) + b" cm"


PIXEL = b"BI /IM true /W 1 /H 1 /BPC 1 ID \x00 EI"


def document(pages, resources, extra=()):
    """Catalog, page tree, then for each (content, rotate) a page and its
    content stream, then the objects of `extra` (numbered after them)."""
    n = len(pages)
    kids = b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(n))
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % n]
    for i, (content, rotate) in enumerate(pages):
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Rotate %d" % rotate
                    + b" /Resources " + resources + b" /Contents %d 0 R >>" % (4 + 2 * i))
        objs.append(stream(b"", content))
    return objs + list(extra)


PAINTED = {}


def boxes():
    # Object numbers after two pages: 7 is the shared stencil.
    c = b"q 0.1 0 0 0.1 0 0 cm\n0.689 0.770 0.869 rg\n"
    painted = []
    for k, (w, h, x, y) in enumerate([(2249, 41, 300, 2700), (36, 136, 300, 2400), (2249, 2.4, 300, 2300),
                                      (600, 2.4, 300, 2250), (36, 136, 700, 2400), (1500, 300, 300, 1700)]):
        # Upright and upside down, inline and through /S.
        c += b"q " + cm(w, 0, 0, h, x, y) + b" " + PIXEL + b" Q\n"
        c += b"q " + cm(w, 0, 0, -h, x, y - 150) + b" /S Do Q\n"
        painted += [[x, y, x + w, y + h], [x, y - 150 - h, x + w, y - 150]]
    c += b"0.1 0.1 0.3 rg\n"
    for w, h, x, y in [(2000, 4, 250, 1000), (2000, 4, 250, 500), (4, 500, 250, 500), (4, 500, 2250, 500)]:
        c += b"q " + cm(w, 0, 0, h, x, y) + b" " + PIXEL + b" Q\n"
        painted.append([x, y, x + w, y + h])
    c += b"Q\n"
    PAINTED["boxes.json"] = {"boxes": [[round(v / 10, 4) for v in b] for b in painted]}
    stencil = stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1",
                     b"\x00")
    return pdf(document([(c, 0), (c, 90)], b"<< /XObject << /S 7 0 R >> >>", [stencil]))


def rule(angle, length, width, x, y):
    """The matrix of a 1 x 1 picture stretched to a rule from (x, y) at
    `angle` degrees, `width` across."""
    t = math.radians(angle)
    return cm(length * math.cos(t), length * math.sin(t), -width * math.sin(t), width * math.cos(t), x, y)


def slants():
    c = b"0 g\n"
    rules = []
    # One column of 70 points for each angle, none crossing another.
    for angle, x in [(45, 25), (135, 145), (30, 165), (-20, 232)]:
        for length, y in ((60, 60), (45, 140)):
            if length == 60:
                c += b"q " + rule(angle, length, 0.4, x, y) + b" BI /IM true /W 1 /H 1 /BPC 1 /D [1 0] ID \xff EI Q\n"
            else:
                c += b"q " + rule(angle, length, 0.4, x, y) + b" /S Do Q\n"
            t = math.radians(angle)
            # The middle line: 0.2 across from the edge the matrix starts at.
            mx, my = -0.2 * math.sin(t), 0.2 * math.cos(t)
            rules.append([round(v, 4) for v in (x + mx, y + my, x + mx + length * math.cos(t),
                                                y + my + length * math.sin(t))])
    PAINTED["slants.json"] = {"rules": rules}
    # A stretched stencil and a picture, both turned, above the rules.
    c += b"0.8 0.1 0.1 rg q " + rule(30, 60, 30, 60, 200) + b" " + PIXEL + b" Q\n"
    c += b"q " + rule(-30, 50, 40, 170, 255) + b" /P Do Q\n"
    stencil = stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1",
                     b"\x00")
    picture = stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB"
                     b" /BitsPerComponent 8", bytes([230, 40, 40, 40, 160, 40, 40, 40, 220, 240, 200, 20]))
    return pdf(document([(c, 0), (c, 90)], b"<< /XObject << /S 7 0 R /P 8 0 R >> >>", [stencil, picture]))


def kept():
    # Objects after one page: 5, 6 and 7 are the pictures, 8 the metadata.
    c = b"0.2 0.4 0.6 rg\n"
    c += b"q 200 0 0 20 50 250 cm /A Do Q\n"
    c += b"q 20 0 0 -150 50 220 cm /B Do Q\n"
    c += b"q 120 0 0 120 100 50 cm /G Do Q\n"
    one = stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1",
                 b"\x00")
    flate = stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1"
                   b" /Decode [1 0] /Filter /FlateDecode", zlib.compress(b"\x80"))
    gray = stream(b"/Type /XObject /Subtype /Image /Name /Gray4 /Width 2 /Height 2 /ColorSpace /DeviceGray"
                  b" /BitsPerComponent 8 /Metadata 8 0 R", bytes([0, 80, 160, 240]))
    xmp = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
           b'<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""'
           b' xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>four grays</dc:title></rdf:Description>'
           b'</rdf:RDF></x:xmpmeta><?xpacket end="r"?>')
    meta = stream(b"/Type /Metadata /Subtype /XML", xmp)
    return pdf(document([(c, 0)], b"<< /XObject << /A 5 0 R /B 6 0 R /G 7 0 R >> >>", [one, flate, gray, meta]))


def many(count=10000, pages=25):
    contents = []
    per = count // pages
    seed = 12345

    def value(low, high):
        # A fixed sequence (the same file at every run), in the five
        # decimals a distiller writes.
        nonlocal seed
        seed = (seed * 1103515245 + 12345) % 2147483648
        return round(low + (high - low) * seed / 2147483648, 5)

    for p in range(pages):
        c = b"0 g\n"
        for i in range(per):
            # Rules of many lengths and places, as a drawing package lays
            # out the ticks and grids of its plots.
            x, y, length = value(20, 270), value(20, 270), value(2, 20)
            if i % 2:
                c += b"q " + cm(0.39848, 0, 0, length, x, y) + b" " + PIXEL + b" Q\n"
            else:
                c += b"q " + cm(length, 0, 0, 0.39848, x, y) + b" " + PIXEL + b" Q\n"
        contents.append(c)
    n = len(contents)
    kids = b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(n))
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % n]
    for i, c in enumerate(contents):
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << >> /Contents %d 0 R >>"
                    % (4 + 2 * i))
        objs.append(stream(b"/Filter /FlateDecode", zlib.compress(c, 9)))
    return pdf(objs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) == 3 and sys.argv[1] == "many":
        with open(sys.argv[2], "wb") as f:
            f.write(many())
        return
    for name, make in [("boxes.pdf", boxes), ("slants.pdf", slants), ("kept.pdf", kept)]:
        with open(os.path.join(here, name), "wb") as f:
            f.write(make())
    for name, painted in PAINTED.items():
        with open(os.path.join(here, name), "w") as f:
            json.dump(painted, f)
            f.write("\n")


if __name__ == "__main__":
    main()
