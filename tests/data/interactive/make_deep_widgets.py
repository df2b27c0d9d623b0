#!/usr/bin/env python3
"""Writes the fixture of tests/saving tst_deep_widgets: widgets whose
dictionaries a save keeps however deep their faces nest, whatever their
faces name, however many pages list them.

deep-widgets.pdf  three 612 x 792 pages, one /AcroForm listing the fields
  deep, lost, layered and both. Page 1 lists, in this order:
  Square  a markup square, /NM (square).
  deep    a push button whose face is a form naming a form, 25 deep (the
          last fills a green square); /MK /I an icon form, /MK /TP 1,
          /AA /PO and /PC scripts, /Contents (Deep button).
  Text    a note, /NM (note).
  lost    a push button whose /AP /N names object 9999, which the file does
          not have, and whose /AA /PC does too; /MK /I an icon form, /AA /PO
          a script, /Contents (Lost face).
  layered a text field in an optional-content membership (/OC an /OCMD of
          the document's group "Layer"), its /AP /N naming the missing 9998;
          its /MK /I names a stream (the icon form), which a save cannot
          read again once the file changed on disk.
  both    a text field listed in the /Annots of pages 1 and 2 (/P page 1).
  hostile a push button whose face, and the icon of its /MK (/CA (Boom)),
          nest 600 forms deep (past the copy bounds); /AA /PO a script,
          /Contents (Hostile); no form lists it.
  Page 2 lists `both` alone; page 3 is blank (moved or deleted by the
  tests' page operations).

Run: python3 make_deep_widgets.py (in this folder). Plain PDF syntax.
"""

from fixture_pdf import Objects, write_pdf

DEEP = 25
HOSTILE = 600


def form_chain(pdf, depth, last):
    """A chain of `depth` forms, each drawing the next (the innermost draws
    `last`); returns the outermost."""
    inner = pdf.add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 40] /Length LEN >>", last))
    for _ in range(depth - 1):
        inner = pdf.add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 40] "
                         b"/Resources << /XObject << /F %d 0 R >> >> /Length LEN >>" % inner, b"/F Do"))
    return inner


def deep_widgets():
    pdf = Objects()
    add, reserve, put = pdf.add, pdf.reserve, pdf.put
    catalog = reserve()
    pages = reserve()
    page1 = reserve()
    page2 = reserve()
    page3 = reserve()
    empty = add((b"<< /Length LEN >>", b""))
    layer = add(b"<< /Type /OCG /Name (Layer) >>")
    ocmd = add(b"<< /Type /OCMD /OCGs [%d 0 R] /P /AnyOn >>" % layer)
    helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    icon = add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length LEN >>", b"0 0 1 rg 0 0 20 20 re f"))
    script = add(b"<< /S /JavaScript /JS (app.alert\\(1\\)) >>")
    box = add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length LEN >>", b"1 0 0 RG 2 w 1 1 98 48 re S"))

    square = add(b"<< /Type /Annot /Subtype /Square /NM (square) /Rect [400 600 500 650] /C [1 0 0] /F 4 "
                 b"/P %d 0 R /AP << /N %d 0 R >> >>" % (page1, box))
    face = form_chain(pdf, DEEP, b"0 1 0 rg 0 0 100 40 re f")
    deep = add(b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (deep) /Rect [50 700 150 740] /F 4 "
               b"/P %d 0 R /Contents (Deep button) /MK << /I %d 0 R /TP 1 /CA (Play) >> "
               b"/AA << /PO %d 0 R /PC %d 0 R >> /AP << /N %d 0 R >> >>" % (page1, icon, script, script, face))
    note = add(b"<< /Type /Annot /Subtype /Text /NM (note) /Rect [300 700 320 720] /F 4 /P %d 0 R "
               b"/Contents (A note) >>" % page1)
    lost = add(b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (lost) /Rect [50 600 150 640] /F 4 "
               b"/P %d 0 R /Contents (Lost face) /MK << /I %d 0 R /CA (Lost) >> "
               b"/AA << /PO %d 0 R /PC 9999 0 R >> /AP << /N 9999 0 R >> >>" % (page1, icon, script))
    layered = add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (layered) /V (in layer) /Rect [50 500 250 520] "
                  b"/F 4 /P %d 0 R /DA (/Helv 10 Tf 0 g) /MK << /I %d 0 R >> /OC %d 0 R /AP << /N 9998 0 R >> >>"
                  % (page1, icon, ocmd))
    both_face = add((b"<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] "
                     b"/Resources << /Font << /Helv %d 0 R >> >> /Length LEN >>" % helv,
                     b"/Tx BMC BT /Helv 10 Tf 2 5 Td (twice) Tj ET EMC"))
    both = add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (both) /V (twice) /Rect [50 400 250 420] /F 4 "
               b"/P %d 0 R /DA (/Helv 10 Tf 0 g) /AP << /N %d 0 R >> >>" % (page1, both_face))
    hostile_face = form_chain(pdf, HOSTILE, b"1 0 0 rg 0 0 100 40 re f")
    hostile = add(b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (hostile) /Rect [400 400 500 440] "
                  b"/F 4 /P %d 0 R /Contents (Hostile) /MK << /I %d 0 R /CA (Boom) >> /AA << /PO %d 0 R >> "
                  b"/AP << /N %d 0 R >> >>" % (page1, hostile_face, script, hostile_face))

    annots1 = b" ".join(b"%d 0 R" % n for n in (square, deep, note, lost, layered, both, hostile))
    put(catalog, b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%d 0 R %d 0 R %d 0 R %d 0 R] "
                 b"/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> >> "
                 b"/OCProperties << /OCGs [%d 0 R] /D << /ON [%d 0 R] >> >> >>"
        % (pages, deep, lost, layered, both, helv, layer, layer))
    put(pages, b"<< /Type /Pages /Kids [%d 0 R %d 0 R %d 0 R] /Count 3 >>" % (page1, page2, page3))
    page = b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R" % (pages, empty)
    put(page1, page + b" /Annots [%s] >>" % annots1)
    put(page2, page + b" /Annots [%d 0 R] >>" % both)
    put(page3, page + b" >>")
    write_pdf("deep-widgets.pdf", pdf)


if __name__ == "__main__":
    deep_widgets()
