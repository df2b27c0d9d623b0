#!/usr/bin/env python3
"""Crafts the hand-made hostile files that once crashed the editor or held it
for minutes, each small on disk and large only once decoded:

  fuzz/regressions/document/   whole PDF and XPS files for the document target
                               (tst_hostile_fuzz_replay runs them through the
                               loaders; the PDF files also through the reader)
  tests/data/repair/           the damaged-file fixtures of the reader tests

Run from anywhere: python3 fuzz/make_hostile.py. Only the standard library is
used; the output is the same on every run.
"""

import os
import struct
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCUMENT = os.path.join(ROOT, "fuzz", "regressions", "document")
REPAIR = os.path.join(ROOT, "tests", "data", "repair")


# ---- PDF building --------------------------------------------------------

def stream(entries, data):
    return (b"<< " + entries + b" /Length " + str(len(data)).encode() + b" >>\nstream\n"
            + data + b"\nendstream")


def pdf(objects, root=1):
    """A classic file: objects numbered from 1 in order, a table, a trailer."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += str(i + 1).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 " + str(len(objects) + 1).encode() + b"\n0000000000 65535 f \n"
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += (b"trailer\n<< /Size " + str(len(objects) + 1).encode() + b" /Root " + str(root).encode()
            + b" 0 R >>\nstartxref\n" + str(xref).encode() + b"\n%%EOF\n")
    return bytes(out)


def deflate_repeated(unit, count, chunk_units=1 << 16):
    """zlib data of `unit` repeated `count` times, made piece by piece so the
    whole never sits in memory."""
    z = zlib.compressobj(9)
    out = bytearray()
    piece = unit * chunk_units
    left = count
    while left > 0:
        n = min(left, chunk_units)
        out += z.compress(piece if n == chunk_units else unit * n)
        left -= n
    out += z.flush()
    return bytes(out)


def twice(inner):
    """Flate applied to Flate data: a second pass shrinks a long run of
    identical compressed blocks to a few KB."""
    return zlib.compress(inner, 9)


def one_page(content, content_entries=b"", resources=b"<< >>", extra=()):
    """Catalog, pages, one page whose content is object 4; extra objects
    follow as 5, 6, ..."""
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources
        + b" /Contents 4 0 R >>",
        stream(content_entries, content),
    ] + list(extra))


DOUBLE_FLATE = b"/Filter [/FlateDecode /FlateDecode]"


def objects_per_page():
    # 2.5 M strokes of four operators each: 10 M operators, 47.5 MB of
    # content, 2.5 M page objects without the bound.
    unit = b"0 0 m 1 1 l 2 2 l S\n"
    return one_page(twice(deflate_repeated(unit, 2500 * 1000)), DOUBLE_FLATE)


def form_runs():
    # Twenty forms, each drawing the next four times: nesting stops at the
    # depth bound, but 4^16 runs remain without a bound on their total.
    depth = 20
    first = 5
    extra = []
    for k in range(depth):
        number = first + k
        if k + 1 < depth:
            content = b"/X Do /X Do /X Do /X Do"
            res = b"<< /XObject << /X " + str(number + 1).encode() + b" 0 R >> >>"
        else:
            content = b"0 0 m 10 10 l S"
            res = b"<< >>"
        extra.append(stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " + res, content))
    return one_page(b"/X Do", resources=b"<< /XObject << /X 5 0 R >> >>", extra=extra)


def path_segments():
    # One path of 10 M line segments: 60 MB of content.
    unit = b"1 1 l\n"
    z = zlib.compressobj(9)
    out = bytearray(z.compress(b"0 0 m\n"))
    piece = unit * (1 << 16)
    left = 10 * 1000 * 1000
    while left > 0:
        n = min(left, 1 << 16)
        out += z.compress(piece if n == 1 << 16 else unit * n)
        left -= n
    out += z.compress(b"S\n")
    out += z.flush()
    return one_page(twice(bytes(out)), DOUBLE_FLATE)


IMAGE_SIDE = 16384


def image_page(image_entries, data):
    return one_page(b"q 612 0 0 792 0 0 cm /Im Do Q", resources=b"<< /XObject << /Im 5 0 R >> >>",
                    extra=[stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d " % (IMAGE_SIDE, IMAGE_SIDE)
                                  + image_entries, data)])


def image_flate_bomb():
    # 16384 x 16384 RGB at 8 bits: exactly at the pixel bound; its 805 MB of
    # zeros compress to a few KB through two Flate passes.
    row = b"\0" * (IMAGE_SIDE * 3)
    return image_page(b"/ColorSpace /DeviceRGB /BitsPerComponent 8 " + DOUBLE_FLATE,
                      twice(deflate_repeated(row, IMAGE_SIDE, chunk_units=64)))


def image_short_data():
    # The same image with 16 bytes of samples and no filter.
    return image_page(b"/ColorSpace /DeviceRGB /BitsPerComponent 8", b"\x80" * 16)


def jbig2_page():
    # A JBIG2 page of 16384 x 16384 pixels: a page information segment and
    # an end of page, nothing drawn on it.
    def segment(number, kind, data):
        return struct.pack(">IBBBI", number, kind, 0, 1, len(data)) + data
    info = struct.pack(">IIIIBH", IMAGE_SIDE, IMAGE_SIDE, 0, 0, 0, 0)
    data = segment(0, 48, info) + segment(1, 49, b"")
    return image_page(b"/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode", data)


def dct_no_scan_data():
    # A 16384 x 16384 gray JPEG whose scan holds no data at all: the library
    # fills the whole picture, 256 MB at full size.
    def segment(marker, body):
        return struct.pack(">HH", marker, len(body) + 2) + body
    one_code = bytes([1] + [0] * 15)
    data = (b"\xff\xd8"
            + segment(0xFFDB, b"\x00" + b"\x01" * 64)
            + segment(0xFFC0, struct.pack(">BHHB", 8, IMAGE_SIDE, IMAGE_SIDE, 1) + b"\x01\x11\x00")
            + segment(0xFFC4, b"\x00" + one_code + b"\x00")
            + segment(0xFFC4, b"\x10" + one_code + b"\x00")
            + segment(0xFFDA, b"\x01\x01\x00\x00\x3f\x00")
            + b"\xff\xd9")
    return image_page(b"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode", data)


def jpx_empty_packets():
    # A 16384 x 16384 JPEG 2000 codestream of one 8-bit component, five
    # wavelet levels, every packet empty: 1 GB of 32-bit samples at full size.
    side = IMAGE_SIDE
    siz = struct.pack(">HIIIIIIIIH", 0, side, side, 0, 0, side, side, 0, 0, 1) + b"\x07\x01\x01"
    cod = bytes([0, 0]) + struct.pack(">H", 1) + bytes([0, 5, 4, 4, 0, 1])
    qcd = b"\x40" + bytes([9 << 3] * 16)
    packets = b"\x00" * 6
    data = (b"\xff\x4f"
            + struct.pack(">HH", 0xFF51, len(siz) + 2) + siz
            + struct.pack(">HH", 0xFF52, len(cod) + 2) + cod
            + struct.pack(">HH", 0xFF5C, len(qcd) + 2) + qcd
            + struct.pack(">HHHIBB", 0xFF90, 10, 0, 12 + 2 + len(packets), 0, 1)
            + b"\xff\x93" + packets + b"\xff\xd9")
    return image_page(b"/Filter /JPXDecode", data)


def fonts_cut_off():
    # 82 pages, four fonts each, every embedded program cut off after a few
    # bytes: every font falls back to the substitute file.
    pages = 82
    fonts = 4
    page_first = 4
    font_first = page_first + pages
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    kids = b" ".join(b"%d 0 R" % (page_first + i) for i in range(pages))
    objects.append(b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % pages)
    content = b"".join(b"BT /F%d 12 Tf 72 %d Td (Cut off) Tj ET\n" % (k, 700 - 20 * k) for k in range(fonts))
    objects.append(stream(b"", content))
    font_res = b" ".join(b"/F%d %d 0 R" % (k, font_first + 3 * k) for k in range(fonts))
    for i in range(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                       + font_res + b" >> >> /Contents 3 0 R >>")
    for k in range(fonts):
        number = font_first + 3 * k
        objects.append(b"<< /Type /Font /Subtype /TrueType /BaseFont /CUTOFF+Unnamed%d /FirstChar 32 "
                       b"/LastChar 126 /FontDescriptor %d 0 R >>" % (k, number + 1))
        objects.append(b"<< /Type /FontDescriptor /FontName /CUTOFF+Unnamed%d /Flags 4 "
                       b"/FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
                       b"/StemV 80 /FontFile2 %d 0 R >>" % (k, number + 2))
        objects.append(stream(b"/Length1 40000", b"\0\1\0\0\0\x0c\0\x80\0\3\0\x40cmap"))
    return pdf(objects)


# ---- XPS -----------------------------------------------------------------

def xps_package(pages):
    """A package of FixedPage parts (name, bytes, compressed?)."""
    import io
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        def put(name, data, deflate=True):
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
            z.writestr(info, data, compresslevel=9)
        put("[Content_Types].xml",
            b'<?xml version="1.0" encoding="utf-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
            b'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
            b'relationships+xml"/><Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixed'
            b'documentsequence+xml"/><Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-'
            b'fixeddocument+xml"/><Default Extension="fpage" ContentType="application/vnd.ms-package.xps-'
            b'fixedpage+xml"/></Types>')
        put("_rels/.rels",
            b'<?xml version="1.0" encoding="utf-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
            b'package/2006/relationships"><Relationship Type="http://schemas.microsoft.com/xps/2005/06/'
            b'fixedrepresentation" Target="/FixedDocumentSequence.fdseq" Id="R0"/></Relationships>')
        put("FixedDocumentSequence.fdseq",
            b'<FixedDocumentSequence xmlns="http://schemas.microsoft.com/xps/2005/06"><DocumentReference '
            b'Source="/Documents/1/FixedDocument.fdoc"/></FixedDocumentSequence>')
        refs = b"".join(b'<PageContent Source="Pages/%d.fpage"/>' % (i + 1) for i in range(len(pages)))
        put("Documents/1/FixedDocument.fdoc",
            b'<FixedDocument xmlns="http://schemas.microsoft.com/xps/2005/06">' + refs + b"</FixedDocument>")
        for i, data in enumerate(pages):
            put("Documents/1/Pages/%d.fpage" % (i + 1), data)
    return buf.getvalue()


FIXED_PAGE = b'<FixedPage xmlns="http://schemas.microsoft.com/xps/2005/06" Width="816" Height="1056" xml:lang="en">'


def xps_part_bomb():
    # One page part that inflates to 64 MB of white space inside its
    # element: deflate keeps it near 64 KB, past the ratio bound.
    page = FIXED_PAGE + b" " * (64 << 20) + b'<Path Data="M 0,0 L 100,100" Stroke="#000000"/></FixedPage>'
    return xps_package([page])


def xps_pages_read_once():
    # Four pages of 1.5 MB each (long paths): opening reads their sizes
    # from their start tags, drawing inflates each once.
    segments = b" ".join(b"L %d,%d" % (i % 40 * 20, i % 50 * 20) for i in range(150 * 1000))
    page = FIXED_PAGE + b'<Path Data="M 0,0 ' + segments + b'" Stroke="#000000"/></FixedPage>'
    return xps_package([page] * 4)


# ---- damaged files of the reader -----------------------------------------

def short_xref_stream():
    # A cross-reference stream whose /Index claims six entries but whose
    # data ends after four: the catalog (object 5) is in none of them.
    objects = [
        b"<< /Type /Pages /Kids [2 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 1 0 R /MediaBox [0 0 200 200] /Contents 3 0 R >>",
        stream(b"", b"0 0 1 rg 20 20 160 160 re f"),
        b"<< /Producer (short xref stream) >>",
        b"<< /Type /Catalog /Pages 1 0 R >>",
    ]
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += str(i + 1).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref_at = len(out)
    rows = [struct.pack(">BIH", 0, 0, 65535)] + [struct.pack(">BIH", 1, off, 0) for off in offsets[:3]]
    data = b"".join(rows)
    out += (b"6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Index [0 7] /Root 5 0 R /Info 4 0 R /Length "
            + str(len(data)).encode() + b" >>\nstream\n" + data + b"\nendstream\nendobj\n")
    out += b"startxref\n" + str(xref_at).encode() + b"\n%%EOF\n"
    return bytes(out)


def corrupt_kids():
    # The page tree's only /Kids entry names an object that is no
    # dictionary; the two pages stand in the file all the same.
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [7 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>",
        stream(b"", b"1 0 0 rg 10 10 100 100 re f"),
        stream(b"", b"0 1 0 rg 10 10 100 100 re f"),
        b"(damaged /Kids entry) garbage ]",
    ])


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    print("%-48s %8d bytes" % (os.path.relpath(os.path.join(folder, name), ROOT), len(data)))


def main():
    write(DOCUMENT, "objects-2.5m-strokes.pdf", objects_per_page())
    write(DOCUMENT, "forms-4-calls-20-deep.pdf", form_runs())
    write(DOCUMENT, "path-10m-segments.pdf", path_segments())
    write(DOCUMENT, "image-at-bound-flate-bomb.pdf", image_flate_bomb())
    write(DOCUMENT, "image-at-bound-short-data.pdf", image_short_data())
    write(DOCUMENT, "jbig2-16384-page.pdf", jbig2_page())
    write(DOCUMENT, "dct-16384-no-scan-data.pdf", dct_no_scan_data())
    write(DOCUMENT, "jpx-16384-empty-packets.pdf", jpx_empty_packets())
    write(DOCUMENT, "fonts-cut-off-82-pages.pdf", fonts_cut_off())
    write(DOCUMENT, "xps-part-bomb.xps", xps_part_bomb())
    write(DOCUMENT, "xps-pages-read-once.xps", xps_pages_read_once())
    write(REPAIR, "xref-stream-short.pdf", short_xref_stream())
    write(REPAIR, "kids-corrupt.pdf", corrupt_kids())


if __name__ == "__main__":
    main()
