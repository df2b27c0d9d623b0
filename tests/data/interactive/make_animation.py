#!/usr/bin/env python3
"""Writes the fixtures of push buttons as animation packages make them
(tests/saving/tst_appearance_objects.cpp).

animation.pdf   two pages, /NeedAppearances false. Page 1: a shown push
                button whose face is the first frame of a figure, two
                Hidden (/F 6) buttons over it whose faces are the other
                frames, a 3 x 3 pt helper button without face, caption or
                icon, play and pause buttons whose faces are empty (each
                with a JavaScript action), and a text field with its own
                appearance. Page 2: a shown button with a face and a Hidden
                one with a face.
button-kids.pdf a push button field "go" whose two widgets (kids without a
                name of their own) lie on one page: one with a face, one
                with a caption only; the tool tip and the default
                appearance are on the parent.

Run: python3 make_animation.py (in this folder). Plain PDF syntax, no other
tools. (Importing make.py writes its own fixtures again, unchanged.)
"""
from make import stream, write_pdf


def form(bbox, content, resources=b""):
    return stream(b"/Type /XObject /Subtype /Form /BBox [%s] %s" % (bbox, resources), content)


def frame(n):
    """Frame n of the figure: a disc moving right over a dark bar, with its
    number; 200 x 180 points."""
    x = 50 + 50 * n
    return (b"0.1 0.1 0.4 rg 10 20 180 30 re f\n"
            b"0.8 0 0 rg %d 110 m %d 140 %d 140 %d 110 c %d 80 %d 80 %d 110 c f\n"
            b"BT /Helv 16 Tf 0 g 10 150 Td (frame %d) Tj ET\n" % (x - 30, x - 30, x + 30, x + 30, x + 30, x - 30,
                                                               x - 30, n + 1))


def make_animation():
    o = [None] * 24
    fields = b"[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R]"
    o[0] = (b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields " + fields +
            b" /NeedAppearances false /DR << /Font << /Helv 14 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>")
    o[1] = b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"
    o[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 15 0 R "
            b"/Resources << /Font << /Helv 14 0 R >> >> /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R] >>")
    o[3] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 16 0 R "
            b"/Annots [12 0 R 13 0 R] >>")
    button = b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (%s) /F %d /Rect [%s] %s >>"
    figure = b"40 80 240 260"
    # 5, 6, 7: the frames; the first shown, the others Hidden.
    o[4] = button % (b"anim.0", 4, figure, b"/MK << >> /AP << /N 17 0 R >>")
    o[5] = button % (b"anim.1", 6, figure, b"/MK << >> /AP << /N 18 0 R >>")
    o[6] = button % (b"anim.2", 6, figure, b"/MK << >> /AP << /N 19 0 R >>")
    # 8: the helper that never had a face.
    o[7] = button % (b"anim.helper", 4, b"0 0 3 3", b"")
    # 9, 10: play and pause over the controls the page draws; empty faces.
    js = b"/A << /S /JavaScript /JS (anim.%s\\(\\);) >>"
    o[8] = button % (b"anim.play", 4, b"40 40 90 70", b"/MK << >> /AP << /N 20 0 R >> " + js % b"play")
    o[9] = button % (b"anim.pause", 4, b"100 40 150 70", b"/MK << >> /AP << /N 20 0 R >> " + js % b"pause")
    # 11: a text field with the appearance its value gives.
    o[10] = (b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (caption) /V (Frame 1 of 3) /F 4 "
             b"/Rect [160 40 280 70] /DA (/Helv 10 Tf 0 g) /MK << /BC [0 0 0] >> /AP << /N 21 0 R >> >>")
    # 12, 13: page 2, a shown and a Hidden frame.
    o[11] = button % (b"second.0", 4, figure, b"/MK << >> /AP << /N 22 0 R >>")
    o[12] = button % (b"second.1", 6, figure, b"/MK << >> /AP << /N 23 0 R >>")
    o[13] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    # The controls under play and pause, and a frame around the figure.
    o[14] = stream(b"", b"0.3 G 1 w 35.5 75.5 209 189 re S\n0.6 g 40 40 50 30 re f 100 40 50 30 re f\n"
                        b"BT /Helv 12 Tf 0 g 50 50 Td (play) Tj 55 0 Td (pause) Tj ET\n")
    o[15] = stream(b"", b"0.3 G 1 w 35.5 75.5 209 189 re S\n")
    helv = b"/Resources << /Font << /Helv 14 0 R >> >>"
    o[16] = form(b"0 0 200 180", frame(0), helv)
    o[17] = form(b"0 0 200 180", frame(1), helv)
    o[18] = form(b"0 0 200 180", frame(2), helv)
    o[19] = form(b"0 0 50 30", b"")
    o[20] = form(b"0 0 120 30", b"0 G 1 w 0.5 0.5 119 29 re S\n/Tx BMC q 1 1 118 28 re W n "
                                b"BT /Helv 10 Tf 0 g 4 11 Td (Frame 1 of 3) Tj ET Q EMC\n", helv)
    o[21] = form(b"0 0 200 180", frame(1).replace(b"0.8 0 0 rg", b"0 0.5 0 rg"), helv)
    o[22] = form(b"0 0 200 180", frame(2).replace(b"0.8 0 0 rg", b"0 0.5 0 rg"), helv)
    write_pdf("animation.pdf", o[:23])


def make_button_kids():
    o = [None] * 8
    o[0] = (b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] "
            b"/DR << /Font << /Helv 7 0 R >> >> >> >>")
    o[1] = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    o[2] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [5 0 R 6 0 R] >>"
    o[3] = (b"<< /FT /Btn /Ff 65536 /T (go) /TU (Go there) /DA (/Helv 12 Tf 0 g) "
            b"/Kids [5 0 R 6 0 R] >>")
    o[4] = (b"<< /Type /Annot /Subtype /Widget /Parent 4 0 R /F 4 /Rect [20 100 140 160] "
            b"/MK << /CA (Go) /BG [0.8 0.8 1] >> /AP << /N 8 0 R >> "
            b"/A << /S /URI /URI (https://example.org/go) >> >>")
    o[5] = (b"<< /Type /Annot /Subtype /Widget /Parent 4 0 R /F 4 /Rect [160 100 280 160] "
            b"/MK << /CA (Go too) /BC [0 0 1] >> /A << /S /URI /URI (https://example.org/go) >> >>")
    o[6] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    o[7] = form(b"0 0 120 60", b"0.8 0.8 1 rg 0 0 120 60 re f BT /Helv 24 Tf 0 g 40 22 Td (Go) Tj ET\n",
                b"/Resources << /Font << /Helv 7 0 R >> >>")
    write_pdf("button-kids.pdf", o)


if __name__ == "__main__":
    make_animation()
    make_button_kids()
