#!/usr/bin/env python3
"""Writes a one-page PDF of many layers, for tests/saving tst_layer_bound:

  python3 make_many_layers.py GROUPS OUT.pdf

The catalog's /OCProperties lists GROUPS optional-content groups; the
default configuration turns the first ("Hidden") off. The page (300 x 200)
draws HIDDENTEXT in a mark of the first group, SHOWNTEXT in a mark of the
second ("Shown") and PLAIN outside any mark. Made at test time: at the
layers' bound of the program such a file is megabytes.
"""
import sys


def main():
    groups, out_path = int(sys.argv[1]), sys.argv[2]
    first = 6   # objects 1-5: catalog, pages, page, content, font
    content = (b"/OC /oc0 BDC BT /F1 20 Tf 20 150 Td (HIDDENTEXT) Tj ET EMC\n"
               b"/OC /oc1 BDC BT /F1 20 Tf 20 100 Td (SHOWNTEXT) Tj ET EMC\n"
               b"BT /F1 20 Tf 20 50 Td (PLAIN) Tj ET\n")
    refs = b" ".join(b"%d 0 R" % (first + k) for k in range(groups))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + refs + b"] /D << /OFF [%d 0 R] >> >> >>"
        % first,
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >>"
        b" /Properties << /oc0 %d 0 R /oc1 %d 0 R >> >> >>" % (first, first + 1),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    names = [b"Hidden", b"Shown"]
    for k in range(groups):
        objects.append(b"<< /Type /OCG /Name (%s) >>" % (names[k] if k < 2 else b"L%d" % k))
    out = bytearray(b"%PDF-1.6\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(out_path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
