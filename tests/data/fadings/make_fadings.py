#!/usr/bin/env python3
"""Writes fadings.pdf (run from this folder): luminosity soft masks whose
shading reaches the page under a turned or flipped matrix. The mask is
placed by the matrix in force where the state is set, then by the mask
group's own /Matrix, then by what the group's content does; nothing the
painting does after the state is set moves the mask.

One 200 x 200 pt page per case, a red shape under a mask made of an axial
gray shading, white (opaque) at its start, black (clear) at its end:
  1 an ellipse turned by 30 degrees, the state set under the turn
  2 the same ellipse, the turn given by the mask group's /Matrix
  3 a fading "south" (opaque at the top): the shading turned inside the
    group's content
  4 a ball (a radial shading in a circle) under a fading "south", the page
    flipped upside down before the state is set
  5 the state set, then a smaller scale for the ellipse: the mask keeps
    the place it had at the state
  6 a transparency group form drawn under the mask, all under the turn
  7 the mask group turns and places a box form of its own
  8 a ball drawn through a plain form under a fading fitted to its box
  9 a fading fitted to a flat ellipse: the mask group's /Matrix scales
    the fading unequally before the turn
 10 the state set under a shear: the fading's lines of one gray stay
    parallel to the sheared sides
 11 a tiling pattern of plain blue cells under a fading: the cells meet
    without seams, so the page looks as 12 does
 12 a plain blue square under the same fading
 13 as 11, the cells turned by 30 degrees
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interactive"))
from fixture_pdf import Objects, write_pdf  # noqa: E402

K = 0.5523
C, S = math.cos(math.radians(30)), math.sin(math.radians(30))
TURN = b"%.5f %.5f %.5f %.5f" % (C, S, -S, C)


def ellipse(cx, cy, rx, ry):
    kx, ky = K * rx, K * ry
    return (b"%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h"
            % (cx + rx, cy,
               cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry,
               cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy,
               cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry,
               cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy))


class Pdf(Objects):
    """Objects 1 and 2 are the catalog and the page tree."""

    def __init__(self):
        super().__init__([b"<< /Type /Catalog /Pages 2 0 R >>", None])

    def stream(self, entries, data):
        return self.add((b"<< " + entries + b" /Length LEN >>", data))

    def write(self, path, pages, size):
        """pages: (content, resources) pairs."""
        kids = [self.add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources %s /Contents %d 0 R >>"
                         % (size, size, resources, self.stream(b"", content)))
                for content, resources in pages]
        self.put(2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids)))
        write_pdf(path, self)


def fixture():
    pdf = Pdf()
    ramp = pdf.add(b"<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>")
    red_ball = pdf.add(b"<< /FunctionType 2 /Domain [0 1] /C0 [1 .6 .6] /C1 [.6 0 0] /N 1 >>")

    def axial(x0, y0, x1, y1):
        return pdf.add(b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [%g %g %g %g] /Function %d 0 R "
                       b"/Extend [true true] >>" % (x0, y0, x1, y1, ramp))

    def mask_group(box, content, shading, matrix=b""):
        group = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [%s] %s"
                           b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /S %d 0 R >> >>"
                           % (box, matrix, shading), content)
        return b"/F << /SMask << /S /Luminosity /G %d 0 R >> >>" % group

    across = axial(-80, 0, 80, 0)
    down = axial(0, 80, 0, -80)
    pages = []
    red = b"1 0 0 rg " + ellipse(0, 0, 80, 40) + b" f\n"
    # 1: turned at the state
    pages.append((b"q 1 0 0 1 100 100 cm " + TURN + b" 0 0 cm /F gs " + red + b"Q\n",
                  b"<< /ExtGState << %s >> >>" % mask_group(b"-80 -40 80 40", b"/S sh\n", across)))
    # 2: the turn in the group's /Matrix, the ellipse turned by cm
    pages.append((b"q 1 0 0 1 100 100 cm /F gs " + TURN + b" 0 0 cm " + red + b"Q\n",
                  b"<< /ExtGState << %s >> >>"
                  % mask_group(b"-80 -40 80 40", b"/S sh\n", across, b"/Matrix [" + TURN + b" 0 0] ")))
    # 3: fading south, the shading turned inside the group
    pages.append((b"q 1 0 0 1 100 100 cm /F gs " + b"1 0 0 rg " + ellipse(0, 0, 80, 80) + b" f Q\n",
                  b"<< /ExtGState << %s >> >>"
                  % mask_group(b"-80 -80 80 80", b"q 0 -1 1 0 0 0 cm /S sh Q\n", across)))
    # 4: a ball under a fading south, on a flipped page
    ball = pdf.add(b"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [-25 -25 0 0 0 80] /Function %d 0 R "
                   b"/Extend [true true] >>" % red_ball)
    pages.append((b"q 1 0 0 -1 100 100 cm /F gs " + ellipse(0, 0, 80, 80) + b" W n /B sh Q\n",
                  b"<< /Shading << /B %d 0 R >> /ExtGState << %s >> >>"
                  % (ball, mask_group(b"-80 -80 80 80", b"/S sh\n", axial(0, -80, 0, 80)))))
    # 5: the state set, then a smaller scale
    pages.append((b"q 1 0 0 1 100 100 cm " + TURN + b" 0 0 cm /F gs .5 0 0 .5 0 0 cm " + red + b"Q\n",
                  b"<< /ExtGState << %s >> >>" % mask_group(b"-80 -40 80 40", b"/S sh\n", across)))
    # 6: a transparency group under the turned mask
    shape = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [-80 -40 80 40] /Group << /S /Transparency >>", red)
    pages.append((b"q 1 0 0 1 100 100 cm " + TURN + b" 0 0 cm /F gs /E Do Q\n",
                  b"<< /XObject << /E %d 0 R >> /ExtGState << %s >> >>"
                  % (shape, mask_group(b"-80 -40 80 40", b"/S sh\n", across))))
    # 7: as a picture package writes a fading: the mask group turns and
    # places a box form of its own, which draws the shading through a
    # plain form (the box's content at its lower left corner)
    strip = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Shading << /S %d 0 R >> >>"
                       % axial(0, 0, 100, 0), b"/S sh\n")
    box = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >> "
                     b"/Resources << /XObject << /X %d 0 R >> >>" % strip, b"q 1 0 0 1 0 0 cm /X Do Q\n")
    fading = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [-50 -50 50 50] /Matrix [%s 0 0] "
                        b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /XObject << /B %d 0 R >> >>"
                        % (TURN.replace(b" ", b" "), box), b"q 1 0 0 1 -50 -50 cm /B Do Q\n")
    pages.append((b"q 1 0 0 1 100 100 cm 1.6 0 0 1.6 0 0 cm /F gs .625 0 0 .625 0 0 cm " + red + b"Q\n",
                  b"<< /ExtGState << /F << /SMask << /S /Luminosity /G %d 0 R >> >> >> >>" % fading))
    # 8: a ball drawn through a plain form, under a fading south fitted to
    # the ball's box by the mask group's /Matrix (scaled, turned a quarter)
    ball_form = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [-80 -80 80 80] /Resources << /Shading << /B %d 0 R >> >>"
                           % ball, b"/B sh\n")
    south = pdf.stream(b"/Type /XObject /Subtype /Form /BBox [-50 -50 50 50] /Matrix [0 -1.6 1.6 0 0 0] "
                       b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /XObject << /B %d 0 R >> >>"
                       % box, b"q 1 0 0 1 -50 -50 cm /B Do Q\n")
    pages.append((b"q 1 0 0 1 100 100 cm /F gs " + ellipse(0, 0, 80, 80) + b" W n /G Do Q\n",
                  b"<< /XObject << /G %d 0 R >> /ExtGState << /F << /SMask << /S /Luminosity /G %d 0 R >> >> >> >>"
                  % (ball_form, south)))
    # 9: a round fading squeezed to half its height, then turned, as the
    # ellipse is
    squeezed = b"%.5f %.5f %.5f %.5f" % (C, S, -S * 0.5, C * 0.5)
    pages.append((b"q 1 0 0 1 100 100 cm /F gs " + TURN + b" 0 0 cm 1 0 0 .5 0 0 cm 1 0 0 rg "
                  + ellipse(0, 0, 80, 80) + b" f Q\n",
                  b"<< /ExtGState << %s >> >>"
                  % mask_group(b"-80 -80 80 80", b"/S sh\n", axial(-80, -80, 80, 80),
                               b"/Matrix [" + squeezed + b" 0 0] ")))
    # 10: sheared at the state, the fading running up the sheared sides
    pages.append((b"q 1 0 .6 1 40 50 cm /F gs 1 0 0 rg 0 0 100 100 re f Q\n",
                  b"<< /ExtGState << %s >> >>" % mask_group(b"0 0 100 100", b"/S sh\n", axial(0, 0, 0, 100))))
    # 11 to 13: cells 7.3 pt wide, so that their sides fall inside pixels
    def cells(matrix):
        return pdf.stream(b"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 7.3 7.3] "
                          b"/XStep 7.3 /YStep 7.3 /Matrix [%s] /Resources << >>" % matrix,
                          b"0 0 .8 rg 0 0 7.3 7.3 re f\n")
    fading = mask_group(b"0 0 160 160", b"/S sh\n", axial(0, 0, 160, 0))
    for paint, pattern in ((b"/Pattern cs /P scn", cells(b"1 0 0 1 0 0")), (b"0 0 .8 rg", None),
                           (b"/Pattern cs /P scn", cells(TURN + b" 0 0"))):
        pages.append((b"q 1 0 0 1 20 20 cm /F gs " + paint + b" 0 0 160 160 re f Q\n",
                      b"<< /ExtGState << %s >> %s >>"
                      % (fading, b"/Pattern << /P %d 0 R >>" % pattern if pattern else b"")))
    pdf.write("fadings.pdf", pages, 200)


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    fixture()
