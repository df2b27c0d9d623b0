#!/usr/bin/env bash
# Makes the mesh-shading fixture of the loader tests: one page each for a
# free-form triangle mesh, a lattice mesh with a function, Coons patches with
# a shared edge and a tensor-product patch (meshes.ps through ghostscript's
# PDF writer, which keeps the meshes as shading streams; needs ghostscript).
#   bash tests/data/meshes/make.sh
set -euo pipefail
cd "$(cd "$(dirname "$0")" && pwd)"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -o meshes.pdf meshes.ps
