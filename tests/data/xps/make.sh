#!/usr/bin/env bash
# Makes the XPS fixtures: ghostscript's xpswrite device turns committed PDF
# fixtures into XPS packages (paths, images, a many-page file), and
# make_xps_fixtures.py writes the hand-made packages. Run in this folder.
set -euo pipefail
cd "$(dirname "$0")"
data=..
to_xps() {
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=xpswrite -sOutputFile="$2" "$1"
}
to_xps "$data/export/paths.pdf" paths.xps
to_xps "$data/images/images.pdf" images.xps
to_xps "$data/text/styles.pdf" styles.xps
to_xps "$data/loader/landscape.pdf" landscape.xps
# The largest PDF fixture, for the load benchmark (bench-loader FILE.xps).
to_xps "$data/jbig2/jbig2-embedded.pdf" jbig2-embedded.xps 2>/dev/null
python3 make_xps_fixtures.py
