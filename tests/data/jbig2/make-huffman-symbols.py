#!/usr/bin/env python3
"""Writes huffman-symbols.jb2 and its expected page huffman-symbols.pbm.

An embedded JBIG2 stream (page 1) whose text region picks its symbols through
a Huffman symbol ID table of 2^19 lines:

  segment 0  page information, 128 x 128
  segment 1  symbol dictionary, Huffman coded (standard tables B.4 for the
             height, B.2 for the widths, B.1 for the bitmap size and the
             export runs): 2^19 symbols of 1 x 1 in one height class, their
             collective bitmap stored uncompressed; symbol i is black when
             ink(i) says so
  segment 2  text region 128 x 128 at (0, 0), Huffman coded (B.6 first S,
             B.8 S steps, B.11 strip T), one strip per row; its symbol ID
             table gives every symbol a 19-bit code; 16,384 instances, one per
             pixel, each naming a symbol from the upper half of the table
  segment 3  end of page

Pixel (x, y) of the page is ink(id) of instance y * 128 + x. A decoder that
finds each ID by walking the table line by line spends about 400,000 steps
per instance here (6.5 billion for the page); one that decodes by code
length spends 19.

The Huffman codes are built from the standard tables' prefix and range
lengths with the code assignment of T.88 B.3; the bit writer is our own.
Checked: `jbig2dec -e -t pbm` gives the same page.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

SYMBOLS = 1 << 19
CODE_LENGTH = 19
SIDE = 128
INSTANCES = SIDE * SIDE
if len(sys.argv) > 1:
    # A smaller variant written to the current directory, for decoders whose
    # codes stop at 16 bits: make-huffman-symbols.py 16
    CODE_LENGTH = int(sys.argv[1])
    SYMBOLS = 1 << CODE_LENGTH
    HERE = os.getcwd()


def ink(i):
    """Black or white for symbol i: a hash of i, so that a wrong ID shows."""
    h = (i * 2654435761) & 0xFFFFFFFF
    return (h >> 15) & 1


def instance_id(k):
    """The symbol instance k names: spread over the table's upper half."""
    h = (k * 2246822519 + 374761393) & 0xFFFFFFFF
    return SYMBOLS // 2 + (h >> 7) % (SYMBOLS // 2)


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def bits(self, value, count):
        for shift in range(count - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> shift) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = 0
                self.n = 0

    def align(self):
        if self.n:
            self.bits(0, 8 - self.n)

    def data(self):
        self.align()
        return bytes(self.out)


OOB = "oob"
LOWER = "lower"


def assign_codes(prefix_lengths):
    """T.88 B.3: prefix codes from prefix lengths (0 = line unused)."""
    top = max(prefix_lengths)
    count = [0] * (top + 1)
    for n in prefix_lengths:
        count[n] += 1
    count[0] = 0
    codes = [None] * len(prefix_lengths)
    first = 0
    for length in range(1, top + 1):
        first = (first + count[length - 1]) << 1
        code = first
        for i, n in enumerate(prefix_lengths):
            if n == length:
                codes[i] = code
                code += 1
    return codes


class Table:
    """A standard table as lines (range low, prefix length, range length);
    range length OOB marks the out-of-band line, LOWER the lower range."""

    def __init__(self, lines):
        self.lines = lines
        self.codes = assign_codes([line[1] for line in lines])

    def put(self, w, value):
        for (low, plen, rlen), code in zip(self.lines, self.codes):
            if value == OOB and rlen == OOB:
                w.bits(code, plen)
                return
            if value == OOB or rlen in (OOB, LOWER):
                continue
            if rlen == 32 and value >= low:   # upper range line
                w.bits(code, plen)
                w.bits(value - low, 32)
                return
            if low <= value < low + (1 << rlen):
                w.bits(code, plen)
                w.bits(value - low, rlen)
                return
        raise ValueError("value %r not in table" % (value,))


# Tables from T.88 Annex B, (range low, prefix length, range length), in
# the standard's line order. Only the lines the values below use matter for
# the codes' values, but every line takes part in the code assignment.
B1 = Table([(0, 1, 4), (16, 2, 8), (272, 3, 16), (65808, 3, 32)])
B2 = Table([(0, 1, 0), (1, 2, 0), (2, 3, 0), (3, 4, 3), (11, 5, 6), (75, 6, 32),
            (0, 6, OOB)])
B4 = Table([(1, 1, 0), (2, 2, 0), (3, 3, 0), (4, 4, 3), (12, 5, 6), (76, 5, 32)])
B6 = Table([(-2048, 5, 10), (-1024, 4, 9), (-512, 4, 8), (-256, 4, 7), (-128, 5, 6),
            (-64, 5, 5), (-32, 4, 5), (0, 2, 7), (128, 3, 7), (256, 3, 8), (512, 4, 9),
            (1024, 4, 10), (-2049, 6, LOWER), (2048, 6, 32)])
B8 = Table([(-15, 8, 3), (-7, 9, 1), (-5, 8, 1), (-3, 9, 0), (-2, 7, 0), (-1, 4, 0),
            (0, 2, 1), (2, 5, 0), (3, 6, 0), (4, 3, 4), (20, 6, 1), (22, 4, 4), (38, 4, 5),
            (70, 5, 6), (134, 5, 7), (262, 6, 7), (390, 7, 8), (646, 6, 10),
            (-16, 9, LOWER), (1670, 9, 32), (0, 2, OOB)])
B11 = Table([(1, 1, 0), (2, 2, 1), (4, 4, 0), (5, 4, 1), (7, 5, 1), (9, 5, 2), (13, 6, 2),
             (17, 7, 2), (21, 7, 3), (29, 7, 4), (45, 7, 5), (77, 7, 6), (141, 7, 32)])


def segment(number, seg_type, data, refs=(), page=1):
    head = struct.pack(">IB", number, seg_type) + bytes([len(refs) << 5])
    head += bytes(refs) + bytes([page]) + struct.pack(">I", len(data))
    return head + data


def symbol_dictionary():
    # Flags: SDHUFF 1, no aggregates, DH table B.4, DW table B.2, BMSIZE and
    # AGGINST tables B.1; no AT bytes when Huffman coded.
    head = struct.pack(">H", 0x0001) + struct.pack(">II", SYMBOLS, SYMBOLS)
    w = BitWriter()
    B4.put(w, 1)                      # one height class, height 1
    B2.put(w, 1)                      # first symbol 1 wide
    for _ in range(SYMBOLS - 1):
        B2.put(w, 0)                  # the others as wide
    B2.put(w, OOB)                    # end of the height class
    B1.put(w, 0)                      # BMSIZE 0: collective bitmap stored as is
    w.align()
    for i in range(SYMBOLS):          # one row, SYMBOLS pixels
        w.bits(ink(i), 1)
    w.align()
    B1.put(w, 0)                      # export runs: none skipped,
    B1.put(w, SYMBOLS)                # all exported
    return head + w.data()


def run_code_lengths(count, length):
    """Run codes (T.88 7.4.3.1.7) giving `count` symbols `length` bits:
    the length once, then repeats of 3 to 6 (run code 32)."""
    codes = [(length, None)]
    left = count - 1
    assert left == 0 or left >= 3
    while left > 0:
        # Never leave 1 or 2 behind: a repeat covers at least 3.
        take = 6 if left >= 9 or left == 6 else (left if left < 6 else left - 3)
        codes.append((32, take - 3))
        left -= take
    return codes


def text_region():
    info = struct.pack(">IIIIB", SIDE, SIDE, 0, 0, 0)
    # Flags: SBHUFF 1, one strip, reference corner top left, OR, default 0,
    # S offset 0. Huffman flags: FS B.6, DS B.8, DT B.11.
    flags = 0x0001 | (1 << 4)
    head = info + struct.pack(">HH", flags, 0x0000) + struct.pack(">I", INSTANCES)

    w = BitWriter()
    # Run code lengths: codes 19 and 32 one bit each, the rest unused.
    run_lengths = [0] * 35
    run_lengths[CODE_LENGTH] = 1
    run_lengths[32] = 1
    for n in run_lengths:
        w.bits(n, 4)
    run_codes = assign_codes(run_lengths)
    for code, extra in run_code_lengths(SYMBOLS, CODE_LENGTH):
        w.bits(run_codes[code], run_lengths[code])
        if extra is not None:
            w.bits(extra, 2)
    w.align()
    # Every symbol has a 19-bit code, so symbol i's code is i.
    B11.put(w, 1)                     # STRIPT = -1
    k = 0
    for _ in range(SIDE):
        B11.put(w, 1)                 # next row
        B6.put(w, 0)                  # first S stays 0
        for x in range(SIDE):
            w.bits(instance_id(k), CODE_LENGTH)
            k += 1
            if x + 1 < SIDE:
                B8.put(w, 1)          # next pixel (1 wide: S moves by 0 + 1)
        B8.put(w, OOB)                # end of the strip
    return head + w.data()


def main():
    page_info = struct.pack(">IIIIBH", SIDE, SIDE, 0, 0, 0, 0)
    stream = (segment(0, 48, page_info)
              + segment(1, 0, symbol_dictionary())
              + segment(2, 6, text_region(), refs=(1,))
              + segment(3, 49, b""))
    with open(os.path.join(HERE, "huffman-symbols.jb2"), "wb") as f:
        f.write(stream)

    pbm = bytearray(b"P4\n%d %d\n" % (SIDE, SIDE))
    k = 0
    for _ in range(SIDE):
        w = BitWriter()
        for _ in range(SIDE):
            w.bits(ink(instance_id(k)), 1)
            k += 1
        pbm += w.data()
    with open(os.path.join(HERE, "huffman-symbols.pbm"), "wb") as f:
        f.write(pbm)


if __name__ == "__main__":
    main()
