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
  raster-effects.pdf  the drawings the device composites in pixels (see
                 raster_effects below)
  shading-boxes.pdf  shadings with /Background and /BBox, and a shading on
                 a /Rotate 90 page (see shading_boxes below)
  enlarged-images.pdf  a 6 x 4 picture enlarged: page 1 without /Interpolate
                 (its pixels stay blocks), page 2 with /Interpolate true,
                 page 3 without it but enlarged only twice (smoothed)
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


def raster_effects():
    """raster-effects.pdf: the drawings the device composites in pixels.

    page 1: a Separation space whose tint transform is a calculator function
    page 2: a transparency-group form drawn with /ca 0.5, holding a square
            and an axial shading
    page 3: a luminosity soft mask whose group is an axial shading, over a
            red rectangle
    page 4: a rectangle blended with Multiply over a white page and a blue
            band
    page 5: a portrait page turned by /Rotate 270 with an axial shading
    page 6: text in render mode 7 clipping an image, the clip ended by Q
            before a black square
    page 7: the soft mask of page 3 set together with /ca 0.6
    """
    pdf = Pdf()
    # page 1: Separation through a type 4 tint transform into CMYK
    tint = pdf.add_stream(b"/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                          b"{ dup 0.2 mul exch dup 0.9 mul exch 0 exch 0.1 mul }")
    content1 = (b"/Spot cs 1 scn 60 560 220 200 re f 0.5 scn 315 560 220 200 re f\n"
                b"0.2 scn 60 300 475 200 re f 0 0 0 rg 60 100 100 100 re f\n")
    res1 = b"<< /ColorSpace << /Spot [/Separation /Orange /DeviceCMYK %d 0 R] >> >>" % tint

    # page 2: a group form at half alpha
    axial = (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] "
             b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.8 0] /C1 [0 0.4 0.8] /N 1 >> >>")
    form = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 420 220] /Group << /S /Transparency >> "
                          b"/Resources << /Shading << /Ax " + axial + b" >> >>",
                          b"0 0.5 0 rg 0 0 180 200 re f q 220 0 200 200 re W n 1 0 0 1 220 0 cm /Ax sh Q\n")
    content2 = b"0 0 0 rg 80 500 435 40 re f q /Half gs 1 0 0 1 90 420 cm /Fm Do Q\n"
    res2 = b"<< /ExtGState << /Half << /ca 0.5 /CA 0.5 >> >> /XObject << /Fm %d 0 R >> >>" % form

    # page 3: a luminosity soft mask made of a shading
    mask_group = pdf.add_stream(
        b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Group << /S /Transparency /CS /DeviceGray >> "
        b"/Resources << /Shading << /G << /ShadingType 2 /ColorSpace /DeviceGray /Coords [100 0 500 0] "
        b"/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >>",
        b"/G sh\n")
    content3 = b"0 0 0.6 rg 60 600 475 60 re f q /Mask gs 1 0 0 rg 60 200 475 360 re f Q\n"
    res3 = (b"<< /ExtGState << /Mask << /SMask << /Type /Mask /S /Luminosity /G %d 0 R /BC [0] >> >> >> >>"
            % mask_group)

    # page 4: Multiply
    content4 = (b"0.2 0.4 0.9 rg 60 560 475 40 re f\n"
                b"q /Mul gs 1 0.8 0 rg 100 300 300 200 re f Q\n")
    res4 = b"<< /ExtGState << /Mul << /BM /Multiply >> >> >>"

    # page 5: /Rotate 270 with a shading in a clip
    content5 = (b"0 0 0 rg 40 40 100 60 re f\n"
                b"q 100 300 400 400 re W n /Ax sh Q\n")
    res5 = (b"<< /Shading << /Ax << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 300 500 700] "
            b"/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.9 0.1 0.1] "
            b"/C1 [0.1 0.9 0.3] /N 1 >> >> >> >>")

    # page 6: text in render mode 7 as a clip over an image
    pic = bytes(v for y in range(64) for x in range(64)
                for v in ((x * 4) & 255, (y * 4) & 255, ((x + y) * 2) & 255))
    im = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
                        b"/BitsPerComponent 8", pic, compress=True)
    content6 = (b"q BT /F1 96 Tf 7 Tr 60 500 Td (CLIP) Tj ET\n"
                b"q 480 0 0 200 50 480 cm /Im Do Q Q\n"
                b"0 0 0 rg 60 200 100 100 re f\n")
    res6 = (b"<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> "
            b"/XObject << /Im %d 0 R >> >>" % im)

    # page 7: the soft mask of page 3 in a state that also sets /ca 0.6: the
    # alpha applies to the red rectangle, the mask's shading stays at full
    # strength
    content7 = b"0 0 0.6 rg 60 600 475 60 re f q /MaskHalf gs 1 0 0 rg 60 200 475 360 re f Q\n"
    res7 = (b"<< /ExtGState << /MaskHalf << /ca 0.6 /SMask << /Type /Mask /S /Luminosity /G %d 0 R /BC [0] >> "
            b">> >> >>" % mask_group)

    pdf.write("raster-effects.pdf", [(content1, res1, b""), (content2, res2, b""), (content3, res3, b""),
                                     (content4, res4, b""), (content5, res5, b"/Rotate 270 "),
                                     (content6, res6, b""), (content7, res7, b"")])


def shading_boxes():
    """shading-boxes.pdf: where a shading paints.

    page 1: a shading pattern filling a large rectangle; the shading has a
            /Background (painted where the shading itself does not reach,
            inside the fill) and a /BBox that clips both
    page 2: the same shading drawn by sh: the background is not painted,
            the box still clips
    page 3: a portrait page turned by /Rotate 90 with an axial shading in
            a clip away from the centre
    """
    pdf = Pdf()
    boxed = (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [200 0 400 0] "
             b"/Background [0.1 0.7 0.2] /BBox [120 250 470 650] "
             b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0.9 0.2 0.1] /C1 [0.1 0.2 0.9] /N 1 >> >>")
    content1 = b"0 0 0 rg 40 40 60 60 re f /Pattern cs /P scn 60 150 475 600 re f\n"
    res1 = b"<< /Pattern << /P << /PatternType 2 /Shading " + boxed + b" >> >> >>"
    content2 = b"0 0 0 rg 40 40 60 60 re f /Sh sh\n"
    res2 = b"<< /Shading << /Sh " + boxed + b" >> >>"
    content3 = (b"0 0 0 rg 40 40 100 60 re f\n"
                b"q 80 60 300 200 re W n /Ax sh Q\n")
    res3 = (b"<< /Shading << /Ax << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [80 60 380 260] "
            b"/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.9 0.8 0.1] "
            b"/C1 [0.1 0.3 0.8] /N 1 >> >> >> >>")
    pdf.write("shading-boxes.pdf", [(content1, res1, b""), (content2, res2, b""),
                                    (content3, res3, b"/Rotate 90 ")])


def enlarged_images():
    pdf = Pdf()
    colours = [(200, 30, 30), (30, 160, 40), (40, 60, 210), (240, 220, 40), (20, 20, 20), (250, 250, 250)]
    pic = bytes(v for y in range(4) for x in range(6) for v in colours[(x + 2 * y) % 6])
    plain = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 6 /Height 4 /ColorSpace /DeviceRGB "
                           b"/BitsPerComponent 8", pic)
    smooth = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 6 /Height 4 /ColorSpace /DeviceRGB "
                            b"/BitsPerComponent 8 /Interpolate true", pic)
    big = b"q 480 0 0 320 60 300 cm /Im Do Q\n"
    small = b"q 12 0 0 8 60 300 cm /Im Do Q\n"
    pdf.write("enlarged-images.pdf", [(big, b"<< /XObject << /Im %d 0 R >> >>" % plain, b""),
                                      (big, b"<< /XObject << /Im %d 0 R >> >>" % smooth, b""),
                                      (small, b"<< /XObject << /Im %d 0 R >> >>" % plain, b"")])


if __name__ == "__main__":
    extgstate()
    raster_effects()
    shading_boxes()
    enlarged_images()
