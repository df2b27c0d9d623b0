#!/usr/bin/env python3
"""Where a PDF's bytes go: its page content streams by operator class, and
its pictures.

  python3 content_classes.py FILE.pdf

Rewrites FILE through `qpdf --qdf` (streams decoded, no object streams) into
a scratch file, then counts, over every page's content streams (forms they
draw included), the bytes of each operator with its operands, grouped in
classes (state: q Q cm gs; clip: W W*; path: m l c v y h re; paint: f F f*
B B* b b* S s n sh; colour: cs CS sc scn SC SCN g G rg RG k K; text: BT ET
Tf Tj TJ ' " Td TD Tm T* Tc Tw Tz TL Ts Tr; marked: BDC BMC EMC; xobject:
Do; other), the numbers written in them and those with trailing zeros, and
the image XObjects by size (count, 1x1 pictures, bytes as stored in FILE).
"""
import collections
import re
import subprocess
import sys
import tempfile

CLASSES = {
    "state": "q Q cm gs d w J j M i ri",
    "clip": "W W*",
    "path": "m l c v y h re",
    "paint": "f F f* B B* b b* S s n sh",
    "colour": "cs CS sc scn SC SCN g G rg RG k K",
    "text": "BT ET Tf Tj TJ ' \" Td TD Tm T* Tc Tw Tz TL Ts Tr",
    "marked": "BDC BMC EMC MP DP",
    "xobject": "Do BI ID EI",
}
OPERATOR_CLASS = {op: name for name, ops in CLASSES.items() for op in ops.split()}
TOKEN = re.compile(rb"\((?:\\.|[^\\)])*\)|<<|>>|<[0-9A-Fa-f\s]*>|\[|\]|/[^\s/\[\]()<>{}%]*|[^\s/\[\]()<>{}%]+|%[^\r\n]*")
NUMBER = re.compile(rb"^[+-]?(\d+\.?\d*|\.\d+)$")


def main():
    path = sys.argv[1]
    with tempfile.NamedTemporaryFile(suffix=".pdf") as qdf:
        subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "--decode-level=generalized", path, qdf.name],
                       check=False, stderr=subprocess.DEVNULL)
        data = open(qdf.name, "rb").read()
    # Content streams: page contents (qdf marks them) and form XObjects.
    streams = []
    for m in re.finditer(rb"%% Contents for page \d+\n(?:%%[^\n]*\n)*\d+ 0 obj\n<<.*?>>\nstream\n(.*?)endstream", data, re.S):
        streams.append(m.group(1))
    for m in re.finditer(rb"\d+ 0 obj\n(<<(?:(?!stream\n).)*?/Subtype /Form.*?>>)\nstream\n(.*?)endstream",
                         data, re.S):
        streams.append(m.group(2))
    bytes_by = collections.Counter()
    count_by = collections.Counter()
    numbers = zero_tailed = number_bytes = 0
    for s in streams:
        operands = 0
        for t in TOKEN.finditer(s):
            tok = t.group(0)
            operands += len(tok) + 1
            if NUMBER.match(tok):
                numbers += 1
                number_bytes += len(tok) + 1
                if b"." in tok and tok.endswith(b"0"):
                    zero_tailed += 1
                continue
            if tok[:1] in b"/([<]>" or tok in (b"true", b"false", b"null"):
                continue
            cls = OPERATOR_CLASS.get(tok.decode("latin-1"), "other")
            bytes_by[cls] += operands
            count_by[cls] += 1
            operands = 0
    total = sum(bytes_by.values())
    print("content streams: %d, %d bytes decoded" % (len(streams), total))
    for cls, n in bytes_by.most_common():
        print("  %-8s %12d bytes %6.1f%%  %9d operators" % (cls, n, 100.0 * n / max(1, total), count_by[cls]))
    print("  numbers  %12d bytes in %d numbers, %d ending in a zero decimal" % (number_bytes, numbers, zero_tailed))
    out = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True).stdout.splitlines()[2:]
    sizes = collections.Counter()
    stored = 0
    one = 0
    for line in out:
        f = line.split()
        if len(f) < 15:
            continue
        w, h = int(f[3]), int(f[4])
        one += w == 1 and h == 1
        sizes[(w, h)] += 1
        size = f[14]
        stored += float(size[:-1]) * {"B": 1, "K": 1024, "M": 1 << 20}.get(size[-1], 1)
    print("pictures: %d drawn (pdfimages), %d of 1x1 pixel, %.1f MB as stored (each use counted)"
          % (len(out), one, stored / 1e6))
    for (w, h), n in sizes.most_common(5):
        print("  %5d of %dx%d" % (n, w, h))


if __name__ == "__main__":
    main()
