#!/usr/bin/env python3
"""Writes the hand-made XPS packages of the XPS reading tests.

Each package is a zip file of XML parts written here as text; the only
binary parts are the tiny font of tests/data/fonts/quill-test.ttf (a square
glyph for 'A', our own) and a 4 x 2 PNG drawn here. Page sizes are in XPS
units (1/96 inch).

  outline.xps      three pages (816 x 1056, 96 x 192, 480 x 288), link
                   targets, a two-level outline and core properties with
                   entities
  text.xps         Glyphs runs: a plain font part, the same font obfuscated
                   (".odttf" under a GUID name), Indices clusters, a sideways
                   run, a rotated run, text outside the 16-bit range
  words.xps        real text: Glyphs runs of words, accents, punctuation,
                   Greek and Cyrillic in DejaVu Sans Mono (Debian's
                   fonts-dejavu-core, embedded as a font part)
  brushes.xps      a linear and a radial gradient, a tiled image brush, a
                   visual brush, nested clips that do not overlap, a
                   resource dictionary from another part
  hostile/*.xps    one hostile feature each (see HOSTILE below)
  many-pages.xps   40 pages of 300 small triangles each: a load that takes a
                   while, for what must wait for it
  no-resolution.xps  a 96 x 48 picture whose PNG names no resolution, filling
                   96 x 48 units (96 dpi, whatever the screen)
  nested-outline.xps  twelve outline entries of levels 1,1,1,1,2,3,3,2,3,3,2,1
                   in the form our XPS writer gives them; each title names
                   its place in the tree ("4.2.1")
  picture-sizes.xps  pictures whose natural size has a fraction (10 x 5
                   pixels at 144 dpi, 25 x 10 at 72 dpi), each viewbox its
                   natural size and each viewport the brushed rectangle
  text-lines.xps   one Glyphs element going on on a second line through
                   its glyph offsets, as our XPS writer writes such a run

Run: python3 make_xps_fixtures.py (in this folder); only the packages named
on the command line when there are any ("nested-outline text-lines").
"""
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = os.path.join(HERE, "..", "fonts", "quill-test.ttf")
NS = 'xmlns="http://schemas.microsoft.com/xps/2005/06"'
FIXED_REP = "http://schemas.microsoft.com/xps/2005/06/fixedrepresentation"
STRUCTURE = "http://schemas.microsoft.com/xps/2005/06/documentstructure"
CORE = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"
GUID = "0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0"

CONTENT_TYPES = """<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>
<Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/>
<Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>
<Default Extension="ttf" ContentType="application/vnd.ms-opentype"/>
<Default Extension="odttf" ContentType="application/vnd.ms-package.obfuscated-opentype"/>
<Default Extension="png" ContentType="image/png"/>
<Default Extension="xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>
</Types>"""


def package(path, pages, extra=None, core=None, link_targets=None, structure=None):
    """pages: list of (width, height, body markup). extra: more parts."""
    rels = ['<Relationship Id="R1" Type="%s" Target="/FixedDocumentSequence.fdseq"/>' % FIXED_REP]
    parts = {}
    if core is not None:
        rels.append('<Relationship Id="R2" Type="%s" Target="/docProps/core.xml"/>' % CORE)
        parts["docProps/core.xml"] = core
    parts["_rels/.rels"] = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                            + "".join(rels) + "</Relationships>")
    parts["FixedDocumentSequence.fdseq"] = (
        '<FixedDocumentSequence %s><DocumentReference Source="/Documents/1/FixedDocument.fdoc"/>'
        "</FixedDocumentSequence>" % NS)
    contents = []
    for i, (w, h, body) in enumerate(pages, 1):
        targets = ""
        if link_targets and i in link_targets:
            targets = ("<PageContent.LinkTargets>" + "".join(
                '<LinkTarget Name="%s"/>' % n for n in link_targets[i]) + "</PageContent.LinkTargets>")
        contents.append('<PageContent Source="Pages/%d.fpage" Width="%s" Height="%s">%s</PageContent>'
                        % (i, w, h, targets))
        parts["Documents/1/Pages/%d.fpage" % i] = (
            '<FixedPage Width="%s" Height="%s" %s xml:lang="en-US">%s</FixedPage>' % (w, h, NS, body))
    parts["Documents/1/FixedDocument.fdoc"] = "<FixedDocument %s>%s</FixedDocument>" % (NS, "".join(contents))
    if structure is not None:
        parts["Documents/1/_rels/FixedDocument.fdoc.rels"] = (
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="S1" Type="%s" Target="/Documents/1/Structure/DocStructure.struct"/>'
            "</Relationships>" % STRUCTURE)
        parts["Documents/1/Structure/DocStructure.struct"] = structure
    parts.update(extra or {})
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        for name, data in parts.items():
            z.writestr(name, data.encode("utf-8") if isinstance(data, str) else data)


def obfuscate(data, guid):
    digits = [c for c in guid if c in "0123456789abcdefABCDEF"]
    key = bytes(int(digits[2 * k] + digits[2 * k + 1], 16) for k in range(16))
    out = bytearray(data)
    for i in range(16):
        out[i] ^= key[15 - i]
        out[i + 16] ^= key[15 - i]
    return bytes(out)


def png(width, height, rows, dots_per_metre=3780):
    """rows: lists of (r, g, b) tuples; dots_per_metre None: no pHYs chunk."""
    raw = b"".join(b"\0" + b"".join(bytes(px) for px in row) for row in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    # 96 dpi: 3780 pixels per metre.
    phys = b"" if dots_per_metre is None else chunk(b"pHYs", struct.pack(">IIB", dots_per_metre, dots_per_metre, 1))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + phys + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def outline_package():
    core = ('<?xml version="1.0" encoding="UTF-8"?><coreProperties '
            'xmlns:dc="http://purl.org/dc/elements/1.1/">'
            "<dc:title>Fish &amp; Chips &#233;t&#xE9;</dc:title><dc:creator>A &lt;B&gt;</dc:creator>"
            "<dc:subject>Menus</dc:subject><keywords>food, fish</keywords>"
            "<dc:description>Three pages</dc:description><category>Test</category></coreProperties>")
    structure = ("<DocumentStructure><DocumentStructure.Outline><DocumentOutline>"
                 '<OutlineEntry OutlineLevel="1" Description="Start" OutlineTarget="../FixedDocument.fdoc#p1"/>'
                 '<OutlineEntry OutlineLevel="2" Description="Middle" OutlineTarget="../FixedDocument.fdoc#p2"/>'
                 '<OutlineEntry OutlineLevel="2" Description="End &amp; more" OutlineTarget="p3"/>'
                 '<OutlineEntry OutlineLevel="1" Description="Again" OutlineTarget="#p2"/>'
                 "</DocumentOutline></DocumentStructure.Outline></DocumentStructure>")
    red = '<Path Fill="#FF0000" Data="M 96,96 L 384,96 L 384,288 L 96,288 Z"/>'
    package(os.path.join(HERE, "outline.xps"),
            [(816, 1056, red), (96, 192, ""), (480, 288, red)],
            core=core, link_targets={1: ["p1"], 2: ["p2"], 3: ["p3"]}, structure=structure)


def text_package():
    font = open(FONT, "rb").read()
    odttf = "/Resources/%s.odttf" % GUID
    runs = [
        # A plain run: one inch em square (96 units), baseline at y 192.
        '<Glyphs FontUri="/Resources/quill.ttf" FontRenderingEmSize="96" OriginX="96" OriginY="192" '
        'Fill="#000000" UnicodeString="AAA"/>',
        # The obfuscated copy, relative to the page folder.
        '<Glyphs FontUri="../../../Resources/%s.odttf" FontRenderingEmSize="24" OriginX="96" OriginY="288" '
        'Fill="#000000" UnicodeString="BA"/>' % GUID,
        # Clusters: "fi" as one glyph (both characters kept), then
        # "x" as two glyphs, then a glyph id with its own advance.
        '<Glyphs FontUri="/Resources/quill.ttf" FontRenderingEmSize="24" OriginX="96" OriginY="384" '
        'Fill="#0000FF" UnicodeString="fixA" Indices="(2:1)1;(1:2)1,50;1;1,100"/>',
        # A rotated and mirrored run (size from the matrix, never 0).
        '<Glyphs FontUri="/Resources/quill.ttf" FontRenderingEmSize="20" OriginX="0" OriginY="0" '
        'RenderTransform="0,-1,-1,0,400,600" Fill="#00FF00" UnicodeString="AA"/>',
        # A character beyond the 16-bit range: two code units.
        '<Glyphs FontUri="/Resources/quill.ttf" FontRenderingEmSize="12" OriginX="96" OriginY="480" '
        'Fill="#000000" UnicodeString="A\U0001F600A"/>',
    ]
    package(os.path.join(HERE, "text.xps"), [(816, 1056, "".join(runs))],
            extra={"Resources/quill.ttf": font, odttf.lstrip("/"): obfuscate(font, GUID)})


DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
# The text of each run of words.xps, top to bottom (the test reads it back).
WORDS = [
    "Hello, world.",
    "Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e \u2014 \u00bd price",
    "Stra\u00dfe, \u00c6sop & \u0152uvre <3> \"quoted\"",
    "\u0391\u03b8\u03ae\u03bd\u03b1 \u041c\u043e\u0441\u043a\u0432\u0430",
    "(a+b)=c; 50% off!",
]


def words_package():
    from xml.sax.saxutils import quoteattr
    runs = "".join(
        '<Glyphs FontUri="/Resources/DejaVuSansMono.ttf" FontRenderingEmSize="20" OriginX="48" '
        'OriginY="%d" Fill="#000000" UnicodeString=%s/>' % (96 + 48 * i, quoteattr(text))
        for i, text in enumerate(WORDS))
    package(os.path.join(HERE, "words.xps"), [(816, 1056, runs)],
            extra={"Resources/DejaVuSansMono.ttf": open(DEJAVU, "rb").read()})


def brushes_package():
    image = png(4, 2, [[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)],
                       [(0, 0, 0), (255, 255, 0), (0, 255, 255), (255, 0, 255)]])
    dictionary = ('<ResourceDictionary %s xmlns:x="http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key">'
                  '<SolidColorBrush x:Key="half" Color="#FF00FF00" Opacity="0.5"/></ResourceDictionary>' % NS)
    body = (
        '<FixedPage.Resources><ResourceDictionary Source="../Resources/shared.dict"/></FixedPage.Resources>'
        # A linear gradient over a 192 x 96 box.
        '<Path Data="M 96,96 L 288,96 L 288,192 L 96,192 Z"><Path.Fill>'
        '<LinearGradientBrush MappingMode="Absolute" StartPoint="96,96" EndPoint="288,96">'
        '<LinearGradientBrush.GradientStops><GradientStop Color="#FF0000" Offset="0"/>'
        '<GradientStop Color="#0000FF" Offset="1"/></LinearGradientBrush.GradientStops>'
        "</LinearGradientBrush></Path.Fill></Path>"
        # A radial gradient in a circle.
        '<Path Data="M 384,144 A 48,48 0 1 1 480,144 A 48,48 0 1 1 384,144 Z"><Path.Fill>'
        '<RadialGradientBrush Center="432,144" GradientOrigin="432,144" RadiusX="48" RadiusY="48">'
        '<RadialGradientBrush.GradientStops><GradientStop Color="#FFFFFF" Offset="0"/>'
        '<GradientStop Color="#000000" Offset="1"/></RadialGradientBrush.GradientStops>'
        "</RadialGradientBrush></Path.Fill></Path>"
        # An image tiled three viewports wide and two high: six tiles.
        '<Path Data="M 96,288 L 288,288 L 288,352 L 96,352 Z"><Path.Fill>'
        '<ImageBrush ImageSource="../Resources/tile.png" Viewbox="0,0,4,2" ViewboxUnits="Absolute" '
        'Viewport="96,288,64,32" ViewportUnits="Absolute" TileMode="Tile"/></Path.Fill></Path>'
        # A visual brush drawing a blue square once.
        '<Path Data="M 384,288 L 480,288 L 480,384 L 384,384 Z"><Path.Fill>'
        '<VisualBrush Viewbox="0,0,10,10" ViewboxUnits="Absolute" Viewport="384,288,96,96" '
        'ViewportUnits="Absolute" TileMode="None"><VisualBrush.Visual>'
        '<Path Fill="#0000FF" Data="M 0,0 L 10,0 L 10,10 L 0,10 Z"/></VisualBrush.Visual></VisualBrush>'
        "</Path.Fill></Path>"
        # A keyed brush from the other part, at opacity 0.5.
        '<Path Fill="{StaticResource half}" Data="M 96,480 L 192,480 L 192,576 L 96,576 Z"/>'
        # Clips that do not overlap: the red square inside shows nowhere.
        '<Canvas Clip="M 0,700 L 100,700 L 100,800 L 0,800 Z">'
        '<Canvas Clip="M 600,700 L 700,700 L 700,800 L 600,800 Z">'
        '<Path Fill="#FF0000" Data="M 0,700 L 700,700 L 700,800 L 0,800 Z"/></Canvas></Canvas>'
    )
    package(os.path.join(HERE, "brushes.xps"), [(816, 1056, body)],
            extra={"Documents/1/Resources/tile.png": image, "Documents/1/Resources/shared.dict": dictionary})


# One hostile feature each; every package also has one ordinary red square,
# so a test sees that the rest of the page still loads.
SQUARE = '<Path Fill="#FF0000" Data="M 10,10 L 50,10 L 50,50 L 10,50 Z"/>'
KEY_NS = 'xmlns:x="http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key"'


def hostile_packages():
    out = os.path.join(HERE, "hostile")
    # A part named with ".." and no "/", and one such FontUri.
    package(os.path.join(out, "dotdot.xps"),
            [(200, 200, SQUARE + '<Glyphs FontUri="..font.ttf" FontRenderingEmSize="12" OriginX="1" '
                                 'OriginY="20" Fill="#000000" UnicodeString="A"/>'),
             (200, 200, SQUARE)],
            extra={"..font.ttf": open(FONT, "rb").read()})
    # A dictionary whose Source names itself.
    package(os.path.join(out, "self-dictionary.xps"),
            [(200, 200, '<FixedPage.Resources><ResourceDictionary Source="self.dict"/></FixedPage.Resources>'
                        + SQUARE)],
            extra={"Documents/1/Pages/self.dict": '<ResourceDictionary %s Source="self.dict"/>' % NS})
    # A visual brush whose visual is filled with that brush.
    package(os.path.join(out, "self-visual.xps"),
            [(200, 200, '<FixedPage.Resources><ResourceDictionary %s>'
                        '<VisualBrush x:Key="v" Viewbox="0,0,10,10" Viewport="0,0,10,10" TileMode="Tile" '
                        'ViewboxUnits="Absolute" ViewportUnits="Absolute">'
                        '<VisualBrush.Visual><Path Fill="{StaticResource v}" Data="M 0,0 L 10,0 L 10,10 Z"/>'
                        "</VisualBrush.Visual></VisualBrush></ResourceDictionary></FixedPage.Resources>"
                        % KEY_NS + SQUARE
                        + '<Path Fill="{StaticResource v}" Data="M 0,0 L 200,0 L 200,200 L 0,200 Z"/>')])
    # A cluster that asks for a billion glyphs, and Indices text that no rule
    # takes.
    package(os.path.join(out, "glyph-cluster.xps"),
            [(200, 200, SQUARE + '<Glyphs FontUri="/quill.ttf" FontRenderingEmSize="12" OriginX="1" OriginY="20" '
                                 'Fill="#000000" UnicodeString="AB" Indices="(1:1000000000)"/>'
                                 '<Glyphs FontUri="/quill.ttf" FontRenderingEmSize="12" OriginX="1" OriginY="40" '
                                 'Fill="#000000" UnicodeString="AB" Indices="xyz!!(1:2)?"/>')],
            extra={"quill.ttf": open(FONT, "rb").read()})
    # A gradient filling a clip far larger than the page.
    package(os.path.join(out, "huge-gradient.xps"),
            [(200, 200, SQUARE + '<Path Data="M -100000000,-100000000 L 100000000,-100000000 '
                                 'L 100000000,100000000 L -100000000,100000000 Z"><Path.Fill>'
                                 '<LinearGradientBrush StartPoint="0,0" EndPoint="200,0">'
                                 '<LinearGradientBrush.GradientStops><GradientStop Color="#000000" Offset="0"/>'
                                 '<GradientStop Color="#FFFFFF" Offset="1"/></LinearGradientBrush.GradientStops>'
                                 "</LinearGradientBrush></Path.Fill></Path>")])
    # A tiling brush with tiny tiles over a huge area, and one with a
    # singular transform.
    package(os.path.join(out, "many-tiles.xps"),
            [(200, 200, SQUARE + '<Path Data="M 0,0 L 200,0 L 200,200 L 0,200 Z"><Path.Fill>'
                                 '<VisualBrush Viewbox="0,0,1,1" Viewport="0,0,0.02,0.02" TileMode="Tile" '
                                 'ViewboxUnits="Absolute" ViewportUnits="Absolute"><VisualBrush.Visual>'
                                 '<Path Fill="#000000" Data="M 0,0 L 1,0 L 1,1 Z"/></VisualBrush.Visual>'
                                 "</VisualBrush></Path.Fill></Path>"
                                 '<Path Data="M 0,0 L 200,0 L 200,200 L 0,200 Z"><Path.Fill>'
                                 '<VisualBrush Viewbox="0,0,1,1" Viewport="0,0,1,1" TileMode="Tile" '
                                 'Transform="0,0,0,0,0,0"><VisualBrush.Visual>'
                                 '<Path Fill="#000000" Data="M 0,0 L 1,0 L 1,1 Z"/></VisualBrush.Visual>'
                                 "</VisualBrush></Path.Fill></Path>")])
    # Canvases nested far deeper than any page needs.
    deep = "<Canvas>" * 5000 + SQUARE + "</Canvas>" * 5000
    package(os.path.join(out, "deep-canvas.xps"), [(200, 200, SQUARE + deep)])
    # A zero-size page between two good ones, and a negative one.
    package(os.path.join(out, "zero-page.xps"),
            [(200, 100, SQUARE), (0, 0, SQUARE), (-5, 100, SQUARE), (100, 200, SQUARE)])
    # Gradients that divide by zero: radius 0, two stops at offset 0.
    package(os.path.join(out, "degenerate-gradients.xps"),
            [(200, 200, SQUARE + '<Path Data="M 0,100 L 100,100 L 100,200 L 0,200 Z"><Path.Fill>'
                                 '<RadialGradientBrush Center="50,150" GradientOrigin="50,150" RadiusX="0" '
                                 'RadiusY="10"><RadialGradientBrush.GradientStops>'
                                 '<GradientStop Color="#000000" Offset="0"/><GradientStop Color="#FFFFFF" '
                                 'Offset="1"/></RadialGradientBrush.GradientStops></RadialGradientBrush>'
                                 "</Path.Fill></Path>"
                                 '<Path Data="M 100,100 L 200,100 L 200,200 L 100,200 Z"><Path.Fill>'
                                 '<LinearGradientBrush StartPoint="100,0" EndPoint="200,0">'
                                 '<LinearGradientBrush.GradientStops><GradientStop Color="#FF0000" Offset="0"/>'
                                 '<GradientStop Color="#0000FF" Offset="0"/></LinearGradientBrush.GradientStops>'
                                 "</LinearGradientBrush></Path.Fill></Path>")])


def waiting_packages():
    squares = "".join('<Path Fill="#%02X4080" Data="M %d,%d L %d,%d L %d,%d Z"/>'
                      % (i % 256, 10 + i % 20 * 36, 10 + i // 20 * 50, 40 + i % 20 * 36, 10 + i // 20 * 50,
                         25 + i % 20 * 36, 50 + i // 20 * 50) for i in range(300))
    package(os.path.join(HERE, "many-pages.xps"), [(816, 1056, squares)] * 40)
    rows = [[((x * 5) % 256, (y * 5) % 256, 128) for x in range(96)] for y in range(48)]
    body = ('<Path Data="M 0,0 L 96,0 L 96,48 L 0,48 Z"><Path.Fill>'
            '<ImageBrush ImageSource="/Resources/plain.png" Viewbox="0,0,96,48" ViewboxUnits="Absolute" '
            'Viewport="0,0,96,48" ViewportUnits="Absolute" TileMode="None"/></Path.Fill></Path>')
    package(os.path.join(HERE, "no-resolution.xps"), [(192, 96, body)],
            extra={"Resources/plain.png": png(96, 48, rows, None)})


OUTLINE_LEVELS = [1, 1, 1, 1, 2, 3, 3, 2, 3, 3, 2, 1]


def nested_outline_package():
    entries = []
    place = []
    for level in OUTLINE_LEVELS:
        del place[level:]
        if len(place) < level:
            place.append(0)
        place[-1] += 1
        page = (len(entries) % 3) + 1
        entries.append('<OutlineEntry OutlineLevel="%d" Description="%s"\n'
                       'OutlineTarget="../FixedDocument.fdoc#PG_%d_LNK_%d"/>'
                       % (level, ".".join(str(n) for n in place), page, page))
    structure = ("<DocumentStructure><DocumentStructure.Outline><DocumentOutline xml:lang=\"und\">"
                 + "".join(entries) + "</DocumentOutline></DocumentStructure.Outline></DocumentStructure>")
    box = '<Path Fill="#000080" Data="M 96,96 L 192,96 L 192,192 L 96,192 Z"/>'
    package(os.path.join(HERE, "nested-outline.xps"), [(816, 1056, box)] * 3,
            link_targets={n: ["PG_%d_LNK_%d" % (n, n)] for n in (1, 2, 3)}, structure=structure)


def picture_sizes_package():
    def brushed(source, natural, area):
        x, y, w, h = area
        return ('<Path Data="M %g,%g L %g,%g L %g,%g L %g,%g Z"><Path.Fill>'
                '<ImageBrush ImageSource="%s" Viewbox="0,0,%s" ViewboxUnits="Absolute" '
                'Viewport="%g,%g,%g,%g" ViewportUnits="Absolute" TileMode="None"/></Path.Fill></Path>'
                % (x, y, x + w, y, x + w, y + h, x, y + h, source, natural, x, y, w, h))
    small = [[(255, 0, 0)] * 10 for _ in range(5)]
    wide = [[(0, 0, 255)] * 25 for _ in range(10)]
    body = (brushed("/Resources/144dpi.png", "6.66667,3.33333", (96, 96, 192, 96))
            + brushed("/Resources/72dpi.png", "33.3333,13.3333", (96, 288, 300, 120)))
    package(os.path.join(HERE, "picture-sizes.xps"), [(816, 1056, body)],
            extra={"Resources/144dpi.png": png(10, 5, small, 5669),
                   "Resources/72dpi.png": png(25, 10, wide, 2835)})


def text_lines_package():
    font = open(FONT, "rb").read()
    # "One" on the baseline, then "Two" 1.2 em lower from the run's start:
    # the pen does not step back, the offsets move each glyph of the second
    # line there (hundredths of the em).
    run = ('<Glyphs FontUri="/Resources/quill.ttf" FontRenderingEmSize="20" OriginX="96" OriginY="192" '
           'Fill="#000000" UnicodeString="OneTwo" '
           'Indices="1,60;1,60;1,0;1,60,-120,-120;1,60,-120,-120;1,0,-120,-120"/>')
    package(os.path.join(HERE, "text-lines.xps"), [(816, 1056, run)], extra={"Resources/quill.ttf": font})


MAKERS = {
    "outline": lambda: outline_package(),
    "text": lambda: text_package(),
    "words": lambda: words_package(),
    "brushes": lambda: brushes_package(),
    "hostile": lambda: hostile_packages(),
    "waiting": lambda: waiting_packages(),
    "nested-outline": lambda: nested_outline_package(),
    "picture-sizes": lambda: picture_sizes_package(),
    "text-lines": lambda: text_lines_package(),
}


if __name__ == "__main__":
    import sys
    for name in sys.argv[1:] or list(MAKERS):
        MAKERS[name]()
