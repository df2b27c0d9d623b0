#!/usr/bin/python3
# Text fixtures whose words are placed rather than spaced. Run from this
# folder (make.sh runs it): /usr/bin/python3 make_textflow_fixtures.py
# Needs Debian's python3 with python3-fonttools and fonts-urw-base35 (the
# glyph outlines are taken from Nimbus Roman).
#
#   texstyle.pdf  a page as TeX writes it: two embedded CFF fonts (Type1C)
#                 with /Differences and no ToUnicode; words apart by TJ
#                 kerning and by separate runs on one line, never by a space
#                 glyph; fi and fl ligatures at codes 12 and 13; a visible-
#                 space glyph at code 32; a math italic letter named u1D44E
#                 (past U+FFFF); a symbol whose name has no Unicode value
#                 (as in the AMS symbol fonts), which readers give no text
#   type3text.pdf a Type 3 font whose /CharProcs draw Nimbus Roman letters
#                 as paths (d1 glyphs, one d0 glyph), text from the glyph
#                 names; one line spaced by a space glyph, one by kerning
import io
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont

URW = "/usr/share/fonts/opentype/urw-base35/"
# The symbol's name is in neither glyph list (checked by the generator of
# the glyph tables: it stays unknown).
SYMBOL_NAME = "boxdotmsam"


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write(name, content, resources, objs_more, size):
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << %s >> /Contents 4 0 R >>"
            % (size[0], size[1], resources),
            stream(b"", content)]
    objs += objs_more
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


def outlines(path, names):
    # name -> (recording of the outline, advance) from an OpenType CFF font.
    font = TTFont(path)
    glyphs = font.getGlyphSet()
    out = {}
    for n in names:
        pen = RecordingPen()
        glyphs[n].draw(pen)
        out[n] = (pen, glyphs[n].width)
    return out


def box_glyph(x0, y0, x1, y1, inner):
    # A square outline with a dot in it (the symbol), or a cup (visible space).
    pen = RecordingPen()
    if inner == "dot":
        # Outer square clockwise, inner one counter-clockwise: a frame.
        pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0)); pen.closePath()
        a, b, c, d = x0 + 120, y0 + 120, x1 - 120, y1 - 120
        pen.moveTo((a, b)); pen.lineTo((c, b)); pen.lineTo((c, d)); pen.lineTo((a, d)); pen.closePath()
        m = ((x0 + x1) // 2, (y0 + y1) // 2)
        pen.moveTo((m[0] - 40, m[1] - 40)); pen.lineTo((m[0] + 40, m[1] - 40))
        pen.lineTo((m[0] + 40, m[1] + 40)); pen.lineTo((m[0] - 40, m[1] + 40)); pen.closePath()
    else:
        pen.moveTo((x0, y1)); pen.lineTo((x0, y0)); pen.lineTo((x1, y0)); pen.lineTo((x1, y1))
        pen.lineTo((x1 - 40, y1)); pen.lineTo((x1 - 40, y0 + 40)); pen.lineTo((x0 + 40, y0 + 40))
        pen.lineTo((x0 + 40, y1)); pen.closePath()
    return pen


def cff_font(ps_name, glyphs):
    # A bare CFF font (FontFile3 /Type1C) of the given name -> (pen, advance).
    order = [".notdef"] + [n for n in glyphs if n != ".notdef"]
    charstrings = {}
    for n in order:
        pen, width = glyphs.get(n, (RecordingPen(), 500))
        t2 = T2CharStringPen(width, None)
        pen.replay(t2)
        charstrings[n] = t2.getCharString()
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.setupCFF(ps_name, {"FullName": ps_name}, charstrings, {})
    fb.setupHorizontalMetrics({n: (glyphs.get(n, (None, 500))[1], 0) for n in order})
    fb.setupHorizontalHeader()
    fb.setupNameTable({"familyName": ps_name, "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    buf = io.BytesIO()
    fb.save(buf)
    buf.seek(0)
    return TTFont(buf).getTableData("CFF ")


def escape(data):
    return data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")


def texstyle():
    letters = sorted(set("Zlingsareacollectionoflittleanimals" "Aleandowerintheeld" "printlinewith"
                         "Letbetheareaseeherevalue" "TEXplacesword"))
    text = outlines(URW + "NimbusRoman-Regular.otf", letters + ["fi", "fl", "period", "comma"])
    text["visiblespace"] = (box_glyph(60, -120, 440, 150, "cup"), 500)
    italic = outlines(URW + "NimbusRoman-Italic.otf", ["a"])
    math = {"u1D44E": italic["a"], SYMBOL_NAME: (box_glyph(60, 0, 720, 660, "dot"), 778)}

    # F1: ASCII letters at their codes, fi 12, fl 13, visible space 32.
    f1_codes = {ord(c): c for c in letters}
    f1_codes.update({12: "fi", 13: "fl", 32: "visiblespace", ord("."): "period", ord(","): "comma"})
    f2_codes = {ord("a"): "u1D44E", 3: SYMBOL_NAME}

    def font_objects(base, codes, glyphs, font_obj, desc_obj, file_obj, bbox):
        first, last = min(codes), max(codes)
        widths = b" ".join(b"%d" % (glyphs[codes[c]][1] if c in codes else 0) for c in range(first, last + 1))
        diffs = b" ".join(b"%d /%s" % (c, codes[c].encode()) for c in sorted(codes))
        font = (b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /FirstChar %d /LastChar %d /Widths [%s] "
                b"/Encoding << /Type /Encoding /Differences [%s] >> /FontDescriptor %d 0 R >>"
                % (base, first, last, widths, diffs, desc_obj))
        desc = (b"<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [%s] "
                b"/ItalicAngle 0 /Ascent 900 /Descent -300 /CapHeight 700 /StemV 80 /FontFile3 %d 0 R >>"
                % (base, bbox, file_obj))
        data = cff_font(base.decode(), glyphs)
        return [font, desc, stream(b"/Subtype /Type1C", data)]

    # Lines as TeX sets them: inter-word glue as TJ numbers, kerns inside
    # words, and runs of other fonts between words on one line.
    content = b"BT /F1 10 Tf 30 170 Td\n"
    content += b"[(Zlings)-333(are)-333(a)-333(collection)-333(of)-333(little)-333(animals.)]TJ\n"
    content += b"0 -16 Td [(A)-333(\\014le)-333(and)-333(a)-333(\\015o)27(w)28(er)-333(in)-333(the)-333(\\014eld.)]TJ\n"
    content += b"0 -16 Td [(print\\040line)-333(with)-333(a)-333(visible)-333(space)]TJ\n"
    content += b"0 -16 Td [(Let)]TJ ET\n"
    content += b"BT /F2 10 Tf 49.2 122 Td (a)Tj ET\n"
    content += b"BT /F1 10 Tf 57.5 122 Td [(be)-333(the)-333(area,)-333(see)-333(here)]TJ ET\n"
    content += b"BT /F2 10 Tf 146 122 Td (\\003)Tj ET\n"
    content += b"BT /F1 10 Tf 30 106 Td (TEX)Tj 21.5 0 Td (places)Tj 30.8 0 Td (words)Tj ET\n"

    objs = font_objects(b"QMRoman", f1_codes, text, 5, 6, 7, b"-200 -300 1000 900")
    objs += font_objects(b"QMMath", f2_codes, math, 8, 9, 10, b"0 -300 800 900")
    write("texstyle.pdf", content, b"/Font << /F1 5 0 R /F2 8 0 R >>", objs, (300, 200))


class PdfPathPen:
    # Records an outline as PDF path operators.
    def __init__(self):
        self.ops = []

    def moveTo(self, p):
        self.ops.append(b"%d %d m" % p)

    def lineTo(self, p):
        self.ops.append(b"%d %d l" % p)

    def curveTo(self, *ps):
        if len(ps) == 3:
            self.ops.append(b"%d %d %d %d %d %d c" % (ps[0] + ps[1] + ps[2]))
        else:
            raise ValueError("unexpected curve")

    def qCurveTo(self, *ps):
        raise ValueError("unexpected quadratic")

    def closePath(self):
        self.ops.append(b"h")

    def endPath(self):
        pass


def type3text():
    names = sorted(set("Typethreglyphsdrawtextandspacingbykerning"))
    glyphs = outlines(URW + "NimbusSans-Regular.otf", names)
    font = TTFont(URW + "NimbusSans-Regular.otf")
    gs = font.getGlyphSet()
    codes = {ord(c): c for c in names}
    codes[32] = "space"
    procs = []
    widths = {}
    for code in sorted(codes):
        n = codes[code]
        if n == "space":
            procs.append((n, b"278 0 d0"))
            widths[code] = 278
            continue
        pen = PdfPathPen()
        from fontTools.pens.boundsPen import BoundsPen
        bp = BoundsPen(gs)
        gs[n].draw(bp)
        gs[n].draw(pen)
        x0, y0, x1, y1 = (int(v) for v in bp.bounds)
        procs.append((n, b"%d 0 %d %d %d %d d1\n" % (gs[n].width, x0, y0, x1, y1) + b"\n".join(pen.ops) + b" f"))
        widths[code] = gs[n].width
    first, last = min(codes), max(codes)
    first_proc = 6
    charprocs = b" ".join(b"/%s %d 0 R" % (n.encode(), first_proc + i) for i, (n, _) in enumerate(procs))
    diffs = b" ".join(b"%d /%s" % (c, codes[c].encode()) for c in sorted(codes))
    wlist = b" ".join(b"%d" % widths.get(c, 0) for c in range(first, last + 1))
    fontobj = (b"<< /Type /Font /Subtype /Type3 /FontBBox [-50 -250 1050 950] /FontMatrix [0.001 0 0 0.001 0 0] "
               b"/CharProcs << %s >> /Encoding << /Type /Encoding /Differences [%s] >> "
               b"/FirstChar %d /LastChar %d /Widths [%s] /Resources << >> >>" % (charprocs, diffs, first, last, wlist))
    content = b"0.1 0.1 0.4 rg BT /T3 18 Tf 20 150 Td (Type three glyphs draw text) Tj\n"
    content += b"0 -30 Td [(and)-300(spacing)-300(by)-300(kerning)]TJ\n"
    content += b"0 -30 Td [(Type)-250(three)]TJ ET"
    objs = [fontobj] + [stream(b"", p) for _, p in procs]
    write("type3text.pdf", content, b"/Font << /T3 5 0 R >>", objs, (300, 200))


os.chdir(os.path.dirname(os.path.abspath(__file__)))
texstyle()
type3text()
