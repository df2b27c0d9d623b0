#!/usr/bin/env python3
"""Writes faces.pdf (run from this folder): the faces of a box drawn in
perspective, each a shading inside a sheared clip with a black label (a
plain fill, as text turned to outlines) drawn after the shading while the
clip is still open. The label must stay over the face's shading.

One 200 x 200 pt page per case:
  1 the front face: an axial shading in a sheared rectangle, the label in it
  2 a side face: the shading under a luminosity soft mask (a gray ramp),
    over a black fill of the face, the label after it
  3 the front face inside a form XObject, the label drawn by the page
    after the form's shading but inside the form's clip
  4 the front face inside a transparency group
  5 a side face, narrowed and sheared upwards as the box's right side is:
    a black fill, then the shading under a soft mask that fades along
    the face's width, which reaches the whole face
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fadings import Pdf  # noqa: E402

SHEAR = b"1 0 .5 1 30 50 cm "
FACE = b"0 0 100 80 re W n "
LABEL = b"0 g 15 30 8 30 re 27 30 8 30 re 39 30 8 30 re 51 30 8 30 re 63 30 8 30 re f\n"


def fixture():
    pdf = Pdf()
    ramp = pdf.add(b"<< /FunctionType 2 /Domain [0 1] /C0 [.9 .9 1] /C1 [.2 .4 .9] /N 1 >>")
    gray = pdf.add(b"<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [.6] /N 1 >>")
    shade = pdf.add(b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 80] /Function %d 0 R "
                    b"/Extend [true true] >>" % ramp)
    mask_shade = pdf.add(b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 0 80] /Function %d 0 R "
                         b"/Extend [true true] >>" % gray)
    mask = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 80] "
                      b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /M %d 0 R >> >>"
                      % mask_shade, b"/M sh\n")
    res = b"/Shading << /S %d 0 R >> /ExtGState << /F << /SMask << /S /Luminosity /G %d 0 R >> >> >>" % (shade, mask)
    pages = [
        (b"q " + SHEAR + FACE + b"/S sh " + LABEL + b"Q\n", b"<< %s >>" % res),
        (b"q " + SHEAR + b"0 g 0 0 100 80 re f " + FACE + b"q /F gs /S sh Q " + LABEL + b"Q\n", b"<< %s >>" % res),
    ]
    face = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 80] /Resources << %s >>" % res,
                      FACE + b"/S sh " + LABEL)
    pages.append((b"q " + SHEAR + b"/X Do Q\n", b"<< /XObject << /X %d 0 R >> >>" % face))
    group = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 80] /Group << /S /Transparency >> "
                       b"/Resources << %s >>" % res, FACE + b"/S sh " + LABEL)
    pages.append((b"q " + SHEAR + b"/X Do Q\n", b"<< /XObject << /X %d 0 R >> >>" % group))
    side_shade = pdf.add(b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function %d 0 R "
                         b"/Extend [true true] >>" % gray)
    side_mask = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 80] "
                           b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /M %d 0 R >> >>"
                           % side_shade, b"/M sh\n")
    side = (b"/Shading << /S %d 0 R >> /ExtGState << /F << /SMask << /S /Luminosity /G %d 0 R >> >> >>"
            % (shade, side_mask))
    pages.append((b"q .5 .45 0 1 60 40 cm 0 g 0 0 100 80 re f " + FACE + b"q /F gs /S sh Q " + LABEL + b"Q\n",
                  b"<< %s >>" % side))
    pdf.write("faces.pdf", pages, 200)


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    fixture()
