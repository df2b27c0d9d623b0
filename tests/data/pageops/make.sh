#!/bin/sh
# Fixtures of the page-operation tests. Run from this folder: sh make.sh
#   five.pdf    five pages whose widths tell them apart (page n is
#               100 + 10n points wide and 300 high), each with its number
#               as text
#   other.pdf   three pages, 400 + 10n points wide and 200 high
#   empty.pdf   a readable PDF whose page tree holds no page
#   locked.pdf  other.pdf encrypted (128-bit AES) with user password "secret"
#   destinations.pdf  made by destinations.py (outline, links, named
#               destinations, a field action, an attachment)
#   opening.pdf, labels.pdf, parent-fields.pdf  made by page-settings.py (an
#               opening page, page labels, actions of fields above widgets)
#   page-copies.pdf  made by make_page_copies.py (a form, links to named
#               destinations and a kept note, for copies and subsets of pages)
set -e
pages() {
    # $1 count, $2 base width, $3 height
    n=1
    echo "%!PS"
    while [ "$n" -le "$1" ]; do
        echo "<< /PageSize [$(($2 + 10 * n)) $3] >> setpagedevice"
        echo "/Helvetica findfont 24 scalefont setfont 20 20 moveto (Page $n) show showpage"
        n=$((n + 1))
    done
}
pages 5 100 300 > five.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o five.pdf five.ps
pages 3 400 200 > other.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o other.pdf other.ps
rm -f five.ps other.ps
qpdf --empty empty.pdf
qpdf --encrypt secret owner 256 -- other.pdf locked.pdf
python3 destinations.py
python3 page-settings.py
python3 make_page_copies.py
