#!/usr/bin/python3
"""Writes files shaped as office suites, Cairo and Ghostscript write them,
for the checks of what a save keeps of them. Run from this folder with
Debian's python3 (python3-fonttools) and fonts-dejavu-core installed:
/usr/bin/python3 make.py

  slides.pdf  slides of 793.70 x 446.46 pt (a fraction of a point each way)
              whose background is an axial shading:
              page 1  "sh" clipped to the page's rectangle
              page 2  the page's rectangle filled with a shading pattern
              page 3  "sh" with no clip of its own: it fills the page
              page 4  page 1 turned by /Rotate 90
              page 5  page 1 turned by /Rotate 270
  nameless-fonts.pdf  two lines in embedded TrueType subsets whose name
              tables are left out, as Cairo writes them: the fonts are known
              only by the names the file gives them
              /F1  a simple TrueType font, /QEBAAA+DejaVuSerif
              /F2  a CIDFontType2 under a Type0 font,
                   /QEBAAB+DejaVuSansCondensed-BoldOblique
  xmp-dates.pdf  a page with /Info dates in UTC (D:...Z) and an XMP packet
              that gives them with their zone, "Z"
"""
import io

from fontTools import subset
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
WIDTH, HEIGHT = b"793.7", b"446.46"


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write_pdf(path, objects, info=None):
    """objects[0] is the catalog; info, when given, is the number of the
    information dictionary."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    trailer = b"/Size %d /Root 1 0 R" % (len(objects) + 1)
    if info:
        trailer += b" /Info %d 0 R" % info
    out += b"trailer\n<< " + trailer + b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    with open(path, "wb") as f:
        f.write(out)


def slides():
    shading = (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 " + WIDTH + b" " + HEIGHT + b"] "
               b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0.1 0.3 0.8] /C1 [0.9 0.5 0.1] /N 1 >> "
               b"/Extend [true true] >>")
    page_rect = b"0 0 " + WIDTH + b" " + HEIGHT + b" re"
    clipped = b"q " + page_rect + b" W n /Sh0 sh Q\n"
    pages = [
        (clipped, b""),
        (b"/Pattern cs /P0 scn " + page_rect + b" f\n", b""),
        (b"/Sh0 sh\n", b""),
        (clipped, b" /Rotate 90"),
        (clipped, b" /Rotate 270"),
    ]
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [%s] /Count %d >>", shading,
               b"<< /PatternType 2 /Shading 3 0 R >>"]
    kids = []
    for content, extra in pages:
        objects.append(stream(b"", content))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + WIDTH + b" " + HEIGHT + b"]"
                       b" /Resources << /Shading << /Sh0 3 0 R >> /Pattern << /P0 4 0 R >> >>"
                       b" /Contents %d 0 R" % (len(objects)) + extra + b" >>")
        kids.append(len(objects))
    objects[1] = objects[1] % (b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    write_pdf("slides.pdf", objects)


def nameless_subset(file_name, text):
    """A TrueType subset of a DejaVu font holding the glyphs of text, its
    name table left out; with the font read back."""
    font = TTFont(DEJAVU + file_name)
    options = subset.Options()
    options.layout_features = []
    options.notdef_outline = True
    options.glyph_names = False
    s = subset.Subsetter(options=options)
    s.populate(text=text)
    s.subset(font)
    del font["name"]
    out = io.BytesIO()
    font.save(out)
    ttf = out.getvalue()
    return ttf, TTFont(io.BytesIO(ttf))


def descriptor(name, font, file_number):
    head = font["head"]
    s = 1000.0 / head.unitsPerEm
    box = b" ".join(b"%d" % round(v * s) for v in (head.xMin, head.yMin, head.xMax, head.yMax))
    return (b"<< /Type /FontDescriptor /FontName /" + name + b" /Flags 32 /FontBBox [" + box + b"] "
            b"/ItalicAngle 0 /Ascent %d /Descent %d /CapHeight 700 /StemV 80 /FontFile2 %d 0 R >>"
            % (round(font["hhea"].ascent * s), round(font["hhea"].descent * s), file_number))


def nameless_fonts():
    serif_line, sans_line = "Serif without a name table", "Sans without a name table"
    serif, serif_font = nameless_subset("DejaVuSerif.ttf", serif_line)
    sans, sans_font = nameless_subset("DejaVuSansCondensed-BoldOblique.ttf", sans_line)

    serif_name, sans_name = b"QEBAAA+DejaVuSerif", b"QEBAAB+DejaVuSansCondensed-BoldOblique"
    upem = serif_font["head"].unitsPerEm
    cmap = serif_font.getBestCmap()
    widths = [round(serif_font["hmtx"][cmap[c]][0] * 1000 / upem) if c in cmap else 0 for c in range(32, 127)]
    # The CID font shows glyph ids (Identity-H over Identity CIDToGIDMap).
    order = sans_font.getGlyphOrder()
    sans_cmap = sans_font.getBestCmap()
    gids = [order.index(sans_cmap[ord(c)]) for c in sans_line]
    sans_upem = sans_font["head"].unitsPerEm
    cid_widths = b" ".join(b"%d [%d]" % (g, round(sans_font["hmtx"][order[g]][0] * 1000 / sans_upem))
                           for g in sorted(set(gids)))
    content = (b"BT /F1 18 Tf 20 110 Td (" + serif_line.encode() + b") Tj ET\n"
               b"BT /F2 18 Tf 20 60 Td <" + b"".join(b"%04X" % g for g in gids) + b"> Tj ET\n")
    to_unicode = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo "
                  b"<< /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def "
                  b"/CMapType 2 def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n")
    pairs = sorted({(g, ord(c)) for g, c in zip(gids, sans_line)})
    to_unicode += b"%d beginbfchar\n" % len(pairs)
    to_unicode += b"".join(b"<%04X> <%04X>\n" % p for p in pairs)
    to_unicode += b"endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n"
    write_pdf("nameless-fonts.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 160] "
        b"/Resources << /Font << /F1 5 0 R /F2 8 0 R >> >> /Contents 4 0 R >>",
        stream(b"", content),
        b"<< /Type /Font /Subtype /TrueType /BaseFont /" + serif_name + b" /FirstChar 32 /LastChar 126 "
        b"/Widths [" + b" ".join(b"%d" % w for w in widths) + b"] /Encoding /WinAnsiEncoding "
        b"/FontDescriptor 6 0 R >>",
        descriptor(serif_name, serif_font, 7),
        stream(b"/Length1 %d" % len(serif), serif),
        b"<< /Type /Font /Subtype /Type0 /BaseFont /" + sans_name + b" /Encoding /Identity-H "
        b"/DescendantFonts [9 0 R] /ToUnicode 12 0 R >>",
        b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + sans_name + b" "
        b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
        b"/FontDescriptor 10 0 R /CIDToGIDMap /Identity /W [" + cid_widths + b"] >>",
        descriptor(sans_name, sans_font, 11),
        stream(b"/Length1 %d" % len(sans), sans),
        stream(b"", to_unicode),
    ])


def xmp_dates():
    packet = b"""<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/">
   <xmp:CreateDate>2026-12-18T03:54:36Z</xmp:CreateDate>
   <xmp:ModifyDate>2026-12-18T03:54:36Z</xmp:ModifyDate>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>"""
    write_pdf("xmp-dates.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
        stream(b"", b"0 0 1 rg 20 20 160 60 re f\n"),
        stream(b"/Type /Metadata /Subtype /XML", packet),
        b"<< /Title (Dates in UTC) /Producer (make.py) "
        b"/CreationDate (D:20261218035436Z) /ModDate (D:20261218035436Z) >>",
    ], info=6)


slides()
nameless_fonts()
xmp_dates()
