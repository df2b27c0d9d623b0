#!/usr/bin/env python3
"""Writes field.pdf: one page, 300 x 200 points, holding the text field
"name" with the value "Jane Doe" in a box 200 points wide and 30 high
(Helvetica 14, black, no background or border), and the text "Page 1".

Run: python3 make-field.py (in this folder). Plain PDF syntax, no other tools.
"""


def write_pdf(path, objects):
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
    with open(path, "wb") as f:
        f.write(out)


content = b"BT /F1 12 Tf 20 20 Td (Page 1) Tj ET"
write_pdf("field.pdf", [
    b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g)"
    b" /DR << /Font << /Helv 6 0 R >> >> >> >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 6 0 R >> >>"
    b" /Contents 5 0 R /Annots [4 0 R] >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Jane Doe) /Rect [40 80 240 110] /F 4 /P 3 0 R"
    b" /DA (/Helv 14 Tf 0 g) >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
])
