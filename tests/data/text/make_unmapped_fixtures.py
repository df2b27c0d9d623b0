#!/usr/bin/python3
# A fixture of glyphs a ToUnicode map leaves out, as XeTeX writes
# Devanagari: the i-matra drawn before the consonant it follows in the
# text has no entry, so that other readers read nothing for it.
#   unmapped-matra.pdf  two lines in one Type0 font (Identity-H over a
#                       TrueType subset of Lohit Devanagari, CIDToGIDMap
#                       /Identity, glyph numbers kept, so CID = glyph):
#                       "दुनिया हिन्दी" with every glyph but the i-matra in
#                       the ToUnicode, glyphs in the order they are drawn;
#                       and the same words inside a span whose /ActualText
#                       gives them whole
# Needs Debian's python3 with python3-fonttools and fonts-lohit-deva. Run
# from this folder:
#   /usr/bin/python3 make_unmapped_fixtures.py
import io
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interactive"))
from fixture_pdf import write_pdf  # noqa: E402

LOHIT = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"

I_MATRA = "\u093f"
# The glyphs of "दुनिया हिन्दी" in the order they are drawn: each i-matra
# before the consonant it follows in the text.
DRAWN = ["\u0926", "\u0941", I_MATRA, "\u0928", "\u092f", "\u093e", " ",
         I_MATRA, "\u0939", "\u0928", "\u094d", "\u0926", "\u0940"]
WORDS = "\u0926\u0941\u0928\u093f\u092f\u093e \u0939\u093f\u0928\u094d\u0926\u0940"


def lohit_subset():
    font = TTFont(LOHIT, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["FFTM", "GSUB", "GPOS", "GDEF", "kern"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.retain_gids = True
    s = subset.Subsetter(options=options)
    s.populate(text="".join(set(DRAWN)))
    s.subset(font)
    out = io.BytesIO()
    font.save(out)
    return TTFont(io.BytesIO(out.getvalue()), recalcTimestamp=False), out.getvalue()


def utf16_hex(text):
    return text.encode("utf-16-be").hex().upper().encode()


def main():
    font, ttf = lohit_subset()
    order = font.getGlyphOrder()
    cmap = font.getBestCmap()
    upem = font["head"].unitsPerEm
    gid = {c: order.index(cmap[ord(c)]) for c in set(DRAWN)}
    width = {c: round(font["hmtx"][cmap[ord(c)]][0] * 1000.0 / upem) for c in set(DRAWN)}
    codes = b"".join(b"%04X" % gid[c] for c in DRAWN)
    widths = b" ".join(b"%d [%d]" % (gid[c], width[c]) for c in sorted(set(DRAWN), key=lambda c: gid[c]))
    entries = [b"<%04X> <%s>" % (gid[c], utf16_hex(c)) for c in sorted(set(DRAWN) - {I_MATRA}, key=lambda c: gid[c])]
    to_unicode = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                  b"/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                  b"/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                  b"1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                  b"%d beginbfchar\n" % len(entries) + b"\n".join(entries)
                  + b"\nendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n")
    content = (b"BT /F1 24 Tf 30 150 Td <" + codes + b"> Tj ET\n"
               b"BT /F1 24 Tf 30 70 Td /Span << /ActualText <FEFF" + utf16_hex(WORDS) + b"> >> BDC <"
               + codes + b"> Tj EMC ET\n")
    name = b"QMUNMA+Lohit-Devanagari"
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 220] /Resources << /Font << /F1 5 0 R >> >> "
        b"/Contents 4 0 R >>",
        (b"<< /Length LEN >>", content),
        b"<< /Type /Font /Subtype /Type0 /BaseFont /" + name + b" /Encoding /Identity-H /DescendantFonts [6 0 R]"
        b" /ToUnicode 9 0 R >>",
        b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
        + b" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R "
        b"/CIDToGIDMap /Identity /DW 1000 /W [" + widths + b"] >>",
        b"<< /Type /FontDescriptor /FontName /" + name + b" /Flags 4 /FontBBox [-300 -400 1300 1100] "
        b"/ItalicAngle 0 /Ascent 1000 /Descent -400 /CapHeight 700 /StemV 80 /FontFile2 8 0 R >>",
        (b"<< /Length1 %d /Length LEN >>" % len(ttf), ttf),
        (b"<< /Length LEN >>", to_unicode),
    ]
    write_pdf("unmapped-matra.pdf", objs)


main()
