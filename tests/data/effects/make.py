#!/usr/bin/env python3
"""Writes the extended-graphics-state fixtures (run from this folder, or
through make.sh):

  extgstate.pdf  page 1: gs with line width, caps, dash and stroke alpha;
                 fill alpha over overlapping rectangles; a state saved by q
                 and ended by Q
                 page 2: a watermark: /ca 0.3 set by gs, then a
                 transparency-group form holding a gray image and a band
                 page 3: blend mode Multiply and a luminosity soft mask
                 (loaded; painting them is the raster layers' work)
"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
from make import Pdf  # noqa: E402


def extgstate():
    pdf = Pdf()
    # ---- page 1: line style, dash, alphas ----
    content1 = (b"q /Thick gs 0 0 0.6 RG 60 760 m 540 760 l S Q\n"
                b"q /Dashed gs 0.7 0 0 RG 60 700 m 540 700 l S Q\n"
                b"60 640 m 540 640 l S\n"
                b"0 0 1 rg 80 380 200 200 re f\n"
                b"q /HalfFill gs 1 0 0 rg 180 300 200 200 re f Q\n"
                b"0 0.5 0 rg 400 120 120 120 re f\n"
                b"q /HalfStroke gs 0 0 0 RG 24 w 60 180 m 540 180 l S Q\n")
    res1 = (b"<< /ExtGState << /Thick << /Type /ExtGState /LW 14 /LC 1 >> "
            b"/Dashed << /LW 8 /D [[30 12] 6] /LC 0 >> "
            b"/HalfFill << /ca 0.45 >> /HalfStroke << /CA 0.5 >> >> >>")

    # ---- page 2: a /ca 0.3 watermark form with an image ----
    gray = bytes((x * 8 + y * 4) & 255 for y in range(32) for x in range(32))
    im = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray "
                        b"/BitsPerComponent 8", gray, compress=True)
    form_content = b"0.8 0 0 rg 0 0 300 60 re f q 200 0 0 200 50 70 cm /Im Do Q\n"
    fm = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Group << /S /Transparency >> "
                        b"/Resources << /XObject << /Im %d 0 R >> >>" % im, form_content)
    content2 = (b"0 0 0.5 rg 40 200 515 500 re f\n"
                b"q /Watermark gs 1 0 0 1 150 280 cm /Fm Do Q\n")
    res2 = b"<< /ExtGState << /Watermark << /ca 0.3 /CA 0.3 >> >> /XObject << /Fm %d 0 R >> >>" % fm

    # ---- page 3: blend mode and a luminosity soft mask ----
    mask_content = b"0.2 g 0 0 595 842 re f 1 g 100 300 400 300 re f\n"
    mask_group = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                                b"/Group << /S /Transparency /CS /DeviceGray >>", mask_content)
    content3 = (b"0.9 0.9 0 rg 60 500 300 300 re f\n"
                b"q /Mul gs 0 0.6 1 rg 200 400 300 300 re f Q\n"
                b"q /Mask gs 1 0 0 rg 60 60 480 600 re f Q\n")
    res3 = (b"<< /ExtGState << /Mul << /BM /Multiply >> "
            b"/Mask << /SMask << /Type /Mask /S /Luminosity /G %d 0 R /BC [0] >> >> >> >>" % mask_group)

    pdf.write("extgstate.pdf", [(content1, res1, b""), (content2, res2, b""), (content3, res3, b"")])


if __name__ == "__main__":
    extgstate()
