#!/usr/bin/env bash
# Makes the graphics-state and pattern fixtures of the loader tests (see
# make.py; needs python3 and ghostscript).
#   bash tests/data/effects/make.sh
set -euo pipefail
cd "$(cd "$(dirname "$0")" && pwd)"
python3 make.py
# patterns.pdf: a coloured and an uncoloured tiling pattern and a hatch
# filling a large circle (patterns.ps through ghostscript's PDF writer).
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -o patterns.pdf patterns.ps
# textpaints.pdf: text painted with shading and tiling patterns; a soft-masked group form
python3 make_text_paints.py
