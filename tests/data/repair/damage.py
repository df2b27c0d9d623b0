#!/usr/bin/env python3
"""Writes the damaged copies of manual.pdf and manual-objstm.pdf (see
make.sh). Each damage is a plain byte operation, as a broken download, a
bad disk or a careless tool would leave a file."""
import re


def read(name):
    return open(name, "rb").read()


def write(name, data):
    open(name, "wb").write(data)


manual = read("manual.pdf")
objstm = read("manual-objstm.pdf")

write("cut50.pdf", manual[: len(manual) // 2])
write("cut90.pdf", manual[: len(manual) * 9 // 10])
write("objstm-cut90.pdf", objstm[: len(objstm) * 9 // 10])

# startxref names an offset inside the first object.
m = re.search(rb"startxref\s+(\d+)", manual)
first_obj = manual.index(b" 0 obj") + 8
write("startxref-nowhere.pdf", manual[: m.start(1)] + b"%d" % first_obj + manual[m.end(1):])

# A block spliced in after the header line pair: every offset points short.
header_end = manual.index(b"\n", manual.index(b"\n") + 1) + 1
block = b"% " + b"spliced block " * 20 + b"\n"
write("shifted.pdf", manual[:header_end] + block + manual[header_end:])

# The trailer, startxref and %%EOF zeroed in place.
t = manual.rindex(b"trailer")
write("trailer-zeroed.pdf", manual[:t] + bytes(len(manual) - t))
