#!/usr/bin/env bash
# Makes the graphics-state, pattern, shading and transparency fixtures (see
# make.py; needs python3 and ghostscript).
#   bash tests/data/effects/make.sh
set -euo pipefail
cd "$(cd "$(dirname "$0")" && pwd)"
python3 make.py
# patterns.pdf: a coloured and an uncoloured tiling pattern and a hatch
# filling a large circle (patterns.ps through ghostscript's PDF writer).
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -o patterns.pdf patterns.ps
# shadings.pdf: axial, radial, function-based and stitched shadings painted
# by shfill (shadings.ps through ghostscript's PDF writer).
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -o shadings.pdf shadings.ps
# textpaints.pdf: text painted with shading and tiling patterns; a soft-masked group form
python3 make_text_paints.py
