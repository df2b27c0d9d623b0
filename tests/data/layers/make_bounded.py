#!/usr/bin/env python3
# Writes a one-page document (300 x 200) whose hidden content a save cannot
# keep in its marks as read, for tests/saving tst_layers_saved:
#   python3 make_bounded.py CASE OUT.pdf
# Group "Off" (object 5) is off, "On" (object 6) on. HIDDENWORD is drawn in a
# mark that hides it, SHOWNWORD (where there is one) in a mark that shows it,
# PLAIN outside any mark. CASE:
#   deep        the marks name memberships by visibility expressions nested
#               31 deep ([/Not [/Not ... On]], hidden) and 32 deep (shown):
#               read in full, deeper than a copy follows.
#   wide        memberships over 5,000 groups (all on but "Off"): /AllOn
#               hides, /AnyOn shows; more groups than a copy takes.
#   past-off    100,000 groups, all listed /OFF: HIDDENWORD is drawn in the
#               last, whose place lies past the bound on the lists read.
# Made at test time: the last two are megabytes.
import sys

from make import pdf  # the file writer the layer fixtures share

FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def document(name, groups, off, properties, content, extra):
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [%s] /D << /OFF [%s] >> >> >>"
           % (" ".join("%d 0 R" % g for g in groups), " ".join("%d 0 R" % g for g in off)),
        2: "<< /Type /Pages /Count 1 /Kids [10 0 R] >>",
        3: FONT,
        5: "<< /Type /OCG /Name (Off) >>",
        6: "<< /Type /OCG /Name (On) >>",
        10: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >>"
            " /Properties << %s >> >> /Contents 11 0 R >>" % properties,
        11: "",
    }
    objects.update(extra)
    pdf(name, objects, {11: content})


def words(hidden, shown):
    text = b"/OC /hide BDC 0 g BT /F1 20 Tf 20 150 Td (HIDDENWORD) Tj ET EMC\n"
    if shown:
        text += b"/OC /show BDC 0 g BT /F1 20 Tf 20 100 Td (SHOWNWORD) Tj ET EMC\n"
    return text + b"0 g BT /F1 20 Tf 20 50 Td (PLAIN) Tj ET\n"


def nested(depth):
    expression = "6 0 R"
    for _ in range(depth):
        expression = "[/Not " + expression + "]"
    return expression


def main():
    case, out = sys.argv[1], sys.argv[2]
    if case == "deep":
        document(out, [5, 6], [5], "/hide 20 0 R /show 21 0 R", words(True, True), {
            20: "<< /Type /OCMD /OCGs [6 0 R] /VE %s >>" % nested(31),
            21: "<< /Type /OCMD /OCGs [6 0 R] /VE %s >>" % nested(32),
        })
    elif case == "wide":
        many = list(range(100, 5100))
        extra = {n: "<< /Type /OCG /Name (G%d) >>" % n for n in many}
        refs = " ".join("%d 0 R" % n for n in [5] + many)
        extra[20] = "<< /Type /OCMD /OCGs [%s] /P /AllOn >>" % refs
        extra[21] = "<< /Type /OCMD /OCGs [%s] /P /AnyOn >>" % refs
        document(out, [5, 6] + many, [5], "/hide 20 0 R /show 21 0 R", words(True, True), extra)
    elif case == "past-off":
        many = list(range(100, 100100))
        extra = {n: "<< /Type /OCG /Name (G%d) >>" % n for n in many}
        document(out, many, many, "/hide %d 0 R" % many[-1], words(True, False), extra)
    else:
        sys.exit("unknown case " + case)


if __name__ == "__main__":
    main()
