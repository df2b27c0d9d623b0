"""Reads the segments of a stand-alone JBIG2 file (T.88 Annex D): returns the
segments in order as (number, type, page, header bytes, data bytes), with the
data parts of a random-access file put back behind their headers."""

import struct


def _header(buf, at):
    start = at
    number, flags, count_byte = struct.unpack_from(">IBB", buf, at)
    at += 6
    seg_type = flags & 63
    count = count_byte >> 5
    if count == 7:
        count = struct.unpack_from(">I", buf, at - 1)[0] & 0x1FFFFFFF
        at += 3 + (count + 8) // 8
    ref_size = 1 if number <= 256 else (2 if number <= 65536 else 4)
    at += count * ref_size
    page_size = 4 if flags & 64 else 1
    page = int.from_bytes(buf[at:at + page_size], "big")
    at += page_size
    length = struct.unpack_from(">I", buf, at)[0]
    at += 4
    return number, seg_type, page, bytes(buf[start:at]), length, at


def read_segments(path):
    buf = open(path, "rb").read()
    assert buf[:8] == b"\x97JB2\r\n\x1a\n", "not a JBIG2 file"
    flags = buf[8]
    at = 9 if flags & 2 else 13
    sequential = bool(flags & 1)
    segments = []
    pending = []
    while at < len(buf):
        number, seg_type, page, header, length, at = _header(buf, at)
        if sequential:
            segments.append((number, seg_type, page, header, bytes(buf[at:at + length])))
            at += length
        else:
            pending.append((number, seg_type, page, header, length))
        if seg_type == 51:
            break
    for number, seg_type, page, header, length in pending:
        segments.append((number, seg_type, page, header, bytes(buf[at:at + length])))
        at += length
    return segments
