#!/usr/bin/env python3
# Writes the fixtures of pages kept whole past a bound of their content
# (the tests lower the page object bound to 100 with the environment
# variable QUILLMARK_PAGE_OBJECT_BOUND). Run from this folder: python3 make.py
#   objects.pdf   two pages of 300 x 200. Page 1 says "Ordinary first page".
#                 Page 2 fills 300 small squares in a grid, then writes
#                 "Scatter title words" and "axis label drawn last" on top:
#                 the words come after the 100th object. Its content is one
#                 Flate stream, its resources its own.
#   streams.pdf   the same two pages, page 2's content in two streams split
#                 between a q and its Q, its resources inherited from the
#                 page tree.
#   turned.pdf    one page, MediaBox [-50 -20 250 180] and /Rotate 90: the
#                 squares, then "Turned page words" and a rule.
#   forms.pdf     one page whose content calls a form that calls a form ...
#                 eighteen deep (past the forms' nesting bound of 16); each
#                 form frames a square, the deepest writes "Deepest form
#                 words".
import zlib


def pdf(name, objects, streams):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n
        if n in streams:
            body = zlib.compress(streams[n])
            out += ("<< %s /Length %d /Filter /FlateDecode >>\nstream\n" % (objects[n], len(body))).encode("latin-1")
            out += body + b"\nendstream"
        else:
            out += objects[n].encode("latin-1")
        out += b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)).encode("latin-1")
    with open(name, "wb") as f:
        f.write(out)


FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def squares(x0, y0, columns=30, rows=10):
    ops = []
    for r in range(rows):
        for c in range(columns):
            ops.append("%.3f %.3f %.3f rg %d %d 6 6 re f" % (c / columns, r / rows, 0.5, x0 + c * 8, y0 + r * 8))
    return ("\n".join(ops) + "\n").encode()


FIRST = b"BT /F1 14 Tf 20 150 Td (Ordinary first page) Tj ET\n"
WORDS = (b"0 0 0 rg BT /F1 16 Tf 30 170 Td (Scatter title words) Tj ET\n"
         b"BT /F1 10 Tf 60 10 Td (axis label drawn last) Tj ET\n"
         b"0 0 1 RG 2 w 20 96 m 280 96 l S\n")


def objects_pdf():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> >> "
           "/Contents 6 0 R >>",
        4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> >> "
           "/Contents 7 0 R >>",
        5: FONT,
        6: "",
        7: "",
    }
    pdf("objects.pdf", objects, {6: FIRST, 7: squares(30, 10) + WORDS})


def streams_pdf():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /Font << /F1 5 0 R >> >> >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 6 0 R >>",
        4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents [7 0 R 8 0 R] >>",
        5: FONT,
        6: "",
        7: "",
        8: "",
    }
    pdf("streams.pdf", objects, {6: FIRST, 7: b"q 1 0 0 1 0 0 cm\n" + squares(30, 10), 8: b"Q\n" + WORDS})


def turned_pdf():
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [-50 -20 250 180] /Rotate 90 "
           "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        4: FONT,
        5: "",
    }
    words = (b"0 0 0 rg BT /F1 16 Tf -20 150 Td (Turned page words) Tj ET\n"
             b"1 0 0 RG 3 w -40 0 m 240 0 l S\n")
    pdf("turned.pdf", objects, {5: squares(-30, 10) + words})


def forms_pdf():
    depth = 18
    first = 10
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] "
           "/Resources << /XObject << /Fm 10 0 R >> >> /Contents 4 0 R >>",
        4: "",
        5: FONT,
    }
    streams = {4: b"q /Fm Do Q\n"}
    objects[3] = objects[3].replace("/XObject", "/Font << /F1 5 0 R >> /XObject")
    for k in range(depth):
        n = first + k
        inner = "/XObject << /Fm %d 0 R >>" % (n + 1) if k + 1 < depth else ""
        objects[n] = ("/Type /XObject /Subtype /Form /BBox [0 0 300 200] "
                      "/Resources << /Font << /F1 5 0 R >> %s >>" % inner)
        box = b"0 0 0 RG 0.5 w %d %d %d %d re S\n" % (5 + 5 * k, 5 + 3 * k, 290 - 10 * k, 190 - 6 * k)
        if k + 1 < depth:
            streams[n] = box + b"/Fm Do\n"
        else:
            streams[n] = box + b"0 0 0 rg BT /F1 14 Tf 70 95 Td (Deepest form words) Tj ET\n"
    pdf("forms.pdf", objects, streams)


objects_pdf()
streams_pdf()
turned_pdf()
forms_pdf()
