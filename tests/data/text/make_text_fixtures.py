#!/usr/bin/python3
# Hand-written text fixtures (see make.sh).
import io
import zlib

FALLBACK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"


def stream(entries, data, compress=False):
    if compress:
        data = zlib.compress(data)
        entries += b" /Filter /FlateDecode"
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write(name, content, fonts, more=(), size=(400, 200), resources=b""):
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << " % size
            + fonts + b" >> " + resources + b" >> /Contents 4 0 R >>",
            stream(b"", content)]
    objs += list(more)
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(name, "wb") as f:
        f.write(out)


def differences():
    font = (b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding "
            b"/BaseEncoding /WinAnsiEncoding /Differences [1 /A /B /C 200 /eacute /Euro] >> >>")
    content = (b"BT /F1 18 Tf 20 150 Td (Caf\\310 price 5\\311 and \\001\\002\\003) Tj "
               b"0 -40 Td (Quotes \\223like this\\224 \\226 dash) Tj ET")
    write("differences.pdf", content, b"/F1 5 0 R", [font])


def tounicode():
    cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            b"/CMapName /Test-UCS def\n1 begincodespacerange <00> <FF> endcodespacerange\n"
            b"2 beginbfrange <41> <43> [<0041> <0042> <0043>]\n<61> <7A> <0061> endbfrange\n"
            b"1 beginbfchar <20> <0020> endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n")
    font = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>"
    content = b"BT /F1 20 Tf 20 120 Td (ABC abc xyz) Tj ET"
    write("tounicode.pdf", content, b"/F1 5 0 R", [font, stream(b"", cmap, True)])


def standard14():
    names = [b"Helvetica", b"Helvetica-Bold", b"Helvetica-Oblique", b"Helvetica-BoldOblique",
             b"Times-Roman", b"Times-Bold", b"Times-Italic", b"Times-BoldItalic",
             b"Courier", b"Courier-Bold", b"Courier-Oblique", b"Courier-BoldOblique", b"Symbol"]
    fonts = b" ".join(b"/F%d %d 0 R" % (i, 5 + i) for i in range(len(names)))
    more = [b"<< /Type /Font /Subtype /Type1 /BaseFont /" + n
            + (b"" if n == b"Symbol" else b" /Encoding /WinAnsiEncoding") + b" >>" for n in names]
    content = b"BT 14 TL 20 380 Td\n"
    for i, n in enumerate(names):
        text = b"abgd" if n == b"Symbol" else n + b" sample"
        content += b"/F%d 12 Tf (%s) Tj T*\n" % (i, text)
    content += b"ET"
    write("standard14.pdf", content, fonts, more, size=(300, 400))


def type3():
    box = b"500 0 0 0 500 700 d1 50 0 400 700 re f"
    font = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 0.001 0 0] "
            b"/CharProcs << /square 6 0 R >> /Encoding << /Type /Encoding /Differences [65 /A /B /C] >> "
            b"/FirstChar 65 /LastChar 67 /Widths [500 500 500] >>")
    content = b"BT /F1 24 Tf 20 100 Td (ABC) Tj ET"
    write("type3.pdf", content, b"/F1 5 0 R", [font, stream(b"", box)])


def cjk_identity():
    from fontTools import subset
    from fontTools.ttLib import TTFont
    text = "\u4e2d\u6587\u6587\u5b57\u6e2c\u8a66"
    options = subset.Options()
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.drop_tables += ["GSUB", "GPOS", "GDEF"]
    font = TTFont(FALLBACK)
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    buf = io.BytesIO()
    font.save(buf)
    data = buf.getvalue()
    cmap = font.getBestCmap()
    order = font.getGlyphOrder()
    codes = b""
    widths = []
    tounicode = []
    scale = 1000.0 / font["head"].unitsPerEm
    for ch in text:
        gid = order.index(cmap[ord(ch)])
        codes += b"%04X" % gid
        tounicode.append(b"<%04X> <%04X>" % (gid, ord(ch)))
        widths.append(b"%d [%d]" % (gid, round(font["hmtx"][cmap[ord(ch)]][0] * scale)))
    cmap_text = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                 b"/CMapName /Subset-UCS def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                 b"%d beginbfchar\n" % len(tounicode) + b"\n".join(sorted(set(tounicode)))
                 + b"\nendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n")
    type0 = (b"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+DroidSansFallback /Encoding /Identity-H "
             b"/DescendantFonts [6 0 R] /ToUnicode 9 0 R >>")
    cid = (b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+DroidSansFallback "
           b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
           b"/FontDescriptor 7 0 R /CIDToGIDMap /Identity /DW 1000 /W [" + b" ".join(widths) + b"] >>")
    desc = (b"<< /Type /FontDescriptor /FontName /ABCDEF+DroidSansFallback /Flags 4 "
            b"/FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 1000 /Descent -300 /CapHeight 700 "
            b"/StemV 80 /FontFile2 8 0 R >>")
    content = b"BT /F1 28 Tf 20 100 Td <" + codes + b"> Tj ET"
    write("cjk-identity.pdf", content, b"/F1 5 0 R",
          [type0, cid, desc, stream(b"/Length1 %d" % len(data), data, True), stream(b"", cmap_text, True)])


def japan1():
    text = "\u65e5\u672c\u8a9e\u306e\u6587\u66f8"
    codes = b"".join(b"%04X" % ord(c) for c in text)
    type0 = (b"<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPr6N-Regular /Encoding /UniJIS-UCS2-H "
             b"/DescendantFonts [6 0 R] >>")
    cid = (b"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPr6N-Regular "
           b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> "
           b"/FontDescriptor 7 0 R /DW 1000 >>")
    desc = (b"<< /Type /FontDescriptor /FontName /KozMinPr6N-Regular /Flags 6 "
            b"/FontBBox [-437 -340 1147 1317] /ItalicAngle 0 /Ascent 1317 /Descent -349 /CapHeight 742 "
            b"/StemV 80 >>")
    content = b"BT /F1 28 Tf 20 100 Td <" + codes + b"> Tj ET"
    write("japan1.pdf", content, b"/F1 5 0 R", [type0, cid, desc])


def clipimage():
    # Two lines of glyphs in render mode 7 (clip only), then a colour
    # gradient painted through them.
    w, h = 32, 16
    pixels = b"".join(bytes((x * 8, y * 16, 255 - x * 8)) for y in range(h) for x in range(w))
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8" % (w, h), pixels, True)
    content = (b"q BT /F1 64 Tf 7 Tr 30 110 Td (Clip) Tj 0 -80 Td (Mode) Tj ET "
               b"q 360 0 0 170 20 15 cm /Im1 Do Q Q")
    write("clipimage.pdf", content, b"/F1 5 0 R",
          [b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>", image],
          resources=b"/XObject << /Im1 6 0 R >>")


def turned():
    # The same label at 0, 90, 180, 270 and 45 degrees, each in a corner of
    # its own, and a typewriter listing whose lines end in "..." and ";":
    # glyphs far from a run's first glyph, or to the left of and above their
    # origins, must be drawn whole.
    content = (b"BT /F1 14 Tf 1 0 0 1 30 370 Tm (roll in MN) Tj ET "
               b"BT /F1 14 Tf 0 1 -1 0 60 40 Tm (roll in MN) Tj ET "
               b"BT /F1 14 Tf -1 0 0 -1 370 300 Tm (roll in MN) Tj ET "
               b"BT /F1 14 Tf 0 -1 1 0 340 250 Tm (roll in MN) Tj ET "
               b"BT /F1 14 Tf 0.7071 0.7071 -0.7071 0.7071 130 150 Tm (roll in MN) Tj ET "
               b"BT /F2 10 Tf 1 0 0 1 100 80 Tm (x = f\\(4,5\\);) Tj 1 0 0 1 100 66 Tm (wait...) Tj ET")
    write("turned.pdf", content, b"/F1 5 0 R /F2 6 0 R",
          [b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"],
          size=(400, 400))


differences()
tounicode()
standard14()
type3()
cjk_identity()
japan1()
clipimage()
turned()
