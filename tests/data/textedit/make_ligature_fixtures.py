#!/usr/bin/python3
# Fixtures of the in-place editing tests on runs drawn with ligature glyphs
# and on a font that has no name of its own.
#   ligatures-type1.pdf  two lines, each in an embedded Type 1 subset made by
#                        ghostscript's pdfwrite, the ligatures shown by their
#                        glyph names:
#       "Of the difference. It uses some strategies to fit a flat little picture"
#           Nimbus Roman: a single "f" (in "Of") and the ff, fi and fl
#           ligatures after it
#       "The coffee in the office flows"
#           Nimbus Sans: the ff, ffi and fl ligatures and no single "f"
#   nameless-truetype.pdf  the line "Nameless TrueType line" in an embedded
#                        TrueType subset of DejaVu Sans whose name table is
#                        left out, as some producers write them: the font is
#                        known only by the name the file gives it
#                        (/BaseFont /QMNAME+DejaVuSans)
# Needs ghostscript, qpdf, Debian's python3 with python3-fonttools and
# fonts-dejavu-core. Run from this folder: /usr/bin/python3 make_ligature_fixtures.py
import io
import os
import subprocess

from fontTools import subset
from fontTools.ttLib import TTFont

SIZE = 18
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# Each line: font, baseline, and what it shows: text shown as it is, or "/name"
# for a glyph shown by its name.
TYPE1_LINES = [
    ("NimbusRoman-Regular", 150,
     ["Of the di", "/ff", "erence. It uses some strategies to ", "/fi", "t a ", "/fl", "at little picture"]),
    ("NimbusSans-Regular", 100,
     ["The co", "/ff", "ee in the o", "/ffi", "ce ", "/fl", "ows"]),
]
NAMELESS_LINE = "Nameless TrueType line"


def ps_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def ligatures_page():
    ps = ["%!PS", "<< /PageSize [560 200] >> setpagedevice"]
    for font, y, shown in TYPE1_LINES:
        ps.append("/%s findfont %d scalefont setfont" % (font, SIZE))
        ps.append("20 %d moveto" % y)
        for item in shown:
            ps.append(item + " glyphshow" if item.startswith("/") else ps_string(item) + " show")
    ps.append("showpage")
    with open("ligatures-type1.ps", "w") as f:
        f.write("\n".join(ps) + "\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-dCompatibilityLevel=1.1", "-sOutputFile=ligatures-type1.raw.pdf", "ligatures-type1.ps"],
                   check=True)
    # A document ID made from the content rather than the clock.
    subprocess.run(["qpdf", "--deterministic-id", "ligatures-type1.raw.pdf", "ligatures-type1.pdf"], check=True)
    os.remove("ligatures-type1.raw.pdf")
    os.remove("ligatures-type1.ps")


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write_pdf(path, objs):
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
    with open(path, "wb") as f:
        f.write(pdf)


def nameless_truetype_page():
    font = TTFont(DEJAVU)
    options = subset.Options()
    options.layout_features = []
    options.notdef_outline = True
    s = subset.Subsetter(options=options)
    s.populate(text=NAMELESS_LINE)
    s.subset(font)
    del font["name"]
    out = io.BytesIO()
    font.save(out)
    ttf = out.getvalue()
    font = TTFont(io.BytesIO(ttf))
    upem = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    widths = []
    for code in range(32, 127):
        name = cmap.get(code)
        widths.append(round(font["hmtx"][name][0] * 1000 / upem) if name else 0)
    content = b"BT /F1 %d Tf 20 100 Td (%s) Tj ET\n" % (SIZE, NAMELESS_LINE.encode())
    write_pdf("nameless-truetype.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 560 200] "
        b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        stream(b"", content),
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMNAME+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + b" ".join(b"%d" % w for w in widths) + b"] /Encoding /WinAnsiEncoding "
        b"/FontDescriptor 6 0 R >>",
        b"<< /Type /FontDescriptor /FontName /QMNAME+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
        b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
        stream(b"/Length1 %d" % len(ttf), ttf),
    ])


ligatures_page()
nameless_truetype_page()
