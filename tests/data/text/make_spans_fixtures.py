#!/usr/bin/python3
# Text laid out as a web browser prints it (see make.sh): the page flipped
# ("1 0 0 -1 0 H cm") and clipped, each text object under a mirrored text
# matrix, the
# glyphs of a script shaped by the program that made the file, not by the
# font's own reading:
#   spans-devanagari.pdf  Lohit Devanagari: "नमस्ते दुनिया कर्म", each cluster
#                         whose glyphs do not read as its letters (a virama
#                         cluster, the i-matra drawn before its consonant) in
#                         a /Span with its /ActualText, one word also inside
#                         an outer span with /Lang and /E
#   spans-hebrew.pdf      DejaVu Sans: pointed Hebrew "שָׁלוֹם עוֹלָם", glyphs
#                         in the order they are seen (left to right), each
#                         letter with its points in a span with its
#                         /ActualText
#   placed-arabic.pdf     DejaVu Sans: five Arabic words in presentation forms,
#                         each glyph placed by its own text matrix, right to
#                         left in the order they are read; the ToUnicode maps
#                         each form to its letter and the space glyph to U+0020
# Needs Debian's python3 with python3-fonttools, fonts-dejavu-core and
# fonts-lohit-deva.
import io
import unicodedata
import zlib

from fontTools import subset
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LOHIT = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"
WIDTH, HEIGHT = 400, 120
SIZE = 24


def stream(entries, data):
    data = zlib.compress(data)
    return b"<< " + entries + b" /Filter /FlateDecode /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def utf16(text):
    return b"<FEFF" + text.encode("utf-16-be").hex().upper().encode() + b">"


class Font:
    """A TrueType subset of `path` holding the glyphs of `chars`, shown as a
    Type0 font with Identity-H; `reads` gives a glyph's ToUnicode text
    (its character unless told otherwise)."""

    def __init__(self, path, chars, reads=None):
        options = subset.Options()
        options.notdef_outline = True
        options.name_IDs = ["*"]
        options.layout_features = []
        options.drop_tables += ["GSUB", "GPOS", "GDEF"]
        font = TTFont(path, recalcTimestamp=False)
        names = font.getBestCmap()
        sub = subset.Subsetter(options)
        sub.populate(unicodes=[ord(c) for c in chars])
        sub.subset(font)
        buf = io.BytesIO()
        font.save(buf)
        self.data = buf.getvalue()
        order = font.getGlyphOrder()
        scale = 1000.0 / font["head"].unitsPerEm
        self.gid = {}
        self.width = {}
        for c in chars:
            name = names[ord(c)]
            self.gid[c] = order.index(name)
            self.width[c] = round(font["hmtx"][name][0] * scale)
        reads = reads or {}
        self.tounicode = {}
        for c in chars:
            self.tounicode.setdefault(self.gid[c], reads.get(c, c))
        self.name = font["name"].getDebugName(6).encode()

    def objects(self, first):
        """The Type0 font, its CID font, descriptor, program and ToUnicode,
        numbered from `first`."""
        n = first
        widths = b" ".join(b"%d [%d]" % (self.gid[c], w) for c, w in sorted(self.width.items()))
        lines = b"\n".join(b"<%04X> " % g + utf16(t).replace(b"<FEFF", b"<") for g, t in sorted(self.tounicode.items()))
        cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                b"/CMapName /Subset-UCS def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                b"%d beginbfchar\n" % len(self.tounicode) + lines
                + b"\nendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n")
        base = b"/QMSPAN+" + self.name
        return [
            b"<< /Type /Font /Subtype /Type0 /BaseFont " + base + b" /Encoding /Identity-H "
            b"/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>" % (n + 1, n + 4),
            b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + base
            + b" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
            b"/FontDescriptor %d 0 R /CIDToGIDMap /Identity /DW 1000 /W [" % (n + 2) + widths + b"] >>",
            b"<< /Type /FontDescriptor /FontName " + base + b" /Flags 4 /FontBBox [-500 -500 1500 1200] "
            b"/ItalicAngle 0 /Ascent 1000 /Descent -300 /CapHeight 700 /StemV 80 /FontFile2 %d 0 R >>" % (n + 3),
            stream(b"/Length1 %d" % len(self.data), self.data),
            stream(b"", cmap),
        ]


def write(name, content, font):
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 5 0 R >> >> "
            b"/Contents 4 0 R >>" % (WIDTH, HEIGHT),
            stream(b"", content)]
    objs += font.objects(5)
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


def page_start():
    # The browser's page: y runs down, text matrices mirror it back; its
    # content is clipped to the part of the page it lays out.
    return b"1 0 0 -1 0 %d cm\n10 10 %d %d re W n\n0 0 0 rg\n" % (HEIGHT, WIDTH - 20, HEIGHT - 20)


def devanagari():
    # Clusters in reading order: (glyphs in drawing order, the text they
    # stand for when it is not what the glyphs read).
    words = [
        [("न", None), ("म", None), ("स्ते", "स्ते")],
        [("दु", None), ("िन", "नि"), ("या", None)],
        [("क", None), ("र्म", "र्म")],
    ]
    chars = "नमस्तेदुियाकर् "
    font = Font(LOHIT, chars)
    body = b"BT\n/F1 %d Tf\n1 0 0 -1 20 60 Tm\n" % SIZE
    for w, word in enumerate(words):
        if w == 2:
            body += b"/Span << /Lang (hi-IN) /E (karma) >> BDC\n"
        for glyphs, actual in word:
            codes = b"<" + b"".join(b"%04X" % font.gid[c] for c in glyphs) + b"> Tj\n"
            if actual:
                body += b"/Span << /ActualText " + utf16(actual) + b" >> BDC\n" + codes + b"EMC\n"
            else:
                body += codes
        if w == 2:
            body += b"EMC\n"
        if w + 1 < len(words):
            body += b"<%04X> Tj\n" % font.gid[" "]
    body += b"ET\n"
    write("spans-devanagari.pdf", page_start() + body, font)


def hebrew():
    # Each cluster: its letter and points; drawn left to right on the page,
    # so the last cluster read comes first.
    words = [["שָׁ", "ל", "וֹ", "ם"], ["עוֹ", "לָ", "ם"]]
    chars = "שָׁלוֹםע "
    font = Font(DEJAVU, chars)
    body = b"BT\n/F1 %d Tf\n" % SIZE
    x = 20.0
    seen = []
    for w, word in enumerate(words):
        seen += [c for c in word]
        if w + 1 < len(words):
            seen.append(" ")
    for cluster in reversed(seen):
        base = cluster[0]
        advance = font.width[base] * SIZE / 1000.0
        body += b"1 0 0 -1 %.2f 60 Tm\n" % x
        if len(cluster) > 1:
            body += b"/Span << /ActualText " + utf16(cluster) + b" >> BDC\n"
        # The points sit over or under their letter, drawn after it.
        body += b"<%04X> Tj\n" % font.gid[base]
        for mark in cluster[1:]:
            body += b"1 0 0 -1 %.2f 60 Tm <%04X> Tj\n" % (x + advance / 2, font.gid[mark])
        if len(cluster) > 1:
            body += b"EMC\n"
        x += advance
    body += b"ET\n"
    write("spans-hebrew.pdf", page_start() + body, font)


RIGHT_JOINING = set("اأإآدذرزوةى")


def arabic_forms(word):
    """Each letter of `word` in its presentation form, as it joins its
    neighbours."""
    forms = []
    for i, c in enumerate(word):
        before = i > 0 and word[i - 1] not in RIGHT_JOINING
        after = i + 1 < len(word)
        can_join_after = c not in RIGHT_JOINING
        name = unicodedata.name(c)
        if before and after and can_join_after:
            kind = "MEDIAL"
        elif before:
            kind = "FINAL"
        elif after and can_join_after:
            kind = "INITIAL"
        else:
            kind = "ISOLATED"
        try:
            forms.append(unicodedata.lookup(name + " " + kind + " FORM"))
        except KeyError:
            forms.append(unicodedata.lookup(name + " ISOLATED FORM"))
    return forms


def arabic():
    words = ["مرحبا", "بكم", "في", "هذا", "العالم"]
    shaped = [arabic_forms(w) for w in words]
    reads = {}
    for word, forms in zip(words, shaped):
        for letter, form in zip(word, forms):
            reads[form] = letter
    chars = "".join(sorted({f for forms in shaped for f in forms})) + " "
    font = Font(DEJAVU, chars, reads)
    body = b"BT\n/F1 %d Tf\n" % SIZE
    x = WIDTH - 20.0
    for w, forms in enumerate(shaped):
        glyphs = list(forms) + ([" "] if w + 1 < len(shaped) else [])
        for g in glyphs:
            x -= font.width[g] * SIZE / 1000.0
            body += b"1 0 0 -1 %.2f 60 Tm <%04X> Tj\n" % (x, font.gid[g])
    body += b"ET\n"
    write("placed-arabic.pdf", page_start() + body, font)


devanagari()
hebrew()
arabic()
