#!/usr/bin/env python3
"""Writes page-actions.pdf, the fixture of tests/saving tst_kept_page_actions:
actions kept as read that name pages, in the dictionaries the program keeps
whole rather than models.

page-actions.pdf  three pages (objects 3, 4 and 5; page 2 turned by
  /Rotate 90; page 3 without /Type, a page by its place in the page tree),
  each action going to a page:
  - the catalog's /OpenAction: GoTo [p2 /XYZ 50 400 0];
  - document JavaScript (/Names /JavaScript): (init) runs a script whose
    /Next is GoTo [p3 /Fit]; (jump) is itself GoTo [p3 /Fit];
  - a text field "total" on page 1 whose /AA /K script has /Next
    [GoTo [p2 /Fit], GoTo [p3 /FitH 500]];
  - a Square annotation on page 1, with an appearance, whose /A is GoTo
    [p3 /XYZ 10 20 0] and /AA /E GoTo [p2 /Fit];
  - page 1's own /AA /O: GoTo [p3 /Fit], its /AA /C a script.

page-actions-script.pdf  two pages; the catalog's /OpenAction is a script
  (JavaScript), naming no page.

Run: python3 make_page_actions.py (in this folder). Plain PDF syntax.
"""

from fixture_pdf import Objects, write_pdf

objects = Objects()
add = objects.add

add(b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /DA (/Helv 10 Tf 0 g) >> "
    b"/OpenAction << /S /GoTo /D [4 0 R /XYZ 50 400 0] >> "
    b"/Names << /JavaScript << /Names [(init) 9 0 R (jump) << /S /GoTo /D [5 0 R /Fit] >>] >> >> >>")  # 1
add(b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>")                              # 2
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 8 0 R /Annots [6 0 R 7 0 R] "
    b"/AA << /O << /S /GoTo /D [5 0 R /Fit] >> /C << /S /JavaScript /JS (closed\\(\\)) >> >> >>")  # 3
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 8 0 R >>")  # 4
add(b"<< /Parent 2 0 R /MediaBox [0 0 400 500] /Contents 8 0 R >>")                         # 5
add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (total) /Rect [50 700 250 730] /F 4 /P 3 0 R "
    b"/AA << /K << /S /JavaScript /JS (AFNumber_Keystroke\\(2\\)) "
    b"/Next [<< /S /GoTo /D [4 0 R /Fit] >> << /S /GoTo /D [5 0 R /FitH 500] >>] >> >> >>")  # 6
add(b"<< /Type /Annot /Subtype /Square /Rect [300 400 400 450] /C [0 0 1] /F 4 /AP << /N 10 0 R >> "
    b"/A << /S /GoTo /D [5 0 R /XYZ 10 20 0] >> /AA << /E << /S /GoTo /D [4 0 R /Fit] >> >> >>")  # 7
add((b"<< /Length LEN >>", b""))                                                            # 8
add(b"<< /S /JavaScript /JS (init\\(\\)) /Next << /S /GoTo /D [5 0 R /Fit] >> >>")           # 9
add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length LEN >>",
     b"0 0 1 RG 2 w 1 1 98 48 re S"))                                                       # 10
write_pdf("page-actions.pdf", objects, root=1)

objects = Objects()
add = objects.add
add(b"<< /Type /Catalog /Pages 2 0 R /OpenAction << /S /JavaScript /JS (opened\\(\\)) >> >>")   # 1
add(b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>")                                     # 2
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>")             # 3
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>")             # 4
add((b"<< /Length LEN >>", b""))                                                            # 5
write_pdf("page-actions-script.pdf", objects, root=1)
