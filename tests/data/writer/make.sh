#!/usr/bin/env bash
# Makes the writer's fixtures in this folder. Needs python3.
#   quill-bitmap.bdf   a bitmap-only font (make_bitmap_font.py says how)
set -euo pipefail
cd "$(dirname "$0")"
python3 make_bitmap_font.py quill-bitmap.bdf
