#!/usr/bin/python3
# Fixtures of turned text runs and of a symbolic TrueType font, for the
# in-place editing and save tests.
#   turned-runs.pdf  five runs of 24 pt text in an embedded TrueType subset
#                    of DejaVu Sans (every ASCII letter), each drawn by one
#                    text matrix and one string: "Rotrun" turned 90 degrees
#                    (up the page), "Upside" 180, "Downward" 270 (down the
#                    page), "Slanted" 45 and "Skewed" on a sheared matrix
#                    whose baseline climbs; a save must keep each one run
#                    and typing must continue each along its own line.
#                    A sixth, "Stepped", turned 90 degrees, is shown in two
#                    strings, the second placed by a Td along the turned
#                    baseline where the first ends: still one run.
#   symbolic.pdf     "Rot" in a small symbolic TrueType font made here
#                    (/Flags 4, no /Encoding) whose only character map is
#                    (3,0) with its glyphs at U+F000 + code, as symbolic
#                    fonts hold them; it also draws "Z", "q" and a space,
#                    and has no "k".
# Needs Debian's python3 with python3-fonttools and fonts-dejavu-core.
# Run from this folder: /usr/bin/python3 make_turned_fixtures.py
import io
import string

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

RUNS = [
    (b"Rotrun", b"0 1 -1 0 420 60"),
    (b"Upside", b"-1 0 0 -1 300 540"),
    (b"Downward", b"0 -1 1 0 80 560"),
    (b"Slanted", b"0.70711 0.70711 -0.70711 0.70711 150 150"),
    (b"Skewed", b"1 0.3 0.25 1 280 330"),
]


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write_pdf(name, objs):
    pdf = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        pdf += b"%010d 00000 n \n" % off
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(name, "wb") as f:
        f.write(pdf)


def dejavu_letters():
    # The font's own dates kept, so that the fixture is made again byte for
    # byte.
    font = TTFont(DEJAVU, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    s = subset.Subsetter(options=options)
    s.populate(text=string.ascii_letters + " ")
    s.subset(font)
    out = io.BytesIO()
    font.save(out)
    font = TTFont(io.BytesIO(out.getvalue()))
    upem = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    widths = []
    for code in range(32, 127):
        glyph = cmap.get(code)
        widths.append(round(font["hmtx"][glyph][0] * 1000 / upem) if glyph else 0)
    return out.getvalue(), widths


def turned_runs():
    ttf, widths = dejavu_letters()
    content = b"".join(b"BT /F1 24 Tf " + m + b" Tm (" + t + b") Tj ET\n" for t, m in RUNS)
    first = sum(widths[ord(c) - 32] for c in "Ste") * 24 / 1000.0
    content += b"BT /F1 24 Tf 0 1 -1 0 560 300 Tm (Ste) Tj %.3f 0 Td (pped) Tj ET\n" % first
    write_pdf("turned-runs.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] "
        b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        stream(b"", content),
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMTURN+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + b" ".join(b"%d" % w for w in widths) + b"] /Encoding /WinAnsiEncoding "
        b"/FontDescriptor 6 0 R >>",
        b"<< /Type /FontDescriptor /FontName /QMTURN+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
        b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
        stream(b"/Length1 %d" % len(ttf), ttf),
    ])


# Letters of the symbolic font: each a box of its own width and height, so
# that every glyph draws something a reader can place.
SYMBOLS = {"R": (640, 700), "o": (560, 520), "t": (380, 640), "Z": (620, 700), "q": (580, 520)}


def box(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((60, 0))
    pen.lineTo((60, height))
    pen.lineTo((width - 60, height))
    pen.lineTo((width - 60, 0))
    pen.closePath()
    return pen.glyph()


def symbolic_font():
    order = [".notdef", "space"] + list(SYMBOLS)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    glyphs = {".notdef": box(500, 700), "space": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (500, 60), "space": (300, 0)}
    for letter, (w, h) in SYMBOLS.items():
        glyphs[letter] = box(w, h)
        metrics[letter] = (w, 60)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    mapping = {0xF020: "space"}
    mapping.update({0xF000 + ord(c): c for c in SYMBOLS})
    # Only the (3,0) map: no Unicode map of the letters themselves.
    fb.setupCharacterMap(mapping)
    fb.setupNameTable({"familyName": "QuillSymbol", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    font = fb.font
    # Fixed dates, so that the fixture is made again byte for byte.
    font["head"].created = font["head"].modified = 0
    font.recalcTimestamp = False
    for table in font["cmap"].tables:
        table.platformID = 3
        table.platEncID = 0
    font["cmap"].tables = [t for t in font["cmap"].tables if t.format == 4][:1]
    out = io.BytesIO()
    font.save(out)
    widths = [SYMBOLS.get(chr(code), (300 if code == 32 else 0, 0))[0] for code in range(32, 123)]
    return out.getvalue(), widths


def symbolic():
    ttf, widths = symbolic_font()
    content = b"BT /F1 24 Tf 40 100 Td (Rot) Tj ET\n"
    write_pdf("symbolic.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] "
        b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        stream(b"", content),
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QuillSymbol /FirstChar 32 /LastChar 122 "
        b"/Widths [" + b" ".join(b"%d" % w for w in widths) + b"] /FontDescriptor 6 0 R >>",
        b"<< /Type /FontDescriptor /FontName /QuillSymbol /Flags 4 /FontBBox [0 0 640 700] "
        b"/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>",
        stream(b"/Length1 %d" % len(ttf), ttf),
    ])


turned_runs()
symbolic()
