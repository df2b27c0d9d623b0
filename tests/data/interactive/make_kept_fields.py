#!/usr/bin/env python3
"""Writes kept-fields.pdf, the fixture of tests/saving tst_kept_fields.

Two pages; page 1 holds the form's fields, page 2 is blank (deleted by a
page operation in the tests).
  pick   a list with several entries chosen: /V [(Two) (Four)] /I [1 3].
  total  a text field with calculate, keystroke and format scripts
         (/AA /C /K /F) and a stored default /DV (0) beside its /V (10).
  code   a text field with an export name /TM.
  sig    a signed signature field: /V a signature dictionary, /Lock.
  addr   a text field shown by two widgets (its kids, no /T of their own)
         with /DV (home) and /TM (address).
  size   a radio group whose /Opt gives its kids' export values (S, L),
         their states named by number (/0, /1), the second one on.

Run: python3 make_kept_fields.py (in this folder). Plain PDF syntax.
"""

from fixture_pdf import Objects, write_pdf

objects = Objects()
add, reserve, put = objects.add, objects.reserve, objects.put

catalog = reserve()
pages = reserve()
page1 = reserve()
page2 = reserve()
helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
common = b"/Type /Annot /Subtype /Widget /P %d 0 R /DA (/Helv 10 Tf 0 g) /F 4" % page1

pick = add(b"<< %s /Rect [50 650 200 730] /FT /Ch /T (pick) /Ff 2097152"
           b" /Opt [(One) (Two) (Three) (Four)] /V [(Two) (Four)] /I [1 3] >>" % common)
total = add(b"<< %s /Rect [50 600 200 620] /FT /Tx /T (total) /V (10) /DV (0)"
            b" /AA << /C << /S /JavaScript /JS (event.value = 1 + 2;) >>"
            b" /K << /S /JavaScript /JS (keystroke-script) >>"
            b" /F << /S /JavaScript /JS (format-script) >> >> >>" % common)
code = add(b"<< %s /Rect [50 560 200 580] /FT /Tx /T (code) /V (x) /TM (code-export) >>" % common)
sigv = add(b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached"
           b" /Name (Signer) /M (D:20240101000000Z) /ByteRange [0 10 20 30] /Contents <0102030405> >>")
sig = add(b"<< %s /Rect [50 500 200 540] /FT /Sig /T (sig) /V %d 0 R"
          b" /Lock << /Type /SigFieldLock /Action /All >> >>" % (common, sigv))
addr = reserve()
kid1 = add(b"<< %s /Rect [250 600 400 620] /Parent %d 0 R >>" % (common, addr))
kid2 = add(b"<< %s /Rect [250 560 400 580] /Parent %d 0 R >>" % (common, addr))
put(addr, b"<< /FT /Tx /T (addr) /V (work) /DV (home) /TM (address) /Kids [%d 0 R %d 0 R] >>" % (kid1, kid2))
off = add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream")
on = add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 18 >>\nstream\n0 g 5 5 10 10 re f\nendstream")
size = reserve()
radio1 = add(b"<< %s /Rect [250 500 270 520] /Parent %d 0 R /AS /Off /AP << /N << /0 %d 0 R /Off %d 0 R >> >> >>"
             % (common, size, on, off))
radio2 = add(b"<< %s /Rect [280 500 300 520] /Parent %d 0 R /AS /1 /AP << /N << /1 %d 0 R /Off %d 0 R >> >> >>"
             % (common, size, on, off))
put(size, b"<< /FT /Btn /Ff 49152 /T (size) /V /1 /Opt [(S) (L)] /Kids [%d 0 R %d 0 R] >>" % (radio1, radio2))

put(page1, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%d 0 R %d 0 R %d 0 R %d 0 R %d 0 R %d 0 R"
    b" %d 0 R %d 0 R] >>" % (pages, pick, total, code, sig, kid1, kid2, radio1, radio2))
put(page2, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] >>" % pages)
put(pages, b"<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count 2 >>" % (page1, page2))
put(catalog, b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%d 0 R %d 0 R %d 0 R %d 0 R %d 0 R %d 0 R]"
    b" /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> >> >>"
    % (pages, pick, total, code, sig, addr, size, helv))
write_pdf("kept-fields.pdf", objects, catalog)
