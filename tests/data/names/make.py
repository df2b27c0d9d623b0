#!/usr/bin/env python3
# Fixtures of the named-destination tests. Run from this folder:
# python3 make.py
#   names.pdf  four pages (page n is 200 + 10n by 300 points with the text
#              "Page n"). The /Names /Dests tree has two leaves under /Kids:
#                (alpha)   [page 1 /XYZ 10 250 2]
#                (beta)    [page 2 /Fit]
#                (delta)   [page 4 /FitR 10 20 110 220]
#                (epsilon) [page 3 /XYZ null null null]
#                (gamma)   a dictionary << /D [page 3 /FitH 200] >>
#                (nowhere) [99 /Fit] (no such page: dropped)
#                (zeta)    page 3 itself (a reference to the page)
#              and the older catalog /Dests dictionary holds
#                /old      [page 4 /FitV 50]
#   many.pdf   three pages as above and 300 names n000..n299 in one flat
#              /Names array, name k on page k mod 3 + 1 with /XYZ 0 k null
#   old-dests.pdf  four pages as above, no /Names: the PDF 1.1 catalog
#              /Dests dictionary alone names
#                /target   [page 4 /XYZ 10 250 0]
#                /other    a dictionary << /D [page 2 /Fit] >>
#              Page 1 has a link /Dest /target (at y 200) and a link whose
#              /A is a GoTo to /other (at y 150); the outline's items
#              "target" (/Dest /target) and "other" (/A GoTo /D /other).
#   both-dests.pdf  old-dests.pdf with a /Names /Dests tree as well, whose
#              string (target) - the bytes of the older name - leads to
#              [page 2 /FitH 100]: a third link /Dest (target) (at y 100)
#              and an outline item "tree" /Dest (target) go there.
import zlib


def write(path, objects, streams):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n
        body = objects[n]
        if n in streams:
            data = zlib.compress(body)
            out += b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream"
        else:
            out += body.encode("latin-1")
        out += b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(path, "wb") as f:
        f.write(out)


def page_ref(n):
    return "%d 0 R" % (10 + 2 * (n - 1))


def pages(objects, count):
    objects[2] = "<< /Type /Pages /Count %d /Kids [%s] >>" % (
        count, " ".join(page_ref(n) for n in range(1, count + 1)))
    objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    for n in range(1, count + 1):
        objects[10 + 2 * (n - 1)] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 300]"
                                     " /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
                                     % (200 + 10 * n, 11 + 2 * (n - 1)))
        objects[11 + 2 * (n - 1)] = ("BT /F1 24 Tf 20 250 Td (Page %d) Tj ET" % n).encode()
    return {11 + 2 * (n - 1) for n in range(1, count + 1)}


objects = {}
streams = pages(objects, 4)
objects[1] = ("<< /Type /Catalog /Pages 2 0 R /Names << /Dests 40 0 R >>"
              " /Dests << /old [%s /FitV 50] >> >>" % page_ref(4))
objects[40] = "<< /Kids [41 0 R 42 0 R] >>"
objects[41] = ("<< /Limits [(alpha) (delta)] /Names [(alpha) [%s /XYZ 10 250 2] (beta) [%s /Fit]"
               " (delta) [%s /FitR 10 20 110 220]] >>" % (page_ref(1), page_ref(2), page_ref(4)))
objects[42] = ("<< /Limits [(epsilon) (zeta)] /Names [(epsilon) [%s /XYZ null null null]"
               " (gamma) 43 0 R (nowhere) [99 /Fit] (zeta) %s] >>" % (page_ref(3), page_ref(3)))
objects[43] = "<< /D [%s /FitH 200] >>" % page_ref(3)
write("names.pdf", objects, streams)

objects = {}
streams = pages(objects, 3)
objects[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 40 0 R >> >>"
objects[40] = "<< /Names [%s] >>" % " ".join(
    "(n%03d) [%s /XYZ 0 %d null]" % (k, page_ref(k % 3 + 1), k) for k in range(300))
write("many.pdf", objects, streams)


def old_dests(path, with_tree):
    objects = {}
    streams = pages(objects, 4)
    tree = " /Names << /Dests << /Names [(target) [%s /FitH 100]] >> >>" % page_ref(2) if with_tree else ""
    objects[1] = ("<< /Type /Catalog /Pages 2 0 R /Outlines 50 0 R%s"
                  " /Dests << /target [%s /XYZ 10 250 0] /other 44 0 R >> >>" % (tree, page_ref(4)))
    objects[44] = "<< /D [%s /Fit] >>" % page_ref(2)
    links = [(30, "/Dest /target", 200), (31, "/A << /S /GoTo /D /other >>", 150)]
    items = [(51, "target", "/Dest /target"), (52, "other", "/A << /S /GoTo /D /other >>")]
    if with_tree:
        links.append((32, "/Dest (target)", 100))
        items.append((53, "tree", "/Dest (target)"))
    for n, target, y in links:
        objects[n] = "<< /Type /Annot /Subtype /Link /Rect [20 %d 120 %d] /Border [0 0 0] %s >>" % (y, y + 20, target)
    annots = " /Annots [%s] >>" % " ".join("%d 0 R" % n for n, _, _ in links)
    objects[10] = objects[10][:objects[10].rindex(" >>")] + annots
    objects[50] = "<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (
        items[0][0], items[-1][0], len(items))
    for i, (n, title, target) in enumerate(items):
        prev = " /Prev %d 0 R" % items[i - 1][0] if i > 0 else ""
        nxt = " /Next %d 0 R" % items[i + 1][0] if i + 1 < len(items) else ""
        objects[n] = "<< /Title (%s) /Parent 50 0 R%s%s %s >>" % (title, prev, nxt, target)
    write(path, objects, streams)


old_dests("old-dests.pdf", False)
old_dests("both-dests.pdf", True)
