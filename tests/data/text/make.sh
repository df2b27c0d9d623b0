#!/bin/sh
# Fixtures of the text tests. Run from this folder: sh make.sh
# Needs ghostscript, Debian's python3 with python3-fonttools, and the
# fonts-droid-fallback and fonts-lohit-deva packages.
#   styles.pdf      ghostscript page, LibreOffice-like: regular, bold, italic
#                   and bold italic lines in 10, 14 and 20 points, fonts
#                   embedded as CFF subsets
#   differences.pdf hand-written: Times-Roman (not embedded) with
#                   WinAnsiEncoding plus /Differences
#   tounicode.pdf   hand-written: Helvetica with a ToUnicode CMap of bfrange
#                   arrays
#   standard14.pdf  hand-written: the Latin standard fonts and Symbol, none
#                   embedded
#   type3.pdf       hand-written: a Type 3 font (boxes for glyphs) with an
#                   /Encoding of glyph names
#   cjk-identity.pdf hand-written: Type0 Identity-H over an embedded TrueType
#                   subset of Droid Sans Fallback (CIDToGIDMap /Identity)
#   japan1.pdf      hand-written: Type0 with the predefined UniJIS-UCS2-H
#                   CMap over a non-embedded Adobe-Japan1 CIDFont
#   clipimage.pdf   hand-written: two lines of Helvetica-Bold in render
#                   mode 7 clipping a colour gradient image
#   turned.pdf      hand-written: a Helvetica label at 0, 90, 180, 270 and
#                   45 degrees, and Courier lines ending in ";" and "..."
set -e
cat > styles.ps <<'PS'
%!PS
<< /PageSize [420 300] >> setpagedevice
/line { exch findfont exch scalefont setfont moveto show } def
(Regular text in ten points) 30 260 /Helvetica 10 line
(Bold text in ten points) 30 244 /Helvetica-Bold 10 line
(Italic text in ten points) 30 228 /Helvetica-Oblique 10 line
(Serif regular in fourteen) 30 200 /Times-Roman 14 line
(Serif bold in fourteen) 30 180 /Times-Bold 14 line
(Serif italic in fourteen) 30 160 /Times-Italic 14 line
(Large heading) 30 120 /Times-BoldItalic 20 line
(Mono code line) 30 90 /Courier 14 line
showpage
PS
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress -dCompatibilityLevel=1.4 -sOutputFile=styles.pdf styles.ps
rm -f styles.ps
/usr/bin/python3 make_text_fixtures.py
# texstyle.pdf and type3text.pdf: see make_textflow_fixtures.py
/usr/bin/python3 make_textflow_fixtures.py
# textclipfills.pdf: fills and strokes after text that clips (modes 4 and 7)
/usr/bin/python3 make_text_clip_fills.py
# letter-spacing.pdf, no-map-*.pdf and widths-*.pdf: see
# make_read_back_fixtures.py
/usr/bin/python3 make_read_back_fixtures.py
# unmapped-matra.pdf: see make_unmapped_fixtures.py
/usr/bin/python3 make_unmapped_fixtures.py
# spans-devanagari.pdf, spans-hebrew.pdf and placed-arabic.pdf: text laid out
# as a web browser prints it, see make_spans_fixtures.py
/usr/bin/python3 make_spans_fixtures.py
