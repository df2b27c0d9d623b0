#!/usr/bin/env python3
# Writes the fixtures of layer configurations that pages inserted from
# another file must leave whole. Run from this folder: python3 make_configured.py
# Each is one page (300 x 200) drawing one word in each of its groups (a
# hidden group's word in red) and a word outside any.
#   configured.pdf  groups A, B (off), C (locked); a default configuration
#                   with /Name, /Creator, /ON, /OFF, /Order holding a
#                   labelled branch, /Locked, /RBGroups, /AS and /ListMode,
#                   and an alternate configuration in /Configs. Words
#                   ALPHAWORD, BRAVOWORD (hidden), CHARLIEWORD, DOCWORD.
#   based-off.pdf   groups A and B under /BaseState /OFF with A listed /ON,
#                   no /Order. Words ALPHAWORD, BRAVOWORD (hidden), DOCWORD.
#   inserted.pdf    groups X (off) and Y (locked) with the same object numbers
#                   as configured.pdf's A and B; a configuration named
#                   "Inserted view" whose /Order is one labelled branch.
#                   Words XRAYWORD (hidden), YANKEEWORD, FILEWORD.

from make import pdf  # the file writer the layer fixtures share

FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def document(name, properties, groups, outside):
    """groups: (object number, name, word, hidden) for each group."""
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /OCProperties " + properties + " >>",
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: FONT,
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >>"
            " /Properties << %s >> >> /Contents 11 0 R >>"
            % " ".join("/g%d %d 0 R" % (n, n) for n, _, _, _ in groups),
        11: "",
    }
    content = b""
    y = 160
    for n, group, word, hidden in groups:
        objects[n] = "<< /Type /OCG /Name (%s) >>" % group
        content += b"/OC /g%d BDC %s BT /F1 20 Tf 20 %d Td (%s) Tj ET EMC\n" % (
            n, b"1 0 0 rg" if hidden else b"0 g", y, word.encode())
        y -= 35
    content += b"0 g BT /F1 20 Tf 20 %d Td (%s) Tj ET\n" % (y, outside.encode())
    pdf(name, objects, {11: content})


document("configured.pdf",
         "<< /OCGs [7 0 R 8 0 R 9 0 R] /D << /Name (Document view) /Creator (Quillmark tests) /BaseState /ON"
         " /ON [7 0 R] /OFF [8 0 R] /Order [7 0 R [8 0 R] [(Extras) 9 0 R]] /Locked [9 0 R]"
         " /RBGroups [[7 0 R 8 0 R]] /AS [<< /Event /View /Category [/View] /OCGs [7 0 R 8 0 R 9 0 R] >>]"
         " /ListMode /VisiblePages >> /Configs [<< /Name (Alternate) /BaseState /OFF /ON [9 0 R] >>] >>",
         [(7, "A", "ALPHAWORD", False), (8, "B", "BRAVOWORD", True), (9, "C", "CHARLIEWORD", False)],
         "DOCWORD")
document("based-off.pdf",
         "<< /OCGs [7 0 R 8 0 R] /D << /BaseState /OFF /ON [7 0 R] >> >>",
         [(7, "A", "ALPHAWORD", False), (8, "B", "BRAVOWORD", True)],
         "DOCWORD")
document("inserted.pdf",
         "<< /OCGs [7 0 R 8 0 R] /D << /Name (Inserted view) /OFF [7 0 R]"
         " /Order [[(Inserted set) 8 0 R 7 0 R]] /Locked [8 0 R] >> >>",
         [(7, "X", "XRAYWORD", True), (8, "Y", "YANKEEWORD", False)],
         "FILEWORD")
