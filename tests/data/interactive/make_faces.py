#!/usr/bin/env python3
"""Writes the fixtures of pictures in annotation appearances and push-button
faces (tests/loader/tst_appearance_objects.cpp).

annot-pictures.pdf  a Stamp whose appearance draws an RGB picture and a
                    Square whose appearance draws a picture with a soft mask
                    (a disc) over a filled rectangle; a Stamp whose picture
                    has a soft mask, on a page with a frame of its own
button-faces.pdf    four push buttons, each with a URI action: one whose
                    normal appearance draws paths and text (with a down and
                    a rollover appearance), one whose face is a picture, one
                    Hidden and one NoView (both faces big red squares that
                    must not show)

Run: python3 make_faces.py (in this folder). Plain PDF syntax, no other tools.
"""
import zlib

from make import stream, write_pdf

SIDE = 20   # pixels of each picture side


def gradient_rgb():
    """A 20 x 20 picture: red across, green down, blue constant."""
    rows = bytearray()
    for y in range(SIDE):
        for x in range(SIDE):
            rows += bytes((x * 255 // (SIDE - 1), y * 255 // (SIDE - 1), 96))
    return zlib.compress(bytes(rows))


def disc_alpha():
    """A 20 x 20 soft mask: opaque inside a disc, clear outside."""
    rows = bytearray()
    c = (SIDE - 1) / 2.0
    for y in range(SIDE):
        for x in range(SIDE):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            rows.append(255 if d <= SIDE * 0.45 else 0)
    return zlib.compress(bytes(rows))


def image(extra=b""):
    return stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                  b"/BitsPerComponent 8 /Filter /FlateDecode" % (SIDE, SIDE) + extra, gradient_rgb())


def soft_mask():
    return stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                  b"/BitsPerComponent 8 /Filter /FlateDecode" % (SIDE, SIDE), disc_alpha())


def form(bbox, content, resources=b""):
    return stream(b"/Type /XObject /Subtype /Form /BBox [%s] %s" % (bbox, resources), content)


def make_annot_pictures():
    o = [None] * 12
    o[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    o[1] = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    o[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R "
            b"/Annots [5 0 R 6 0 R 7 0 R] >>")
    o[3] = stream(b"", b"0.5 g 10 10 380 380 re 4 w 0.2 G S\n")
    # Stamp: the picture fills its 100 x 80 box.
    o[4] = (b"<< /Type /Annot /Subtype /Stamp /Rect [40 280 140 360] /F 4 /Name /Approved "
            b"/Contents (approved) /T (Reviewer) /AP << /N 8 0 R >> >>")
    # Square: a blue rectangle, then the disc picture over it.
    o[5] = (b"<< /Type /Annot /Subtype /Square /Rect [200 250 320 370] /F 4 /C [0 0 1] "
            b"/AP << /N 9 0 R >> >>")
    # Stamp with a soft-masked picture.
    o[6] = (b"<< /Type /Annot /Subtype /Stamp /Rect [60 60 180 180] /F 4 /Name /Logo "
            b"/AP << /N 10 0 R >> >>")
    o[7] = form(b"0 0 100 80", b"q 100 0 0 80 0 0 cm /Im1 Do Q\n",
                b"/Resources << /XObject << /Im1 11 0 R >> >>")
    o[8] = form(b"0 0 120 120", b"0 0 1 rg 5 5 110 110 re f\nq 100 0 0 100 10 10 cm /Im1 Do Q\n",
                b"/Resources << /XObject << /Im1 12 0 R >> >>")
    o[9] = form(b"0 0 120 120", b"q 120 0 0 120 0 0 cm /Im1 Do Q\n",
                b"/Resources << /XObject << /Im1 12 0 R >> >>")
    o[10] = image()
    o[11] = image(b" /SMask 13 0 R")
    o.append(soft_mask())
    write_pdf("annot-pictures.pdf", o)


def make_button_faces():
    o = [None] * 20
    o[0] = b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R] >> >>"
    o[1] = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    o[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R "
            b"/Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>")
    o[3] = stream(b"", b"0.2 G 2 w 10 10 380 380 re S\n")
    action = b"/A << /S /URI /URI (https://example.org/%s) >>"
    # A figure: a yellow rounded box with a black border, a green triangle
    # and a caption; down and rollover faces differ in colour.
    o[4] = (b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (play) /F 4 /Rect [40 260 200 360] "
            b"/MK << /CA (Play) >> /DA (/Helv 12 Tf 0 g) " + action % b"play" +
            b" /AP << /N 9 0 R /D 10 0 R /R 11 0 R >> >>")
    # A picture for a face.
    o[5] = (b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (photo) /F 4 /Rect [240 260 340 360] "
            + action % b"photo" + b" /AP << /N 12 0 R >> >>")
    # Hidden (flag 2) and NoView (flag 32): nothing shows.
    o[6] = (b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (hidden) /F 6 /Rect [40 40 180 180] "
            b"/MK << /CA (Hidden) /BG [1 0 0] >> " + action % b"hidden" + b" /AP << /N 13 0 R >> >>")
    o[7] = (b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (noview) /F 36 /Rect [220 40 360 180] "
            + action % b"noview" + b" /AP << /N 13 0 R >> >>")
    figure = (b"1 1 0 rg 0 G 2 w 5 5 150 90 re B\n"
              b"0 0.6 0 rg 20 20 m 60 50 l 20 80 l h f\n"
              b"BT /Helv 18 Tf 0 g 75 40 Td (Play) Tj ET\n")
    helv = b"/Resources << /Font << /Helv 14 0 R >> >>"
    o[8] = form(b"0 0 160 100", figure, helv)
    o[9] = form(b"0 0 160 100", figure.replace(b"1 1 0 rg", b"1 0.5 0 rg"), helv)
    o[10] = form(b"0 0 160 100", figure.replace(b"1 1 0 rg", b"0.8 0.8 1 rg"), helv)
    o[11] = form(b"0 0 100 100", b"q 100 0 0 100 0 0 cm /Im1 Do Q\n",
                 b"/Resources << /XObject << /Im1 15 0 R >> >>")
    o[12] = form(b"0 0 140 140", b"1 0 0 rg 0 0 140 140 re f\n")
    o[13] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    o[14] = image()
    write_pdf("button-faces.pdf", o[:15])


if __name__ == "__main__":
    make_annot_pictures()
    make_button_faces()
