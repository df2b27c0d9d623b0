#!/usr/bin/env python3
"""Writes the fixtures of tests/saving tst_kept_faces.

kept-buttons.pdf  three pages.
  Page 1 (upright): a check box "agree" (on) whose /AP /N holds its own
  /Yes face (a red square with a blue bar) and /Off face (a gray frame),
  and whose /AP /D holds down faces for both states (green, yellow); both
  /N faces name one shared shading-free form (a blue bar) in their
  resources. A radio group "size" of two kids with their own /N /S, /L and
  /Off faces (orange dot, purple dot, empty) and /D faces; the second kid on.
  Page 2: blank (deleted by a page operation in the tests).
  Page 3 (/Rotate 90): a check box "turned" (on) whose faces are not
  symmetric (a red bar along the bottom of its box), so that a face saved
  unturned shows.
norotate.pdf  three pages.
  Page 1 (/Rotate 90): a Square with the NoRotate flag (/F 20) whose
  appearance is black in its upper half only, and a plain Square (/F 4)
  beside it in the same colours; readers show the first upright at its
  upper-left corner, the second turned with the page.
  Page 2 (upright): the same two Squares (turned by Rotate Pages in the tests).
  Page 3: blank (deleted by a page operation in the tests).

Run: python3 make_kept_faces.py (in this folder). Plain PDF syntax, no other tools.
"""

from fixture_pdf import Objects, write_pdf

class Pdf(Objects):
    def form(self, bbox, content, extra=b""):
        return self.add((b"<< /Type /XObject /Subtype /Form /BBox [%s]%s /Length LEN >>" % (bbox, extra), content))


def buttons():
    pdf = Pdf()
    catalog = pdf.reserve()
    pages = pdf.reserve()
    page1 = pdf.reserve()
    page2 = pdf.reserve()
    page3 = pdf.reserve()
    zadb = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>")
    common = b"/Type /Annot /Subtype /Widget /DA (/ZaDb 0 Tf 0 g) /F 4"

    bar = pdf.form(b"0 0 30 30", b"0 0 1 rg 12 2 6 26 re f")
    shared = b" /Resources << /XObject << /Bar %d 0 R >> >>" % bar
    yes = pdf.form(b"0 0 30 30", b"1 0 0 rg 0 0 30 30 re f /Bar Do", shared)
    off = pdf.form(b"0 0 30 30", b"0.5 G 2 w 1 1 28 28 re S /Bar Do", shared)
    down_yes = pdf.form(b"0 0 30 30", b"0 1 0 rg 0 0 30 30 re f")
    down_off = pdf.form(b"0 0 30 30", b"1 1 0 rg 0 0 30 30 re f")
    agree = pdf.add(b"<< %s /P %d 0 R /Rect [50 700 80 730] /FT /Btn /T (agree) /V /Yes /AS /Yes"
                    b" /MK << /CA (4) >> /AP << /N << /Yes %d 0 R /Off %d 0 R >> /D << /Yes %d 0 R /Off %d 0 R >> >> >>"
                    % (common, page1, yes, off, down_yes, down_off))

    def dot(rgb):
        return pdf.form(b"0 0 20 20", rgb + b" rg 4 4 12 12 re f")

    empty = pdf.form(b"0 0 20 20", b"0 G 0.5 0.5 19 19 re S")
    down = pdf.form(b"0 0 20 20", b"0.3 g 0 0 20 20 re f")
    size = pdf.reserve()
    s_on, l_on = dot(b"1 0.5 0"), dot(b"0.5 0 0.5")
    radio1 = pdf.add(b"<< %s /P %d 0 R /Rect [50 650 70 670] /Parent %d 0 R /AS /Off"
                     b" /AP << /N << /S %d 0 R /Off %d 0 R >> /D << /S %d 0 R /Off %d 0 R >> >> >>"
                     % (common, page1, size, s_on, empty, down, down))
    radio2 = pdf.add(b"<< %s /P %d 0 R /Rect [80 650 100 670] /Parent %d 0 R /AS /L"
                     b" /AP << /N << /L %d 0 R /Off %d 0 R >> /D << /L %d 0 R /Off %d 0 R >> >> >>"
                     % (common, page1, size, l_on, empty, down, down))
    pdf.put(size, b"<< /FT /Btn /Ff 49152 /T (size) /V /L /Kids [%d 0 R %d 0 R] >>" % (radio1, radio2))

    t_on = pdf.form(b"0 0 40 20", b"1 0 0 rg 0 0 40 6 re f")
    t_off = pdf.form(b"0 0 40 20", b"0 0 1 rg 0 0 40 6 re f")
    t_down = pdf.form(b"0 0 40 20", b"0 1 0 rg 0 0 40 20 re f")
    turned = pdf.add(b"<< %s /P %d 0 R /Rect [100 600 140 620] /FT /Btn /T (turned) /V /On /AS /On"
                     b" /AP << /N << /On %d 0 R /Off %d 0 R >> /D << /On %d 0 R >> >> >>"
                     % (common, page3, t_on, t_off, t_down))

    pdf.put(page1, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 200 760] /Annots [%d 0 R %d 0 R %d 0 R] >>"
            % (pages, agree, radio1, radio2))
    pdf.put(page2, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 200 760] >>" % pages)
    pdf.put(page3, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 200 760] /Rotate 90 /Annots [%d 0 R] >>"
            % (pages, turned))
    pdf.put(pages, b"<< /Type /Pages /Kids [%d 0 R %d 0 R %d 0 R] /Count 3 >>" % (page1, page2, page3))
    pdf.put(catalog, b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%d 0 R %d 0 R %d 0 R]"
            b" /DA (/ZaDb 0 Tf 0 g) /DR << /Font << /ZaDb %d 0 R >> >> >> >>"
            % (pages, agree, size, turned, zadb))
    write_pdf("kept-buttons.pdf", pdf, catalog)


def norotate():
    pdf = Pdf()
    catalog = pdf.reserve()
    pages = pdf.reserve()
    page1 = pdf.reserve()
    page2 = pdf.reserve()
    page3 = pdf.reserve()
    # Black in the upper half, a gray frame round the whole box.
    face = pdf.form(b"0 0 60 30", b"0 g 0 15 60 15 re f 0.5 G 1 w 0.5 0.5 59 29 re S")

    def squares(page):
        fixed = pdf.add(b"<< /Type /Annot /Subtype /Square /P %d 0 R /Rect [40 300 100 330] /F 20"
                        b" /Contents (fixed) /C [0 0 0] /AP << /N %d 0 R >> >>" % (page, face))
        plain = pdf.add(b"<< /Type /Annot /Subtype /Square /P %d 0 R /Rect [40 150 100 180] /F 4"
                        b" /Contents (plain) /C [0 0 0] /AP << /N %d 0 R >> >>" % (page, face))
        return fixed, plain

    f1, p1 = squares(page1)
    f2, p2 = squares(page2)
    box = b"/MediaBox [0 0 300 400]"
    pdf.put(page1, b"<< /Type /Page /Parent %d 0 R %s /Rotate 90 /Annots [%d 0 R %d 0 R] >>" % (pages, box, f1, p1))
    pdf.put(page2, b"<< /Type /Page /Parent %d 0 R %s /Annots [%d 0 R %d 0 R] >>" % (pages, box, f2, p2))
    pdf.put(page3, b"<< /Type /Page /Parent %d 0 R %s >>" % (pages, box))
    pdf.put(pages, b"<< /Type /Pages /Kids [%d 0 R %d 0 R %d 0 R] /Count 3 >>" % (page1, page2, page3))
    pdf.put(catalog, b"<< /Type /Catalog /Pages %d 0 R >>" % pages)
    write_pdf("norotate.pdf", pdf, catalog)


buttons()
norotate()
