#!/usr/bin/env python3
"""Writes striped-halftone.jb2: a striped page (height 0xFFFFFFFF, stripes of
at most 256 rows) in the embedded organisation, 1700 pixels wide:

  stripe 1 (rows 0-255)     nothing drawn, ended by an end-of-stripe segment
  stripe 2 (rows 256-2199)  an immediate halftone region of rows 256-1999,
                            black (its default pixel) under one white 8 x 8
                            pattern, then an end-of-stripe segment at row 2199

The page must come out 1700 x 2200: white, black from row 256 to 1999,
white again below. The halftone region and the last end of stripe each grow
the page; neither is a generic region.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def segment(number, seg_type, data, refs=(), page=1):
    head = struct.pack(">IB", number, seg_type) + bytes([len(refs) << 5])
    head += bytes(refs) + bytes([page]) + struct.pack(">I", len(data))
    return head + data


page_info = struct.pack(">IIIIBH", 1700, 0xFFFFFFFF, 0, 0, 0, 0x8000 | 256)
# Pattern dictionary: MMR, 8 x 8 patterns, GRAYMAX 0 (one pattern). Eight
# all-white rows coded as V0 each (one 1 bit per row), then EOFB.
patterns = bytes([1, 8, 8]) + struct.pack(">I", 0) + bytes([0xFF, 0x00, 0x10, 0x01])
# Halftone region 1700 x 1744 at (0, 256), OR; MMR, default pixel 1; a
# one-cell grid, so no gray-scale planes follow (one pattern needs no bits).
region = struct.pack(">IIIIB", 1700, 1744, 0, 256, 0)
region += bytes([0x81]) + struct.pack(">IIiiHH", 1, 1, 0, 0, 256 * 8, 0)

stream = (segment(0, 48, page_info)
          + segment(1, 16, patterns)
          + segment(2, 50, struct.pack(">I", 255))
          + segment(3, 22, region, refs=(1,))
          + segment(4, 50, struct.pack(">I", 2199))
          + segment(5, 49, b""))
with open(os.path.join(HERE, "striped-halftone.jb2"), "wb") as f:
    f.write(stream)
