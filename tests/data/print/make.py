#!/usr/bin/env python3
"""Makes pages.pdf: three 300 x 400 point pages of vector paths (different
colours and shapes on each, so a page printed in the wrong place shows),
the second with a yellow Highlight annotation over a grey bar (drawn from its
appearance stream) across 60..240 x 300..330. The print tests print pages
of it through the document's print road and compare the sheets with the
pages rendered by the editor."""
import os

def stream(extra, data):
    return b"<< " + extra + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"

contents = [
    b"0.9 0.1 0.1 rg 30 250 120 100 re f\n0 0 0.8 RG 5 w 40 40 m 150 200 260 60 270 220 c S\n"
    b"0 g 20 20 260 12 re f\n",
    b"0.6 g 60 70 180 30 re f\n0.1 0.5 0.9 rg 150 150 m 250 150 l 200 240 l h f\n"
    b"0 0.6 0.2 RG 3 w 20 380 m 280 380 l S\n",
    b"0.2 0.6 0.2 rg 40 40 220 320 re f\n1 g 80 80 140 240 re f\n0.8 0 0.8 rg 120 160 60 80 re f\n",
]

o = {}
o[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
o[2] = b"<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"
o[3] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << >> /Contents 4 0 R >>"
o[4] = stream(b"", contents[0])
o[5] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << >> /Contents 6 0 R"
        b" /Annots [9 0 R] >>")
o[6] = stream(b"", contents[1])
o[7] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << >> /Contents 8 0 R >>"
o[8] = stream(b"", contents[2])
o[9] = (b"<< /Type /Annot /Subtype /Highlight /Rect [60 70 240 100] /C [1 1 0]"
        b" /QuadPoints [60 100 240 100 60 70 240 70] /AP << /N 10 0 R >> >>")
o[10] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 180 30]", b"1 1 0 rg 0 0 180 30 re f")

out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
offsets = {}
for num in sorted(o):
    offsets[num] = len(out)
    out += b"%d 0 obj\n" % num + o[num] + b"\nendobj\n"
xref = len(out)
size = max(o) + 1
out += b"xref\n0 %d\n0000000000 65535 f \n" % size
for k in range(1, size):
    out += b"%010d 00000 n \n" % offsets[k]
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages.pdf"), "wb") as f:
    f.write(out)
