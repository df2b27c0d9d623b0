#!/usr/bin/env bash
# Makes the writer's image fixtures with ghostscript (run by make.sh):
#   scan300.png     a 300 dpi A4 page of body text, 1-bit (what a scanner gives)
#   scan300-g4.tif  the same bitmap as CCITT G4, for comparing sizes
# Run from anywhere; the files are written beside this script.
set -euo pipefail
cd "$(dirname "$0")"

ps=$(mktemp --suffix=.ps)
trap 'rm -f "$ps"' EXIT
cat > "$ps" <<'PS'
%!PS
/Times-Roman findfont 10.5 scalefont setfont
/words [(Scans) (photos) (and) (pasted) (pictures) (must) (save) (compactly) (and) (come) (back)
        (identical) (where) (the) (format) (is) (lossless.) (The) (writer) (chooses) (Flate,) (JPEG,)
        (JPEG 2000) (or) (JBIG2) (per) (image) (and) (writes) (soft) (masks,) (1-bit) (masks) (and)
        (stencils.) (0123456789) (quick) (brown) (fox) (jumps) (over) (the) (lazy) (dog.)] def
/n 0 def
/Helvetica-Bold findfont 16 scalefont setfont
72 780 moveto (Image XObjects and a generic-region encoder) show
/Times-Roman findfont 10.5 scalefont setfont
750 -13 90 {
  /y exch def
  72 y moveto
  { words n words length mod get
    dup stringwidth pop currentpoint pop add 523 gt { pop exit } if
    show ( ) show /n n 1 add def } loop
  /n n 7 add def
} for
showpage
PS

gs -q -dNOPAUSE -dBATCH -dSAFER -sPAPERSIZE=a4 -dFIXEDMEDIA -r300 -sDEVICE=pngmono -sOutputFile=scan300.png "$ps"
gs -q -dNOPAUSE -dBATCH -dSAFER -sPAPERSIZE=a4 -dFIXEDMEDIA -r300 -sDEVICE=tiffg4 -sOutputFile=scan300-g4.tif "$ps"
