#!/usr/bin/env python3
"""Writes the PDF fixtures of make.sh around pictures made by other tools.

  make.py ppm OUT                      the 64 x 48 picture for opj_compress
  make.py pgm4 OUT                     a 4-bit gray ramp for opj_compress
  make.py pdf RGB.jpg CMYK.jpg PIC.jp2 images.pdf, expected.json and the
                                       hostile-*.pdf files
Hostile files (each must end with a log line, never a crash or a hang):
  hostile-forms.pdf      a form calling itself, two forms calling each other
  hostile-colorspaces.pdf  Indexed base, Separation alternate and Pattern
                         base naming their own space; an Indexed lookup
                         stream shorter than the palette
  hostile-masks.pdf      an SMask whose SMask is itself; soft masks smaller
                         and larger than their image
  hostile-sizes.pdf      negative Width, BitsPerComponent 5 and 12, width
                         65537, a 65536 x 65536 image past the budget, an
                         image with less data than its size needs
  hostile-inline.pdf     400,000 BI operators in a 1.6 KB content stream
  hostile-jbig2.pdf      a JBIG2 image (from ../jbig2) named DeviceRGB
  hostile-soft-masks.pdf a soft mask whose group sets that mask again, and
                         one whose group also draws itself, over a path
                         and over text
"""
import json
import math
import subprocess
import sys
import zlib


class Pdf:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def reserve(self):
        self.objects.append(None)
        return len(self.objects)

    def set(self, number, body):
        self.objects[number - 1] = body

    def stream(self, entries, data, compress=False):
        if compress:
            data = zlib.compress(data, 9)
            entries = entries + b" /Filter /FlateDecode"
        return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"

    def add_stream(self, entries, data, compress=False):
        return self.add(self.stream(entries, data, compress))

    def write(self, path, pages):
        """pages: list of (content bytes, resources bytes, extra page entries)."""
        pages_number = self.reserve()
        kids = []
        for content, resources, extra in pages:
            c = self.add_stream(b"", content, compress=True)
            kids.append(self.add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Resources "
                                 % pages_number + resources + b" /Contents %d 0 R " % c + extra + b">>"))
        self.set(pages_number, b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids)
                 + b"] /Count %d >>" % len(kids))
        catalog = self.add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_number)
        out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, catalog, xref)
        open(path, "wb").write(out)


def picture_rgb(w, h):
    """An RGB picture with a gradient, a dark band (near black) and a disc."""
    data = bytearray()
    for y in range(h):
        for x in range(w):
            if y < h // 6:
                data += bytes((3, 4, 2))            # near black: hidden by the key
            elif (x - w / 2) ** 2 + (y - h / 2) ** 2 < (w / 4) ** 2:
                data += bytes((250, 200, 20))
            else:
                data += bytes((x * 255 // (w - 1), 90, y * 255 // (h - 1)))
    return bytes(data)


def ppm(path):
    open(path, "wb").write(b"P6\n64 48\n255\n" + picture_rgb(64, 48))


def pgm4(path):
    """A 16 x 4 gray picture of 4-bit samples 0..15 (raw, a byte each), one value per column."""
    open(path, "wb").write(bytes(x for _ in range(4) for x in range(16)))


def without_icc(jpeg):
    """The JPEG without its APP2 (ICC profile) segments."""
    out = bytearray(jpeg[:2])
    i = 2
    while i + 4 <= len(jpeg) and jpeg[i] == 0xFF:
        marker = jpeg[i + 1]
        length = int.from_bytes(jpeg[i + 2:i + 4], "big")
        if marker == 0xDA:
            break
        if marker != 0xE2:
            out += jpeg[i:i + 2 + length]
        i += 2 + length
    return bytes(out + jpeg[i:])


def place(page_h, cm):
    """The rectangle [x, y, w, h] (origin top left) of the unit square under cm."""
    a, b, c, d, e, f = cm
    xs = [e, a + e, c + e, a + c + e]
    ys = [f, b + f, d + f, b + d + f]
    return [min(xs), page_h - max(ys), max(xs) - min(xs), max(ys) - min(ys)]


def draw(name, cm):
    return b"q %s cm /%s Do Q\n" % (" ".join("%g" % v for v in cm).encode(), name.encode())


def fixture(rgb_jpg, cmyk_jpg, jp2):
    pdf = Pdf()
    H = 842
    expected = {}

    # ---- page 1: the common kinds ----
    im1 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceRGB "
                         b"/BitsPerComponent 8 /Filter /DCTDecode", open(rgb_jpg, "rb").read())
    gray = bytes((x * 8 + y * 4) & 255 for y in range(32) for x in range(32))
    im2 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray "
                         b"/BitsPerComponent 8", gray, compress=True)
    palette = bytes((255, 0, 0, 0, 160, 0, 0, 0, 255, 255, 255, 0))
    idx = bytearray()
    for y in range(16):
        row = 0
        for x in range(16):
            row = (row << 2) | ((x // 4 + y // 4) % 4)
        idx += row.to_bytes(4, "big")
    im3 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace [/Indexed "
                         b"/DeviceRGB 3 <" + palette.hex().encode() + b">] /BitsPerComponent 2",
                         bytes(idx), compress=True)
    bits = bytearray()
    for y in range(40):
        row = 0
        for x in range(40):
            row = (row << 1) | (((x // 5) + (y // 5)) & 1)
        bits += row.to_bytes(5, "big")
    im4 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 40 /Height 40 /ColorSpace /DeviceGray "
                         b"/BitsPerComponent 1", bytes(bits), compress=True)
    inline = bytes(((x * 32) ^ (y * 32)) & 255 for y in range(8) for x in range(8)).hex().encode()
    cms = [("Im1", (128, 0, 0, 96, 50, 700)), ("Im2", (96, 0, 0, 96, 220, 700)),
           ("Im3", (96, 0, 0, 96, 340, 700)), ("Im4", (80, 0, 0, 80, 460, 716)),
           ("Im1", (128, 0, 0, -96, 220, 656)), ("Im1", (0, 96, -128, 0, 500, 560))]
    content = b"".join(draw(n, cm) for n, cm in cms)
    content += b"q 80 0 0 80 50 560 cm BI /W 8 /H 8 /CS /G /BPC 8 /F /AHx ID " + inline + b"> EI Q\n"
    expected["1"] = [place(H, cm) for _, cm in cms] + [place(H, (80, 0, 0, 80, 50, 560))]
    page1 = (content, b"<< /XObject << /Im1 %d 0 R /Im2 %d 0 R /Im3 %d 0 R /Im4 %d 0 R >> >>"
             % (im1, im2, im3, im4), b"")

    # ---- page 2: CMYK JPEG, JPEG 2000, 4-bit gray ----
    im5 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceCMYK "
                         b"/BitsPerComponent 8 /Decode [1 0 1 0 1 0 1 0] /Filter /DCTDecode",
                         without_icc(open(cmyk_jpg, "rb").read()))
    im6 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 64 /Height 48 /Filter /JPXDecode",
                         open(jp2, "rb").read())
    nib = bytearray()
    for y in range(16):
        for x in range(0, 16, 2):
            nib.append((x << 4) | (x + 1) if y % 2 == 0 else ((15 - x) << 4) | (14 - x))
    im7 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray "
                         b"/BitsPerComponent 4", bytes(nib), compress=True)
    cms = [("Im5", (128, 0, 0, 96, 50, 700)), ("Im6", (128, 0, 0, 96, 220, 700)),
           ("Im7", (96, 0, 0, 96, 380, 700))]
    expected["2"] = [place(H, cm) for _, cm in cms]
    page2 = (b"".join(draw(n, cm) for n, cm in cms),
             b"<< /XObject << /Im5 %d 0 R /Im6 %d 0 R /Im7 %d 0 R >> >>" % (im5, im6, im7), b"")

    # ---- page 3: soft mask, colour keys ----
    alpha32 = bytes(max(0, 255 - int(math.hypot(x - 15.5, y - 15.5) * 16)) for y in range(32) for x in range(32))
    sm = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray "
                        b"/BitsPerComponent 8", alpha32, compress=True)
    im8 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceRGB "
                         b"/BitsPerComponent 8 /SMask %d 0 R" % sm, picture_rgb(32, 32), compress=True)
    im9 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceRGB "
                         b"/BitsPerComponent 8 /Mask [0 10 0 10 0 10]", picture_rgb(32, 32), compress=True)
    colours = [(1, 0, 1), (0, 1, 0), (1, 1, 0), (0, 0, 1)]
    rgb1 = bytearray()
    for y in range(8):
        v = 0
        for x in range(8):
            r, g, b = colours[(x // 2 + y // 2) % 4]
            v = (v << 3) | (r << 2) | (g << 1) | b
        rgb1 += v.to_bytes(3, "big")
    im10 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
                          b"/BitsPerComponent 1 /Mask [1 1 0 0 1 1]", bytes(rgb1), compress=True)
    alpha16 = bytes(255 if (x + y) % 8 < 5 else 40 for y in range(16) for x in range(16))
    sm16 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray "
                          b"/BitsPerComponent 8", alpha16, compress=True)
    im11 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceRGB "
                          b"/BitsPerComponent 8 /SMask %d 0 R" % sm16, picture_rgb(32, 32), compress=True)
    cms = [("Im8", (128, 0, 0, 128, 50, 650)), ("Im9", (128, 0, 0, 128, 220, 650)),
           ("Im10", (128, 0, 0, 128, 390, 650)), ("Im11", (128, 0, 0, 128, 50, 450))]
    content = b"0.2 0.6 0.3 rg 40 420 520 380 re f\n" + b"".join(draw(n, cm) for n, cm in cms)
    expected["3"] = [place(H, cm) for _, cm in cms]
    page3 = (content, b"<< /XObject << /Im8 %d 0 R /Im9 %d 0 R /Im10 %d 0 R /Im11 %d 0 R >> >>"
             % (im8, im9, im10, im11), b"")

    # ---- page 4: one form twice, a transparency group form ----
    form_content = b"0 0.5 1 rg 0 0 100 80 re f q 60 0 0 45 20 20 cm /Im2 Do Q\n"
    fm1 = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 80] /Resources << /XObject "
                         b"<< /Im2 %d 0 R >> >>" % im2, form_content)
    fm2 = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 80] /Group << /S /Transparency >> "
                         b"/Resources << /XObject << /Im2 %d 0 R >> >>" % im2, form_content)
    content = (b"q 1 0 0 1 50 600 cm /Fm1 Do Q\nq 2 0 0 2 250 500 cm /Fm1 Do Q\n"
               b"q 1 0 0 1 50 300 cm /Fm2 Do Q\n")
    inner = (60, 0, 0, 45, 20, 20)

    def times(m, n):
        return (m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3], m[2] * n[0] + m[3] * n[2],
                m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5])
    expected["4"] = [place(H, times(inner, outer)) for outer in
                     [(1, 0, 0, 1, 50, 600), (2, 0, 0, 2, 250, 500), (1, 0, 0, 1, 50, 300)]]
    page4 = (content, b"<< /XObject << /Fm1 %d 0 R /Fm2 %d 0 R >> >>" % (fm1, fm2), b"")

    pdf.write("images.pdf", [page1, page2, page3, page4])
    json.dump(expected, open("expected.json", "w"), indent=1)


def hostile():
    # forms calling themselves and each other
    pdf = Pdf()
    a = pdf.reserve()
    b = pdf.reserve()
    c = pdf.reserve()
    pdf.set(a, pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Me "
                          b"%d 0 R >> >>" % a, b"0 0 5 5 re f /Me Do"))
    pdf.set(b, pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Other "
                          b"%d 0 R >> >>" % c, b"0 0 5 5 re f /Other Do"))
    pdf.set(c, pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Other "
                          b"%d 0 R >> >>" % b, b"1 1 5 5 re f /Other Do"))
    pdf.write("hostile-forms.pdf", [(b"/Self Do /Pair Do 0 0 20 20 re f",
                                     b"<< /XObject << /Self %d 0 R /Pair %d 0 R >> >>" % (a, b), b"")])

    # colour spaces naming themselves, a short lookup
    pdf = Pdf()
    ind = pdf.reserve()
    pdf.set(ind, b"[/Indexed %d 0 R 1 <000000FFFFFF>]" % ind)
    sep = pdf.reserve()
    fn = pdf.add(b"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>")
    pdf.set(sep, b"[/Separation /Spot %d 0 R %d 0 R]" % (sep, fn))
    pat = pdf.reserve()
    pdf.set(pat, b"[/Pattern %d 0 R]" % pat)
    short = pdf.add_stream(b"", b"\xff\x00")
    shortcs = pdf.add(b"[/Indexed /DeviceRGB 255 %d 0 R]" % short)
    img = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace %d 0 R "
                         b"/BitsPerComponent 8" % ind, bytes(16))
    img2 = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /Short "
                          b"/BitsPerComponent 8", bytes(range(16)))
    content = (b"/Ind cs 1 sc 0 0 10 10 re f /Sep cs 1 sc 0 0 10 10 re f /Pat cs 0 0 10 10 re f "
               b"/Short cs 0.5 sc 0 0 10 10 re f q 50 0 0 50 0 0 cm /Img Do /Img2 Do Q")
    pdf.write("hostile-colorspaces.pdf", [(content, b"<< /ColorSpace << /Ind %d 0 R /Sep %d 0 R /Pat %d 0 R "
                                           b"/Short %d 0 R >> /XObject << /Img %d 0 R /Img2 %d 0 R >> >>"
                                           % (ind, sep, pat, shortcs, img, img2), b"")])

    # masks with masks, masks of other sizes
    pdf = Pdf()
    loop = pdf.reserve()
    pdf.set(loop, pdf.stream(b"/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
                             b"/BitsPerComponent 8 /SMask %d 0 R" % loop, bytes(range(16))))
    small = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceGray "
                           b"/BitsPerComponent 8", b"\xff\x00\xff")
    large = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                           b"/BitsPerComponent 8", bytes(100))
    withsmall = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 20 /Height 20 /ColorSpace /DeviceRGB "
                               b"/BitsPerComponent 8 /SMask %d 0 R" % small, bytes(1200))
    withlarge = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 5 /Height 5 /ColorSpace /DeviceCMYK "
                               b"/BitsPerComponent 8 /SMask %d 0 R" % large, bytes(100))
    content = b"q 50 0 0 50 0 0 cm /Loop Do /Small Do /Large Do Q"
    pdf.write("hostile-masks.pdf", [(content, b"<< /XObject << /Loop %d 0 R /Small %d 0 R /Large %d 0 R >> >>"
                                     % (loop, withsmall, withlarge), b"")])

    # sizes and depths
    pdf = Pdf()
    names = []
    for i, entries in enumerate([b"/Width -4 /Height 4 /BitsPerComponent 8",
                                 b"/Width 4 /Height 4 /BitsPerComponent -8",
                                 b"/Width 4 /Height 4 /BitsPerComponent 5",
                                 b"/Width 4 /Height 4 /BitsPerComponent 12",
                                 b"/Width 65537 /Height 1 /BitsPerComponent 8",
                                 b"/Width 65536 /Height 65536 /BitsPerComponent 8",
                                 b"/Width 300 /Height 300 /BitsPerComponent 8"]):
        names.append(pdf.add_stream(b"/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB " + entries,
                                    bytes(range(48))))
    content = b"q 50 0 0 50 0 0 cm " + b"".join(b"/I%d Do " % i for i in range(len(names))) + b"Q"
    pdf.write("hostile-sizes.pdf", [(content, b"<< /XObject << " + b" ".join(
        b"/I%d %d 0 R" % (i, n) for i, n in enumerate(names)) + b" >> >>", b"")])

    # many BI without ID
    pdf = Pdf()
    pdf.write("hostile-inline.pdf", [(b"0 0 10 10 re f " + b"BI " * 400000, b"<< >>", b"")])

    # JBIG2 data with an RGB colour space
    raw = subprocess.run(["qpdf", "--show-object=5", "--raw-stream-data", "../jbig2/jbig2-embedded.pdf"],
                         check=True, capture_output=True).stdout
    pdf = Pdf()
    jb = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 800 /Height 1200 /ColorSpace /DeviceRGB "
                        b"/BitsPerComponent 1 /Filter /JBIG2Decode", raw)
    pdf.write("hostile-jbig2.pdf", [(b"q 200 0 0 300 50 50 cm /J Do Q", b"<< /XObject << /J %d 0 R >> >>" % jb,
                                     b"")])

    hostile_soft_masks()


def hostile_soft_masks():
    pdf = Pdf()
    font = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    states = []
    for draws_itself in (False, True):
        group = pdf.reserve()
        state = pdf.reserve()
        pdf.set(state, b"<< /Type /ExtGState /SMask << /S /Luminosity /G %d 0 R >> >>" % group)
        pdf.set(group, pdf.stream(b"/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group << /S /Transparency "
                                  b"/CS /DeviceRGB >> /Resources << /ExtGState << /M %d 0 R >> /XObject << /Me "
                                  b"%d 0 R >> >>" % (state, group),
                                  b"/M gs 1 1 1 rg 0 0 150 200 re f" + (b" /Me Do" if draws_itself else b"")))
        states.append(state)
    content = (b"q /M0 gs 0 0 1 rg 20 100 200 30 re f BT /F 30 Tf 20 50 Td (Masked) Tj ET Q "
               b"q /M1 gs 0 0 1 rg 20 300 200 30 re f BT /F 30 Tf 20 250 Td (Masked) Tj ET Q")
    pdf.write("hostile-soft-masks.pdf", [(content, b"<< /Font << /F %d 0 R >> /ExtGState << /M0 %d 0 R /M1 %d 0 R "
                                          b">> >>" % (font, states[0], states[1]), b"")])


if __name__ == "__main__":
    if sys.argv[1] == "ppm":
        ppm(sys.argv[2])
    elif sys.argv[1] == "pgm4":
        pgm4(sys.argv[2])
    else:
        fixture(sys.argv[2], sys.argv[3], sys.argv[4])
        hostile()
