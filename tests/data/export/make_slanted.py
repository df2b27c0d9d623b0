#!/usr/bin/env python3
"""Writes slanted.pdf, the page of the slanted picture and dot export tests.

slanted.pdf  one 300 x 300 pt page:
  - an 8 x 8 stencil mask of a square frame (a one-sample border, the
    inside unpainted), painted black at 45 degrees as a plot's turned
    frame is: its box must not come out as a filled square
  - a 2 x 2 RGB picture (black, blue, dark red, dark green) turned 30
    degrees and stretched
  - round dots of a MetaPost drawdot ("x y m x y l S" under round caps),
    two widths
  - a row of round dots from a dash pattern of zero-length dashes

Run: python3 make_slanted.py (in this folder).
"""


def pdf(objects):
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


def stream(dictionary, data):
    return dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


frame = bytes([0x00] + [0x7E] * 6 + [0x00])   # 0 paints under the default decode
picture = bytes([0, 0, 0, 0, 0, 200, 150, 0, 0, 0, 110, 0])
content = (b"q 56.57 56.57 -56.57 56.57 90 40 cm /Frame Do Q\n"
           b"q 69.28 40 -30 51.96 200 60 cm /Picture Do Q\n"
           b"0 0 0 RG 1 J 10 w 40 250 m 40 250 l S 4 w 70 250 m 70 250 l S\n"
           b"5 w [0 15] 0 d 110 250 m 260 250 l S\n")
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R"
    b" /Resources << /XObject << /Frame 5 0 R /Picture 6 0 R >> >> >>",
    stream(b"<<", content),
    stream(b"<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1", frame),
    stream(b"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
           picture),
]
open("slanted.pdf", "wb").write(pdf(objects))
