#!/usr/bin/env bash
# Makes paths.pdf: three pages of vector paths only (filled and stroked
# rectangles, curves, a dashed line, an even-odd star), an A4 page, a US
# Letter page and a landscape 400 x 300 page. The image export tests compare
# its pages rendered by the editor with pdftoppm's.
set -euo pipefail
cd "$(dirname "$0")"
python3 - <<'PY'
pages = [
    ("595.276 841.89",
     b"0.9 0.1 0.1 rg 50 600 200 150 re f\n"
     b"0 0 0.8 RG 6 w 300 600 m 400 780 500 420 560 700 c S\n"
     b"0 g 40 40 515 60 re f\n"
     b"0.2 0.6 0.2 rg 100 200 m 300 400 l 500 200 l h f\n"
     b"0 0 0 RG 2 w [12 6] 0 d 40 500 m 555 500 l S\n"),
    ("612 792",
     b"0.1 0.5 0.9 rg 0 0 612 120 re f\n"
     b"0 g 306 500 m 356 350 l 206 450 l 406 450 l 256 350 l h f*\n"
     b"1 0.5 0 RG 10 w 1 J 1 j 80 650 m 530 650 l 300 720 l S\n"),
    ("400 300",
     b"0 g 20 20 60 60 re f\n"
     b"0.5 g 120 40 m 200 260 280 40 360 200 c 360 40 l h f\n"
     b"0.8 0 0.8 RG 4 w 20 150 360 120 re S\n"),
]
objs = []
kids = []
n = 3
for size, content in pages:
    page_num, content_num = n, n + 1
    kids.append(page_num)
    objs.append((page_num, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size.encode() + b"] /Contents "
                 + str(content_num).encode() + b" 0 R /Resources << >> >>"))
    objs.append((content_num, b"<< /Length " + str(len(content)).encode() + b" >>\nstream\n" + content + b"endstream"))
    n += 2
objs.insert(0, (2, b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) + b"] /Count 3 >>"))
objs.insert(0, (1, b"<< /Type /Catalog /Pages 2 0 R >>"))
out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
offsets = {}
for num, body in sorted(objs):
    offsets[num] = len(out)
    out += b"%d 0 obj\n" % num + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (n)
for k in range(1, n):
    out += b"%010d 00000 n \n" % offsets[k]
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (n, xref)
open("paths.pdf", "wb").write(out)
PY
