#!/usr/bin/env python3
"""Writes the tiny TrueType fonts the graphics tests load.

Each font has two glyphs (.notdef and a square mapped from 'A'), a head box
of -50, -200, 1100, 900 at 2048 units per em (so scaling to thousandths of
an em shows truncation toward zero), and differs only in its name table:

  quill-test.ttf      family "Quill Test"
  quill-noname.ttf    no family name at all
  quill-longname.ttf  a 40-character family name

Written from the OpenType table layouts by hand; the files are our own and
free to use for any purpose. Run: python3 make_fonts.py (in this folder).
"""
import struct

UNITS_PER_EM = 2048
BOX = (-50, -200, 1100, 900)


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def head():
    return struct.pack(">IIIIHHqqhhhhHHhhh",
                       0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS_PER_EM,
                       0, 0, *BOX, 0, 8, 2, 0, 0)


def hhea(num_metrics):
    return struct.pack(">IhhhHhhhhhhhhhhhH",
                       0x00010000, 900, -200, 0, 1200, 0, 0, 1100, 1, 0, 0,
                       0, 0, 0, 0, 0, num_metrics)


def maxp(num_glyphs):
    return struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, num_glyphs, 4, 1, 0, 0, 2,
                       0, 0, 0, 0, 0, 0, 0, 0)


def square_glyph():
    # One contour of four on-curve points: (100,0) (100,700) (1000,700) (1000,0).
    xs = [100, 0, 900, 0]
    ys = [0, 700, 0, -700]
    data = struct.pack(">hhhhh", 1, 100, 0, 1000, 700)
    data += struct.pack(">HH", 3, 0)              # end point of contour, no instructions
    data += bytes([0x01] * 4)                     # on curve, 16-bit deltas
    data += struct.pack(">4h", *xs) + struct.pack(">4h", *ys)
    return data + b"\0" * (-len(data) % 2)


def cmap():
    # Format 4: 'A' -> glyph 1, and the closing 0xFFFF segment.
    seg = 2
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * seg, 0, seg * 2, 4, 1, 0)
    sub += struct.pack(">HH", 0x41, 0xFFFF) + struct.pack(">H", 0)
    sub += struct.pack(">HH", 0x41, 0xFFFF)
    sub += struct.pack(">hh", 1 - 0x41, 1)
    sub += struct.pack(">HH", 0, 0)
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def name(family):
    records = []
    if family is not None:
        records.append((1, family))
        records.append((4, family))
    records.append((6, "QuillTest"))
    strings = b""
    entries = b""
    for name_id, text in records:
        raw = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(raw), len(strings))
        strings += raw
    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    return header + entries + strings


def post():
    return struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)


def font(family):
    glyphs = [b"", square_glyph()]
    glyf = b"".join(glyphs)
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    tables = {
        b"cmap": cmap(),
        b"glyf": glyf,
        b"head": head(),
        b"hhea": hhea(2),
        b"hmtx": struct.pack(">HhHh", 500, 0, 1100, 100),
        b"loca": struct.pack(">%dH" % len(offsets), *[o // 2 for o in offsets]),
        b"maxp": maxp(len(glyphs)),
        b"name": name(family),
        b"post": post(),
    }
    count = len(tables)
    out = struct.pack(">IHHHH", 0x00010000, count, 128, 3, count * 16 - 128)
    offset = 12 + 16 * count
    body = b""
    for tag in sorted(tables):
        data = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


if __name__ == "__main__":
    for file_name, family in (("quill-test.ttf", "Quill Test"),
                              ("quill-noname.ttf", None),
                              ("quill-longname.ttf", "Quill Long Family Name For Cut Testing 4")):
        with open(file_name, "wb") as f:
            f.write(font(family))
