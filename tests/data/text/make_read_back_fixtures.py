#!/usr/bin/python3
# Fixtures of the tests that read text back as the page wrote it: the
# spaces a line holds, the characters of glyphs without a Unicode map, and
# the widths the document gives its glyphs. Every font is an embedded
# subset made here with fontTools.
#   letter-spacing.pdf   lines set with character spacing (Tc), horizontal
#                        scaling (Tz) and word spacing (Tw), in a TrueType
#                        subset of DejaVu Sans and a bare CFF (Type 1C)
#                        subset of Nimbus Sans; one line parts its words
#                        by TJ gaps alone, another by space characters
#   no-map-cid.pdf       a Type0 font (Identity-H, CIDToGIDMap stream)
#                        without ToUnicode whose CIDs are the characters'
#                        numbers, as readers take them
#   no-map-gids.pdf      a Type0 font (Identity-H, CIDToGIDMap /Identity)
#                        without ToUnicode whose CIDs are glyph indices
#   no-map-truetype.pdf  a symbolic TrueType font without ToUnicode or
#                        /Encoding whose glyph names ("g1", ...) give no
#                        characters
#   widths-wide.pdf      a TrueType subset whose /Widths are 1.4 times the
#                        glyphs' own advances (the glyphs placed by them)
#   widths-narrow.pdf    the same at 0.7 times
#   widths-cid.pdf       a Type0 font (Identity-H, with ToUnicode) whose /W
#                        are 1.3 times the glyphs' advances
#   shared-glyph.pdf     a Type0 font (Identity-H, CIDToGIDMap stream) that
#                        draws one glyph "A" for two codes the ToUnicode
#                        reads as "A" and Greek capital alpha, and one
#                        space glyph for space and no-break space
#   standard-symbolic.pdf ZapfDingbats and Symbol, not embedded: dingbats by
#                        the font's own encoding and by /Differences of its
#                        glyph names, Greek letters in Symbol
#   two-byte-space.pdf   under 30 Tw, a Type0 font (Identity-H) whose code
#                        <0020> is the space glyph, which word spacing does
#                        not move, and a simple font whose one-byte spaces
#                        it does
# Needs Debian's python3 with python3-fonttools, fonts-dejavu-core and
# fonts-urw-base35. Run from this folder:
#   /usr/bin/python3 make_read_back_fixtures.py
import io
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interactive"))
from fixture_pdf import write_pdf  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NIMBUS = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"


def subset_font(path, text):
    """The font at path cut to the glyphs of text: a TTFont over its saved
    bytes (dates as the file had them, so that the fixture is the same at
    every run)."""
    font = TTFont(path, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["FFTM", "GSUB", "GPOS", "GDEF", "kern"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    s = subset.Subsetter(options=options)
    s.populate(text=text)
    s.subset(font)
    out = io.BytesIO()
    font.save(out)
    return TTFont(io.BytesIO(out.getvalue()), recalcTimestamp=False)


def font_bytes(font):
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def advance(font, char):
    """The glyph's own advance of char, thousandths of an em."""
    name = font.getBestCmap()[ord(char)]
    return font["hmtx"][name][0] * 1000.0 / font["head"].unitsPerEm


def simple_widths(font, scale=1.0):
    cmap = font.getBestCmap()
    return b" ".join(b"%d" % round(advance(font, chr(c)) * scale) if c in cmap else b"0" for c in range(32, 127))


def descriptor(name, flags, file_key, file_ref):
    return (b"<< /Type /FontDescriptor /FontName /" + name + b" /Flags %d /FontBBox [-1021 -463 1793 1232] "
            b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /" % flags
            + file_key + b" %d 0 R >>" % file_ref)


def page(content, fonts, size=(420, 240)):
    return [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << " % size
            + fonts + b" >> >> /Contents 4 0 R >>",
            (b"<< /Length LEN >>", content)]


def pdf_string(text):
    return b"(" + text.encode("latin-1").replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


# Lines of letter-spacing.pdf: font, size, operators before the text, the
# text shown (a string, or a TJ array written out).
SPACED = [
    (b"/F1", 14, b"2 Tc", b"(Charspacing two) Tj"),
    (b"/F1", 10, b"3 Tc 150 Tz", b"(Wide and scaled) Tj"),
    (b"/F1", 8, b"1 Tc 60 Tz", b"(Narrow letters) Tj"),
    (b"/F1", 12, b"2.5 Tc 6 Tw", b"(Words with spaces) Tj"),
    (b"/F1", 14, b"2 Tc", b"[(Gaps)-400(between)-400(words)] TJ"),
    (b"/F2", 14, b"2 Tc", b"(Type one spaced) Tj"),
    (b"/F2", 12, b"1.8 Tc 130 Tz", b"(Compact spaced) Tj"),
]


def letter_spacing():
    text = "CharspacingtwoWideandscaledNarrowlettersWordswithspacesGapsbetweenwords "
    tt = subset_font(DEJAVU, text)
    cff = subset_font(NIMBUS, "Typeonespaced Compact")
    content = b"BT\n"
    y = 210
    for font, size, ops, shown in SPACED:
        content += b"%s %d Tf 0 Tc 0 Tw 100 Tz %s 1 0 0 1 20 %d Tm %s\n" % (font, size, ops, y, shown)
        y -= 28
    content += b"ET\n"
    ttf = font_bytes(tt)
    cff_data = cff.getTableData("CFF ")
    objs = page(content, b"/F1 5 0 R /F2 7 0 R")
    objs += [
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMSPAC+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + simple_widths(tt) + b"] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
        descriptor(b"QMSPAC+DejaVuSans", 32, b"FontFile2", 9),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /QMSPAC+NimbusSans-Regular /FirstChar 32 /LastChar 126 "
        b"/Widths [" + simple_widths(cff) + b"] /Encoding /WinAnsiEncoding /FontDescriptor 8 0 R >>",
        descriptor(b"QMSPAC+NimbusSans-Regular", 32, b"FontFile3", 10),
        (b"<< /Length1 %d /Length LEN >>" % len(ttf), ttf),
        (b"<< /Subtype /Type1C /Length LEN >>", cff_data),
    ]
    write_pdf("letter-spacing.pdf", objs)


def type0(name, codes, cid_widths, cid_to_gid, ttf, to_unicode=None, size=16):
    """A one-line page in a Type0 font over the TrueType program ttf."""
    content = b"BT /F1 %d Tf 20 120 Td <" % size + codes + b"> Tj ET\n"
    objs = page(content, b"/F1 5 0 R")
    map_ref = b"/CIDToGIDMap /Identity" if cid_to_gid is None else b"/CIDToGIDMap 9 0 R"
    objs += [
        b"<< /Type /Font /Subtype /Type0 /BaseFont /" + name + b" /Encoding /Identity-H /DescendantFonts [6 0 R]"
        + (b" /ToUnicode 10 0 R" if to_unicode else b"") + b" >>",
        b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
        + b" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R "
        + map_ref + b" /DW 1000 /W [" + cid_widths + b"] >>",
        descriptor(name, 4, b"FontFile2", 8),
        (b"<< /Length1 %d /Length LEN >>" % len(ttf), ttf),
        (b"<< /Length LEN >>", cid_to_gid or b""),
        (b"<< /Length LEN >>", to_unicode or b""),
    ]
    return objs


def no_map_cid():
    text = "Kept as written"
    font = subset_font(DEJAVU, text)
    order = font.getGlyphOrder()
    cmap = font.getBestCmap()
    last = max(ord(c) for c in text)
    table = bytearray(2 * (last + 1))
    for c in set(text):
        gid = order.index(cmap[ord(c)])
        table[2 * ord(c)] = gid >> 8
        table[2 * ord(c) + 1] = gid & 0xFF
    widths = b" ".join(b"%d [%d]" % (ord(c), round(advance(font, c))) for c in sorted(set(text)))
    codes = b"".join(b"%04X" % ord(c) for c in text)
    write_pdf("no-map-cid.pdf", type0(b"QMNOMA+DejaVuSans", codes, widths, bytes(table), font_bytes(font)))


def no_map_gids():
    text = "Glyph numbers only"
    font = subset_font(DEJAVU, text)
    order = font.getGlyphOrder()
    cmap = font.getBestCmap()
    gids = {c: order.index(cmap[ord(c)]) for c in set(text)}
    widths = b" ".join(b"%d [%d]" % (gids[c], round(advance(font, c))) for c in sorted(set(text)))
    codes = b"".join(b"%04X" % gids[c] for c in text)
    write_pdf("no-map-gids.pdf", type0(b"QMNOGI+DejaVuSans", codes, widths, None, font_bytes(font)))


def no_map_truetype():
    text = "Names say nothing"
    font = subset_font(DEJAVU, text)
    # Every glyph but .notdef renamed "g1", "g2", ...: names no list knows.
    for tag in list(font.keys()):
        font[tag]
    order = font.getGlyphOrder()
    renamed = [order[0]] + ["g%d" % i for i in range(1, len(order))]
    to = dict(zip(order, renamed))
    font.setGlyphOrder(renamed)
    glyf = font["glyf"]
    glyf.glyphs = {to[k]: v for k, v in glyf.glyphs.items()}
    glyf.glyphOrder = renamed
    font["hmtx"].metrics = {to[k]: v for k, v in font["hmtx"].metrics.items()}
    for t in font["cmap"].tables:
        t.cmap = {c: to[n] for c, n in t.cmap.items()}
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    ttf = font_bytes(font)
    content = b"BT /F1 16 Tf 20 120 Td " + pdf_string(text) + b" Tj ET\n"
    objs = page(content, b"/F1 5 0 R")
    objs += [
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMNAME+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + simple_widths(TTFont(io.BytesIO(ttf))) + b"] /FontDescriptor 6 0 R >>",
        descriptor(b"QMNAME+DejaVuSans", 4, b"FontFile2", 7),
        (b"<< /Length1 %d /Length LEN >>" % len(ttf), ttf),
    ]
    write_pdf("no-map-truetype.pdf", objs)


WIDTHS_TEXT = "Widths disagree here"


def widths_simple(name, scale):
    font = subset_font(DEJAVU, WIDTHS_TEXT)
    ttf = font_bytes(font)
    content = b"BT /F1 16 Tf 20 120 Td " + pdf_string(WIDTHS_TEXT) + b" Tj ET\n"
    objs = page(content, b"/F1 5 0 R")
    objs += [
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMWIDE+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + simple_widths(font, scale) + b"] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
        descriptor(b"QMWIDE+DejaVuSans", 32, b"FontFile2", 7),
        (b"<< /Length1 %d /Length LEN >>" % len(ttf), ttf),
    ]
    write_pdf(name, objs)


def widths_cid():
    font = subset_font(DEJAVU, WIDTHS_TEXT)
    order = font.getGlyphOrder()
    cmap = font.getBestCmap()
    gids = {c: order.index(cmap[ord(c)]) for c in set(WIDTHS_TEXT)}
    widths = b" ".join(b"%d [%d]" % (gids[c], round(advance(font, c) * 1.3)) for c in sorted(set(WIDTHS_TEXT)))
    codes = b"".join(b"%04X" % gids[c] for c in WIDTHS_TEXT)
    entries = sorted(b"<%04X> <%04X>" % (gids[c], ord(c)) for c in set(WIDTHS_TEXT))
    to_unicode = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                  b"/CMapName /Read-UCS def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                  b"%d beginbfchar\n" % len(entries) + b"\n".join(entries)
                  + b"\nendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n")
    write_pdf("widths-cid.pdf",
              type0(b"QMWCID+DejaVuSans", codes, widths, None, font_bytes(font), to_unicode=to_unicode))


def cid_table(font, glyph_of):
    """A CIDToGIDMap stream: CID -> the glyph of glyph_of[CID] (a character)."""
    order = font.getGlyphOrder()
    cmap = font.getBestCmap()
    table = bytearray(2 * (max(glyph_of) + 1))
    for cid, char in glyph_of.items():
        gid = order.index(cmap[ord(char)])
        table[2 * cid] = gid >> 8
        table[2 * cid + 1] = gid & 0xFF
    return bytes(table)


def to_unicode_map(values):
    """A ToUnicode CMap of two-byte codes: code -> one character."""
    entries = [b"<%04X> <%04X>" % (code, ord(char)) for code, char in sorted(values.items())]
    return (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            b"/CMapName /Read-UCS def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
            b"%d beginbfchar\n" % len(entries) + b"\n".join(entries)
            + b"\nendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n")


def shared_glyph():
    # CID -> the character whose glyph it draws, and the character the
    # ToUnicode gives it: A and the space each drawn for two characters.
    drawn = {1: "x", 2: "A", 3: "y", 4: " ", 5: "A", 6: "z", 7: " "}
    read = {1: "x", 2: "A", 3: "y", 4: " ", 5: "\u0391", 6: "z", 7: "\u00a0"}
    font = subset_font(DEJAVU, "xAyz ")
    shown = [1, 2, 3, 4, 1, 5, 3, 4, 6, 7, 6]   # xAy xAy z z
    widths = b" ".join(b"%d [%d]" % (cid, round(advance(font, c))) for cid, c in sorted(drawn.items()))
    codes = b"".join(b"%04X" % cid for cid in shown)
    write_pdf("shared-glyph.pdf", type0(b"QMSHAR+DejaVuSans", codes, widths, cid_table(font, drawn),
                                        font_bytes(font), to_unicode=to_unicode_map(read)))


def standard_symbolic():
    content = (b"BT /F1 20 Tf 20 180 Td (3456) Tj ET\n"
               b"BT /F2 20 Tf 20 120 Td (3A) Tj ET\n"
               b"BT /F3 20 Tf 20 60 Td (abg) Tj ET\n")
    objs = page(content, b"/F1 5 0 R /F2 6 0 R /F3 7 0 R")
    objs += [
        b"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [65 /a20] >> >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>",
    ]
    write_pdf("standard-symbolic.pdf", objs)


def two_byte_space():
    text = "Two byte spaces"
    font = subset_font(DEJAVU, text + "One")
    glyph_of = {ord(c): c for c in set(text)}
    widths = b" ".join(b"%d [%d]" % (ord(c), round(advance(font, c))) for c in sorted(set(text)))
    codes = b"".join(b"%04X" % ord(c) for c in text)
    content = (b"BT 30 Tw /F1 16 Tf 20 160 Td <" + codes + b"> Tj ET\n"
               b"BT 30 Tw /F2 16 Tf 20 100 Td (One byte spaces) Tj ET\n")
    ttf = font_bytes(font)
    objs = page(content, b"/F1 5 0 R /F2 11 0 R")
    # The Type0 font's objects 5 to 10 as type0() numbers them, less its page.
    objs += type0(b"QMTWOB+DejaVuSans", codes, widths, cid_table(font, glyph_of), ttf,
                  to_unicode=to_unicode_map(glyph_of))[4:]
    objs += [
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMTWOB+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + simple_widths(font) + b"] /Encoding /WinAnsiEncoding /FontDescriptor 12 0 R >>",
        descriptor(b"QMTWOB+DejaVuSans", 32, b"FontFile2", 8),
    ]
    write_pdf("two-byte-space.pdf", objs)


letter_spacing()
no_map_cid()
no_map_gids()
no_map_truetype()
widths_simple("widths-wide.pdf", 1.4)
widths_simple("widths-narrow.pdf", 0.7)
widths_cid()
shared_glyph()
standard_symbolic()
two_byte_space()
