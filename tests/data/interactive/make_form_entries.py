#!/usr/bin/env python3
"""Writes the fixtures of tests/saving tst_form_entries: a form's own
dictionary, fields whose values the file left out, and a note two pages
list. Run: python3 make_form_entries.py (in this folder). Plain PDF syntax.

form-entries.pdf  two 612 x 792 pages (the second empty). The form asks
  readers to make the faces (/NeedAppearances true), has /DA (/Helv 0 Tf 0 g)
  and a /DR whose /Font holds /Helv and /Cour beside an /XObject (/Logo), a
  /ColorSpace (/Spot, a Separation) and an /ExtGState (/Half).
  stale   a text field /V (NEW VALUE) whose stored face is stale: a red box
          with "OLD VALUE" in it; readers that make the faces show no red.
  blank   a text field with no /V and no /DV.
  merged  a field /T (merged) /V (hello) /DA (/Cour 12 Tf 1 0 0 rg) whose one
          widget is a kid without /T.
  addr    a parent /FT /Tx /Ff 4096 /V (home) over two kids with names of
          their own (/T (street), /T (city)) that inherit the rest.
empty-form.pdf  two 612 x 792 pages, no field: /AcroForm << /Fields []
  /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv ... >> >> /NeedAppearances true >>.
shared-note.pdf  two 612 x 792 pages whose /Annots both list one text note
  (/Contents (old words), no /C) whose face is a yellow box with dark lines
  (its icon), [100 600 130 630].
"""

from fixture_pdf import Objects, write_pdf


def form(objects, bbox, content, extra=b""):
    return objects.add((b"<< /Type /XObject /Subtype /Form /BBox [%s]%s /Length LEN >>" % (bbox, extra), content))


def pages_of(objects, catalog_extra, page_annots):
    """Catalog 1, page tree 2, pages 3 and 4 (page_annots: their /Annots)."""
    objects.put(1, b"<< /Type /Catalog /Pages 2 0 R" + catalog_extra + b" >>")
    objects.put(2, b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>")
    for n, annots in ((3, page_annots[0]), (4, page_annots[1])):
        listed = b" /Annots [%s]" % b" ".join(b"%d 0 R" % a for a in annots) if annots else b""
        objects.put(n, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]%s >>" % listed)


def form_entries():
    o = Objects()
    for _ in range(4):
        o.reserve()
    helv = o.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    cour = o.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>")
    logo = form(o, b"0 0 10 10", b"0 0 1 rg 0 0 10 10 re f\n")
    spot = o.add(b"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 1 0] /N 1 >>]")
    half = o.add(b"<< /Type /ExtGState /CA 0.5 /ca 0.5 >>")
    res = b" /Resources << /Font << /Helv %d 0 R >> >>" % helv
    common = b"/Type /Annot /Subtype /Widget /P 3 0 R /F 4"

    stale_face = form(o, b"0 0 250 30", b"/Tx BMC 1 0 0 rg 0 0 250 30 re f BT /Helv 12 Tf 0 g 4 9 Td (OLD VALUE) Tj ET EMC\n",
                      res)
    stale = o.add(b"<< %s /Rect [50 700 300 730] /FT /Tx /T (stale) /V (NEW VALUE) /DA (/Helv 12 Tf 0 g)"
                  b" /AP << /N %d 0 R >> >>" % (common, stale_face))
    blank = o.add(b"<< %s /Rect [50 650 300 680] /FT /Tx /T (blank) /DA (/Helv 12 Tf 0 g) >>" % common)

    merged = o.reserve()
    merged_face = form(o, b"0 0 250 30", b"/Tx BMC BT /Cour 12 Tf 1 0 0 rg 4 9 Td (hello) Tj ET EMC\n",
                       b" /Resources << /Font << /Cour %d 0 R >> >>" % cour)
    kid = o.add(b"<< %s /Rect [50 600 300 630] /Parent %d 0 R /AP << /N %d 0 R >> >>" % (common, merged, merged_face))
    o.put(merged, b"<< /FT /Tx /T (merged) /V (hello) /DA (/Cour 12 Tf 1 0 0 rg) /Kids [%d 0 R] >>" % kid)

    addr = o.reserve()
    street = o.add(b"<< %s /Rect [50 550 300 580] /Parent %d 0 R /T (street) >>" % (common, addr))
    city = o.add(b"<< %s /Rect [50 500 300 530] /Parent %d 0 R /T (city) >>" % (common, addr))
    o.put(addr, b"<< /FT /Tx /Ff 4096 /T (addr) /V (home) /DA (/Helv 10 Tf 0 g) /Kids [%d 0 R %d 0 R] >>"
          % (street, city))

    acro = (b" /AcroForm << /Fields [%d 0 R %d 0 R %d 0 R %d 0 R] /NeedAppearances true /DA (/Helv 0 Tf 0 g)"
            b" /DR << /Font << /Helv %d 0 R /Cour %d 0 R >> /XObject << /Logo %d 0 R >>"
            b" /ColorSpace << /Spot %d 0 R >> /ExtGState << /Half %d 0 R >> >> >>"
            % (stale, blank, merged, addr, helv, cour, logo, spot, half))
    pages_of(o, acro, [[stale, blank, kid, street, city], []])
    write_pdf("form-entries.pdf", o)


def empty_form():
    o = Objects()
    for _ in range(4):
        o.reserve()
    helv = o.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    pages_of(o, b" /AcroForm << /Fields [] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >>"
             b" /NeedAppearances true >>" % helv, [[], []])
    write_pdf("empty-form.pdf", o)


def shared_note():
    o = Objects()
    for _ in range(4):
        o.reserve()
    face = form(o, b"0 0 30 30", b"1 1 0 rg 0 0 30 30 re f 0.2 g 4 20 22 3 re f 4 13 22 3 re f 4 6 16 3 re f\n")
    note = o.add(b"<< /Type /Annot /Subtype /Text /Rect [100 600 130 630] /F 28 /Contents (old words)"
                 b" /T (Ann) /AP << /N %d 0 R >> >>" % face)
    pages_of(o, b"", [[note], [note]])
    write_pdf("shared-note.pdf", o)


form_entries()
empty_form()
shared_note()
