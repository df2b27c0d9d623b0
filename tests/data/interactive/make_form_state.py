#!/usr/bin/env python3
"""Writes the fixtures of tests/saving tst_form_state: fields whose state
the page shows, a note an office suite exports, and form dictionaries a save
leaves as read. Run: python3 make_form_state.py (in this folder). Plain PDF
syntax.

form-state.pdf  one 612 x 792 page, no /DA nor /DR on the form. Boxes of
  20 x 20 at x 50, each field's box 30 points below the last from y 700:
  ticked    a check box /V /On /AS /On without faces, /MK /CA (4), black.
  unticked  a check box /V /Off /AS /Off without faces.
  faced     a check box /AS /On whose /On face is a filled blue square
            (readers show it) and whose /Off face is empty.
  pick      a radio group /V /B of two kids without faces, A (at y 610)
            off, B (at y 580) on.
  fruit     a combo box /Opt [(Apple) (Banana) (Cherry)] /V (Banana), 150 x
            20 at [50 540 200 560], /DA (/Helvetica 12 Tf 0 g), no face.
  colour    a list box /Opt [(Red) (Green) (Blue)] /V (Green) /I [1],
            150 x 60 at [50 460 200 520], /DA (/Helvetica 12 Tf 0 g), no face.
  note      a Text note, no /AP nor /C, at [300 700 320 720].
dr-clash.pdf  one 612 x 792 page; the form's /DR names Courier /Helvetica
  and Helvetica-Bold /ZaDb, its /DA is (/Helvetica 12 Tf 0 g). Fields:
  kept      a text field /V (kept words) /DA (/Helvetica 12 Tf 0 g) with a
            face in Courier (its /Helvetica), [50 700 300 730].
  plain     a check box /V /On /AS /On without faces, /MK /CA (4), /DA
            (/ZaDb 0 Tf 0 g), at [50 650 70 670]: a save draws its faces
            with ZapfDingbats.
  typed     a text field /V (typed words) /DA (/Arial 12 Tf 0 g) without a
            face, [50 600 300 630]: a save draws its face in Helvetica.
bare-form.pdf  one 612 x 792 page, a form with neither /DA nor /DR: a text
  field /V (as read) with its face, [50 700 300 730], and a check box /AS
  /On with both faces, [50 650 70 670].
"""

from fixture_pdf import Objects, write_pdf


def form(objects, bbox, content, extra=b""):
    return objects.add((b"<< /Type /XObject /Subtype /Form /BBox [%s]%s /Length LEN >>" % (bbox, extra), content))


def one_page(objects, catalog_extra, annots):
    """Catalog 1, page tree 2 and page 3, which lists `annots`."""
    objects.put(1, b"<< /Type /Catalog /Pages 2 0 R" + catalog_extra + b" >>")
    objects.put(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    listed = b" ".join(b"%d 0 R" % a for a in annots)
    objects.put(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>" % listed)


def box(y):
    return b"[50 %d 70 %d]" % (y, y + 20)


def form_state():
    o = Objects()
    for _ in range(3):
        o.reserve()
    common = b"/Type /Annot /Subtype /Widget /P 3 0 R /F 4 /MK << /BC [0 0 0] /CA (4) >> /BS << /W 1 >>"
    ticked = o.add(b"<< %s /Rect %s /FT /Btn /T (ticked) /V /On /AS /On /DA (/ZaDb 0 Tf 0 g) >>" % (common, box(700)))
    unticked = o.add(b"<< %s /Rect %s /FT /Btn /T (unticked) /V /Off /AS /Off /DA (/ZaDb 0 Tf 0 g) >>"
                     % (common, box(670)))
    on = form(o, b"0 0 20 20", b"0 0 1 rg 4 4 12 12 re f\n")
    off = form(o, b"0 0 20 20", b"")
    faced = o.add(b"<< %s /Rect %s /FT /Btn /T (faced) /V /On /AS /On /AP << /N << /On %d 0 R /Off %d 0 R >> >> >>"
                  % (common, box(640), on, off))
    pick = o.reserve()
    radio = b"/Type /Annot /Subtype /Widget /P 3 0 R /F 4 /MK << /BC [0 0 0] /CA (l) >> /BS << /W 1 >>"
    kid_a = o.add(b"<< %s /Rect %s /Parent %d 0 R /AS /Off >>" % (radio, box(610), pick))
    kid_b = o.add(b"<< %s /Rect %s /Parent %d 0 R /AS /B >>" % (radio, box(580), pick))
    o.put(pick, b"<< /FT /Btn /Ff 49152 /T (pick) /V /B /DA (/ZaDb 0 Tf 0 g) /Kids [%d 0 R %d 0 R] >>"
          % (kid_a, kid_b))
    choice = b"/Type /Annot /Subtype /Widget /P 3 0 R /F 4 /MK << /BC [0 0 0] >> /BS << /W 1 >> /DA (/Helvetica 12 Tf 0 g)"
    fruit = o.add(b"<< %s /Rect [50 540 200 560] /FT /Ch /Ff 131072 /T (fruit) /Opt [(Apple) (Banana) (Cherry)]"
                  b" /V (Banana) >>" % choice)
    colour = o.add(b"<< %s /Rect [50 460 200 520] /FT /Ch /T (colour) /Opt [(Red) (Green) (Blue)] /V (Green)"
                   b" /I [1] >>" % choice)
    note = o.add(b"<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /Contents (a comment) /F 4 /P 3 0 R >>")
    fields = [ticked, unticked, faced, pick, fruit, colour]
    acro = b" /AcroForm << /Fields [%s] >>" % b" ".join(b"%d 0 R" % f for f in fields)
    one_page(o, acro, [ticked, unticked, faced, kid_a, kid_b, fruit, colour, note])
    write_pdf("form-state.pdf", o)


def dr_clash():
    o = Objects()
    for _ in range(3):
        o.reserve()
    courier = o.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>")
    bold = o.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>")
    kept_face = form(o, b"0 0 250 30", b"/Tx BMC BT /Helvetica 12 Tf 0 g 4 9 Td (kept words) Tj ET EMC\n",
                     b" /Resources << /Font << /Helvetica %d 0 R >> >>" % courier)
    kept = o.add(b"<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [50 700 300 730] /FT /Tx /T (kept)"
                 b" /V (kept words) /DA (/Helvetica 12 Tf 0 g) /AP << /N %d 0 R >> >>" % kept_face)
    plain = o.add(b"<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [50 650 70 670] /FT /Btn /T (plain)"
                  b" /V /On /AS /On /DA (/ZaDb 0 Tf 0 g) /MK << /BC [0 0 0] /CA (4) >> /BS << /W 1 >> >>")
    typed = o.add(b"<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [50 600 300 630] /FT /Tx /T (typed)"
                  b" /V (typed words) /DA (/Arial 12 Tf 0 g) >>")
    acro = (b" /AcroForm << /Fields [%d 0 R %d 0 R %d 0 R] /DA (/Helvetica 12 Tf 0 g)"
            b" /DR << /Font << /Helvetica %d 0 R /ZaDb %d 0 R >> >> >>" % (kept, plain, typed, courier, bold))
    one_page(o, acro, [kept, plain, typed])
    write_pdf("dr-clash.pdf", o)


def bare_form():
    o = Objects()
    for _ in range(3):
        o.reserve()
    helv = o.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    face = form(o, b"0 0 250 30", b"/Tx BMC BT /F1 12 Tf 0 g 4 9 Td (as read) Tj ET EMC\n",
                b" /Resources << /Font << /F1 %d 0 R >> >>" % helv)
    text = o.add(b"<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [50 700 300 730] /FT /Tx /T (text)"
                 b" /V (as read) /AP << /N %d 0 R >> >>" % face)
    on = form(o, b"0 0 20 20", b"0 g 4 4 12 12 re f\n")
    off = form(o, b"0 0 20 20", b"")
    box = o.add(b"<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [50 650 70 670] /FT /Btn /T (box)"
                b" /V /On /AS /On /AP << /N << /On %d 0 R /Off %d 0 R >> >> >>" % (on, off))
    one_page(o, b" /AcroForm << /Fields [%d 0 R %d 0 R] >>" % (text, box), [text, box])
    write_pdf("bare-form.pdf", o)


form_state()
dr_clash()
bare_form()
