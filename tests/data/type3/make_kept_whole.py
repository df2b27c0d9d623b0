#!/usr/bin/env python3
"""Writes small Type 3 documents, each a font a plain save must keep whole
(committed in kept/):

  python3 make_kept_whole.py [OUT_DIR]

direct-fonts.pdf    two fonts given directly under one name /F1: the page's
                    (A a triangle, B a square with a hole) and a form's (B a
                    bar). The page shows A, the form, then B in its own font.
stroking.pdf        d0 glyphs that stroke: X (60 w, caps and joins the run's)
                    and Y (60 w 1 J 1 j, all its own), shown in red fill and
                    blue stroke, then in black for both under 1 J 1 j.
empty-glyph.pdf     a space glyph whose procedure is a stream of no bytes,
                    between squares: "A A".
empty-glyph-rc4.pdf, empty-glyph-aes.pdf
                    the same encrypted (RC4 128, AES 128; empty user
                    password), made with qpdf.
page-resources.pdf  a font without /Resources whose glyphs use the page's: a
                    form (/Fm0 Do), a stencil (/Im0 Do) and a shading
                    (/Sh0 sh).
mirrored.pdf        /FontMatrix [-0.001 0 0 0.001 0 0]: glyphs drawn turned
                    over left to right, advancing leftwards ("ABA").
shared.pdf          one font object shown on two pages and in a form of the
                    second: "AB" then "BA".
later-run.pdf       a line "ab" then, in a later run, "cd" in the same font,
                    whose /CharProcs also hold e, never shown.
held-letters.pdf    "ab" in a font with resources of its own that also holds e
                    (bars) and s (a shading of its own), never shown.
large-stencils.pdf  glyphs that are hatched stencils of 1100 x 1000 pixels,
                    past the pixels a traced stencil may have: "ABA" in
                    dark green.
"""
import os
import subprocess
import sys
import zlib


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write(path, objs):
    """objs[0] is object 1."""
    pdf = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, o in enumerate(objs, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        pdf += b"%010d 00000 n \n" % off
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(path, "wb") as f:
        f.write(pdf)


def to_unicode(pairs):
    body = b"".join(b"<%02X> <%04X>\n" % (code, ord(ch)) for code, ch in pairs)
    return (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            b"/CMapName /Quill-Kept def /CMapType 2 def\n1 begincodespacerange <00> <FF> endcodespacerange\n"
            b"%d beginbfchar\n" % len(pairs) + body + b"endbfchar\nendcmap CMapName currentdict /CMap "
            b"defineresource pop end end\n")


def font(first, widths, names, procs, extra=b"", matrix=b"0.001 0 0 0.001 0 0", bbox=b"0 0 1000 1000"):
    """procs: (name, object) pairs; extra: further entries (/Resources,
    /ToUnicode)."""
    return (b"<< /Type /Font /Subtype /Type3 /FontBBox [" + bbox + b"] /FontMatrix [" + matrix + b"] "
            b"/FirstChar %d /LastChar %d /Widths [" % (first, first + len(widths) - 1)
            + b" ".join(widths) + b"] /Encoding << /Type /Encoding /Differences [%d " % first
            + b" ".join(b"/" + n for n in names) + b"] >> /CharProcs << "
            + b" ".join(b"/" + n + b" %d 0 R" % p for n, p in procs) + b" >> " + extra + b" >>")


CATALOG = b"<< /Type /Catalog /Pages 2 0 R >>"


def one_page(box, resources, contents_obj=4):
    return [CATALOG, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << %s >> /Contents %d 0 R >>"
            % (box[0], box[1], resources, contents_obj)]


TRIANGLE = b"1000 0 0 0 1000 1000 d1 100 0 m 900 0 l 500 800 l f"
HOLED_SQUARE = b"1000 0 0 0 1000 1000 d1 100 0 800 800 re 300 200 400 400 re f*"
BAR = b"1000 0 0 0 1000 1000 d1 100 350 800 100 re f"


def direct_fonts(out):
    # 4 content, 5 form, 6-8 procedures (page A, page B, form B).
    page_font = font(65, [b"1000", b"1000"], [b"A", b"B"], [(b"A", 6), (b"B", 7)])
    form_font = font(65, [b"1000", b"1000"], [b"A", b"B"], [(b"A", 6), (b"B", 8)])
    content = (b"BT /F1 100 Tf 40 380 Td (A) Tj ET q 1 0 0 1 40 250 cm /Fx Do Q "
               b"BT 40 120 Td (B) Tj ET")
    form = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Font << /F1 "
                  + form_font + b" >> >>", b"BT /F1 100 Tf 0 0 Td (B) Tj ET")
    objs = one_page((200, 500), b"/Font << /F1 " + page_font + b" >> /XObject << /Fx 5 0 R >>")
    objs += [stream(b"", content), form, stream(b"", TRIANGLE), stream(b"", HOLED_SQUARE), stream(b"", BAR)]
    write(os.path.join(out, "direct-fonts.pdf"), objs)


def stroking(out):
    x = b"600 0 d0 60 w 50 50 m 550 650 l 550 50 m 50 650 l S"
    y = b"600 0 d0 60 w 1 J 1 j 50 650 m 300 350 l 550 650 l 300 350 m 300 50 l S"
    f = font(88, [b"600", b"600"], [b"X", b"Y"], [(b"X", 6), (b"Y", 7)], b"/ToUnicode 8 0 R")
    content = (b"BT /F1 50 Tf 1 0 0 rg 0 0 1 RG 20 80 Td (XYX) Tj ET "
               b"1 J 1 j BT /F1 50 Tf 0 g 0 G 20 20 Td (XY) Tj ET")
    objs = one_page((200, 140), b"/Font << /F1 5 0 R >>")
    objs += [stream(b"", content), f, stream(b"", x), stream(b"", y),
             stream(b"", to_unicode([(88, "X"), (89, "Y")]))]
    write(os.path.join(out, "stroking.pdf"), objs)


def empty_glyph(out):
    square = b"1000 0 0 0 800 800 d1 100 0 700 700 re f"
    f = font(32, [b"500"] + [b"0"] * 32 + [b"1000"], [b"space"], [(b"space", 6), (b"A", 7)],
             b"/ToUnicode 8 0 R")
    # /Differences [32 /space 65 /A]
    f = f.replace(b"[32 /space]", b"[32 /space 65 /A]")
    content = b"BT /F1 40 Tf 20 20 Td (A A) Tj ET"
    objs = one_page((160, 80), b"/Font << /F1 5 0 R >>")
    objs += [stream(b"", content), f, stream(b"", b""), stream(b"", square),
             stream(b"", to_unicode([(32, " "), (65, "A")]))]
    plain = os.path.join(out, "empty-glyph.pdf")
    write(plain, objs)
    for name, aes in (("empty-glyph-rc4.pdf", "n"), ("empty-glyph-aes.pdf", "y")):
        subprocess.run(["qpdf", "--allow-weak-crypto", "--stream-data=preserve", "--object-streams=disable", "--static-aes-iv",
                        "--static-id", "--encrypt", "", "owner", "128", "--use-aes=" + aes, "--",
                        plain, os.path.join(out, name)], check=True)


def page_resources(out):
    # 4 content, 5 font, 6-8 procedures, 9 form, 10 stencil, 11 ToUnicode.
    procs = [b"1000 0 d0 /Fm0 Do",
             b"1000 0 d0 q 800 0 0 800 100 0 cm /Im0 Do Q",
             b"1000 0 d0 q 100 0 800 800 re W n /Sh0 sh Q"]
    f = font(70, [b"1000", b"0", b"0", b"1000"] + [b"0"] * 9 + [b"1000"],
             [b"F"], [(b"F", 6), (b"I", 7), (b"S", 8)], b"/ToUnicode 11 0 R")
    f = f.replace(b"[70 /F]", b"[70 /F 73 /I 83 /S]")
    form = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 1000 1000]",
                  b"100 0 800 800 re 250 150 500 500 re f*")
    # An 8 x 8 checker stencil.
    stencil = stream(b"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1 "
                     b"/Decode [1 0]", bytes([0xCC, 0xCC, 0x33, 0x33] * 2))
    content = b"BT /F1 60 Tf 0 0 0.6 rg 20 30 Td (FIS) Tj ET"
    resources = (b"/Font << /F1 5 0 R >> /XObject << /Fm0 9 0 R /Im0 10 0 R >> "
                 b"/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 900 0] "
                 b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>")
    objs = one_page((240, 110), resources)
    objs += [stream(b"", content), f] + [stream(b"", p) for p in procs] + [
        form, stencil, stream(b"", to_unicode([(70, "F"), (73, "I"), (83, "S")]))]
    write(os.path.join(out, "page-resources.pdf"), objs)


L_SHAPE = b"600 0 0 0 500 700 d1 50 0 450 120 re f 50 0 120 700 re f"
HOOK = b"600 0 0 0 500 700 d1 50 0 m 450 0 l 450 700 l 330 700 l 330 120 l 50 120 l f"


def mirrored(out):
    f = font(65, [b"600", b"600"], [b"A", b"B"], [(b"A", 6), (b"B", 7)], b"/ToUnicode 8 0 R",
             matrix=b"-0.001 0 0 0.001 0 0", bbox=b"-600 0 0 700")
    content = b"BT /F1 40 Tf 200 30 Td (ABA) Tj ET"
    objs = one_page((240, 100), b"/Font << /F1 5 0 R >>")
    objs += [stream(b"", content), f, stream(b"", L_SHAPE), stream(b"", HOOK),
             stream(b"", to_unicode([(65, "A"), (66, "B")]))]
    write(os.path.join(out, "mirrored.pdf"), objs)


def shared(out):
    # 1 catalog, 2 pages, 3-4 pages, 5-6 contents, 7 font, 8-9 procedures,
    # 10 form, 11 ToUnicode.
    f = font(65, [b"600", b"600"], [b"A", b"B"], [(b"A", 8), (b"B", 9)], b"/ToUnicode 11 0 R")
    objs = [CATALOG, b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"]
    for contents in (5, 6):
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 120] /Resources << /Font << /F1 7 0 R >> "
                    b"/XObject << /Fx 10 0 R >> >> /Contents %d 0 R >>" % contents)
    objs += [stream(b"", b"BT /F1 40 Tf 20 30 Td (AB) Tj ET"),
             stream(b"", b"BT /F1 40 Tf 20 30 Td (BA) Tj ET q 1 0 0 1 20 70 cm /Fx Do Q"),
             f, stream(b"", L_SHAPE), stream(b"", HOOK),
             stream(b"/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << /Font << /F2 7 0 R >> >>",
                    b"BT /F2 30 Tf 0 0 Td (AAB) Tj ET"),
             stream(b"", to_unicode([(65, "A"), (66, "B")]))]
    write(os.path.join(out, "shared.pdf"), objs)


def later_run(out):
    # Five glyphs a-e, each a shape of its own: bars at heights that tell
    # them apart. e is never shown.
    shapes = {
        b"a": b"50 0 400 300 re f",
        b"b": b"50 0 100 700 re f 50 0 400 200 re f",
        b"c": b"50 0 400 100 re f 50 0 100 400 re f",
        b"d": b"350 0 100 700 re f 50 0 400 200 re f",
        b"e": b"50 0 400 100 re f 50 200 400 100 re f 50 0 100 300 re f",
    }
    names = [b"a", b"b", b"c", b"d", b"e"]
    procs = [(n, 7 + i) for i, n in enumerate(names)]
    f = font(97, [b"500"] * 5, names, procs, b"/ToUnicode 6 0 R")
    content = b"BT /F1 40 Tf 20 80 Td (ab) Tj ET BT /F1 40 Tf 20 20 Td (cd) Tj ET"
    objs = one_page((260, 140), b"/Font << /F1 5 0 R >>")
    objs += [stream(b"", content), f, stream(b"", to_unicode([(97 + i, chr(97 + i)) for i in range(5)]))]
    objs += [stream(b"", b"500 0 0 0 500 700 d1 " + shapes[n]) for n in names]
    write(os.path.join(out, "later-run.pdf"), objs)


def held_letters(out):
    # 4 content, 5 font, 6 ToUnicode, 7-10 procedures.
    shapes = {
        b"a": b"500 0 0 0 500 700 d1 50 0 400 300 re f",
        b"b": b"500 0 0 0 500 700 d1 50 0 100 700 re f 50 0 400 200 re f",
        b"e": b"500 0 0 0 500 700 d1 50 0 400 100 re f 50 200 400 100 re f 50 0 100 300 re f",
        b"s": b"500 0 d0 q 50 0 400 700 re W n /Sh0 sh Q",
    }
    names = [b"a", b"b", b"e", b"s"]
    f = font(97, [b"500", b"500", b"0", b"0", b"500"] + [b"0"] * 13 + [b"500"], [b"a", b"b"],
             [(n, 7 + i) for i, n in enumerate(names)],
             b"/ToUnicode 6 0 R /Resources << /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB "
             b"/Coords [50 0 450 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
             b">> >> >>")
    f = f.replace(b"[97 /a /b]", b"[97 /a /b 101 /e 115 /s]")
    content = b"BT /F1 40 Tf 20 30 Td (ab) Tj ET"
    objs = one_page((260, 100), b"/Font << /F1 5 0 R >>")
    objs += [stream(b"", content), f, stream(b"", to_unicode([(97, "a"), (98, "b"), (101, "e"), (115, "s")]))]
    objs += [stream(b"", shapes[n]) for n in names]
    write(os.path.join(out, "held-letters.pdf"), objs)


def hatching(width, height, slope):
    """A 1-bit stencil (1 paints, rows top first) of lines 100 pixels wide,
    250 apart, running up (slope 1) or down (slope -1)."""
    row_bytes = (width + 7) // 8
    data = bytearray()
    for y in range(height):
        row = bytearray(row_bytes)
        for x in range(width):
            if (x + slope * y) % 250 < 100:
                row[x >> 3] |= 0x80 >> (x & 7)
        data += row
    return bytes(data)


def large_stencils(out):
    # 4 content, 5 font, 6-7 procedures, 8-9 stencils, 10 ToUnicode.
    w, h = 1100, 1000
    procs = [b"1000 0 0 0 1000 1000 d1 q 1000 0 0 1000 0 0 cm /Im%d Do Q" % i for i in (0, 1)]
    f = font(65, [b"1000", b"1000"], [b"A", b"B"], [(b"A", 6), (b"B", 7)],
             b"/Resources << /XObject << /Im0 8 0 R /Im1 9 0 R >> >> /ToUnicode 10 0 R")
    stencils = [stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ImageMask true /BitsPerComponent 1 "
                       b"/Decode [1 0] /Filter /FlateDecode" % (w, h), zlib.compress(hatching(w, h, slope), 9))
                for slope in (1, -1)]
    content = b"BT /F1 60 Tf 0 0.4 0 rg 20 30 Td (ABA) Tj ET"
    objs = one_page((220, 110), b"/Font << /F1 5 0 R >>")
    objs += [stream(b"", content), f] + [stream(b"", p) for p in procs] + stencils + [
        stream(b"", to_unicode([(65, "A"), (66, "B")]))]
    write(os.path.join(out, "large-stencils.pdf"), objs)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "kept")
    os.makedirs(out, exist_ok=True)
    direct_fonts(out)
    stroking(out)
    empty_glyph(out)
    page_resources(out)
    mirrored(out)
    shared(out)
    later_run(out)
    large_stencils(out)
    held_letters(out)


if __name__ == "__main__":
    main()
