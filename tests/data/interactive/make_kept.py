#!/usr/bin/env python3
"""Writes the fixtures of tests/saving tst_kept_annotations and tst_interactive_views.

kept-annots.pdf  two pages.
  Page 1 (upright): a Square (/IC, /BS), a Circle, a Polygon (/Vertices), a
  Line (/L, /LE), a FreeText (/DA, /DS), an Ink (/InkList), each with an
  appearance in its own colour; a Text note (/NM, /Name /Comment, /RC) with
  its Popup; a reply to it (/IRT, /RT /R, /NM); a Hidden (/F 2) Square
  painted green and a NoView (/F 32) Highlight painted magenta, which no
  reader shows; a Square whose /AP /N holds two states (/AS /B chooses the
  orange one, /A would paint it black).
  Page 2 (/Rotate 90): a Square painted blue near the page's top left corner
  in its own space.

da-order.pdf  a text field whose /DA gives its colour first, one without /DA
  under a form whose /DA names a green 16-point face.
links.pdf  two links to page 2 (/Rotate 90): an /XYZ view, and a name only
  the catalog's /Dests holds while the catalog also has /Names.
files.pdf  two pages; an embedded file whose stream has /Subtype and /Params
  (size, dates, checksum), its file dictionary a /Desc and /AFRelationship.

Run: python3 make_kept.py (in this folder). Plain PDF syntax, no other tools.
"""

from fixture_pdf import write_pdf

def stream(dict_entries, data):
    return (b"<< " + dict_entries + b" /Length LEN >>", data)


def form(bbox, content):
    return stream(b"/Type /XObject /Subtype /Form /BBox [%s]" % bbox, content)


objects = []


def add(body):
    objects.append(body)
    return len(objects)


catalog = add(b"<< /Type /Catalog /Pages 2 0 R >>")
pages = add(None)
page1 = add(None)
page2 = add(None)
content = add(stream(b"", b""))

annots1 = []
# Square: blue fill, red border.
ap = add(form(b"0 0 100 100", b"0 0 1 rg 1 0 0 RG 2 w 1 1 98 98 re B"))
annots1.append(add(b"<< /Type /Annot /Subtype /Square /Rect [50 650 150 750] /C [1 0 0] /IC [0 0 1] "
                   b"/BS << /W 2 /S /D /D [3 2] >> /Contents (square) /F 4 /AP << /N %d 0 R >> >>" % ap))
# Circle: red disc.
ap = add(form(b"0 0 100 100", b"1 0 0 rg 50 0 m 100 0 100 100 50 100 c 0 100 0 0 50 0 c f"))
annots1.append(add(b"<< /Type /Annot /Subtype /Circle /Rect [200 650 300 750] /C [1 0 0] /IC [1 0 0] "
                   b"/Contents (circle) /F 4 /AP << /N %d 0 R >> >>" % ap))
# Polygon: a dark green triangle.
ap = add(form(b"350 650 450 750", b"0 0.4 0 rg 350 650 m 450 650 l 400 750 l h f"))
annots1.append(add(b"<< /Type /Annot /Subtype /Polygon /Rect [350 650 450 750] /Vertices [350 650 450 650 400 750] "
                   b"/C [0 0.4 0] /IC [0 0.4 0] /Contents (polygon) /F 4 /AP << /N %d 0 R >> >>" % ap))
# Line: a thick purple line.
ap = add(form(b"50 500 250 560", b"0.5 0 0.5 RG 8 w 55 505 m 245 555 l S"))
annots1.append(add(b"<< /Type /Annot /Subtype /Line /Rect [50 500 250 560] /L [55 505 245 555] /LE [/None /OpenArrow] "
                   b"/C [0.5 0 0.5] /Contents (line) /F 4 /AP << /N %d 0 R >> >>" % ap))
# FreeText: a cyan box.
ap = add(form(b"0 0 150 40", b"0 1 1 rg 0 0 150 40 re f"))
annots1.append(add(b"<< /Type /Annot /Subtype /FreeText /Rect [300 500 450 540] /DA (/Helv 12 Tf 0 0 1 rg) "
                   b"/DS (font: 12pt Helvetica) /Contents (free text) /F 4 /AP << /N %d 0 R >> >>" % ap))
# Ink: two strokes.
ap = add(form(b"50 350 250 450", b"0.6 0.3 0 RG 6 w 60 360 m 240 440 l S 60 440 m 240 360 l S"))
annots1.append(add(b"<< /Type /Annot /Subtype /Ink /Rect [50 350 250 450] "
                   b"/InkList [[60 360 240 440] [60 440 240 360]] /C [0.6 0.3 0] /Contents (ink) /F 4 "
                   b"/AP << /N %d 0 R >> >>" % ap))
# A note, its pop-up and a reply.
note = len(objects) + 1
popup = note + 1
reply = note + 2
add(b"<< /Type /Annot /Subtype /Text /Rect [300 400 320 420] /Contents (hello) /NM (note-1) /Name /Comment "
    b"/RC (<body><p>hello</p></body>) /T (Ann) /C [1 1 0] /F 28 /Popup %d 0 R >>" % popup)
add(b"<< /Type /Annot /Subtype /Popup /Rect [320 300 500 420] /Parent %d 0 R /Open false >>" % note)
add(b"<< /Type /Annot /Subtype /Text /Rect [330 400 350 420] /Contents (reply) /NM (reply-1) /IRT %d 0 R "
    b"/RT /R /T (Bob) /F 28 >>" % note)
annots1 += [note, popup, reply]
# Hidden and NoView annotations.
ap = add(form(b"0 0 100 100", b"0 1 0 rg 0 0 100 100 re f"))
annots1.append(add(b"<< /Type /Annot /Subtype /Square /Rect [400 200 500 300] /F 2 /Contents (hidden) "
                   b"/AP << /N %d 0 R >> >>" % ap))
ap = add(form(b"0 0 100 100", b"1 0 1 rg 0 0 100 100 re f"))
annots1.append(add(b"<< /Type /Annot /Subtype /Highlight /Rect [400 50 500 150] /F 32 "
                   b"/QuadPoints [400 150 500 150 400 50 500 50] /C [1 0 1] /Contents (noview) "
                   b"/AP << /N %d 0 R >> >>" % ap))
# Appearance states.
state_a = add(form(b"0 0 100 100", b"0 g 0 0 100 100 re f"))
state_b = add(form(b"0 0 100 100", b"1 0.5 0 rg 0 0 100 100 re f"))
annots1.append(add(b"<< /Type /Annot /Subtype /Square /Rect [50 200 150 300] /AS /B /Contents (states) /F 4 "
                   b"/AP << /N << /A %d 0 R /B %d 0 R >> >> >>" % (state_a, state_b)))

ap = add(form(b"0 0 100 50", b"0 0 1 rg 0 0 100 50 re f"))
turned = add(b"<< /Type /Annot /Subtype /Square /Rect [40 500 140 550] /Contents (turned) /F 4 "
             b"/AP << /N %d 0 R >> >>" % ap)

objects[pages - 1] = b"<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count 2 >>" % (page1, page2)
objects[page1 - 1] = (b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Annots [%s] >>"
                      % (pages, content, b" ".join(b"%d 0 R" % a for a in annots1)))
objects[page2 - 1] = (b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents %d 0 R "
                      b"/Annots [%d 0 R] >>" % (pages, content, turned))
write_pdf("kept-annots.pdf", objects, root=catalog)


# ------------------------------------------------------------ da-order.pdf
# Two text fields: "first" with a default appearance written colour first
# (1 0.5 0 rg /Helv 11 Tf); "inherits" with none, taking the form's
# (/Helv 16 Tf 0 0.6 0 rg).
objects = []
catalog = add(b"<< /Type /Catalog /Pages 2 0 R /AcroForm 6 0 R >>")
pages = add(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
page = add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Annots [7 0 R 8 0 R] >>")
helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
add(stream(b"", b""))
add(b"<< /Fields [7 0 R 8 0 R] /DA (/Helv 16 Tf 0 0.6 0 rg) /DR << /Font << /Helv 4 0 R >> >> >>")
add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (first) /V (abc) /Rect [20 120 220 150] /F 4 "
    b"/DA (1 0.5 0 rg /Helv 11 Tf) /P 3 0 R >>")
add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (inherits) /V (abc) /Rect [20 40 220 80] /F 4 /P 3 0 R >>")
write_pdf("da-order.pdf", objects, root=catalog)


# --------------------------------------------------------------- links.pdf
# Page 1 links to page 2 (/Rotate 90): one by /Dest [p2 /XYZ 50 400 0], one
# by a GoTo to the name (chap), which only the catalog's /Dests holds
# ([p2 /XYZ 100 300 0]) while the catalog also has /Names.
objects = []
catalog = add(b"<< /Type /Catalog /Pages 2 0 R /Names << >> /Dests << /chap [4 0 R /XYZ 100 300 0] >> >>")
pages = add(b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>")
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [6 0 R 7 0 R] >>")
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 5 0 R >>")
add(stream(b"", b""))
add(b"<< /Type /Annot /Subtype /Link /Rect [50 700 200 730] /Border [0 0 0] /Dest [4 0 R /XYZ 50 400 0] >>")
add(b"<< /Type /Annot /Subtype /Link /Rect [50 600 200 630] /Border [0 0 0] "
    b"/A << /S /GoTo /D (chap) >> >>")
write_pdf("links.pdf", objects, root=catalog)


# --------------------------------------------------------------- files.pdf
# Two pages; one document-level embedded file whose stream carries /Subtype
# and /Params (size, dates, checksum), and whose file dictionary has a
# /Desc and an /AFRelationship.
objects = []
data = b"a,b\n1,2\n"
catalog = add(b"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(data.csv) 6 0 R] >> >> >>")
pages = add(b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>")
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R >>")
add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R >>")
add(stream(b"", b""))
add(b"<< /Type /Filespec /F (data.csv) /UF (data.csv) /Desc (Figures) /AFRelationship /Data "
    b"/EF << /F 7 0 R >> >>")
add(stream(b"/Type /EmbeddedFile /Subtype /text#2Fcsv /Params << /Size %d /CheckSum <00112233445566778899AABBCCDDEEFF> "
           b"/ModDate (D:20240102030405Z) /CreationDate (D:20230102030405Z) >>" % len(data), data))
write_pdf("files.pdf", objects, root=catalog)
