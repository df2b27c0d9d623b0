#!/usr/bin/env python3
"""Writes the interactive-content fixtures of tests/loader and tests/editors.

form.pdf      a form (text field, check box, radio group whose kids carry /AS,
              list box, combo box, push button), each with actions, plus an
              internal and an external link
annots.pdf    a Text note with its Popup, a Highlight with /AP, a
              FileAttachment without /AP, a Square with /AP
annots-rot90.pdf  the same page with /Rotate 90
form-odd.pdf  fields holding values the properties dialog has no control for
              (border width 0 and 5, alignment 7, font sizes 200 and 1500,
              maximum lengths 200 and 40000, a comb with /MaxLen 0, field
              flags it does not show)
field-placement.pdf  see make_field_placement.py
shared-fields.pdf  two pages; a text field and a check box, each one field
              whose two widgets (kids without a name of their own) lie one
              on each page; the field's value, default appearance, maximum
              length, tool tip and focus action are on the parent only
outline.pdf   four pages; an outline three levels deep with colours, styles
              and named destinations; four embedded files, one two levels
              down in the name tree and one with /F only; /OpenAction to
              page 3

Run: python3 make.py (in this folder). Plain PDF syntax, no other tools.
"""
import zlib

from fixture_pdf import write_pdf


def stream(dict_entries, data):
    return (b"<< " + dict_entries + b" /Length LEN >>", data)


def utf16(text):
    return b"<FEFF" + text.encode("utf-16-be").hex().upper().encode() + b">"


# ---------------------------------------------------------------- form.pdf
def make_form():
    o = [None] * 40
    o[0] = b"<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R >>"
    o[1] = b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"
    annots = b"[5 0 R 6 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R]"
    o[2] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 29 0 R /Annots " + annots + b" >>"
    o[3] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 400] /Resources << >> /Contents 29 0 R >>"
    # 5: text field with a JavaScript action and a focus action
    o[4] = (b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /TU (Your name) /V (Ada) /MaxLen 20 /Q 1"
            b" /Rect [50 700 250 720] /F 4 /DA (/Helv 12 Tf 1 0 0 rg)"
            b" /MK << /BG [1 1 0.5] /BC [0 0 1] >> /BS << /W 2 /S /D >>"
            b" /A << /S /JavaScript /JS (app.alert\\(1\\)) >>"
            b" /AA << /Fo << /S /URI /URI (https://example.org/focus) >> /Bl << /S /Hide /T (agree) >> >>"
            b" /P 3 0 R >>")
    # 6: check box, checked through /AS, with a ResetForm action
    o[5] = (b"<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Yes /AS /Yes /Ff 0"
            b" /Rect [50 660 64 674] /F 4 /DA (/ZaDb 0 Tf 0 g) /MK << /CA (4) >>"
            b" /AP << /N << /Off 15 0 R /Yes 15 0 R >> >>"
            b" /A << /S /ResetForm /Fields [(name) 5 0 R] /Flags 1 >> >>")
    # 7: radio group (parent field), kids 8 and 9
    o[6] = (b"<< /FT /Btn /T (colour) /Ff 49152 /V /Blue /Kids [8 0 R 9 0 R]"
            b" /AA << /X << /S /SubmitForm /F << /F (https://example.org/submit) >> /Flags 4 /Fields [(colour)] >> >> >>")
    o[7] = (b"<< /Type /Annot /Subtype /Widget /Parent 7 0 R /AS /Off /Rect [50 620 64 634] /F 4"
            b" /AP << /N << /Red 15 0 R /Off 15 0 R >> >> /A << /S /Hide /T [(name) (agree)] /H false >> >>")
    o[8] = (b"<< /Type /Annot /Subtype /Widget /Parent 7 0 R /AS /Blue /Rect [80 620 94 634] /F 4"
            b" /AP << /N << /Blue 15 0 R /Off 15 0 R >> >> >>")
    # 10: list box with string options and /I
    o[9] = (b"<< /Type /Annot /Subtype /Widget /FT /Ch /T (fruit) /Opt [(Apple) (Banana) (Cherry)] /I [2]"
            b" /Rect [50 540 200 600] /F 4 /DA (/Helv 10 Tf 0.5 g)"
            b" /AA << /U << /S /GoTo /D [4 0 R /XYZ 72 300 2] >> >> >>")
    # 11: combo box with pairs, no /V
    o[10] = (b"<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (size) /Opt [[(s) (Small)] [(l) (Large)]] /I [1]"
             b" /Rect [50 500 200 520] /F 4 /DA (/Helv 10 Tf 0 0 0 1 k)"
             b" /A << /S /Launch /F (readme.txt) /Next << /S /URI /URI (https://example.org/next) >> >> >>")
    # 12: push button with /H /P
    o[11] = (b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /H /P /Rect [50 450 130 475] /F 4"
             b" /MK << /CA (Send) /BG [0.8 0.8 0.8] >>"
             b" /A << /S /SubmitForm /F (https://example.org/form) /Flags 256 >> >>")
    # 13: internal link to page 2 (named destination), 14: external link
    o[12] = b"<< /Type /Annot /Subtype /Link /Rect [300 700 400 720] /Border [0 0 2] /C [0 1 0] /H /O /Dest (second) >>"
    o[13] = b"<< /Type /Annot /Subtype /Link /Rect [300 660 400 680] /Border [0 0 0] /H /I /A << /S /URI /URI (https://example.org/) >> >>"
    o[14] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 14 14]", b"0 0 1 rg 2 2 10 10 re f")
    for i in range(15, 28):
        o[i] = b"null"
    o[28] = stream(b"", b"0 0 0 RG 1 w 40 380 m 560 380 l S")
    o[29] = (b"<< /Fields [5 0 R 6 0 R 7 0 R 10 0 R 11 0 R 12 0 R] /DA (/Helv 0 Tf 0 g)"
             b" /DR << /Font << /Helv 31 0 R /ZaDb 32 0 R >> >> >>")
    o[30] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    o[31] = b"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"
    o[32] = b"<< /Names [(second) [4 0 R /XYZ 0 350 0]] >>"
    o[0] = b"<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R /Names << /Dests 33 0 R >> >>"
    write_pdf("form.pdf", o[:33])


# ------------------------------------------------------------ form-odd.pdf
def make_form_odd():
    o = []
    o.append(b"<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R >>")                   # 1
    o.append(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")                           # 2
    o.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R"
             b" /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>")                               # 3
    o.append(stream(b"", b"0 0 0 RG 1 w 40 380 m 560 380 l S"))                      # 4
    # 5: border width 5, alignment 7, font size 200, MaxLen 200, NoExport and
    # FileSelect among the flags
    o.append(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (wide) /V (Ada) /MaxLen 200 /Q 7 /Ff 1048580"
             b" /Rect [50 700 250 720] /F 4 /DA (/Helv 200 Tf 0 g) /MK << /BG [1 1 0.5] /BC [0 0 1] >>"
             b" /BS << /W 5 /S /S >> >>")
    # 6: border width 0, font size 1500, MaxLen 40000, DoNotSpellCheck
    o.append(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (long) /V (Grace) /MaxLen 40000 /Q 2 /Ff 4194304"
             b" /Rect [50 660 250 680] /F 4 /DA (/Helv 1500 Tf 0 g) /MK << /BC [0 0 1] >>"
             b" /BS << /W 0 /S /S >> >>")
    # 7: comb without a length
    o.append(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (comb) /V () /Ff 29360128"
             b" /Rect [50 620 250 640] /F 4 /DA (/Helv 10 Tf 0 g) /BS << /W 1 /S /S >> >>")
    # 8: push button with border width 5 and font size 300
    o.append(b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (push) /H /P /Rect [50 560 150 590] /F 4"
             b" /DA (/Helv 300 Tf 0 g) /MK << /CA (Go) /BG [0.8 0.8 0.8] /BC [0 0 0] >> /BS << /W 5 /S /B >> >>")
    o.append(b"<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R] /DA (/Helv 0 Tf 0 g)"
             b" /DR << /Font << /Helv 10 0 R >> >> >>")                              # 9
    o.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")               # 10
    write_pdf("form-odd.pdf", o)


# -------------------------------------------------------------- annots.pdf
def make_annots(name, rotate):
    o = []
    o.append(b"<< /Type /Catalog /Pages 2 0 R >>")                                   # 1
    o.append(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")                           # 2
    rot = b" /Rotate 90" if rotate else b""
    o.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800]" + rot +
             b" /Resources << >> /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R 9 0 R 10 0 R] >>")  # 3
    o.append(stream(b"", b"0 0 0 rg 100 600 200 20 re f"))                           # 4
    o.append(b"<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /T (Ada) /Contents (Check this) /Subj (Note)"
             b" /C [1 1 0] /CA 0.5 /M (D:20240102030405Z) /CreationDate (D:20240101000000Z) /Name /Comment"
             b" /F 4 /Popup 6 0 R >>")                                               # 5
    o.append(b"<< /Type /Annot /Subtype /Popup /Rect [80 600 280 700] /Parent 5 0 R /Open true >>")  # 6
    o.append(b"<< /Type /Annot /Subtype /Highlight /Rect [100 600 300 620] /C [1 0.8 0] /CA 0"
             b" /QuadPoints [100 620 300 620 100 600 300 600] /AP << /N 8 0 R >> >>")  # 7
    o.append(stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 20]",
                    b"1 0.8 0 rg 0 0 200 20 re f"))                                  # 8
    o.append(b"<< /Type /Annot /Subtype /FileAttachment /Rect [400 700 420 720] /Contents (Data file)"
             b" /Name /Tag /FS << /Type /Filespec /F (data.csv) /EF << /F 11 0 R >> >> >>")  # 9
    o.append(b"<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] /C [0 0 1] /AP << /N 12 0 R >> >>")  # 10
    data = b"a,b\n1,2\n" * 200
    o.append(stream(b"/Type /EmbeddedFile /Filter /FlateDecode /Params << /Size %d >>" % len(data),
                    zlib.compress(data)))                                            # 11
    o.append(stream(b"/Type /XObject /Subtype /Form /BBox [10 10 110 110]",
                    b"0.2 0.4 1 rg 0 0 1 RG 2 w 11 11 98 98 re B"))                               # 12
    write_pdf(name, o)


# ------------------------------------------------------------- outline.pdf
def make_outline():
    o = {}
    o[1] = (b"<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /OpenAction [5 0 R /Fit]"
            b" /Names << /Dests 30 0 R /EmbeddedFiles 40 0 R >> >>")
    o[2] = b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"
    for n in (3, 4, 5, 6):
        h = b"792" if n != 5 else b"500"
        o[n] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 " + h + b"] /Resources << >> /Contents 7 0 R >>"
    o[7] = stream(b"", b"0 0 0 RG 10 10 m 100 100 l S")
    # Outline: Chapter 1 (red, bold) > Section 1.1 (italic) > Detail 1.1.1 ;
    # Section 1.2 ; Chapter 2 (named destination, bold italic) ; Appendix
    # (GoTo action to page 4, Unicode title).
    o[10] = b"<< /Type /Outlines /First 11 0 R /Last 16 0 R /Count 6 >>"
    o[11] = (b"<< /Title (Chapter 1) /Parent 10 0 R /First 12 0 R /Last 14 0 R /Next 15 0 R /Count 3"
             b" /C [1 0 0] /F 2 /Dest [3 0 R /XYZ 72 720 1.5] >>")
    o[12] = (b"<< /Title (Section 1.1) /Parent 11 0 R /First 13 0 R /Last 13 0 R /Next 14 0 R /Count 1"
             b" /F 1 /C [0 0.5 0] /Dest (sec11) >>")
    o[13] = b"<< /Title (Detail 1.1.1) /Parent 12 0 R /Dest [5 0 R /XYZ 0 400 0] /C [0 0 1] >>"
    o[14] = b"<< /Title (Section 1.2) /Parent 11 0 R /Prev 12 0 R /Dest [4 0 R /Fit] >>"
    o[15] = b"<< /Title (Chapter 2) /Parent 10 0 R /Prev 11 0 R /Next 16 0 R /F 3 /Dest /chap2 >>"
    o[16] = (b"<< /Title " + utf16("Appendix \u00e9") + b" /Parent 10 0 R /Prev 15 0 R"
             b" /A << /S /GoTo /D [6 0 R /XYZ 0 792 1] >> >>")
    o[30] = b"<< /Kids [31 0 R] >>"
    o[31] = b"<< /Limits [(chap2) (sec11)] /Names [(chap2) 32 0 R (sec11) [4 0 R /XYZ 36 700 2]] >>"
    o[32] = b"<< /D [5 0 R /XYZ 0 450 0] >>"
    # Embedded files: a.txt and b.bin directly in a kid, c.txt two levels
    # down, d.txt with /F only.
    o[40] = b"<< /Kids [41 0 R 42 0 R] >>"
    o[41] = b"<< /Limits [(a.txt) (b.bin)] /Names [(a.txt) 50 0 R (b.bin) 51 0 R] >>"
    o[42] = b"<< /Limits [(c.txt) (d.txt)] /Kids [43 0 R] >>"
    o[43] = b"<< /Limits [(c.txt) (d.txt)] /Names [(c.txt) 52 0 R (d.txt) 53 0 R] >>"
    files = {
        50: (b"a.txt", b"/UF (a.txt) /F (a.txt) /Desc (First file)", b"hello\n" * 500),
        51: (b"b.bin", b"/UF (b.bin) /F (b.bin)", bytes(range(256)) * 8),
        52: (b"c.txt", b"/UF (c.txt) /F (c.txt) /Desc (Deep file)", b"deep\n"),
        53: (b"d.txt", b"/F (d.txt) /Desc (Only F)", b""),
    }
    for num, (fname, entries, data) in files.items():
        o[num] = b"<< /Type /Filespec " + entries + b" /EF << /F %d 0 R >> >>" % (num + 10)
        o[num + 10] = stream(b"/Type /EmbeddedFile /Filter /FlateDecode /Params << /Size %d /ModDate (D:20240305060708+01'00') >>" % len(data),
                             zlib.compress(data))
    top = max(o)
    objects = [o.get(i, b"null") for i in range(1, top + 1)]
    write_pdf("outline.pdf", objects)


# -------------------------------------------------------- shared-fields.pdf
def make_shared_fields():
    o = [None] * 16
    o[0] = b"<< /Type /Catalog /Pages 2 0 R /AcroForm 11 0 R >>"
    o[1] = b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"
    o[2] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 16 0 R /Annots [6 0 R 9 0 R] >>"
    o[3] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 16 0 R /Annots [7 0 R 10 0 R] >>"
    # 5: the text field, shown on both pages by its kids 6 and 7
    o[4] = (b"<< /FT /Tx /T (txt) /V (Grace) /DA (/Helv 12 Tf 0 0 1 rg) /MaxLen 30 /TU (Your name) /Kids [6 0 R 7 0 R]"
            b" /AA << /Fo << /S /URI /URI (https://example.org/focus) >> >> >>")
    o[5] = (b"<< /Type /Annot /Subtype /Widget /Parent 5 0 R /P 3 0 R /Rect [50 700 250 720] /F 4"
            b" /MK << /BG [1 1 0.8] >> >>")
    o[6] = (b"<< /Type /Annot /Subtype /Widget /Parent 5 0 R /P 4 0 R /Rect [300 400 500 420] /F 4"
            b" /MK << /BG [1 1 0.8] >> >>")
    # 8: the check box, checked, with kids 9 and 10
    o[7] = b"<< /FT /Btn /T (agree) /V /Yes /Kids [9 0 R 10 0 R] >>"
    o[8] = (b"<< /Type /Annot /Subtype /Widget /Parent 8 0 R /P 3 0 R /AS /Yes /Rect [50 650 64 664] /F 4"
            b" /DA (/ZaDb 0 Tf 0 g) /MK << /CA (4) >> /AP << /N << /Yes 14 0 R /Off 15 0 R >> >> >>")
    o[9] = (b"<< /Type /Annot /Subtype /Widget /Parent 8 0 R /P 4 0 R /AS /Yes /Rect [300 350 314 364] /F 4"
            b" /DA (/ZaDb 0 Tf 0 g) /MK << /CA (4) >> /AP << /N << /Yes 14 0 R /Off 15 0 R >> >> >>")
    o[10] = (b"<< /Fields [5 0 R 8 0 R] /DA (/Helv 0 Tf 0 g) /NeedAppearances true"
             b" /DR << /Font << /Helv 12 0 R /ZaDb 13 0 R >> >> >>")
    o[11] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    o[12] = b"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"
    o[13] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 14 14]", b"0 0 0 rg 2 2 10 10 re f")
    o[14] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 14 14]", b"")
    o[15] = stream(b"", b"0 0 0 RG 1 w 40 380 m 560 380 l S")
    write_pdf("shared-fields.pdf", o)


make_form()
make_form_odd()
make_annots("annots.pdf", False)
make_annots("annots-rot90.pdf", True)
make_outline()
make_shared_fields()
