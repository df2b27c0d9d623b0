#!/usr/bin/env python3
"""Writes views.pdf, the fixture of tests/saving tst_destination_views.

views.pdf  four pages of different sizes: page 1 595 x 842 upright, page 2
  612 x 792 turned by /Rotate 90, page 3 400 x 500 upright, page 4 300 x 700
  turned by /Rotate 270, page 5 400 x 500 upright with its box from
  (-100, -50). Every kind of view a destination can hold, by every holder
  of one:
  - page 1 links: /Dest [p2 /FitR 100 200 300 400]; /A GoTo [p2 /FitH 500];
    /Dest [p3 /FitV 150]; /Dest [p2 /XYZ 50 400 2]; /Dest [p4 /FitR 100 200 150 260];
    /Dest [p5 /XYZ 0 0 0] (the box's (100, 50));
  - a push button on page 1 whose /A goes to [p3 /FitBH 300];
  - outline items "rect" (/Dest [p2 /FitR 100 200 300 400]) and "line"
    (/A GoTo [p3 /FitBV 120]);
  - named destinations: (tree) [p2 /FitR 100 200 300 400] in /Names /Dests,
    /old [p2 /FitH 500] in the catalog's own /Dests, (low) [p3 /XYZ 40 60 0],
    (turned) [p4 /FitH 600];
  - a Square annotation on page 1 with an appearance, kept as read, whose /A
    goes to [p2 /XYZ 50 400 0] and whose /AA /E goes to [p3 /FitH 450].

Run: python3 make_views.py (in this folder). Plain PDF syntax, no other tools.
"""

from fixture_pdf import Objects, write_pdf

objects = Objects()
add = objects.add

add(b"<< /Type /Catalog /Pages 2 0 R /Outlines 11 0 R /AcroForm << /Fields [10 0 R] >> "
    b"/Names << /Dests << /Names [(low) [5 0 R /XYZ 40 60 0] (tree) [4 0 R /FitR 100 200 300 400] "
    b"(turned) [17 0 R /FitH 600]] >> >> "
    b"/Dests << /old [4 0 R /FitH 500] >> >>")                                         # 1
add(b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 17 0 R 19 0 R] /Count 5 >>")                           # 2
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R "
    b"/Annots [7 0 R 8 0 R 9 0 R 14 0 R 10 0 R 15 0 R 18 0 R 20 0 R] >>")                           # 3
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 6 0 R >>")  # 4
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Contents 6 0 R >>")         # 5
add((b"<< /Length LEN >>", b""))                                                        # 6
add(b"<< /Type /Annot /Subtype /Link /Rect [50 700 100 730] /Border [0 0 0] "
    b"/Dest [4 0 R /FitR 100 200 300 400] >>")                                          # 7
add(b"<< /Type /Annot /Subtype /Link /Rect [150 700 200 730] /Border [0 0 0] "
    b"/A << /S /GoTo /D [4 0 R /FitH 500] >> >>")                                       # 8
add(b"<< /Type /Annot /Subtype /Link /Rect [250 700 300 730] /Border [0 0 0] "
    b"/Dest [5 0 R /FitV 150] >>")                                                      # 9
add(b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (go) /Rect [50 500 150 530] /F 4 "
    b"/P 3 0 R /A << /S /GoTo /D [5 0 R /FitBH 300] >> >>")                             # 10
add(b"<< /Type /Outlines /First 12 0 R /Last 13 0 R /Count 2 >>")                      # 11
add(b"<< /Title (rect) /Parent 11 0 R /Next 13 0 R /Dest [4 0 R /FitR 100 200 300 400] >>")  # 12
add(b"<< /Title (line) /Parent 11 0 R /Prev 12 0 R /A << /S /GoTo /D [5 0 R /FitBV 120] >> >>")  # 13
add(b"<< /Type /Annot /Subtype /Link /Rect [350 700 400 730] /Border [0 0 0] "
    b"/Dest [4 0 R /XYZ 50 400 2] >>")                                                  # 14
add(b"<< /Type /Annot /Subtype /Square /Rect [300 400 400 450] /C [0 0 1] /F 4 "
    b"/AP << /N 16 0 R >> /A << /S /GoTo /D [4 0 R /XYZ 50 400 0] >> "
    b"/AA << /E << /S /GoTo /D [5 0 R /FitH 450] >> >> >>")                             # 15
add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length LEN >>",
     b"0 0 1 RG 2 w 1 1 98 48 re S"))                                                   # 16
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 700] /Rotate 270 /Contents 6 0 R >>")  # 17
add(b"<< /Type /Annot /Subtype /Link /Rect [450 700 500 730] /Border [0 0 0] "
    b"/Dest [17 0 R /FitR 100 200 150 260] >>")                                         # 18
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [-100 -50 300 450] /Contents 6 0 R >>")  # 19
add(b"<< /Type /Annot /Subtype /Link /Rect [550 700 590 730] /Border [0 0 0] /Dest [19 0 R /XYZ 0 0 0] >>")  # 20
write_pdf("views.pdf", objects, root=1)
