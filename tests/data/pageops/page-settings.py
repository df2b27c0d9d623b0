#!/usr/bin/env python3
# Writes the fixtures of what page operations carry besides the targets on
# the pages. Run from this folder: python3 page-settings.py
# Page n of each file is 200 + 10n by 300 points and shows "Page n".
#   opening.pdf       three pages; /OpenAction [page 2 /Fit]
#   labels.pdf        twelve pages labelled i-iv (/r), 1-6 (/D), A-1, A-2
#                     (/D with prefix "A-"); /OpenAction [page 6 /Fit] ("2")
#   parent-fields.pdf three pages; on page 1 the radio group "choice" (two
#                     widgets) whose field has /A GoTo page 2 and /AA /X
#                     GoTo page 3, and the text field "name" whose one widget
#                     is a kid of a field with /AA /Fo GoTo page 3; the
#                     widgets have no actions of their own
import zlib


def page_ref(n):
    return "%d 0 R" % (10 + 2 * (n - 1))


def write(name, pages, catalog, annots=None, extra_objects=None):
    annots = annots or {}
    objects = {1: "<< /Type /Catalog /Pages 2 0 R%s >>" % catalog,
               2: "<< /Type /Pages /Count %d /Kids [%s] >>"
                  % (pages, " ".join(page_ref(n) for n in range(1, pages + 1))),
               3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}
    streams = set()
    for n in range(1, pages + 1):
        more = " /Annots [%s]" % " ".join("%d 0 R" % a for a in annots[n]) if n in annots else ""
        objects[10 + 2 * (n - 1)] = (
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 300] /Resources << /Font << /F1 3 0 R >> >>"
            " /Contents %d 0 R%s >>" % (200 + 10 * n, 11 + 2 * (n - 1), more))
        objects[11 + 2 * (n - 1)] = "BT /F1 24 Tf 20 250 Td (Page %d) Tj ET" % n
        streams.add(11 + 2 * (n - 1))
    objects.update(extra_objects or {})
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n
        if n in streams:
            data = zlib.compress(objects[n].encode("latin-1"))
            out += b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream"
        else:
            out += objects[n].encode("latin-1")
        out += b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(name, "wb") as f:
        f.write(out)


write("opening.pdf", 3, " /OpenAction [%s /Fit]" % page_ref(2))

write("labels.pdf", 12,
      " /OpenAction [%s /Fit] /PageLabels << /Nums [0 << /S /r >> 4 << /S /D >> 10 << /S /D /P (A-) >>] >>"
      % page_ref(6))


def goto(n):
    return "<< /S /GoTo /D [%s /Fit] >>" % page_ref(n)


def radio(n, rect, state):
    return ("<< /Type /Annot /Subtype /Widget /Parent 40 0 R /Rect [%s] /F 4 /P %s /AS /%s"
            " /MK << /BC [0 0 0] /CA (l) >> /AP << /N << /On 44 0 R /Off 45 0 R >> >> >>"
            % (rect, page_ref(1), state))


write("parent-fields.pdf", 3,
      " /AcroForm << /Fields [40 0 R 46 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >>",
      annots={1: [41, 42, 47]},
      extra_objects={
          40: "<< /FT /Btn /Ff 49152 /T (choice) /V /On /Kids [41 0 R 42 0 R] /A %s /AA << /X %s >> >>"
              % (goto(2), goto(3)),
          41: radio(1, "20 200 40 220", "On"),
          42: radio(2, "60 200 80 220", "Off"),
          44: "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] >>",
          45: "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] >>",
          46: "<< /FT /Tx /T (name) /V (Jane) /DA (/Helv 12 Tf 0 g) /Kids [47 0 R] /AA << /Fo %s >> >>" % goto(3),
          47: "<< /Type /Annot /Subtype /Widget /Parent 46 0 R /Rect [20 150 180 174] /F 4 /P %s"
              " /MK << /BG [1 1 1] /BC [0 0 0] >> >>" % page_ref(1),
      })
