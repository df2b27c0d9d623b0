#!/usr/bin/env bash
# Makes packages.pdf, the source of the XPS, DOCX and HTML export tests:
# two A4 pages with an outline entry for each and a title in the document
# information. Page 1: three lines of text in DejaVu Sans (embedded by
# ghostscript as a TrueType subset), a star filled by the winding rule (no
# hole) and the same star filled by the even-odd rule (hole), and an open
# polyline stroked 6 points wide. Page 2: a line of text, a 160 x 100 JPEG
# picture (kept as DCT data) and a 12 x 12 RGB picture of colour blocks
# (Flate), shown large. Needs ghostscript and fonts-dejavu-core.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/pic.ps" <<'PS'
%!PS
<< /PageSize [160 100] >> setpagedevice
0 1 99 { /y exch def 0 1 159 { /x exch def x 160 div y 100 div 0.5 setrgbcolor x y 1 1 rectfill } for } for
0.1 0.2 0.7 setrgbcolor 80 50 30 0 360 arc fill
showpage
PS
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=jpeg -dJPEGQ=90 -r72 -sOutputFile="$work/pic.jpg" "$work/pic.ps"
cat > "$work/doc.ps" <<PS
%!PS
[ /Title (Packages for other programs) /Author (Quillmark tests) /DOCINFO pdfmark
[ /Title (Text and shapes) /Page 1 /View [/XYZ null null null] /OUT pdfmark
[ /Title (Pictures) /Page 2 /View [/XYZ null null null] /OUT pdfmark
<< /PageSize [595 842] >> setpagedevice
/DejaVuSans findfont 18 scalefont setfont
0 0 0 setrgbcolor
60 770 moveto (Quillmark writes packages for other programs) show
/DejaVuSans findfont 12 scalefont setfont
60 740 moveto (The quick brown fox jumps over the lazy dog beside the river) show
60 722 moveto (Pages become fixed pages, paths keep their fill rule and strokes) show
% a five-pointed star filled by the winding rule (no hole) and by even-odd (hole)
/star { newpath 0 100 moveto 59 -81 lineto -95 31 lineto 95 31 lineto -59 -81 lineto closepath } def
gsave 170 520 translate 0.8 0.1 0.1 setrgbcolor star fill grestore
gsave 420 520 translate 0.1 0.5 0.2 setrgbcolor star eofill grestore
% an open polyline, stroked
0 0 0.7 setrgbcolor 6 setlinewidth 0 setlinejoin 0 setlinecap
newpath 80 300 moveto 200 380 lineto 320 300 lineto 440 380 lineto stroke
showpage
<< /PageSize [595 842] >> setpagedevice
/DejaVuSans findfont 14 scalefont setfont
0 0 0 setrgbcolor
60 780 moveto (Pictures on the second page) show
gsave 60 480 translate 320 200 scale
/DeviceRGB setcolorspace
<< /ImageType 1 /Width 160 /Height 100 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]
   /ImageMatrix [160 0 0 -100 0 100] /DataSource (PICTURE) (r) file /DCTDecode filter >> image
grestore
gsave 420 600 translate 96 96 scale
12 12 8 [12 0 0 -12 0 12]
< ff0000 ff0000 ff0000 ff0000 00ff00 00ff00 00ff00 00ff00 0000ff 0000ff 0000ff 0000ff
  ff0000 ff0000 ff0000 ff0000 00ff00 00ff00 00ff00 00ff00 0000ff 0000ff 0000ff 0000ff
  ff0000 ff0000 ff0000 ff0000 00ff00 00ff00 00ff00 00ff00 0000ff 0000ff 0000ff 0000ff
  ff0000 ff0000 ff0000 ff0000 00ff00 00ff00 00ff00 00ff00 0000ff 0000ff 0000ff 0000ff
  ffff00 ffff00 ffff00 ffff00 ffffff ffffff ffffff ffffff 000000 000000 000000 000000
  ffff00 ffff00 ffff00 ffff00 ffffff ffffff ffffff ffffff 000000 000000 000000 000000
  ffff00 ffff00 ffff00 ffff00 ffffff ffffff ffffff ffffff 000000 000000 000000 000000
  ffff00 ffff00 ffff00 ffff00 ffffff ffffff ffffff ffffff 000000 000000 000000 000000
  00ffff 00ffff 00ffff 00ffff ff00ff ff00ff ff00ff ff00ff 808080 808080 808080 808080
  00ffff 00ffff 00ffff 00ffff ff00ff ff00ff ff00ff ff00ff 808080 808080 808080 808080
  00ffff 00ffff 00ffff 00ffff ff00ff ff00ff ff00ff ff00ff 808080 808080 808080 808080
  00ffff 00ffff 00ffff 00ffff ff00ff ff00ff ff00ff ff00ff 808080 808080 808080 808080 >
false 3 colorimage
grestore
showpage
PS
sed -i "s|PICTURE|$work/pic.jpg|" "$work/doc.ps"
gs -q -dNOPAUSE -dBATCH -dNOSAFER -sFONTPATH=/usr/share/fonts/truetype/dejavu -sDEVICE=pdfwrite \
   -dCompatibilityLevel=1.4 -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode \
   -dDownsampleColorImages=false -dPassThroughJPEGImages=true -sOutputFile=packages.pdf "$work/doc.ps"
