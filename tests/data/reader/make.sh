#!/usr/bin/env bash
# Makes the reader fixtures in this folder. Needs ghostscript, qpdf, python3.
#   gs_text.pdf           ghostscript pdfwrite of src/text.ps (two pages, classic table)
#   objstm.pdf            qpdf --object-streams=generate: cross-reference and object streams
#   qdf.pdf               qpdf --qdf: uncompressed streams, classic table
#   compressed.pdf        qpdf --compress-streams=y --object-streams=disable
#   truncated.pdf         gs_text.pdf cut after 60% of its bytes (no table, no trailer)
#   everything else       written by src/gen.py (see the comment above each maker there)
set -euo pipefail
cd "$(dirname "$0")"
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dCompatibilityLevel=1.4 \
   -sOutputFile=gs_text.pdf src/text.ps
qpdf --object-streams=generate gs_text.pdf objstm.pdf
qpdf --qdf gs_text.pdf qdf.pdf
qpdf --compress-streams=y --object-streams=disable qdf.pdf compressed.pdf
size=$(stat -c %s gs_text.pdf)
head -c $((size * 6 / 10)) gs_text.pdf > truncated.pdf
python3 src/gen.py .
