#!/usr/bin/env python3
"""Writes the committed seed inputs of the codec and content fuzz targets
from the test fixtures (the reader target takes the fixture files as they
are). Run from anywhere: python3 fuzz/make_seeds.py. Needs qpdf.

  seeds/codecs/   the first byte chooses the codec (FuzzCodecs.cpp): 0 DCT,
                  1 CCITT (then K, width and height bytes), 2 JBIG2; the
                  encoded image streams of tests/data/codecs and the
                  embedded JBIG2 streams of tests/data/jbig2
  seeds/content/  the decoded page contents of the loader, image, text and
                  graphics-state fixtures
"""
import glob
import os
import re
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(here, "..", "tests", "data")


def qpdf(*args):
    return subprocess.run(["qpdf", *args], capture_output=True).stdout


def pages(pdf):
    """(content object numbers, image (number, width, height)) of every page."""
    listing = qpdf("--show-pages", "--with-images", pdf).decode("latin-1")
    contents = [int(n) for n in re.findall(r"^\s{4}(\d+) 0 R$", listing, re.M)]
    images = [(int(n), int(w), int(h)) for n, w, h in re.findall(r": (\d+) 0 R, (\d+) x (\d+)", listing)]
    return contents, images


def write(folder, name, data_bytes):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data_bytes)


def ccitt_prefix(dictionary, width, height):
    k = re.search(rb"/K (-?\d+)", dictionary)
    k = int(k.group(1)) if k else 0
    flags = (4 if b"/BlackIs1 true" in dictionary else 0) | (8 if b"/EncodedByteAlign true" in dictionary else 0)
    w, h = width - 1, height - 1
    return bytes([(max(-1, min(k, 2)) + 1) | flags, (w >> 4) & 255, (h >> 4) & 255, (w & 15) | ((h & 15) << 4)])


def codecs(out):
    for pdf in sorted(glob.glob(os.path.join(data, "codecs", "*.pdf")) + glob.glob(os.path.join(data, "jbig2", "*.pdf"))):
        _, images = pages(pdf)
        for number, width, height in images:
            dictionary = qpdf("--show-object=%d" % number, pdf)
            raw = qpdf("--show-object=%d" % number, "--raw-stream-data", pdf)
            base = os.path.splitext(os.path.basename(pdf))[0]
            if b"/DCTDecode" in dictionary:
                write(out, base + ".dct", b"\x00" + raw)
            elif b"/CCITTFaxDecode" in dictionary:
                write(out, base + ".ccitt", b"\x01" + ccitt_prefix(dictionary, width, height) + raw)
            elif b"/JBIG2Decode" in dictionary:
                write(out, base + ".jb2", b"\x02" + raw)


def content(out):
    folders = ["loader", "images", "text", "effects"]
    for folder in folders:
        for pdf in sorted(glob.glob(os.path.join(data, folder, "*.pdf"))):
            if os.path.basename(pdf).startswith("hostile-inline"):
                continue
            numbers, _ = pages(pdf)
            base = os.path.splitext(os.path.basename(pdf))[0]
            for i, number in enumerate(numbers[:3]):
                stream = qpdf("--show-object=%d" % number, "--filtered-stream-data", pdf)
                if stream and len(stream) < 65536:
                    write(out, "%s-%s-%d.txt" % (folder, base, i), stream)


if __name__ == "__main__":
    codecs(os.path.join(here, "seeds", "codecs"))
    content(os.path.join(here, "seeds", "content"))
