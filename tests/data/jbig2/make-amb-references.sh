#!/bin/sh
# Makes amb_1.pbm and amb_2.pbm, the pages Debian's jbig2dec (an independent
# JBIG2 decoder) gives for the halftone test streams; tst_jbig2 compares our
# decoder's pages with them. Run from this folder.
set -e
for f in amb_1 amb_2; do
  jbig2dec -t pbm -o "$f.pbm" "$f.jb2"
done
