#!/usr/bin/env python3
"""Writes turned-a4.pdf, the fixture of tests/saving tst_turned_page_places.

turned-a4.pdf  four A4 pages (595.28 x 841.89, sizes with fractions of a
  point), turned by /Rotate 0, 90, 180 and 270. Each page holds the same
  things, its destinations naming the page itself:
  - a blue square filled at (500, 700), 30 x 20;
  - a link /Rect [572.4 120 583.34 140] with /Dest [page /FitH 747.98];
  - a link /Rect [60.5 200.25 90.75 230] with /A GoTo
    [page /FitR 60.25 100.5 300.75 400.25].

Run: python3 make_turned_a4.py (in this folder). Plain PDF syntax, no other tools.
"""

from fixture_pdf import Objects, write_pdf

objects = Objects()
add, reserve, put = objects.add, objects.reserve, objects.put

catalog, pages = reserve(), reserve()
content = add((b"<< /Length LEN >>", b"0 0 1 rg 500 700 30 20 re f\n"))
kids = []
for rotate in (0, 90, 180, 270):
    page = reserve()
    kids.append(page)
    fit_h = add(b"<< /Type /Annot /Subtype /Link /Rect [572.4 120 583.34 140] /Border [0 0 0] "
                b"/Dest [%d 0 R /FitH 747.98] >>" % page)
    fit_r = add(b"<< /Type /Annot /Subtype /Link /Rect [60.5 200.25 90.75 230] /Border [0 0 0] "
                b"/A << /S /GoTo /D [%d 0 R /FitR 60.25 100.5 300.75 400.25] >> >>" % page)
    put(page, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595.28 841.89] /Rotate %d /Contents %d 0 R "
        b"/Annots [%d 0 R %d 0 R] >>" % (pages, rotate, content, fit_h, fit_r))
put(catalog, b"<< /Type /Catalog /Pages %d 0 R >>" % pages)
put(pages, b"<< /Type /Pages /Kids [%s] /Count 4 >>" % b" ".join(b"%d 0 R" % k for k in kids))
write_pdf("turned-a4.pdf", objects, root=catalog)
