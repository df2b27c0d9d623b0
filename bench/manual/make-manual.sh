#!/bin/sh
# make-manual.sh BUILD_DIR OUT.pdf [PAGES_PER_PART]
# Makes a large text document for the loader and save benchmarks: seven parts
# written by bench-writer-text, each with its own pair of faces (fourteen
# composite fonts with ToUnicode maps, each used on every page of its part),
# and one part of simple Type 1 fonts typeset by Ghostscript, joined by qpdf.
# With the default of 175 pages a part the document has 1,400 pages.
set -eu
build=$1
out=$2
per=${3:-175}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
t1=/usr/share/fonts/type1/urw-base35
tt=/usr/share/fonts/truetype/dejavu
set -- \
  "$tt/DejaVuSans.ttf $t1/NimbusRoman-Regular.t1" \
  "$tt/DejaVuSerif.ttf $t1/NimbusSans-Regular.t1" \
  "$tt/DejaVuSansMono.ttf $t1/C059-Roman.t1" \
  "$tt/DejaVuSans-Bold.ttf $t1/P052-Roman.t1" \
  "$tt/DejaVuSerif-Italic.ttf $t1/URWBookman-Light.t1" \
  "$tt/DejaVuSans-Oblique.ttf $t1/NimbusMonoPS-Regular.t1" \
  "$tt/DejaVuSerif-Bold.ttf $t1/URWGothic-Book.t1"
n=0
parts=
for pair in "$@"; do
  n=$((n + 1))
  a=${pair% *}
  b=${pair#* }
  "$build/bench-writer-text" "$tmp/part$n.pdf" --pages "$per" --font "$a" --font "$b" >/dev/null
  parts="$parts $tmp/part$n.pdf"
done
# Simple fonts: every page sets lines in eight of the standard faces.
cat > "$tmp/simple.ps" <<PS
/faces [/Times-Roman /Helvetica /Courier /Times-Bold /Helvetica-Oblique /Courier-Bold /Palatino-Roman /Bookman-Light] def
1 1 $per {
  /p exch def
  0 1 55 {
    /l exch def
    faces l 8 mod get findfont 10 scalefont setfont
    50 800 l 14 mul sub moveto
    (Page ) show p 10 string cvs show ( line ) show l 10 string cvs show
    ( : the quick brown fox jumps over the lazy dog, fi fl ff 0123456789.) show
  } for
  showpage
} for
PS
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$tmp/simple.pdf" "$tmp/simple.ps"
qpdf --empty --pages $parts "$tmp/simple.pdf" -- "$out"
