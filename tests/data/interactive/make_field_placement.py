#!/usr/bin/env python3
"""Writes field-placement.pdf: text fields whose faces say where other
readers put their text (tests/saving/tst_field_face_placement.cpp).

page 1  a multi-line text field, 220 x 120, value on two lines in 12-point
        Helvetica, its face drawing the lines from the top as form fillers do
page 2  a page with /Rotate 90 holding a one-line text field 220 x 30 with
        no /MK /R: its face writes the value along the 220 points, which the
        turned page shows running down the page

Run: python3 make_field_placement.py (in this folder). Plain PDF syntax.
"""


def write_pdf(path, objects):
    out = bytearray(b"%PDF-1.6\n")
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


def form(bbox, content):
    return (b"<< /Type /XObject /Subtype /Form /BBox [%s] /Resources << /Font << /Helv 6 0 R >> >> /Length %d >>"
            b"\nstream\n" % (bbox, len(content)) + content + b"\nendstream")


def widget(rest):
    return (b"<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /DA (/Helv 12 Tf 0 g) /MK << /BC [0 0 1] >> "
            b"/BS << /W 1 >> " + rest + b" >>")


objects = [
    b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] "
    b"/DR << /Font << /Helv 6 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>",
    b"<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << >> /Annots [4 0 R] >>",
    widget(b"/Ff 4096 /T (notes) /Rect [40 100 260 220] /V (Alpha beta gamma\\nDelta line) /P 3 0 R "
           b"/AP << /N 8 0 R >>"),
    widget(b"/T (side) /Rect [40 120 260 150] /V (Along the field) /P 7 0 R /AP << /N 9 0 R >>"),
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Rotate 90 /Resources << >> /Annots [5 0 R] >>",
    form(b"0 0 220 120", b"0 0 1 RG 1 w 0.5 0.5 219 119 re S /Tx BMC q BT /Helv 12 Tf 0 g 3 108 Td "
                         b"(Alpha beta gamma) Tj 0 -13.8 Td (Delta line) Tj ET Q EMC"),
    form(b"0 0 220 30", b"0 0 1 RG 1 w 0.5 0.5 219 29 re S /Tx BMC q BT /Helv 12 Tf 0 g 3 10.7 Td "
                        b"(Along the field) Tj ET Q EMC"),
]
write_pdf("field-placement.pdf", objects)
