#!/usr/bin/env bash
# Makes word-gaps.pdf: an A5 page of DejaVu Sans text (embedded by
# ghostscript as a TrueType subset) whose words are parted only by their
# places, as TeX sets them: every word is shown on its own, moved on from
# the word before by a gap of a third of an em, so the page holds no space
# character at all. Lines of 11 and 9 points, one of them in two colours (two
# runs on one line). The XPS save tests read the words back from the saved
# package. Needs ghostscript and fonts-dejavu-core.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/doc.ps" <<'PS'
%!PS
<< /PageSize [420 595] >> setpagedevice
% words: each shown, then a gap of a third of the size before the next
/words { { show gap 0 rmoveto } forall } def
/size { dup 3 div /gap exch def /DejaVuSans findfont exch scalefont setfont } def
11 size
0 0 0 setrgbcolor
40 540 moveto [(Issue) (24,) (February) (2016)] words
40 520 moveto [(This) (release) (refines) (the) (LuaTeX) (engine.)] words
9 size
40 500 moveto [(Changes) (are) (made) (to) (the) (font) (loader.)] words
0.7 0 0 setrgbcolor [(Red) (words)] words
0 0 0 setrgbcolor [(close) (the) (line.)] words
showpage
PS
gs -q -dNOPAUSE -dBATCH -dNOSAFER -sFONTPATH=/usr/share/fonts/truetype/dejavu -sDEVICE=pdfwrite \
   -dCompatibilityLevel=1.4 -sOutputFile=word-gaps.pdf "$work/doc.ps"
