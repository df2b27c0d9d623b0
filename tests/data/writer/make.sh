#!/usr/bin/env bash
# Makes the writer's fixtures in this folder. Needs python3 and ghostscript.
#   quill-bitmap.bdf   a bitmap-only font (make_bitmap_font.py says how)
#   scan300.png, scan300-g4.tif   a 300 dpi A4 text scan and its CCITT G4 form (make_scan.sh)
set -euo pipefail
cd "$(dirname "$0")"
python3 make_bitmap_font.py quill-bitmap.bdf
bash make_scan.sh
