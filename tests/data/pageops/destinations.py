#!/usr/bin/env python3
# Writes destinations.pdf: six pages whose targets the page operations must
# carry along. Run from this folder: python3 destinations.py
#   page n       200 + 10n by 300 points, the text "Page n" (Helvetica)
#   outline      "To one"   /Dest [page 1 /XYZ]         (explicit)
#                "To three" /A GoTo [page 3 /Fit]        (action)
#                "To five"  /Dest (five)                 (named)
#                "To six"   /Dest [page 6 /Fit]          (explicit)
#   named        (five) -> page 5, (two) -> page 2, in the /Dests name tree
#   page 1       three links: to page 4 (explicit), to (two) through a GoTo
#                action, to page 6 (explicit)
#   page 2       the text field "name", value "Jane Doe", whose on-focus
#                action goes to page 5
#   page 3       a file attachment annotation carrying "note.txt"
import zlib

PAGES = 6
objects = {}


def obj(n, body):
    objects[n] = body


# 1 catalog, 2 pages, 3 font, 4 outlines, 5..8 outline items,
# 10 + 2k page k+1, 11 + 2k its contents; 30.. annotations and the rest.
def page_ref(n):
    return "%d 0 R" % (10 + 2 * (n - 1))


obj(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R /PageMode /UseOutlines"
       " /Names << /Dests 40 0 R >> /AcroForm << /Fields [34 0 R] /DA (/Helv 0 Tf 0 g)"
       " /DR << /Font << /Helv 3 0 R >> >> >> >>")
obj(2, "<< /Type /Pages /Count %d /Kids [%s] >>" % (PAGES, " ".join(page_ref(n) for n in range(1, PAGES + 1))))
obj(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
obj(4, "<< /Type /Outlines /First 5 0 R /Last 8 0 R /Count 4 >>")
obj(5, "<< /Title (To one) /Parent 4 0 R /Next 6 0 R /Dest [%s /XYZ 0 300 0] >>" % page_ref(1))
obj(6, "<< /Title (To three) /Parent 4 0 R /Prev 5 0 R /Next 7 0 R /A << /S /GoTo /D [%s /Fit] >> >>"
    % page_ref(3))
obj(7, "<< /Title (To five) /Parent 4 0 R /Prev 6 0 R /Next 8 0 R /Dest (five) >>")
obj(8, "<< /Title (To six) /Parent 4 0 R /Prev 7 0 R /Dest [%s /Fit] >>" % page_ref(6))

annots = {1: [30, 31, 32], 2: [34], 3: [36]}
for n in range(1, PAGES + 1):
    width = 200 + 10 * n
    content = ("BT /F1 24 Tf 20 250 Td (Page %d) Tj ET" % n).encode()
    extra = " /Annots [%s]" % " ".join("%d 0 R" % a for a in annots[n]) if n in annots else ""
    obj(10 + 2 * (n - 1), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 300] /Resources << /Font << /F1 3 0 R >> >>"
        " /Contents %d 0 R%s >>" % (width, 11 + 2 * (n - 1), extra))
    obj(11 + 2 * (n - 1), content)

obj(30, "<< /Type /Annot /Subtype /Link /Rect [20 200 100 220] /Border [0 0 1] /Dest [%s /Fit] >>" % page_ref(4))
obj(31, "<< /Type /Annot /Subtype /Link /Rect [20 170 100 190] /Border [0 0 1] /A << /S /GoTo /D (two) >> >>")
obj(32, "<< /Type /Annot /Subtype /Link /Rect [20 140 100 160] /Border [0 0 1] /Dest [%s /Fit] >>" % page_ref(6))

field_ap = b"/Tx BMC BT /Helv 12 Tf 0 g 2 6 Td (Jane Doe) Tj ET EMC"
obj(34, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Jane Doe) /DA (/Helv 12 Tf 0 g)"
        " /Rect [20 180 180 204] /F 4 /P %s /MK << /BG [1 1 1] /BC [0 0 0] >> /AP << /N 35 0 R >>"
        " /AA << /Fo << /S /GoTo /D [%s /Fit] >> >> >>" % (page_ref(2), page_ref(5)))
obj(35, field_ap)

note = b"A small attached note.\n"
obj(36, "<< /Type /Annot /Subtype /FileAttachment /Rect [20 180 40 200] /Name /PushPin /Contents (note.txt)"
        " /FS << /Type /Filespec /F (note.txt) /UF (note.txt) /EF << /F 37 0 R >> >> >>")
obj(37, note)

obj(40, "<< /Names [(five) [%s /XYZ 0 300 0] (two) [%s /Fit]] >>" % (page_ref(5), page_ref(2)))

streams = {n for n in range(11, 11 + 2 * PAGES, 2)} | {35, 37}
out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for n in sorted(objects):
    offsets[n] = len(out)
    body = objects[n]
    out += b"%d 0 obj\n" % n
    if n in streams:
        data = zlib.compress(body)
        extra = b""
        if n == 35:
            extra = b" /Type /XObject /Subtype /Form /BBox [0 0 160 24] /Resources << /Font << /Helv 3 0 R >> >>"
        elif n == 37:
            extra = b" /Type /EmbeddedFile /Params << /Size %d >>" % len(body)
        out += b"<< /Length %d /Filter /FlateDecode%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"
    else:
        out += body.encode("latin-1")
    out += b"\nendobj\n"
size = max(objects) + 1
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % size
for n in range(1, size):
    if n in offsets:
        out += b"%010d 00000 n \n" % offsets[n]
    else:
        out += b"0000000000 65535 f \n"
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
with open("destinations.pdf", "wb") as f:
    f.write(out)
