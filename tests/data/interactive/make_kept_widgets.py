#!/usr/bin/env python3
"""Writes the fixtures of tests/saving tst_kept_widgets.

kept-widgets.pdf  two pages; page 2 holds one radio button (deleted by a
page operation in the tests). The form: /DA (/Helv 0 Tf 0 g), /Q 1, /SigFlags 3.
  sig    a signed signature field whose face (/AP /N) is a red stamp.
  name   a text field without /DV or /Q of its own, /TU (Your name), a CMYK
         /DA (/Helv 12 Tf 0 0 1 0 k) and a colour of 0.9; its face shows
         "Alice".
  addr   a field of two widgets (kids without /T) that have tool tips of
         their own (/TU (street), /TU (city)).
  pick   a list with two entries chosen (/V [(Two) (Four)] /I [1 3]) whose
         face shows both as blue bars.
  play   a push button with an icon (/MK /I, a green square its face draws)
         and caption layout /TP 1, page scripts /AA /PO /PC /PV /PI and its
         mouse-up script in /AA /U.
  lay    a text field in a layer (/OC the document's group "Layer").
  frame  a widget no /Fields lists, /F 768.
  Links: a toggle of the layer (/S /SetOCGState /State [/Toggle ...]) with
  /QuadPoints, a red /C and no /Border (readers draw a one-point red box);
  a GoToR with /NewWindow true; a Launch with /Win; each link in the layer
  too (/OC).
  note   a text note with /Contents and rich text /RC, no /CreationDate.
  size   a radio group whose /Opt [(S) (M) (L)] gives its kids' export
         values by their place in /Kids, the kids' states named by number
         (/0 /1 /2): the first and third kid on page 1, the second on page 2.
unlisted-widgets.pdf  one page, no /AcroForm: a push button widget /F 768
  that no form lists, with a face (a grey square).

Run: python3 make_kept_widgets.py (in this folder). Plain PDF syntax.
"""

from fixture_pdf import Objects, write_pdf


class Pdf(Objects):
    def form(self, bbox, content, extra=b""):
        return self.add((b"<< /Type /XObject /Subtype /Form /BBox [%s]%s /Length LEN >>" % (bbox, extra), content))


def kept_widgets():
    pdf = Pdf()
    add, reserve, put = pdf.add, pdf.reserve, pdf.put
    catalog = reserve()
    pages = reserve()
    page1 = reserve()
    page2 = reserve()
    helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    layer = add(b"<< /Type /OCG /Name (Layer) >>")
    res = b"/Resources << /Font << /Helv %d 0 R >> >>" % helv
    common = b"/Type /Annot /Subtype /Widget /P %d 0 R /F 4" % page1

    sigv = add(b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached"
               b" /Name (Signer) /ByteRange [0 10 20 30] /Contents <0102030405> >>")
    stamp = pdf.form(b"0 0 150 40", b"1 0 0 rg 0 0 150 40 re f\n")
    sig = add(b"<< %s /Rect [50 700 200 740] /FT /Sig /T (sig) /V %d 0 R /AP << /N %d 0 R >> >>"
              % (common, sigv, stamp))

    name_face = pdf.form(b"0 0 150 20", b"/Tx BMC BT /Helv 12 Tf 0 0 1 0 k 2 5 Td (Alice) Tj ET EMC\n", res)
    name = add(b"<< %s /Rect [50 650 200 670] /FT /Tx /T (name) /TU (Your name) /V (Alice)"
               b" /DA (/Helv 12 Tf 0 0 1 0 k) /MK << /BG [0.9] >> /AP << /N %d 0 R >> >>" % (common, name_face))

    addr = reserve()
    kid1 = add(b"<< %s /Rect [250 650 400 670] /Parent %d 0 R /TU (street) >>" % (common, addr))
    kid2 = add(b"<< %s /Rect [250 610 400 630] /Parent %d 0 R /TU (city) >>" % (common, addr))
    put(addr, b"<< /FT /Tx /T (addr) /V (home) /Kids [%d 0 R %d 0 R] >>" % (kid1, kid2))

    pick_face = pdf.form(b"0 0 150 80", b"0 0 1 rg 0 40 150 20 re f 0 0 150 20 re f\n")
    pick = add(b"<< %s /Rect [50 520 200 600] /FT /Ch /T (pick) /Ff 2097152 /DA (/Helv 10 Tf 0 g)"
               b" /Opt [(One) (Two) (Three) (Four)] /V [(Two) (Four)] /I [1 3] /AP << /N %d 0 R >> >>"
               % (common, pick_face))

    icon = pdf.form(b"0 0 10 10", b"0 1 0 rg 0 0 10 10 re f\n")
    play_face = pdf.form(b"0 0 40 40", b"q 4 0 0 4 0 0 cm /Icon Do Q\n",
                         b" /Resources << /XObject << /Icon %d 0 R >> >>" % icon)

    def js(text):
        return b"<< /S /JavaScript /JS (%s) >>" % text
    play = add(b"<< %s /Rect [250 520 290 560] /FT /Btn /Ff 65536 /T (play) /DA (/Helv 0 Tf 0 g)"
               b" /MK << /I %d 0 R /TP 1 /CA (Play) >> /AP << /N %d 0 R >>"
               b" /AA << /PO %s /PC %s /PV %s /PI %s /U %s >> >>"
               % (common, icon, play_face, js(b"opened"), js(b"closed"), js(b"visible"), js(b"invisible"),
                  js(b"pressed")))

    lay = add(b"<< %s /Rect [50 470 200 490] /FT /Tx /T (lay) /V (shown) /DA (/Helv 10 Tf 0 g) /OC %d 0 R >>"
              % (common, layer))

    frame_face = pdf.form(b"0 0 20 20", b"0.5 g 0 0 20 20 re f\n")
    frame = add(b"<< /Type /Annot /Subtype /Widget /P %d 0 R /F 768 /Rect [300 470 320 490] /FT /Btn"
                b" /Ff 65536 /T (frame) /AP << /N %d 0 R >> >>" % (page1, frame_face))

    toggle = add(b"<< /Type /Annot /Subtype /Link /Rect [50 400 150 420] /C [1 0 0] /OC %d 0 R"
                 b" /QuadPoints [50 420 150 420 50 400 150 400]"
                 b" /A << /S /SetOCGState /State [/Toggle %d 0 R] >> >>" % (layer, layer))
    remote = add(b"<< /Type /Annot /Subtype /Link /Rect [200 400 300 420] /Border [0 0 0]"
                 b" /A << /S /GoToR /F (other.pdf) /D [0 /Fit] /NewWindow true >> >>")
    launch = add(b"<< /Type /Annot /Subtype /Link /Rect [350 400 450 420] /Border [0 0 0]"
                 b" /A << /S /Launch /F (tool.exe) /Win << /F (tool.exe) /P (--help) >> >> >>")
    note = add(b"<< /Type /Annot /Subtype /Text /Rect [500 700 520 720] /Contents (old words)"
               b" /RC (<body><p>old words</p></body>) /T (Ann) >>")

    dot_on = pdf.form(b"0 0 20 20", b"0 g 5 5 10 10 re f\n")
    dot_off = pdf.form(b"0 0 20 20", b"")
    size = reserve()

    def radio(page, x, state):
        return add(b"<< /Type /Annot /Subtype /Widget /P %d 0 R /F 4 /Rect [%d 300 %d 320] /Parent %d 0 R"
                   b" /AS /%s /AP << /N << /%s %d 0 R /Off %d 0 R >> >> >>"
                   % (page, x, x + 20, size, b"0" if state == b"0" else b"Off", state, dot_on, dot_off))
    radios = [radio(page1, 50, b"0"), radio(page2, 80, b"1"), radio(page1, 110, b"2")]
    put(size, b"<< /FT /Btn /Ff 49152 /T (size) /V /0 /Opt [(S) (M) (L)] /Kids [%s] >>"
        % b" ".join(b"%d 0 R" % n for n in radios))

    put(page1, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
        % (pages, b" ".join(b"%d 0 R" % n for n in (sig, name, kid1, kid2, pick, play, lay, frame, toggle,
                                                     remote, launch, note, radios[0], radios[2]))))
    put(page2, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%d 0 R] >>" % (pages, radios[1]))
    put(pages, b"<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count 2 >>" % (page1, page2))
    put(catalog, b"<< /Type /Catalog /Pages %d 0 R"
        b" /OCProperties << /OCGs [%d 0 R] /D << /Order [%d 0 R] >> >>"
        b" /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) /Q 1 /SigFlags 3"
        b" /DR << /Font << /Helv %d 0 R >> >> >> >>"
        % (pages, layer, layer, b" ".join(b"%d 0 R" % n for n in (sig, name, addr, pick, play, lay, size)), helv))
    write_pdf("kept-widgets.pdf", pdf, catalog)


def unlisted():
    pdf = Pdf()
    catalog = pdf.reserve()
    pages = pdf.reserve()
    page = pdf.reserve()
    face = pdf.form(b"0 0 20 20", b"0.5 g 0 0 20 20 re f\n")
    frame = pdf.add(b"<< /Type /Annot /Subtype /Widget /P %d 0 R /F 768 /Rect [100 700 120 720] /FT /Btn"
                    b" /Ff 65536 /T (frame) /AP << /N %d 0 R >> >>" % (page, face))
    pdf.put(page, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%d 0 R] >>" % (pages, frame))
    pdf.put(pages, b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
    pdf.put(catalog, b"<< /Type /Catalog /Pages %d 0 R >>" % pages)
    write_pdf("unlisted-widgets.pdf", pdf, catalog)


kept_widgets()
unlisted()
