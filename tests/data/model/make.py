#!/usr/bin/env python3
"""Writes moved.pdf: one US Letter page with two filled squares (a red one
at 100,600 and a blue one at 300,300, 80 points a side), the fixture of the
model round trip (load, move, undo, redo, save). Run from this folder; qpdf
rewrites the cross-reference table."""
import subprocess

content = b"1 0 0 rg 100 600 80 80 re f\n0 0 1 rg 300 300 80 80 re f\n"
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << >> >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for i, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("moved-raw.pdf", "wb").write(out)
subprocess.run(["qpdf", "moved-raw.pdf", "moved.pdf"], check=True)
import os
os.remove("moved-raw.pdf")
