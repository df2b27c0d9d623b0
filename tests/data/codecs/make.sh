#!/usr/bin/env bash
# Makes the image-codec fixtures: one image XObject per PDF (object 7), made
# by ghostscript's pdfwrite with the distiller parameters below, plus damaged
# copies whose image data is replaced through qpdf. Tests compare what we
# decode from these with pdfimages.
#   dct-rgb, dct-gray, dct-cmyk   DCTEncode of picture-8bit.ps (3, 1, 4 components)
#   dct-truncated                 dct-rgb's JPEG cut in the middle of the scan
#   dct-corrupt-scan              dct-rgb with garbage in the middle of the scan
#   dct-corrupt-header            dct-rgb with the frame header claiming 12-bit samples
#   ccitt-*                       CCITTFaxEncode of picture-1bit.ps:
#     g4 (K -1), g3-1d (K 0), g3-2d (K 4, EOLs), g4-blackis1, g3-1d-blackis1,
#     g3-1d-eol-align (K 0, EOLs, EncodedByteAlign), g4-align (K -1, EncodedByteAlign),
#     g3-1d-align (K 0, EncodedByteAlign), g3-2d-align (K 4, EOLs, EncodedByteAlign),
#     g4-eol (K -1 with EOLs, which Group 4 readers accept)
#   ccitt-badcode                 ccitt-g4 with two bytes in the middle set to 0
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

common=(-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dCompressPages=false -dMaxInlineImageSize=0)

dct() { # name components
  gs "${common[@]}" -sOutputFile="$1.pdf" -dNCOMP="$2" \
     -dAutoFilterColorImages=false -dAutoFilterGrayImages=false \
     -dColorImageFilter=/DCTEncode -dGrayImageFilter=/DCTEncode \
     -dDownsampleColorImages=false -dDownsampleGrayImages=false \
     -sColorConversionStrategy=LeaveColorUnchanged -f picture-8bit.ps
}

ccitt() { # name "MonoImageDict entries"
  gs "${common[@]}" -sOutputFile="$1.pdf" \
     -dAutoFilterMonoImages=false -dMonoImageFilter=/CCITTFaxEncode -dDownsampleMonoImages=false \
     -c "<< /MonoImageDict << $2 >> >> setdistillerparams" -f picture-1bit.ps
}

# replace <from.pdf> <to.pdf> <python expression on d, the raw image bytes>
replace() {
  qpdf --show-object=7 --raw-stream-data "$1" > "$tmp/raw"
  qpdf --json=2 --json-key=qpdf --json-object=7 --json-stream-data=none "$1" > "$tmp/object.json"
  python3 - "$tmp/raw" "$tmp/object.json" "$3" > "$tmp/update.json" <<'PY'
import base64, json, sys
d = bytearray(open(sys.argv[1], 'rb').read())
d = eval(sys.argv[3])
j = json.load(open(sys.argv[2]))
obj = j["qpdf"][1]["obj:7 0 R"]
obj["stream"]["data"] = base64.b64encode(bytes(d)).decode()
json.dump(j, sys.stdout)
PY
  qpdf --deterministic-id --update-from-json="$tmp/update.json" "$1" "$2"
}

dct dct-rgb 3
dct dct-gray 1
dct dct-cmyk 4
# Both cut and garbage land in the middle of the scan (after the last FF DA).
replace dct-rgb.pdf dct-truncated.pdf 'd[:(d.rfind(b"\xff\xda") + len(d)) // 2]'
replace dct-rgb.pdf dct-corrupt-scan.pdf 'd[:(d.rfind(b"\xff\xda") + len(d)) // 2] + bytes((i * 73 + 5) & 0x7F for i in range(40)) + d[(d.rfind(b"\xff\xda") + len(d)) // 2 + 40:]'
# The byte after the SOF0 length is the sample precision.
replace dct-rgb.pdf dct-corrupt-header.pdf 'd[:d.find(b"\xff\xc0") + 4] + b"\x0c" + d[d.find(b"\xff\xc0") + 5:]'

ccitt ccitt-g4 "/K -1"
ccitt ccitt-g3-1d "/K 0"
ccitt ccitt-g3-2d "/K 4 /EndOfLine true"
ccitt ccitt-g4-blackis1 "/K -1 /BlackIs1 true"
ccitt ccitt-g3-1d-blackis1 "/K 0 /BlackIs1 true"
ccitt ccitt-g3-1d-eol-align "/K 0 /EndOfLine true /EncodedByteAlign true"
ccitt ccitt-g4-align "/K -1 /EncodedByteAlign true"
ccitt ccitt-g3-1d-align "/K 0 /EncodedByteAlign true"
ccitt ccitt-g3-2d-align "/K 4 /EndOfLine true /EncodedByteAlign true"
ccitt ccitt-g4-eol "/K -1 /EndOfLine true"
replace ccitt-g4.pdf ccitt-badcode.pdf 'd[:len(d)//2] + b"\x00\x00" + d[len(d)//2 + 2:]'
