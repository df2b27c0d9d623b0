#!/usr/bin/env bash
# Makes the image and form fixtures of the loader tests. Run from anywhere:
#   bash tests/data/images/make.sh
# Needs ghostscript (JPEG pictures, the imagemask page), openjpeg's
# opj_compress (JPEG 2000), qpdf (the turned copy) and python3 (make.py
# writes the PDF files around them).
#   images.pdf        page 1: RGB JPEG, gray Flate, indexed (2-bit RGB
#                     palette), 1-bit and an inline gray image
#                     page 2: CMYK JPEG (Adobe, inverted, /Decode [1 0 ...]),
#                     JPEG 2000 (JP2, lossless) and a 4-bit gray image
#                     page 3: RGB image with an SMask, RGB image with a
#                     colour-key /Mask, a 1-bit RGB image with a key
#                     page 4: one form XObject (a path and an image) drawn
#                     twice under different cm, and a group form at /ca 0.5
#   images-rot90.pdf  images.pdf turned with qpdf --rotate=+90
#   imagemask.pdf     ghostscript page drawing a PostScript imagemask
#   gray4.j2k         JPEG 2000 codestream of 4-bit gray samples 0..15 (16 x 4)
#   expected.json     per page of images.pdf: the placed image rectangles
#                     [x, y, w, h] in page units, origin top left
#   hostile-*.pdf     damaged files: see make.py
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/picture.ps" <<'PS'
%!PS
0 0 1 setrgbcolor 0 0 64 48 rectfill
1 0.8 0 setrgbcolor 8 8 20 32 rectfill
0 0.6 0.2 setrgbcolor 36 8 20 20 rectfill
1 setgray 30 30 moveto 60 44 lineto 34 44 lineto closepath fill
showpage
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -dJPEGQ=95 -r72 -g64x48 -sOutputFile="$tmp/rgb.jpg" "$tmp/picture.ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpegcmyk -dJPEGQ=95 -r72 -g64x48 -sOutputFile="$tmp/cmyk.jpg" "$tmp/picture.ps"

python3 make.py ppm "$tmp/jpx.ppm"
opj_compress -i "$tmp/jpx.ppm" -o "$tmp/picture.jp2" >/dev/null
python3 make.py pgm4 "$tmp/gray4.raw"
opj_compress -n 2 -F 16,4,1,4,u -i "$tmp/gray4.raw" -o gray4.j2k >/dev/null

python3 make.py pdf "$tmp/rgb.jpg" "$tmp/cmyk.jpg" "$tmp/picture.jp2"
qpdf --rotate=+90 images.pdf images-rot90.pdf

cat > "$tmp/mask.ps" <<'PS'
%!PS
<< /PageSize [300 200] >> setpagedevice
0.8 0 0 setrgbcolor
gsave 40 40 translate 160 120 scale
16 12 true [16 0 0 -12 0 12]
{<F00F F00F F00F 0FF0 0FF0 0FF0 F00F F00F F00F 0FF0 0FF0 0FF0>} imagemask
grestore
showpage
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -o imagemask.pdf "$tmp/mask.ps"
