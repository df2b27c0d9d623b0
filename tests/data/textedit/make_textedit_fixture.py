#!/usr/bin/python3
# The fixture of the in-place text editing tests: edit.pdf, one page with
#   a red line in an embedded TrueType subset (simple font, WinAnsi) of
#     DejaVu Sans holding only the glyphs of its text,
#   a black line in Helvetica (Type 1, not embedded: the program's standard
#     font file draws it),
#   a blue line in Helvetica that the tests leave alone.
# Needs Debian's python3 with python3-fonttools and fonts-dejavu-core.
# Run from this folder: /usr/bin/python3 make_textedit_fixture.py
import io

from fontTools import subset
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SUBSET_TEXT = "Subset TrueType line"


def subset_font(text):
    font = TTFont(DEJAVU)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    s = subset.Subsetter(options=options)
    s.populate(text=text)
    s.subset(font)
    out = io.BytesIO()
    font.save(out)
    font = TTFont(io.BytesIO(out.getvalue()))
    upem = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    widths = []
    for code in range(32, 127):
        name = cmap.get(code)
        widths.append(round(font["hmtx"][name][0] * 1000 / upem) if name else 0)
    return out.getvalue(), widths


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def main():
    ttf, widths = subset_font(SUBSET_TEXT)
    content = (b"BT 1 0 0 rg /F1 18 Tf 20 150 Td (" + SUBSET_TEXT.encode() + b") Tj ET\n"
               b"BT 0 0 0 rg /F2 18 Tf 20 100 Td (Type one line) Tj ET\n"
               b"BT 0 0 1 rg /F2 12 Tf 20 50 Td (Left alone) Tj ET\n")
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] "
        b"/Resources << /Font << /F1 5 0 R /F2 8 0 R >> >> /Contents 4 0 R >>",
        stream(b"", content),
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMEDIT+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + b" ".join(b"%d" % w for w in widths) + b"] /Encoding /WinAnsiEncoding "
        b"/FontDescriptor 6 0 R >>",
        b"<< /Type /FontDescriptor /FontName /QMEDIT+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
        b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
        stream(b"/Length1 %d" % len(ttf), ttf),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open("edit.pdf", "wb") as f:
        f.write(out)


main()
