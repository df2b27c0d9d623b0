#!/usr/bin/env python3
"""Writes the heavy-page documents the loader benchmark is measured on.

  python3 make_heavy.py type3 OUT.pdf [PAGES]     dense text in a bitmap font
  python3 make_heavy.py bitmap OUT.pdf [PAGES]    a manual in flipped bitmap fonts
  python3 make_heavy.py photos OUT.pdf [PAGES]    one 4000 x 3000 photograph a page
  python3 make_heavy.py groups OUT.pdf [PAGES]    shadings inside soft-masked groups
  python3 make_heavy.py heavyglyph OUT.pdf [FONTS] fonts of one heavy glyph procedure

type3 (default 30 pages): every page is 70 lines of 96 characters in one
Type 3 font whose glyph procedures each draw a 24 x 32 stencil image
(an inline image mask), as bitmap fonts of typeset documents do.

bitmap (default 30 pages): a manual set in three bitmap fonts (roman, bold,
italic) as dvips and Ghostscript write them: each glyph procedure draws an
image mask of its own size (600 dpi pixels, 18 to 40 wide, 44 high) with
its rows flipped (a negative image matrix height, the rows stored bottom
up), at a size that is not its pixel size. Every page has a heading line at
14.4 pt and 75 lines of body text at 10 pt, about 8,300 glyph uses a page
(250,000 in 30 pages), spaces made by TJ kerning as TeX makes them.

photos (default 100 pages): every page draws its own 4000 x 3000 DCT image
(separate image objects holding the same JPEG, which Ghostscript makes
once from a generated picture) over the whole page.

heavyglyph (default 8 fonts): one page showing one character of each font;
every code of a font points at one procedure of six even-odd fills of 2,000
squares each.

groups (default 100 pages): every page draws ten shadings, each inside a
transparency group form covering the page with a luminosity soft mask; the
shading is clipped to a band of the page.
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "images"))
from make import Pdf  # noqa: E402

GLYPH_W, GLYPH_H = 24, 32


def glyph_bits(code):
    """A 24 x 32 stencil (1 bit a pixel, rows of 3 bytes) that differs per code."""
    rows = bytearray()
    seed = code * 2654435761 & 0xffffffff
    for y in range(GLYPH_H):
        row = 0
        for x in range(GLYPH_W):
            seed = (seed * 1103515245 + 12345) & 0x7fffffff
            inside = 3 <= x < GLYPH_W - 3 and 4 <= y < GLYPH_H - 2
            if inside and (seed >> 16) % 3 != 0:
                row |= 1 << (GLYPH_W - 1 - x)
        rows += row.to_bytes(3, "big")
    return bytes(rows)


def type3(out, pages):
    pdf = Pdf()
    procs = []
    names = []
    for code in range(32, 127):
        name = b"g%d" % code
        if code == 32:
            body = b"500 0 0 0 0 0 d1\n"
        else:
            body = (b"600 0 0 -150 600 700 d1\nq 600 0 0 800 0 -150 cm\n"
                    b"BI /IM true /W %d /H %d /BPC 1 /D [1 0] /F /AHx ID\n" % (GLYPH_W, GLYPH_H)
                    + glyph_bits(code).hex().encode() + b">\nEI Q\n")
        procs.append(b"/" + name + b" %d 0 R" % pdf.add_stream(b"", body))
        names.append(b"/" + name)
    widths = b" ".join(b"500" if c == 32 else b"600" for c in range(32, 127))
    font = pdf.add(b"<< /Type /Font /Subtype /Type3 /FontBBox [0 -150 600 700] "
                   b"/FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 32 /LastChar 126 /Widths [" + widths + b"] "
                   b"/Encoding << /Type /Encoding /Differences [32 " + b" ".join(names) + b"] >> "
                   b"/CharProcs << " + b" ".join(procs) + b" >> /Resources << >> >>")
    words = [b"bitmap", b"glyph", b"manual", b"(chapter)", b"page", b"text", b"set", b"in", b"a", b"Type",
             b"font", b"of", b"the", b"reader", b"and", b"printer", b"1999.", b"Section", b"12,", b"figure"]
    out_pages = []
    for p in range(pages):
        content = bytearray(b"BT /F1 8 Tf 9.6 TL 30 800 Td\n")
        k = p * 7
        for line in range(70):
            text = bytearray()
            while len(text) < 96:
                text += words[k % len(words)] + b" "
                k += 3
            content += b"(" + bytes(text[:96]).replace(b"(", b"\\(").replace(b")", b"\\)") + b") '\n"
        content += b"ET\n"
        out_pages.append((bytes(content), b"<< /Font << /F1 %d 0 R >> >>" % font, b""))
    pdf.write(out, out_pages)


BITMAP_H = 44          # rows of every glyph image, 600 dpi pixels
BITMAP_DEPTH = 10      # rows below the baseline


def bitmap_width(font, code):
    """The width in pixels of a glyph image: 18 to 40, per font and code."""
    return 18 + (code * 7 + font * 13) % 23


def bitmap_rows(font, code, width):
    """A width x BITMAP_H stencil, rows bottom up (the image matrix flips
    them), 1 bit a pixel; it differs per font and code."""
    stride = (width + 7) // 8
    rows = []
    seed = (font * 131 + code) * 2654435761 & 0xffffffff
    for y in range(BITMAP_H):
        row = 0
        for x in range(width):
            seed = (seed * 1103515245 + 12345) & 0x7fffffff
            inside = 2 <= x < width - 2 and 4 <= y < BITMAP_H - 3
            if inside and (seed >> 16) % 3 != 0:
                row |= 1 << (stride * 8 - 1 - x)
        rows.append(row.to_bytes(stride, "big"))
    return b"".join(reversed(rows))


def bitmap(out, pages):
    pdf = Pdf()
    fonts = []
    for font in range(3):
        procs, names, widths = [], [], []
        for code in range(33, 127):
            w = bitmap_width(font, code)
            advance = w + 4
            body = (b"%d 0 0 %d %d %d d1\nq %d 0 0 -%d 0 %d cm\n"
                    % (advance, -BITMAP_DEPTH, w, BITMAP_H - BITMAP_DEPTH, w, BITMAP_H, BITMAP_H - BITMAP_DEPTH)
                    + b"BI /IM true /W %d /H %d /BPC 1 /D [1 0] /F /AHx ID\n" % (w, BITMAP_H)
                    + bitmap_rows(font, code, w).hex().encode() + b">\nEI Q\n")
            name = b"g%d" % code
            procs.append(b"/" + name + b" %d 0 R" % pdf.add_stream(b"", body, compress=True))
            names.append(b"/" + name)
            widths.append(b"%d" % advance)
        # Glyph space is the font's 600 dpi pixels: one pixel is 0.12 pt at 10 pt.
        fonts.append(pdf.add(b"<< /Type /Font /Subtype /Type3 /FontBBox [0 -%d 44 %d] "
                             % (BITMAP_DEPTH, BITMAP_H - BITMAP_DEPTH)
                             + b"/FontMatrix [0.012 0 0 0.012 0 0] /FirstChar 33 /LastChar 126 /Widths ["
                             + b" ".join(widths) + b"] /Encoding << /Type /Encoding /Differences [33 "
                             + b" ".join(names) + b"] >> /CharProcs << " + b" ".join(procs)
                             + b" >> /Resources << >> >>"))
    resources = b"<< /Font << " + b" ".join(b"/F%d %d 0 R" % (i, f) for i, f in enumerate(fonts)) + b" >> >>"
    words = [b"The", b"reader", b"sets", b"every", b"glyph", b"from", b"its", b"bitmap;", b"see", b"Section",
             b"4.2,", b"(figure", b"7)", b"and", b"the", b"index.", b"Fonts", b"at", b"600", b"dpi", b"were",
             b"made", b"by", b"METAFONT", b"for", b"this", b"printer", b"in", b"1994.", b"Note:", b"x+y=z",
             b"[option]", b"{group}", b"<tag>", b"page", b"width", b"height", b"depth", b"kern", b"glue"]
    out_pages = []
    k = 0
    for p in range(pages):
        content = bytearray(b"BT 40 815 Td /F1 14.4 Tf [(Chapter)-400(%d:)-400(Bitmap)-400(fonts)] TJ\n" % (p + 1))
        content += b"0 -20 Td 10.5 TL\n"
        for line in range(75):
            parts = []
            length = 0
            while length < 110:
                word = words[k % len(words)]
                font = 1 if k % 7 == 3 else 2 if k % 11 == 5 else 0
                parts.append(b"/F%d 10 Tf [(" % font + word.replace(b"(", b"\\(").replace(b")", b"\\)")
                             + b")-333] TJ")
                length += len(word)
                k += 3
            content += b"T* " + b" ".join(parts) + b"\n"
        content += b"ET\n"
        out_pages.append((bytes(content), resources, b""))
    pdf.write(out, out_pages)


PHOTO_PS = b"""
<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 4000 3000] /Extend [true true]
   /Function << /FunctionType 2 /Domain [0 1] /C0 [0.12 0.3 0.6] /C1 [0.9 0.75 0.4] /N 1 >> >> shfill
1 srand
0 1 2999 { pop rand 4000 mod rand 3000 mod rand 60 mod 4 add 0 360 arc
  rand 100 mod 100 div rand 100 mod 100 div rand 100 mod 100 div setrgbcolor fill } for
showpage
"""


def photo_jpeg():
    """A 4000 x 3000 JPEG (Ghostscript): a colour ramp under 3,000 discs."""
    with tempfile.TemporaryDirectory() as tmp:
        ps, path = os.path.join(tmp, "photo.ps"), os.path.join(tmp, "photo.jpg")
        open(ps, "wb").write(PHOTO_PS)
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=jpeg", "-dJPEGQ=85", "-r72",
                        "-g4000x3000", "-sOutputFile=" + path, ps], check=True)
        return open(path, "rb").read()


def photos(out, pages):
    pdf = Pdf()
    jpeg = photo_jpeg()
    out_pages = []
    for p in range(pages):
        image = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width 4000 /Height 3000 /ColorSpace /DeviceRGB "
                               b"/BitsPerComponent 8 /Filter /DCTDecode", jpeg)
        content = b"q 555 0 0 416 20 %d cm /Im0 Do Q\n" % (400 - p % 5)
        out_pages.append((content, b"<< /XObject << /Im0 %d 0 R >> >>" % image, b""))
    pdf.write(out, out_pages)


def groups(out, pages):
    pdf = Pdf()
    out_pages = []
    for p in range(pages):
        xobjects, states, content = [], [], bytearray()
        for i in range(10):
            y = 40 + i * 78 + p % 7
            x0 = 40 + (p * 13 + i * 29) % 120
            shade = (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [%d 0 %d 0] /Extend [true true] "
                     b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0.9 0.%d 0.1] /C1 [0.1 0.3 0.9] "
                     b"/N 1 >> >>" % (x0, x0 + 400, i))
            form = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                                  b"/Group << /S /Transparency /CS /DeviceRGB >> /Resources << /Shading << /S "
                                  + shade + b" >> >>", b"q %d %d 420 60 re W n /S sh Q\n" % (x0, y))
            mask = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] "
                                  b"/Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /M "
                                  b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 %d 0 %d] "
                                  b"/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1] "
                                  b"/C1 [0.2] /N 1 >> >> >> >>" % (y, y + 60),
                                  b"q %d %d 420 60 re W n /M sh Q\n" % (x0, y))
            xobjects.append(b"/F%d %d 0 R" % (i, form))
            states.append(b"/M%d << /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >>" % (i, mask))
            content += b"q /M%d gs /F%d Do Q\n" % (i, i)
        resources = (b"<< /XObject << " + b" ".join(xobjects) + b" >> /ExtGState << " + b" ".join(states)
                     + b" >> >>")
        out_pages.append((bytes(content), resources, b""))
    pdf.write(out, out_pages)


def heavyglyph(out, fonts):
    pdf = Pdf()
    squares = b" ".join(b"%d %d 5 5 re" % (i % 50 * 12, i // 50 * 12) for i in range(2000))
    body = b"600 0 d0 " + b" ".join(squares + b" f*" for _ in range(6)) + b"\n"
    names = []
    content = bytearray(b"BT\n")
    for k in range(fonts):
        proc = pdf.add_stream(b"", body, compress=True)
        widths = b" ".join(b"600" for _ in range(256))
        diffs = b" ".join(b"/g%d" % c for c in range(256))
        procs = b" ".join(b"/g%d %d 0 R" % (c, proc) for c in range(256))
        font = pdf.add(b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 600] /FontMatrix [0.001 0 0 0.001 0 0] "
                       b"/FirstChar 0 /LastChar 255 /Widths [" + widths + b"] /Encoding << /Type /Encoding "
                       b"/Differences [0 " + diffs + b"] >> /CharProcs << " + procs + b" >> /Resources << >> >>")
        names.append(b"/F%d %d 0 R" % (k, font))
        content += b"/F%d 40 Tf 1 0 0 1 %d %d Tm (A) Tj\n" % (k, 40 + k % 8 * 60, 700 - k // 8 * 60)
    content += b"ET\n"
    pdf.write(out, [(bytes(content), b"<< /Font << " + b" ".join(names) + b" >> >>", b"")])


def main():
    kind, out = sys.argv[1], sys.argv[2]
    default = {"type3": 30, "bitmap": 30, "photos": 100, "groups": 100, "heavyglyph": 8}[kind]
    pages = int(sys.argv[3]) if len(sys.argv) > 3 else default
    {"type3": type3, "bitmap": bitmap, "photos": photos, "groups": groups, "heavyglyph": heavyglyph}[kind](out, pages)


if __name__ == "__main__":
    main()
