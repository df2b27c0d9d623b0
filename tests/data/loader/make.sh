#!/bin/sh
# Fixtures of the loader tests. Run from this folder: sh make.sh
#   paths.pdf      ghostscript page (A4 portrait): a gray filled rectangle, an
#                  RGB stroked polyline, a CMYK dashed line, an even-odd RGB
#                  star and a CMYK fill clipped to a rectangle
#   rot90.pdf      paths.pdf turned with qpdf --rotate=+90
#   rot270.pdf     paths.pdf turned with qpdf --rotate=+270
#   landscape.pdf  ghostscript landscape page (842 x 595) with one filled box
#   negorigin.pdf  hand-written page with MediaBox [-100 -50 300 250] and a
#                  square drawn at the box's lower-left corner
#   noresources.pdf  hand-written page with three filled rectangles and no
#                  /Resources at all (none on the page, none inherited)
#   encrypted.pdf  paths.pdf encrypted (128-bit AES) with user password "secret"
#   notpdf.pdf     a text file named .pdf
#   pages.pdf      ghostscript, 12 pages of 150 filled, stroked and clipped
#                  paths each: the page-loop thread tests and bench-loader
set -e
cat > paths.ps <<'PS'
%!PS
<< /PageSize [595 842] >> setpagedevice
0.5 setgray 50 700 200 100 rectfill
0 0 1 setrgbcolor 4 setlinewidth
newpath 300 700 moveto 400 780 lineto 500 700 lineto stroke
0 1 0 0 setcmykcolor 2 setlinewidth [6 3] 0 setdash
newpath 50 600 moveto 545 600 lineto stroke [] 0 setdash
1 0 0 setrgbcolor
newpath 150 400 moveto 210 580 lineto 60 470 lineto 240 470 lineto 90 580 lineto closepath eofill
gsave newpath 300 400 moveto 500 400 lineto 500 550 lineto 300 550 lineto closepath clip
0 0 0 1 setcmykcolor newpath 250 350 moveto 550 350 lineto 550 500 lineto 250 500 lineto closepath fill
grestore
showpage
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -o paths.pdf paths.ps
rm -f paths.ps
qpdf --rotate=+90 paths.pdf rot90.pdf
qpdf --rotate=+270 paths.pdf rot270.pdf
cat > landscape.ps <<'PS'
%!PS
<< /PageSize [842 595] >> setpagedevice
0 0.5 0 setrgbcolor 100 100 300 200 rectfill
showpage
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -o landscape.pdf landscape.ps
rm -f landscape.ps
python3 - <<'PY'
content = b"0 0 1 rg -100 -50 50 50 re f\n1 0 0 RG 3 w 0 0 m 300 250 l S\n"
objs = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [-100 -50 300 250] /Resources << >> /Contents 4 0 R >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for i, o in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for off in offsets:
    out += b"%010d 00000 n \n" % off
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open("negorigin.pdf", "wb").write(out)
PY
python3 - <<'PY'
content = b"0 0 1 rg 10 10 50 50 re f\n0 1 0 rg 70 10 50 50 re f\n1 0 0 rg 130 10 50 50 re f\n"
objs = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for i, o in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for off in offsets:
    out += b"%010d 00000 n \n" % off
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open("noresources.pdf", "wb").write(out)
PY
qpdf --encrypt secret owner 128 --use-aes=y -- paths.pdf encrypted.pdf
echo "This is a text file, not a PDF." > notpdf.pdf
cat > pages.ps <<'PS'
%!PS
<< /PageSize [595 842] >> setpagedevice
1 1 12 { pop
  0 1 149 { /i exch def
    i 10 mod 55 mul 20 add  i 10 idiv 52 mul 40 add
    2 copy 40 30 rectfill
    gsave i 3 mod 0.4 mul setgray 1 setlinewidth
    newpath moveto 45 35 rlineto stroke grestore
  } for
  gsave newpath 100 100 moveto 400 100 lineto 250 300 lineto closepath clip
  0.2 0.4 0.6 setrgbcolor 0 0 595 842 rectfill grestore
  showpage
} for
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o pages.pdf pages.ps
rm -f pages.ps
# expected/*.json: the objects the loader gives for each fixture, written once
# with `quillmark-inspect objects FILE` and checked by hand against the
# drawing above (page pixels: y down from the page top; a turned page shows
# the rectangles turned with it).
