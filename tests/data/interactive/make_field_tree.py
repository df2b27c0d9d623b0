#!/usr/bin/env python3
"""Writes field-tree.pdf, the fixture of tests/saving tst_field_tree.

A form whose fields lie in a tree deeper than a field with its widgets,
with fields no page shows and a calculation order. Two pages (page 2 is
deleted or turned by the tests).
  addr         a parent (/TU, /DA, /Ff inherited) of
    street     a text field that is its own widget (page 1);
    city       a text field of two widgets (no /T of their own), one on
               each page;
    zip        a text field without any widget.
  person       a grandparent: person -> name (/FT /Tx /Ff 4096, inherited by
    name.first the kids) -> first (page 1) and last (page 2).
    name.last
  opts.size    a radio group under the parent opts: one kid on page 1, the
               other a widget in no page's /Annots.
  sum          a calculated field without any widget (/AA /C).
  ghost        a text field whose widget no page lists in /Annots.
  phone        a text field of two widgets (no /T of their own), one on
               page 1, the other in no page's /Annots.
  gone.x       a parent whose one kid lies on page 2 (left with no kids when
               page 2 is deleted).
  /CO          [sum street last].

Run: python3 make_field_tree.py (in this folder). Plain PDF syntax.
"""

from fixture_pdf import Objects, write_pdf

objects = Objects()
add, reserve, put = objects.add, objects.reserve, objects.put

catalog = reserve()
pages = reserve()
page1 = reserve()
page2 = reserve()
helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")


def widget(page, rect, rest=b""):
    return (b"<< /Type /Annot /Subtype /Widget /P %d 0 R /F 4 /Rect [%s] %s >>" % (page, rect, rest))


addr = reserve()
street = add(widget(page1, b"50 700 250 720", b"/FT /Tx /T (street) /V (Main St) /Parent %d 0 R" % addr))
city = reserve()
city1 = add(widget(page1, b"50 660 250 680", b"/Parent %d 0 R" % city))
city2 = add(widget(page2, b"50 660 250 680", b"/Parent %d 0 R" % city))
put(city, b"<< /FT /Tx /T (city) /V (Springfield) /Parent %d 0 R /Kids [%d 0 R %d 0 R] >>" % (addr, city1, city2))
zipf = add(b"<< /FT /Tx /T (zip) /V (12345) /Parent %d 0 R >>" % addr)
put(addr, b"<< /T (addr) /TU (Address) /DA (/Helv 9 Tf 0 0 1 rg) /Ff 2 /Kids [%d 0 R %d 0 R %d 0 R] >>"
    % (street, city, zipf))

person = reserve()
name = reserve()
first = add(widget(page1, b"50 620 250 640", b"/T (first) /V (Ada) /Parent %d 0 R" % name))
last = add(widget(page2, b"50 620 250 640", b"/T (last) /V (Lovelace) /Parent %d 0 R" % name))
put(name, b"<< /T (name) /FT /Tx /Ff 4096 /DA (/Helv 11 Tf 0 g) /Parent %d 0 R /Kids [%d 0 R %d 0 R] >>"
    % (person, first, last))
put(person, b"<< /T (person) /Kids [%d 0 R] >>" % name)

off = add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream")
on = add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 18 >>\nstream\n0 g 5 5 10 10 re f\nendstream")
opts = reserve()
size = reserve()
radio1 = add(widget(page1, b"50 580 70 600", b"/Parent %d 0 R /AS /small /AP << /N << /small %d 0 R /Off %d 0 R >> >>"
                    % (size, on, off)))
radio2 = add(widget(page1, b"80 580 100 600", b"/Parent %d 0 R /AS /Off /AP << /N << /large %d 0 R /Off %d 0 R >> >>"
                    % (size, on, off)))
put(size, b"<< /FT /Btn /Ff 49152 /T (size) /V /small /Parent %d 0 R /Kids [%d 0 R %d 0 R] >>" % (opts, radio1, radio2))
put(opts, b"<< /T (opts) /Kids [%d 0 R] >>" % size)

sum_field = add(b"<< /FT /Tx /T (sum) /V (3) /Ff 1"
                b" /AA << /C << /S /JavaScript /JS (event.value = 1 + 2;) >> >> >>")
ghost = add(widget(page1, b"300 700 450 720", b"/FT /Tx /T (ghost) /V (boo)"))
gone = reserve()
gx = add(widget(page2, b"300 660 450 680", b"/FT /Tx /T (x) /V (y) /Parent %d 0 R" % gone))
put(gone, b"<< /T (gone) /Kids [%d 0 R] >>" % gx)

phone = reserve()
phone1 = add(widget(page1, b"300 620 450 640", b"/Parent %d 0 R" % phone))
phone2 = add(widget(page1, b"300 580 450 600", b"/Parent %d 0 R" % phone))
put(phone, b"<< /FT /Tx /T (phone) /V (555) /Kids [%d 0 R %d 0 R] >>" % (phone1, phone2))

put(page1, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%d 0 R %d 0 R %d 0 R %d 0 R %d 0 R] >>"
    % (pages, street, city1, first, radio1, phone1))
put(page2, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%d 0 R %d 0 R %d 0 R] >>"
    % (pages, city2, last, gx))
put(pages, b"<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count 2 >>" % (page1, page2))
put(catalog, b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%d 0 R %d 0 R %d 0 R %d 0 R %d 0 R %d 0 R %d 0 R]"
    b" /CO [%d 0 R %d 0 R %d 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> >> >>"
    % (pages, addr, person, opts, sum_field, ghost, gone, phone, sum_field, street, last, helv))
write_pdf("field-tree.pdf", objects, catalog)
