#!/usr/bin/env python3
# Writes this folder's fixtures: one-page documents (300 x 200) with optional
# content. Group "Off" (object 5) is off in the default configuration, group
# "On" (object 6) on. On every page what is hidden is red (a square and the
# word HIDDEN) and what is shown is black (SHOWN and more words), so that a
# render shows hidden content by its red pixels and extraction by its words.
#   in-text.pdf       marks inside text objects: HIDDEN in the middle of a
#                     run (BT ... (SHOWN) Tj /OC /off BDC (HIDDEN) Tj EMC
#                     (AFTER) Tj ET), a mark around a whole run inside BT,
#                     and a mark around BT ... ET with the red square.
#   expression.pdf    memberships by visibility expression: [/Not On] hides
#                     HIDDEN and the square, [/Or Off [/Not Off]] shows
#                     SHOWN, [/And On [/Not Off]] shows AFTER.
#   in-place.pdf      a membership given in place in /Properties (any of
#                     "Off" on) around HIDDEN and the square.
#   in-form.pdf       a form drawn with no /OC whose content marks HIDDEN
#                     inside BT and the square; SHOWN outside the form.
#   in-pattern.pdf    a square filled with a tiling pattern whose cell draws a
#                     blue square and, in a mark of "Off", a red one.
#   spans.pdf         no layers hidden but the square; /ActualText spans:
#                     one inside BT around glyphs XYZ reading "INSIDE", one
#                     in the middle of a run (ABC reads "MIDDLE"), an empty
#                     one around a soft hyphen, and one reading "STRADDLE"
#                     whose glyphs straddle a mark of "On".
#   in-glyph.pdf     a Type 3 font whose glyph procedures mark parts "Off":
#                     "a" (d0) paints its left part blue and, marked, its
#                     right part red; "b" (d1, shown in red) fills its whole
#                     box inside the mark, and nothing outside it.
#   in-mask.pdf      content drawn to pixels: a soft mask whose group is
#                     white on the left half and, inside a mark of "Off",
#                     on the right; under it a red square on the right
#                     (masked away) and, marked "Off", one on the left.
#   hostile-expressions.pdf  visibility expressions that a reader must bound:
#                     one whose terms fan out 64 ways through 8 levels of
#                     shared arrays (HIDDEN, red), one that names itself
#                     (SHOWN), one nested 40 deep (HIDDEN, red); each
#                     membership's groups and policy decide instead.
import zlib


def pdf(name, objects, streams):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n
        if n in streams:
            body = zlib.compress(streams[n])
            out += ("<< %s /Length %d /Filter /FlateDecode >>\nstream\n" % (objects[n], len(body))).encode("latin-1")
            out += body + b"\nendstream"
        else:
            out += objects[n].encode("latin-1")
        out += b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(name, "wb") as f:
        f.write(out)


def page(name, content, properties="", xobjects="", resources="", extra_objects=None, extra_streams=None,
         fonts=""):
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R]"
           " /Order [5 0 R 6 0 R] >> >> >>",
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        5: "<< /Type /OCG /Name (Off) >>",
        6: "<< /Type /OCG /Name (On) >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R%s >>"
            " /Properties << /off 5 0 R /on 6 0 R %s >> /XObject << %s >> %s >> /Contents 11 0 R >>"
            % ((" " + fonts) if fonts else "", properties, xobjects, resources),
        11: "",
    }
    streams = {11: content}
    objects.update(extra_objects or {})
    streams.update(extra_streams or {})
    pdf(name, objects, streams)


SQUARE = b"1 0 0 rg 220 20 60 60 re f\n"

if __name__ == "__main__":
    page("in-text.pdf",
         b"0 g BT /F1 20 Tf 20 160 Td (SHOWN ) Tj 1 0 0 rg /OC /off BDC (HIDDEN) Tj EMC 0 g ( AFTER) Tj ET\n"
         b"BT /F1 20 Tf 20 110 Td /OC /off BDC 1 0 0 rg (HIDDEN) Tj EMC ET\n"
         b"BT /F1 20 Tf 0 g 20 60 Td (PLAIN) Tj ET\n"
         b"/OC /off BDC BT /F1 20 Tf 1 0 0 rg 20 20 Td (HIDDEN) Tj ET " + SQUARE + b"EMC\n")

    page("expression.pdf",
         b"/OC /not BDC 1 0 0 rg BT /F1 20 Tf 20 110 Td (HIDDEN) Tj ET " + SQUARE + b"EMC\n"
         b"/OC /or BDC 0 g BT /F1 20 Tf 20 160 Td (SHOWN) Tj ET EMC\n"
         b"/OC /and BDC 0 g BT /F1 20 Tf 20 60 Td (AFTER) Tj ET EMC\n",
         properties="/not 20 0 R /or 21 0 R /and 22 0 R",
         extra_objects={
             20: "<< /Type /OCMD /VE [/Not 6 0 R] >>",
             21: "<< /Type /OCMD /OCGs [5 0 R] /P /AllOn /VE [/Or 5 0 R [/Not 5 0 R]] >>",
             22: "<< /Type /OCMD /VE [/And 6 0 R [/Not 5 0 R]] >>",
         })

    page("in-place.pdf",
         b"0 g BT /F1 20 Tf 20 160 Td (SHOWN) Tj ET\n"
         b"/OC /md BDC 1 0 0 rg BT /F1 20 Tf 20 110 Td (HIDDEN) Tj ET " + SQUARE + b"EMC\n",
         properties="/md << /Type /OCMD /OCGs [5 0 R] /P /AnyOn >>")

    page("in-form.pdf",
         b"0 g BT /F1 20 Tf 20 160 Td (SHOWN) Tj ET\n/Fm1 Do\n",
         xobjects="/Fm1 20 0 R",
         extra_objects={20: "/Type /XObject /Subtype /Form /BBox [0 0 300 200]"
                            " /Resources << /Font << /F1 3 0 R >> /Properties << /hide 5 0 R >> >>"},
         extra_streams={20: b"BT /F1 20 Tf 20 110 Td 0 g (FORM ) Tj /OC /hide BDC 1 0 0 rg (HIDDEN) Tj EMC ET\n"
                            b"/OC /hide BDC " + SQUARE + b"EMC\n"})

    page("in-pattern.pdf",
         b"0 g BT /F1 20 Tf 20 160 Td (SHOWN) Tj ET\n/Pattern cs /P1 scn 200 10 90 90 re f\n",
         resources="/Pattern << /P1 20 0 R >>",
         extra_objects={20: "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20]"
                            " /XStep 20 /YStep 20 /Resources << /Properties << /off 5 0 R >> >>"},
         extra_streams={20: b"0 0 1 rg 0 0 10 10 re f /OC /off BDC 1 0 0 rg 10 10 10 10 re f EMC"})

    page("spans.pdf",
         b"0 g BT /F1 20 Tf 20 160 Td /Span << /ActualText (INSIDE) >> BDC (XYZ) Tj EMC ET\n"
         b"BT /F1 20 Tf 20 120 Td (ONE ) Tj /Span << /ActualText (MIDDLE) >> BDC (ABC) Tj EMC ( TWO) Tj ET\n"
         b"BT /F1 20 Tf 20 80 Td (SOFT) Tj /Span << /ActualText () >> BDC (\\255) Tj EMC (WARE) Tj ET\n"
         b"/Span << /ActualText (STRADDLE) >> BDC BT /F1 20 Tf 20 40 Td (PQ) Tj /OC /on BDC (RS) Tj EMC ET EMC\n"
         b"/OC /off BDC " + SQUARE + b"EMC\n")

    page("in-glyph.pdf",
         b"0 g BT /F1 20 Tf 20 160 Td (SHOWN) Tj ET\n"
         b"BT /T3 40 Tf 20 60 Td 1 0 0 rg (ab) Tj ET\n",
         fonts="/T3 20 0 R",
         extra_objects={
             20: "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
                 " /CharProcs << /a 21 0 R /b 22 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >>"
                 " /FirstChar 97 /LastChar 98 /Widths [1000 1000] /Resources << /Properties << /off 5 0 R >> >> >>",
             21: "", 22: ""},
         extra_streams={
             21: b"1000 0 d0 0 0 1 rg 0 0 400 1000 re f /OC /off BDC 1 0 0 rg 500 0 500 1000 re f EMC",
             22: b"1000 0 0 0 1000 1000 d1 /OC /off BDC 0 0 1000 1000 re f EMC 0 0 0 0 re f"})

    page("in-mask.pdf",
         b"0 g BT /F1 20 Tf 20 160 Td (SHOWN) Tj ET\n"
         b"/GS1 gs 1 0 0 rg 220 20 60 60 re f /OC /off BDC 20 20 60 60 re f EMC\n",
         resources="/ExtGState << /GS1 << /SMask << /S /Luminosity /G 20 0 R >> >> >>",
         extra_objects={20: "/Type /XObject /Subtype /Form /BBox [0 0 300 200]"
                            " /Group << /S /Transparency /CS /DeviceGray >> /Resources << /Properties << /off 5 0 R >> >>"},
         extra_streams={20: b"0 g 0 0 300 200 re f 1 g 0 0 150 200 re f /OC /off BDC 150 0 150 200 re f EMC\n"})

    fan = {}
    for level in range(8):
        inner = "5 0 R" if level == 7 else "%d 0 R" % (31 + level)
        fan[30 + level] = "[/And " + " ".join([inner] * 64) + "]"
    deep = "5 0 R"
    for _ in range(40):
        deep = "[/Not " + deep + "]"
    fan.update({
        20: "<< /Type /OCMD /OCGs [5 0 R] /VE 30 0 R >>",
        21: "<< /Type /OCMD /OCGs [6 0 R] /VE 40 0 R >>",
        22: "<< /Type /OCMD /OCGs [5 0 R] /VE " + deep + " >>",
        40: "[/Not 40 0 R]",
    })
    page("hostile-expressions.pdf",
         b"/OC /fan BDC 1 0 0 rg BT /F1 20 Tf 20 110 Td (HIDDEN) Tj ET " + SQUARE + b"EMC\n"
         b"/OC /self BDC 0 g BT /F1 20 Tf 20 160 Td (SHOWN) Tj ET EMC\n"
         b"/OC /deep BDC 1 0 0 rg BT /F1 20 Tf 20 60 Td (HIDDEN) Tj ET EMC\n",
         properties="/fan 20 0 R /self 21 0 R /deep 22 0 R",
         extra_objects=fan)
