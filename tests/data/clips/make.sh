#!/usr/bin/env bash
# Makes clips.pdf (make_clips.py) and, given a build folder, the expected
# pictures of its pages: each page painted at 72 dpi by that build's
# quillmark-inspect, made with the build from before the device made a
# clip's mask only when something is drawn in pixels under it.
#   bash tests/data/clips/make.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python3 "$here/make_clips.py"
if [ $# -ge 1 ]; then
  for page in 1 2 3 4 5 6; do
    "$1/quillmark-inspect" render "$here/clips.pdf" --page "$page" --dpi 72 "$here/clips-p$page.png"
  done
fi
