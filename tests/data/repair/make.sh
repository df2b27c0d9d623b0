#!/usr/bin/env bash
# Makes the damaged-file fixtures of the reader's repair road:
#   bash tests/data/repair/make.sh
# Needs ghostscript (the manual), qpdf (the object-stream copy) and python3.
#   manual.pdf          eight pages of text (linearized, classic tables)
#   manual-objstm.pdf   the same with object streams and a cross-reference
#                       stream (qpdf --object-streams=generate)
#   damaged copies (damage.py):
#   cut50.pdf, cut90.pdf      manual.pdf cut at 50% and 90% of its length
#   objstm-cut90.pdf          manual-objstm.pdf cut at 90%
#   startxref-nowhere.pdf     startxref names an offset inside an object
#   shifted.pdf               a block of bytes spliced in after the header:
#                             every offset of the table points short
#   trailer-zeroed.pdf        the trailer, startxref and %%EOF zeroed
# Made by fuzz/make_hostile.py instead (hand-written, no manual inside):
#   xref-stream-short.pdf     a cross-reference stream whose data ends before
#                             its /Index does: the catalog has no entry
#   kids-corrupt.pdf          the page tree's one /Kids entry is no page; the
#                             two pages stand in the file
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

python3 - > "$tmp/manual.ps" <<'PY'
words = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()
print("%!PS")
print("<< /PageSize [400 300] >> setpagedevice")
for page in range(1, 9):
    print("/Helvetica-Bold findfont 20 scalefont setfont 40 250 moveto (Chapter %d) show" % page)
    print("/Helvetica findfont 12 scalefont setfont")
    for line in range(6):
        text = " ".join(words[(page * 3 + line * 5 + k) % len(words)] for k in range(5))
        print("40 %d moveto (%s) show" % (210 - line * 22, text))
    print("showpage")
PY
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o "$tmp/plain.pdf" "$tmp/manual.ps"
# Linearized, as manuals made for the web are: a first-page trailer near the
# start names the catalog, so a copy cut short still has one.
qpdf --linearize "$tmp/plain.pdf" manual.pdf
qpdf --object-streams=generate manual.pdf manual-objstm.pdf
python3 damage.py
