#!/usr/bin/python3
# Fixtures of the in-place editing tests on lines whose words are placed
# apart rather than spaced by a space glyph, as TeX and many producers write
# them. Each page holds the same two lines:
#     "In this license document the following terms are used:"
#     "To use the features of"
# the words apart by TJ adjustments, and the font has no space glyph.
#   words-type1.pdf     an embedded Type 1 subset (FontFile) of Nimbus Roman,
#                       made by ghostscript's pdfwrite from PostScript that
#                       shows each word at its own place
#   words-truetype.pdf  an embedded TrueType subset (FontFile2) of DejaVu
#                       Sans holding only the letters of the lines
# Neither font holds an "X".
# Needs ghostscript, qpdf, Debian's python3 with python3-fonttools and
# fonts-dejavu-core. Run from this folder: /usr/bin/python3 make_words_fixtures.py
import io
import os
import subprocess

from fontTools import subset
from fontTools.ttLib import TTFont

LINES = [("In this license document the following terms are used:", 150),
         ("To use the features of", 100)]
SIZE = 18
# Word gap in thousandths of an em.
GAP = 300
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def type1_page():
    # Each word shown at a place of its own: pdfwrite joins them into TJ
    # arrays and subsets the font to the letters shown (no space).
    ps = ["%!PS", "<< /PageSize [560 200] >> setpagedevice",
          "/NimbusRoman-Regular findfont %d scalefont setfont" % SIZE]
    for text, y in LINES:
        ps.append("20 %d moveto" % y)
        for word in text.split(" "):
            ps.append("(%s) show currentpoint exch %g add exch moveto" % (word, GAP * SIZE / 1000.0))
    ps.append("showpage")
    with open("words-type1.ps", "w") as f:
        f.write("\n".join(ps) + "\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-dCompatibilityLevel=1.1", "-sOutputFile=words-type1.raw.pdf", "words-type1.ps"],
                   check=True)
    # A document ID made from the content rather than the clock.
    subprocess.run(["qpdf", "--deterministic-id",
                    "words-type1.raw.pdf", "words-type1.pdf"], check=True)
    os.remove("words-type1.raw.pdf")
    os.remove("words-type1.ps")


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def truetype_page():
    letters = "".join(sorted(set("".join(t for t, _ in LINES)) - {" "}))
    font = TTFont(DEJAVU)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    s = subset.Subsetter(options=options)
    s.populate(text=letters)
    s.subset(font)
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
    content = b"BT /F1 %d Tf\n" % SIZE
    first = True
    for text, y in LINES:
        parts = b" ".join(b"(%s) -%d" % (w.encode(), GAP) for w in text.split(" "))
        content += (b"20 %d Td " % y if first else b"0 %d Td " % (y - LINES[0][1])) + b"[" + parts + b"] TJ\n"
        first = False
    content += b"ET\n"
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 560 200] "
        b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        stream(b"", content),
        b"<< /Type /Font /Subtype /TrueType /BaseFont /QMWORD+DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/Widths [" + b" ".join(b"%d" % w for w in widths) + b"] /Encoding /WinAnsiEncoding "
        b"/FontDescriptor 6 0 R >>",
        b"<< /Type /FontDescriptor /FontName /QMWORD+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
        b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
        stream(b"/Length1 %d" % len(ttf), ttf),
    ]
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
    with open("words-truetype.pdf", "wb") as f:
        f.write(pdf)


type1_page()
truetype_page()
