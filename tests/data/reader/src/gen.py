#!/usr/bin/env python3
"""Writes the hand-made reader fixtures into the folder given as argument.

Each file is small and shows one behaviour; the comment above each maker
says which. LZW data is encoded by ghostscript's LZWEncode filter (lzw.ps),
Flate data by python's zlib.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

OUT = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))


def stream_obj(dict_body, data):
    """A stream object body: dictionary with /Length, then the data."""
    return (b"<< " + dict_body + b" /Length " + str(len(data)).encode() + b" >>\nstream\n"
            + data + b"\nendstream")


class Pdf:
    """Collects numbered object bodies and lays out a file with a classic table."""

    def __init__(self, version=b"1.4"):
        self.head = b"%PDF-" + version + b"\n%\xe2\xe3\xcf\xd3\n"
        self.objs = {}

    def add(self, num, body):
        self.objs[num] = body

    def layout(self, start=0, head=None):
        """Bytes of the objects and their offsets, counting from `start`."""
        out = bytearray(self.head if head is None else head)
        offsets = {}
        for num in sorted(self.objs):
            offsets[num] = start + len(out)
            out += b"%d 0 obj\n" % num + self.objs[num] + b"\nendobj\n"
        return bytes(out), offsets

    @staticmethod
    def table(offsets, size, free=()):
        """A classic section with one subsection per run of numbers."""
        nums = sorted(set(offsets) | set(free) | {0})
        out = b"xref\n"
        runs = []
        for n in nums:
            if runs and runs[-1][-1] == n - 1:
                runs[-1].append(n)
            else:
                runs.append([n])
        for run in runs:
            out += b"%d %d\n" % (run[0], len(run))
            for n in run:
                if n == 0 or n in free:
                    out += b"0000000000 65535 f \n"
                else:
                    out += b"%010d 00000 n \n" % offsets[n]
        return out

    def build(self, trailer=b"", free=(), size=None, startxref=None, pad=b""):
        body, offsets = self.layout()
        xref_at = len(body)
        size = size if size is not None else max(self.objs) + 1
        out = body + self.table(offsets, size, free)
        out += b"trailer\n<< /Size %d " % size + trailer + b" >>\n" + pad
        out += b"startxref\n%d\n%%%%EOF\n" % (xref_at if startxref is None else startxref)
        return out


def basic_objects(pdf, content=b"BT /F1 24 Tf 72 700 Td (Hello) Tj ET"):
    pdf.add(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    pdf.add(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>")
    pdf.add(3, b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
               b"/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>")
    pdf.add(4, stream_obj(b"", content))


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def lzw(data):
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in"), os.path.join(tmp, "out")
        with open(src, "wb") as f:
            f.write(data)
        subprocess.run(["gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-dBATCH", "-sIN=" + src, "-sOUT=" + dst,
                        os.path.join(HERE, "lzw.ps")], check=True)
        with open(dst, "rb") as f:
            return f.read()


def png_rows(rows, bpp):
    """PNG-predicts rows, cycling through the five row tags."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for i, row in enumerate(rows):
        tag = i % 5
        enc = bytearray()
        for j, x in enumerate(row):
            a = row[j - bpp] if j >= bpp else 0
            b = prev[j]
            c = prev[j - bpp] if j >= bpp else 0
            if tag == 0:
                pred = 0
            elif tag == 1:
                pred = a
            elif tag == 2:
                pred = b
            elif tag == 3:
                pred = (a + b) // 2
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            enc.append((x - pred) & 0xFF)
        out += bytes([tag]) + enc
        prev = row
    return bytes(out)


def tiff_rows(rows, colors):
    out = bytearray()
    for row in rows:
        for j, x in enumerate(row):
            out.append((x - (row[j - colors] if j >= colors else 0)) & 0xFF)
    return bytes(out)


def sample_rows(count, width, seed):
    rows = []
    v = seed
    for r in range(count):
        row = bytearray()
        for c in range(width):
            v = (v * 1103515245 + 12345) & 0x7FFFFFFF
            row.append((r * 7 + c * 3 + (v >> 16) % 5) & 0xFF)
        rows.append(bytes(row))
    return rows


# LZW-encoded content and an LZW stream with a PNG predictor.
def make_lzw():
    pdf = Pdf()
    content = b"BT /F1 24 Tf 72 700 Td (LZW coded text, LZW coded text) Tj ET\n" * 40
    basic_objects(pdf)
    pdf.add(4, stream_obj(b"/Filter /LZWDecode", lzw(content)))
    rows = sample_rows(12, 15, 3)
    pdf.add(5, stream_obj(b"/Filter /LZWDecode /DecodeParms << /Predictor 15 /Colors 3 /Columns 5 >>",
                          lzw(png_rows(rows, 3))))
    pdf.add(6, stream_obj(b"/Filter [/LZWDecode /FlateDecode]", lzw(zlib.compress(content))))
    write("lzw.pdf", pdf.build(b"/Root 1 0 R"))


# RunLength data: literal runs, repeated runs and the end marker.
def make_runlength():
    pdf = Pdf()
    basic_objects(pdf)
    data = b"".join(bytes([2, 65, 66, 67]) + bytes([257 - 40, 0x2D]) for _ in range(20)) + b"\x80"
    pdf.add(5, stream_obj(b"/Filter /RunLengthDecode", data))
    write("runlength.pdf", pdf.build(b"/Root 1 0 R"))


# Flate with PNG predictors (every row tag) and with the TIFF predictor.
def make_predictors():
    pdf = Pdf()
    basic_objects(pdf)
    rows = sample_rows(10, 15, 7)
    pdf.add(5, stream_obj(b"/Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 5 >>",
                          zlib.compress(png_rows(rows, 3))))
    pdf.add(6, stream_obj(b"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 /BitsPerComponent 8 /Columns 5 >>",
                          zlib.compress(tiff_rows(rows, 3))))
    gray = sample_rows(8, 9, 11)
    pdf.add(7, stream_obj(b"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 9 >>",
                          zlib.compress(png_rows(gray, 1))))
    write("predictors.pdf", pdf.build(b"/Root 1 0 R"))


# An incremental update: object 4 and the Info dictionary rewritten, object 7
# freed, object 8 added. Readers must show the newest revision.
def make_incremental():
    pdf = Pdf()
    basic_objects(pdf, b"BT /F1 24 Tf 72 700 Td (old revision) Tj ET")
    pdf.add(5, b"<< /Title (old title) >>")
    pdf.add(7, b"(only in the old revision)")
    base = pdf.build(b"/Root 1 0 R /Info 5 0 R")
    base_xref = base.rindex(b"xref\n0 ")
    upd = Pdf()
    upd.add(4, stream_obj(b"", b"BT /F1 24 Tf 72 700 Td (new revision) Tj ET"))
    upd.add(5, b"<< /Title (new title) >>")
    upd.add(8, b"(added in the update)")
    body, offsets = upd.layout(start=len(base), head=b"")
    xref_at = len(base) + len(body)
    table = b"xref\n0 1\n0000000000 65535 f \n4 2\n"
    table += b"%010d 00000 n \n%010d 00000 n \n" % (offsets[4], offsets[5])
    table += b"7 2\n0000000000 00001 f \n%010d 00000 n \n" % offsets[8]
    tail = table + b"trailer\n<< /Size 9 /Root 1 0 R /Info 5 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (base_xref, xref_at)
    write("incremental.pdf", base + body + tail)


# The offset after startxref points into the middle of a line, and the table
# lies more than 1 KiB before the end: the repair must skip the "xref" inside
# "startxref" and look further back.
def make_broken_startxref():
    pdf = Pdf()
    basic_objects(pdf)
    body, _ = pdf.layout()
    pad = b"%" + b" padding" * 300 + b"\n"
    write("broken_startxref.pdf", pdf.build(b"/Root 1 0 R", startxref=len(body) + 7, pad=pad))


# Subsections that leave numbers 5 and 6 undescribed although /Size is 9:
# those numbers hold no object (not whatever lies at offset 0).
def make_gaps():
    pdf = Pdf()
    basic_objects(pdf)
    pdf.add(7, b"(seven)")
    pdf.add(8, b"(eight)")
    write("gaps.pdf", pdf.build(b"/Root 1 0 R", size=9))


def xref_stream_file(objects, entries_for, extra=b"", w=(1, 4, 2), index=None, prev_self=False,
                     size=None, version=b"1.5"):
    """A file whose table is a cross-reference stream. `objects` maps number to
    body (placed in the file); `entries_for(offsets, xref_num, xref_at)` returns
    the list of (type, f1, f2) records."""
    pdf = Pdf(version)
    for n, body in objects.items():
        pdf.add(n, body)
    body, offsets = pdf.layout()
    xref_num = max(objects) + 1
    xref_at = len(body)
    offsets[xref_num] = xref_at
    records = entries_for(offsets, xref_num, xref_at)
    fmt = lambda v, n: v.to_bytes(n, "big") if n else b""
    data = b"".join(fmt(t, w[0]) + fmt(a, w[1]) + fmt(b, w[2]) for t, a, b in records)
    size = size if size is not None else len(records)
    d = b"/Type /XRef /Size %d /W [%d %d %d] /Root 1 0 R " % (size, w[0], w[1], w[2]) + extra
    if index is not None:
        d += b"/Index [" + b" ".join(b"%d" % v for v in index) + b"] "
    if prev_self:
        d += b"/Prev %d " % xref_at
    obj = b"%d 0 obj\n" % xref_num + stream_obj(d, data) + b"\nendobj\n"
    return body + obj + b"startxref\n%d\n%%%%EOF\n" % xref_at


def objstm(pairs_bodies, extra=b"", flate=False):
    """An object stream body from [(number, body)], Flate-compressed on request."""
    heads, datas, off = [], b"", 0
    for n, b in pairs_bodies:
        heads.append(b"%d %d" % (n, off))
        datas += b + b"\n"
        off = len(datas)
    head = b" ".join(heads) + b"\n"
    data = head + datas
    if flate:
        extra += b" /Filter /FlateDecode"
        data = zlib.compress(data, 9)
    return stream_obj(b"/Type /ObjStm /N %d /First %d " % (len(pairs_bodies), len(head)) + extra, data)


def std_entries(offsets, xref_num, _at, compressed=None):
    compressed = compressed or {}
    out = []
    for n in range(max(list(offsets) + list(compressed)) + 1):
        if n in compressed:
            out.append((2,) + compressed[n])
        elif n in offsets:
            out.append((1, offsets[n], 0))
        else:
            out.append((0, 0, 0))
    return out


# ---- hostile files -------------------------------------------------------

def make_hostile():
    # Arrays nested 100 000 deep, a name and a number longer than the token
    # buffers, and a dictionary nested 100 000 deep: all inside a compressed
    # object stream so that the file stays small.
    objs = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [] /Count 0 >>",
        3: objstm([(10, b"[" * 100000 + b"]" * 100000),
                   (11, b"<< /N /" + b"n" * 70000 + b" /After 1 >>"),
                   (12, b"1" * 70000),
                   (13, b"<< /A " * 100000 + b">>" * 100000),
                   (14, b"(fine)")], flate=True),
    }
    write("hostile_nesting_and_tokens.pdf", xref_stream_file(
        objs, lambda o, x, a: std_entries(o, x, a, compressed={10: (3, 0), 11: (3, 1), 12: (3, 2),
                                                                13: (3, 3), 14: (3, 4)})))

    # A stream whose /Length is a reference to the stream itself.
    pdf = Pdf()
    basic_objects(pdf)
    pdf.add(4, b"<< /Length 4 0 R >>\nstream\nBT ET\nendstream")
    write("hostile_self_length.pdf", pdf.build(b"/Root 1 0 R"))

    # A classic section whose /Prev points back at itself.
    pdf = Pdf()
    basic_objects(pdf)
    body, _ = pdf.layout()
    write("hostile_prev_loop.pdf", pdf.build(b"/Root 1 0 R /Prev %d" % len(body)))

    # A cross-reference stream whose /Prev points back at itself.
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>", 2: b"<< /Type /Pages /Kids [] /Count 0 >>"}
    write("hostile_xrefstm_loop.pdf", xref_stream_file(objs, std_entries, prev_self=True))

    # /Size and subsection counts far beyond the file.
    pdf = Pdf()
    basic_objects(pdf)
    write("hostile_huge_size.pdf", pdf.build(b"/Root 1 0 R", size=2147483647))
    write("hostile_xrefstm_huge_index.pdf",
          xref_stream_file(objs, std_entries, index=[0, 2000000000], size=2147483647))

    # /W field wider than any offset.
    write("hostile_wide_w.pdf", xref_stream_file(objs, std_entries, w=(1, 9, 1)))

    # Object streams that point at compressed entries, at a dictionary, or
    # whose /N and /First refer back into themselves.
    objs = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [] /Count 0 >>",
        3: b"<< /Not /AStream >>",
        4: objstm([(20, b"(inside 4)")], extra=b""),
        9: objstm([(21, b"(inside 9)")]).replace(b"/N 1", b"/N 21 0 R"),
        11: objstm([(22, b"(inside 11)")]).replace(b"/First", b"/First 11 0 R /Ignored"),
    }

    def bad_entries(offsets, xref_num, at):
        return std_entries(offsets, xref_num, at, compressed={
            5: (6, 0),     # object 5 lives in "stream" 6 ...
            6: (4, 0),     # ... which is itself a compressed entry
            7: (3, 0),     # object 7 lives in object 3, a dictionary
            20: (4, 0),    # a good compressed object
            21: (9, 0),    # /N of stream 9 is object 21, inside stream 9
            22: (11, 0),   # /First of stream 11 is stream 11
            23: (999, 0),  # a stream number beyond the table
        })
    write("hostile_objstm.pdf", xref_stream_file(objs, bad_entries))

    # Two Flate layers that would inflate to 256 MiB.
    zeros = zlib.compressobj(9)
    inner = b"".join(zeros.compress(bytes(1 << 20)) for _ in range(256)) + zeros.flush()
    pdf = Pdf()
    basic_objects(pdf)
    pdf.add(5, stream_obj(b"/Filter [/FlateDecode /FlateDecode]", zlib.compress(inner, 9)))
    write("hostile_flate_bomb.pdf", pdf.build(b"/Root 1 0 R"))

    # Predictor parameters that are zero, negative or huge.
    pdf = Pdf()
    basic_objects(pdf)
    data = zlib.compress(bytes(range(64)))
    for n, parms in ((5, b"/Predictor 12 /Columns 0"), (6, b"/Predictor 2 /Colors 100 /Columns 4"),
                     (7, b"/Predictor 15 /Columns 2147483647 /Colors 32 /BitsPerComponent 16"),
                     (8, b"/Predictor 12 /BitsPerComponent -8"), (9, b"/Predictor 2 /Colors 0")):
        pdf.add(n, stream_obj(b"/Filter /FlateDecode /DecodeParms << " + parms + b" >>", data))
    write("hostile_predictor.pdf", pdf.build(b"/Root 1 0 R"))


# ---- update chains and structure ------------------------------------------

def stream_xref_section(records_by_num, size, at, num, prev=None, root=b"1 0 R"):
    """A cross-reference stream object numbered `num` at offset `at`, listing
    the given numbers (each (type, f1, f2)) in /Index runs."""
    nums = sorted(records_by_num)
    runs = []
    for n in nums:
        if runs and runs[-1][-1] == n - 1:
            runs[-1].append(n)
        else:
            runs.append([n])
    index = b" ".join(b"%d %d" % (r[0], len(r)) for r in runs)
    data = b"".join(bytes([t]) + a.to_bytes(4, "big") + b.to_bytes(2, "big")
                    for n in nums for (t, a, b) in [records_by_num[n]])
    d = b"/Type /XRef /Size %d /W [1 4 2] /Index [%s] /Root %s " % (size, index, root)
    if prev is not None:
        d += b"/Prev %d " % prev
    return b"%d 0 obj\n" % num + stream_obj(d, data) + b"\nendobj\n"


# A classic update (table with /Prev) over a file whose first section is a
# cross-reference stream, and a stream update over a classic file. In both,
# object 4 (the page content) is rewritten and object 8 added: readers must
# show the update and still find object 10, which only the older section
# lists.
def make_mixed_chains():
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
            3: b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
            4: stream_obj(b"", b"BT /F1 24 Tf 72 700 Td (old revision) Tj ET"),
            5: objstm([(10, b"(only in the old revision)")])}
    base = xref_stream_file(objs, lambda o, x, a: std_entries(o, x, a, compressed={10: (5, 0)}))
    base_xref = int(base[base.rindex(b"startxref") + 10:].split()[0])
    upd = Pdf()
    upd.add(4, stream_obj(b"", b"BT /F1 24 Tf 72 700 Td (new revision) Tj ET"))
    upd.add(8, b"(added in the update)")
    body, offsets = upd.layout(start=len(base), head=b"")
    xref_at = len(base) + len(body)
    table = b"xref\n0 1\n0000000000 65535 f \n4 1\n%010d 00000 n \n8 1\n%010d 00000 n \n" % (offsets[4], offsets[8])
    tail = table + b"trailer\n<< /Size 11 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (base_xref, xref_at)
    write("chain_classic_over_stream.pdf", base + body + tail)

    pdf = Pdf(b"1.5")
    basic_objects(pdf, b"BT /F1 24 Tf 72 700 Td (old revision) Tj ET")
    pdf.add(10, b"(only in the old revision)")
    base = pdf.build(b"/Root 1 0 R")
    base_xref = base.rindex(b"xref\n0 ")
    upd = Pdf()
    upd.add(4, stream_obj(b"", b"BT /F1 24 Tf 72 700 Td (new revision) Tj ET"))
    upd.add(8, b"(added in the update)")
    body, offsets = upd.layout(start=len(base), head=b"")
    xref_at = len(base) + len(body)
    records = {4: (1, offsets[4], 0), 8: (1, offsets[8], 0), 11: (1, xref_at, 0)}
    tail = stream_xref_section(records, 12, xref_at, 11, prev=base_xref)
    write("chain_stream_over_classic.pdf", base + body + tail + b"startxref\n%d\n%%%%EOF\n" % xref_at)


# startxref offsets that lead to no section: negative, and past the end of
# the file. Both must go to the repair, which finds the table.
def make_bad_startxref():
    pdf = Pdf()
    basic_objects(pdf)
    write("startxref_negative.pdf", pdf.build(b"/Root 1 0 R", startxref=-1))
    write("startxref_past_end.pdf", pdf.build(b"/Root 1 0 R", startxref=999999))


# The page lives in an object stream whose /First and /N are references to
# objects in the file: the page must keep its own number.
def make_objstm_indirect_counts():
    inner = objstm([(3, b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"),
                    (7, b"(seven)")])
    first = int(inner.split(b"/First ")[1].split()[0])
    inner = inner.replace(b"/N 2 /First %d" % first, b"/N 10 0 R /First 11 0 R")
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
            4: stream_obj(b"", b"0 0 m 100 100 l S"),
            5: inner,
            10: b"2",
            11: b"%d" % first}
    write("objstm_indirect_counts.pdf", xref_stream_file(
        objs, lambda o, x, a: std_entries(o, x, a, compressed={3: (5, 0), 7: (5, 1)})))


# A /DecodeParms array whose element is a reference, and a /Filter array
# whose element is a reference to the filter name.
def make_indirect_filter_elements():
    pdf = Pdf()
    basic_objects(pdf)
    rows = sample_rows(10, 15, 7)
    pdf.add(5, stream_obj(b"/Filter [/FlateDecode] /DecodeParms [6 0 R]", zlib.compress(png_rows(rows, 3))))
    pdf.add(6, b"<< /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 5 >>")
    pdf.add(7, stream_obj(b"/Filter [8 0 R]", zlib.compress(b"".join(rows))))
    pdf.add(8, b"/FlateDecode")
    write("indirect_filter_elements.pdf", pdf.build(b"/Root 1 0 R"))


# One subsection far beyond the file: the catalog is object 7999999. The
# table must hold it without one entry per number below it.
def make_sparse_subsection():
    pdf = Pdf()
    pdf.add(1, b"<< /Type /Pages /Kids [2 0 R] /Count 1 /MediaBox [0 0 612 792] >>")
    pdf.add(2, b"<< /Type /Page /Parent 1 0 R >>")
    body, offsets = pdf.layout()
    cat_at = len(body)
    body += b"7999999 0 obj\n<< /Type /Catalog /Pages 1 0 R >>\nendobj\n"
    xref_at = len(body)
    table = b"xref\n0 3\n0000000000 65535 f \n%010d 00000 n \n%010d 00000 n \n" % (offsets[1], offsets[2])
    table += b"7999999 1\n%010d 00000 n \n" % cat_at
    write("sparse_subsection.pdf", body + table +
          b"trailer\n<< /Size 8000000 /Root 7999999 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref_at)


# A /Pages node without /Kids beside one that holds the page.
def make_pages_without_kids():
    pdf = Pdf()
    pdf.add(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    pdf.add(2, b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 /MediaBox [0 0 612 792] >>")
    pdf.add(3, b"<< /Type /Pages /Parent 2 0 R /Count 0 >>")
    pdf.add(4, b"<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>")
    pdf.add(5, b"<< /Type /Page /Parent 4 0 R >>")
    write("pages_without_kids.pdf", pdf.build(b"/Root 1 0 R"))


if __name__ == "__main__":
    make_lzw()
    make_predictors()
    make_incremental()
    make_broken_startxref()
    make_gaps()
    make_hostile()
    make_mixed_chains()
    make_runlength()
    make_bad_startxref()
    make_objstm_indirect_counts()
    make_indirect_filter_elements()
    make_sparse_subsection()
    make_pages_without_kids()
