#!/usr/bin/env python3
"""Writes the fixtures of tests/saving tst_kept_objects_once: objects of the
file that several dictionaries name, each of which a save must write once
and name by one number. Run: python3 make_shared_objects.py (in this folder).

shared-square.pdf  three 612 x 792 pages; page 3 has /Rotate 90. One Square
  annotation (object 6, /Rect [400 100 500 150], with an appearance) is in
  the /Annots of all three pages.

named-targets.pdf  one page. A Square annotation (object 5) whose /A is a
  ResetForm of /Fields [6 0 R], the text field "name" (object 6, a widget on
  the page, listed by /AcroForm). The page's /AA /O is a Hide of the Square
  (/T 5 0 R); the catalog's /OpenAction is a script whose /Next hides the
  Square too. The page's /AF names the file dictionary (object 8, note.txt,
  its stream holding "ATTACHED-BYTES-1234") that /Names /EmbeddedFiles
  lists as well.

utf8-names.pdf  one 300 x 200 page. Names written with bytes above 0x7E
  (/Gr#C3#BCn, UTF-8 of "Grun" with an umlaut): a Square annotation over the
  whole page whose appearance fills the left half with the Separation
  colorant /Gr#C3#BCn (tint 1 is pure green) and paints the form XObject
  named /Gr#C3#BCn, a blue square on the right half; the page's /PieceInfo
  has the key /Gr#C3#BCn; the information dictionary a custom key
  /Gr#C3#BCn.

portfolio.pdf  one page; a portfolio: the catalog's /Collection (/View /D)
  shows first the file under the key "Report" (/D (Report)); the
  /EmbeddedFiles tree holds (Intro) a.txt ("INTRO-BYTES") and (Report)
  b.txt ("REPORT-BYTES"); the /OpenAction is a GoToE to (Report).

cycles.pdf  one page whose kept objects name each other in rings: the
  /OpenAction is a script (object 6) whose /Next is another (7) whose
  /Next is 6 again; the page's /AA /O, the Square annotation's /A (object
  11) and the text field "group"'s /AA /K (object 8, two widgets 9 and 10
  its kids, each naming it as /Parent) all name 6; the page's /PieceInfo
  private data (5) has a /Next (15) whose /Prev and /Next are 5. A hostile
  pair of fields (12, 13) list each other as kids.

threads.pdf  two 612 x 792 pages and one article thread ("Story", its /I
  a /Title) of two beads: [50 50 300 700] on page 1, [310 50 560 700] on
  page 2, linked into a ring (/N and /V), each page's /B naming its bead.

thread-actions.pdf  three 612 x 792 pages and two article threads: "Story"
  (object 6, /Type /Thread) of beads 8 on page 1 and 9 on page 2, and
  "Aside" (object 7, no /Type) of bead 10 (no /Type) on page 3. Page 1's
  link at y 700 starts Story at its second bead (/A << /S /Thread /D 6 0 R
  /B 9 0 R >>), its link at y 600 names Aside through the action object 14
  (/A 14 0 R), and the page's /AA /O starts Story too.
"""

from fixture_pdf import Objects, write_pdf


def shared_square():
    objects = Objects()
    add = objects.add
    add(b"<< /Type /Catalog /Pages 2 0 R >>")                                         # 1
    add(b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>")                     # 2
    for rotate in (b"", b"", b" /Rotate 90"):                                         # 3, 4, 5
        add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + rotate
            + b" /Contents 7 0 R /Annots [6 0 R] >>")
    add(b"<< /Type /Annot /Subtype /Square /Rect [400 100 500 150] /C [1 0 0] /F 4 "
        b"/AP << /N 8 0 R >> >>")                                                     # 6
    add((b"<< /Length LEN >>", b""))                                                  # 7
    add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length LEN >>",
         b"1 0 0 RG 4 w 2 2 96 46 re S"))                                             # 8
    write_pdf("shared-square.pdf", objects)


def named_targets():
    objects = Objects()
    add = objects.add
    add(b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /DA (/Helv 10 Tf 0 g) >> "
        b"/OpenAction << /S /JavaScript /JS (opened\\(\\)) /Next << /S /Hide /T 5 0 R >> >> "
        b"/Names << /EmbeddedFiles << /Names [(note.txt) 8 0 R] >> >> >>")            # 1
    add(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")                                 # 2
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Annots [5 0 R 6 0 R] /AA << /O << /S /Hide /T 5 0 R >> >> /AF [8 0 R] >>")  # 3
    add((b"<< /Length LEN >>", b""))                                                  # 4
    add(b"<< /Type /Annot /Subtype /Square /Rect [300 400 400 450] /C [0 0 1] /F 4 /P 3 0 R "
        b"/AP << /N 7 0 R >> /A << /S /ResetForm /Fields [6 0 R] >> >>")              # 5
    add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (typed) /Rect [50 700 250 730] "
        b"/F 4 /P 3 0 R >>")                                                          # 6
    add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length LEN >>",
         b"0 0 1 RG 2 w 1 1 98 48 re S"))                                             # 7
    add(b"<< /Type /Filespec /F (note.txt) /UF (note.txt) /AFRelationship /Supplement "
        b"/EF << /F 9 0 R >> >>")                                                     # 8
    add((b"<< /Type /EmbeddedFile /Length LEN >>", b"ATTACHED-BYTES-1234\n"))         # 9
    write_pdf("named-targets.pdf", objects)


def utf8_names():
    objects = Objects()
    add = objects.add
    add(b"<< /Type /Catalog /Pages 2 0 R >>")                                         # 1
    add(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")                                 # 2
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [5 0 R] "
        b"/PieceInfo << /Gr#C3#BCn << /LastModified (D:20240101000000Z) /Private 9 0 R >> >> >>")  # 3
    add((b"<< /Length LEN >>", b""))                                                  # 4
    add(b"<< /Type /Annot /Subtype /Square /Rect [0 0 300 200] /F 4 /C [0 0 0] /AP << /N 6 0 R >> >>")  # 5
    add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << "
         b"/ColorSpace << /Gr#C3#BCn [/Separation /Gr#C3#BCn /DeviceRGB "
         b"<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 1 0] /N 1 >>] >> "
         b"/XObject << /Gr#C3#BCn 7 0 R >> >> /Length LEN >>",
         b"/Gr#C3#BCn cs 1 scn 0 0 150 200 re f /Gr#C3#BCn Do"))                      # 6
    add((b"<< /Type /XObject /Subtype /Form /BBox [150 0 300 200] /Length LEN >>",
         b"0 0 1 rg 150 0 150 200 re f"))                                             # 7
    add(b"<< /Gr#C3#BCn (custom value) >>")                                           # 8
    add(b"<< /Data (private) >>")                                                     # 9
    write_pdf("utf8-names.pdf", objects)
    # The information dictionary: the trailer names it.
    with open("utf8-names.pdf", "rb") as f:
        data = f.read()
    data = data.replace(b"/Root 1 0 R >>", b"/Root 1 0 R /Info 8 0 R >>")
    with open("utf8-names.pdf", "wb") as f:
        f.write(data)


def threads():
    objects = Objects()
    add = objects.add
    add(b"<< /Type /Catalog /Pages 2 0 R /Threads [5 0 R] >>")                      # 1
    add(b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>")                           # 2
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R /B [6 0 R] >>")  # 3
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R /B [7 0 R] >>")  # 4
    add(b"<< /Type /Thread /I << /Title (Story) >> /F 6 0 R >>")                     # 5
    add(b"<< /Type /Bead /T 5 0 R /N 7 0 R /V 7 0 R /P 3 0 R /R [50 50 300 700] >>")  # 6
    add(b"<< /Type /Bead /T 5 0 R /N 6 0 R /V 6 0 R /P 4 0 R /R [310 50 560 700] >>")  # 7
    add((b"<< /Length LEN >>", b""))                                                  # 8
    write_pdf("threads.pdf", objects)


def thread_actions():
    objects = Objects()
    add = objects.add
    add(b"<< /Type /Catalog /Pages 2 0 R /Threads [6 0 R 7 0 R] >>")                # 1
    add(b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>")                     # 2
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R /B [8 0 R] "
        b"/Annots [11 0 R 12 0 R] /AA << /O << /S /Thread /D 6 0 R >> >> >>")        # 3
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R /B [9 0 R] >>")   # 4
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R /B [10 0 R] >>")  # 5
    add(b"<< /Type /Thread /I << /Title (Story) >> /F 8 0 R >>")                     # 6
    add(b"<< /I << /Title (Aside) >> /F 10 0 R >>")                                   # 7
    add(b"<< /Type /Bead /T 6 0 R /N 9 0 R /V 9 0 R /P 3 0 R /R [50 50 300 700] >>")  # 8
    add(b"<< /Type /Bead /T 6 0 R /N 8 0 R /V 8 0 R /P 4 0 R /R [310 50 560 700] >>")  # 9
    add(b"<< /T 7 0 R /N 10 0 R /V 10 0 R /P 5 0 R /R [50 50 560 700] >>")           # 10
    add(b"<< /Type /Annot /Subtype /Link /Rect [50 700 200 730] /Border [0 0 0] "
        b"/A << /S /Thread /D 6 0 R /B 9 0 R >> >>")                                  # 11
    add(b"<< /Type /Annot /Subtype /Link /Rect [50 600 200 630] /Border [0 0 0] /A 14 0 R >>")  # 12
    add((b"<< /Length LEN >>", b""))                                                  # 13
    add(b"<< /S /Thread /D 7 0 R >>")                                                 # 14
    write_pdf("thread-actions.pdf", objects)


def portfolio():
    objects = Objects()
    add = objects.add
    add(b"<< /Type /Catalog /Pages 2 0 R /Collection << /Type /Collection /View /D /D (Report) >> "
        b"/Names << /EmbeddedFiles << /Names [(Intro) 5 0 R (Report) 7 0 R] >> >> "
        b"/OpenAction << /S /GoToE /NewWindow false /T << /R /C /N (Report) >> >> >>")  # 1
    add(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")                                 # 2
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>")  # 3
    add((b"<< /Length LEN >>", b""))                                                  # 4
    add(b"<< /Type /Filespec /F (a.txt) /UF (a.txt) /EF << /F 6 0 R >> >>")          # 5
    add((b"<< /Type /EmbeddedFile /Length LEN >>", b"INTRO-BYTES\n"))                # 6
    add(b"<< /Type /Filespec /F (b.txt) /UF (b.txt) /EF << /F 8 0 R >> >>")          # 7
    add((b"<< /Type /EmbeddedFile /Length LEN >>", b"REPORT-BYTES\n"))               # 8
    write_pdf("portfolio.pdf", objects)


def cycles():
    objects = Objects()
    add = objects.add
    add(b"<< /Type /Catalog /Pages 2 0 R /OpenAction 6 0 R /AcroForm << /Fields [8 0 R 12 0 R] >> >>")  # 1
    add(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")                                 # 2
    add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Annots [9 0 R 10 0 R 11 0 R] /AA << /O 6 0 R >> "
        b"/PieceInfo << /Quill << /LastModified (D:20240101000000Z) /Private 5 0 R >> >> >>")  # 3
    add((b"<< /Length LEN >>", b""))                                                  # 4
    add(b"<< /Name (one) /Next 15 0 R >>")                                            # 5
    add(b"<< /S /JavaScript /JS (first\\(\\)) /Next 7 0 R >>")                        # 6
    add(b"<< /S /JavaScript /JS (second\\(\\)) /Next 6 0 R >>")                       # 7
    add(b"<< /T (group) /FT /Tx /V (shared) /Kids [9 0 R 10 0 R] /AA << /K 6 0 R >> >>")  # 8
    add(b"<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [50 700 250 730] /F 4 /P 3 0 R >>")  # 9
    add(b"<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [50 600 250 630] /F 4 /P 3 0 R >>")  # 10
    add(b"<< /Type /Annot /Subtype /Square /Rect [300 400 400 450] /C [0 0 1] /F 4 /A 6 0 R "
        b"/AP << /N 14 0 R >> >>")                                                    # 11
    add(b"<< /T (loop) /FT /Tx /Kids [13 0 R] >>")                                    # 12
    add(b"<< /T (back) /Parent 12 0 R /Kids [12 0 R] >>")                             # 13
    add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length LEN >>",
         b"0 0 1 RG 2 w 1 1 98 48 re S"))                                             # 14
    add(b"<< /Name (two) /Prev 5 0 R /Next 5 0 R >>")                                 # 15
    write_pdf("cycles.pdf", objects)


shared_square()
named_targets()
cycles()
portfolio()
threads()
thread_actions()
utf8_names()
