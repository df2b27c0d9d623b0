#!/usr/bin/env python3
"""Writes the save round-trip fixtures: documents whose outline, links,
buttons, page labels, dates and metadata a save must keep.

outline-goto.pdf     three pages; an outline two levels deep, open and closed
                     items, /XYZ and /Fit destinations, one by /A GoTo
outline-remote.pdf   outline items that go to another file (GoToR with a page
                     and with a named destination) and run Named actions
links-named.pdf      links running NextPage, PrevPage, FirstPage, LastPage
links-remote.pdf     links to other files (page /Fit, page /XYZ with nulls,
                     named destination), a link with /BS /W 3 and no /Border
buttons.pdf          push buttons with Named actions (a form: AcroForm kept)
labels-roman.pdf     six pages labelled i, ii, 1, 2, A-1, A-2
labels-start.pdf     four pages: "Cover" (prefix only), then 5, 6, 7
info-dates.pdf       Info with CreationDate and ModDate; a link and no form
xmp.pdf              Info and an XMP /Metadata packet in the catalog
form-labels.pdf      a text field and a check box, an outline, page labels
range-links.pdf      four pages labelled A, B, C, D; links between pages 2
                     and 3 and to page 1 (a range save of pages 2-3 renumbers
                     or leaves them out)
mixed.pdf            outline with GoTo, GoToR and Named; links; labels; Info
                     dates; XMP; no form
doc-encoding.pdf     single-byte text strings using the PDFDocEncoding codes
                     that differ from Latin-1 (0x85 en dash, 0x8D/0x8E curly
                     quotes, 0x93 fi, 0x95 L-slash, 0xA0 euro, 0x18 breve) in
                     outline titles, Info, a text field's name and value, a
                     note's text and author, and an embedded file's name and
                     description

images-icc.pdf       the JPEG of ../codecs/dct-rgb.pdf with an ICCBased
                     colour space (a made-up three-component profile), drawn
                     upright
images-flipped.pdf   the same JPEG as DeviceRGB drawn upside down (a matrix
                     with a negative height), and a Flate gray image

images-lossless.pdf  lossless pictures of every common kind, none drawn at
                     its own size in points: Flate gray (99 x 108), Flate
                     RGB with a PNG predictor, Flate CMYK, Flate Indexed at 8
                     and 4 bits, 1-bit gray, RGB stored without a filter, RGB
                     with a Flate soft mask, and the JPEG

images-fallback.pdf  pictures whose streams a save cannot copy: RGB with a
                     stencil /Mask, a CalRGB picture, a Lab picture

images-turned.pdf    turned pictures. Page 1 comes with /Rotate 90 and a 1600 x
                     1200 RGB JPEG over the page; page 2 is upright with an
                     Indexed Flate picture, a CMYK Flate picture and a 256 x
                     192 CMYK JPEG (for the Rotate Pages operation); page 3
                     draws the CMYK Flate picture a quarter turn round, upside
                     down and mirrored (JPEGs made by ghostscript)
images-clipped.pdf   page 1: a 99 x 108 gray picture drawn three times through
                     a form whose bounding box trims about a unit off each
                     side, and a 64 x 48 ICC JPEG through a clip rectangle
                     inside its box, all at fractions of a unit; page 2: a 12,000 x 9,000 1-bit picture
                     over the page (past the size the window holds at full
                     resolution)
images-depth.pdf     a 1-bit gray picture with an 8-bit soft mask, a 2-bit gray
                     picture, RGB at 16 bits, and pictures with /Interpolate
                     true (RGB at 8 bits and 1-bit gray)

Run: python3 make.py (in this folder). Plain PDF syntax; qpdf takes the JPEG
out of ../codecs/dct-rgb.pdf; ghostscript draws the JPEGs of images-turned.pdf.
"""
import subprocess
import zlib


def write_pdf(path, objects, info=None):
    """objects: bodies of objects 1..n (object 1 the catalog). A body given as
    (dict_bytes, data) is a stream. info: object number of /Info or None."""
    out = bytearray(b"%PDF-1.6\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1)
        if isinstance(body, tuple):
            d, data = body
            out += d + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
        else:
            out += body
        out += b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    trailer = b"/Size %d /Root 1 0 R" % (len(objects) + 1)
    if info:
        trailer += b" /Info %d 0 R" % info
    out += b"trailer\n<< " + trailer + b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    with open(path, "wb") as f:
        f.write(out)


class Doc:
    """Objects by number; pages get a small content stream with their number."""

    def __init__(self):
        self.objects = {}
        self.next = 1

    def add(self, body=None):
        n = self.next
        self.next += 1
        self.objects[n] = body
        return n

    def set(self, n, body):
        self.objects[n] = body

    def write(self, path, info=None):
        write_pdf(path, [self.objects[i] for i in range(1, self.next)], info)


def pages(doc, count, annots=None):
    """Adds the page tree (object 2 must be reserved) and count pages; annots
    maps a page index to a list of annotation object numbers."""
    annots = annots or {}
    font = doc.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    numbers = []
    for i in range(count):
        content = doc.add((b"<<", b"BT /F1 24 Tf 72 700 Td (Page %d) Tj ET" % (i + 1)))
        page = doc.add()
        numbers.append(page)
        extra = b""
        if annots.get(i):
            extra = b" /Annots [" + b" ".join(b"%d 0 R" % a for a in annots[i]) + b"]"
        doc.set(page, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R >> >>"
                % font + b" /Contents %d 0 R" % content + extra + b" >>")
    doc.set(2, b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % p for p in numbers) + b"] /Count %d >>" % count)
    return numbers


def outline(doc, items):
    """items: list of (title, target bytes, open, children). Returns the root."""
    root = doc.add()

    def level(parent, entries):
        numbers = [doc.add() for _ in entries]
        visible = 0
        for k, (title, target, is_open, children) in enumerate(entries):
            n = numbers[k]
            body = b"<< /Title (" + title + b") /Parent %d 0 R " % parent + target
            if k > 0:
                body += b" /Prev %d 0 R" % numbers[k - 1]
            if k + 1 < len(entries):
                body += b" /Next %d 0 R" % numbers[k + 1]
            if children:
                kids, kids_visible = level(n, children)
                body += b" /First %d 0 R /Last %d 0 R" % (kids[0], kids[-1])
                body += b" /Count %d" % (kids_visible if is_open else -len(children))
                if is_open:
                    visible += kids_visible
            doc.set(n, body + b" >>")
            visible += 1
        return numbers, visible

    top, visible = level(root, items)
    doc.set(root, b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (top[0], top[-1], visible))
    return root


def catalog(extra=b""):
    return b"<< /Type /Catalog /Pages 2 0 R" + extra + b" >>"


def link(rect, action, extra=b""):
    return b"<< /Type /Annot /Subtype /Link /Rect [" + rect + b"] /Border [0 0 0] " + action + extra + b" >>"


INFO = (b"<< /Title (Round trip) /Author (Ada Lovelace) /Subject (Saving) /Keywords (pdf, save)"
        b" /Creator (make.py) /Producer (hand) /CreationDate (D:20200102030405+01'00') /ModDate (D:20210203040506Z) >>")

XMP = b"""<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Round trip</rdf:li></rdf:Alt></dc:title>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>"""


def make_outline_goto():
    d = Doc()
    d.add(); d.add()  # catalog, page tree
    p = pages(d, 3)
    root = outline(d, [
        (b"Intro", b"/Dest [%d 0 R /XYZ 72 720 0]" % p[0], True, [
            (b"Intro detail", b"/Dest [%d 0 R /Fit]" % p[0], True, []),
        ]),
        (b"Chapter", b"/Dest [%d 0 R /XYZ 0 400 2]" % p[1], False, [
            (b"Section A", b"/A << /S /GoTo /D [%d 0 R /XYZ 36 500 0] >>" % p[1], True, []),
            (b"Section B", b"/Dest [%d 0 R /Fit]" % p[2], True, []),
        ]),
        (b"End", b"/Dest [%d 0 R /XYZ 0 792 0]" % p[2], True, []),
    ])
    d.set(1, catalog(b" /Outlines %d 0 R" % root))
    d.write("outline-goto.pdf")


def make_outline_remote():
    d = Doc()
    d.add(); d.add()
    p = pages(d, 2)
    root = outline(d, [
        (b"Other file, page 3", b"/A << /S /GoToR /F (other.pdf) /D [2 /Fit] >>", True, []),
        (b"Other file, chapter", b"/A << /S /GoToR /F << /Type /Filespec /F (sub/other.pdf) >> /D (chapter2) >>", True, []),
        (b"Navigation", b"/Dest [%d 0 R /Fit]" % p[0], True, [
            (b"Next page", b"/A << /S /Named /N /NextPage >>", True, []),
            (b"Last page", b"/A << /S /Named /N /LastPage >>", True, []),
        ]),
    ])
    d.set(1, catalog(b" /Outlines %d 0 R" % root))
    d.write("outline-remote.pdf")


def make_links_named():
    d = Doc()
    d.add(); d.add()
    names = [b"NextPage", b"PrevPage", b"FirstPage", b"LastPage"]
    annots = [d.add(link(b"%d 100 %d 130" % (72 + 100 * k, 152 + 100 * k), b"/A << /S /Named /N /" + n + b" >>"))
              for k, n in enumerate(names)]
    pages(d, 3, {1: annots})
    d.set(1, catalog())
    d.write("links-named.pdf")


def make_links_remote():
    d = Doc()
    d.add(); d.add()
    a = [
        d.add(link(b"72 600 272 630", b"/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >>")),
        d.add(link(b"72 550 272 580", b"/A << /S /GoToR /F (other.pdf) /D [4 /XYZ null 700 null] >>")),
        d.add(link(b"72 500 272 530", b"/A << /S /GoToR /F (manual.pdf) /D (install) >>")),
        d.add(b"<< /Type /Annot /Subtype /Link /Rect [72 450 272 480] /BS << /W 3 /S /S >> /C [1 0 0]"
              b" /A << /S /URI /URI (https://example.org/) >> >>"),
    ]
    pages(d, 1, {0: a})
    d.set(1, catalog())
    d.write("links-remote.pdf")


def button(rect, name, action):
    return (b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (" + name + b") /Rect [" + rect
            + b"] /MK << /CA (" + name + b") >> /A << /S /Named /N /" + action + b" >> >>")


def make_buttons():
    d = Doc()
    d.add(); d.add()
    b1 = d.add(button(b"72 72 172 100", b"next", b"NextPage"))
    b2 = d.add(button(b"200 72 300 100", b"back", b"PrevPage"))
    pages(d, 2, {0: [b1, b2]})
    d.set(1, catalog(b" /AcroForm << /Fields [%d 0 R %d 0 R] >>" % (b1, b2)))
    d.write("buttons.pdf")


def make_labels_roman():
    d = Doc()
    d.add(); d.add()
    pages(d, 6)
    d.set(1, catalog(b" /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >> 4 << /S /D /P (A-) >>] >>"))
    d.write("labels-roman.pdf")


def make_labels_start():
    d = Doc()
    d.add(); d.add()
    pages(d, 4)
    # A number tree with kids.
    kid1 = d.add(b"<< /Nums [0 << /P (Cover) >>] /Limits [0 0] >>")
    kid2 = d.add(b"<< /Nums [1 << /S /D /St 5 >>] /Limits [1 1] >>")
    d.set(1, catalog(b" /PageLabels << /Kids [%d 0 R %d 0 R] >>" % (kid1, kid2)))
    d.write("labels-start.pdf")


def make_info_dates():
    d = Doc()
    d.add(); d.add()
    a = d.add(link(b"72 600 272 630", b"/A << /S /URI /URI (https://example.org/) >>"))
    pages(d, 2, {0: [a]})
    info = d.add(INFO)
    d.set(1, catalog())
    d.write("info-dates.pdf", info)


def make_xmp():
    d = Doc()
    d.add(); d.add()
    pages(d, 1)
    meta = d.add((b"<< /Type /Metadata /Subtype /XML", XMP))
    info = d.add(INFO)
    d.set(1, catalog(b" /Metadata %d 0 R" % meta))
    d.write("xmp.pdf", info)


def make_form_labels():
    d = Doc()
    d.add(); d.add()
    tx = d.add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada) /Rect [72 600 272 630]"
               b" /DA (/Helv 12 Tf 0 g) >>")
    cb = d.add(b"<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Off /AS /Off /Rect [72 550 92 570] >>")
    p = pages(d, 3, {0: [tx, cb]})
    root = outline(d, [(b"Form", b"/Dest [%d 0 R /Fit]" % p[0], True, []),
                       (b"Notes", b"/Dest [%d 0 R /XYZ 0 700 0]" % p[2], True, [])])
    d.set(1, catalog(b" /Outlines %d 0 R /AcroForm << /Fields [%d 0 R %d 0 R] >>" % (root, tx, cb)
                     + b" /PageLabels << /Nums [0 << /S /R >> 1 << /S /a >>] >>"))
    d.write("form-labels.pdf")


def make_mixed():
    d = Doc()
    d.add(); d.add()
    a = [
        d.add(link(b"72 600 272 630", b"/A << /S /Named /N /NextPage >>")),
        d.add(link(b"72 550 272 580", b"/A << /S /GoToR /F (other.pdf) /D [1 /FitH 500] >>")),
        d.add(),
    ]
    p = pages(d, 4, {0: a})
    d.set(a[2], link(b"72 500 272 530", b"/Dest [%d 0 R /XYZ 0 792 0]" % p[1]))
    root = outline(d, [
        (b"Start", b"/Dest [%d 0 R /Fit]" % p[0], True, [
            (b"Other", b"/A << /S /GoToR /F (other.pdf) /D [0 /XYZ 0 700 0] >>", True, []),
        ]),
        (b"Tools", b"/A << /S /Named /N /FirstPage >>", False, [
            (b"Back", b"/A << /S /Named /N /PrevPage >>", True, []),
        ]),
    ])
    meta = d.add((b"<< /Type /Metadata /Subtype /XML", XMP))
    info = d.add(INFO)
    d.set(1, catalog(b" /Outlines %d 0 R /Metadata %d 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >>"
                     % (root, meta)))
    d.write("mixed.pdf", info)


def make_range_links():
    d = Doc()
    d.add(); d.add()
    a = [d.add(), d.add(), d.add()]
    p = pages(d, 4, {1: [a[0], a[1]], 2: [a[2]]})
    d.set(a[0], link(b"72 600 272 630", b"/Dest [%d 0 R /XYZ 0 792 0]" % p[2]))
    d.set(a[1], link(b"72 550 272 580", b"/Dest [%d 0 R /XYZ 0 792 0]" % p[0]))
    d.set(a[2], link(b"72 600 272 630", b"/A << /S /GoTo /D [%d 0 R /XYZ 0 792 0] >>" % p[1]))
    d.set(1, catalog(b" /PageLabels << /Nums [0 << /S /A >>] >>"))
    d.write("range-links.pdf")


def jpeg_bytes():
    return subprocess.run(["qpdf", "--show-object=7", "--raw-stream-data", "../codecs/dct-rgb.pdf"],
                          check=True, capture_output=True).stdout


def image_page(d, xobjects, content):
    pages_obj = d.add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /XObject << "
                      + xobjects + b" >> >> /Contents %d 0 R >>" % d.add((b"<<", content)))
    d.set(2, b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % pages_obj)
    d.set(1, catalog())


def make_images_icc():
    d = Doc()
    d.add(); d.add()
    profile = d.add((b"<< /N 3", b"made-up profile: not a real ICC profile, read by its /N alone"))
    img = d.add((b"<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 8"
                 b" /ColorSpace [/ICCBased %d 0 R] /Filter /DCTDecode" % profile, jpeg_bytes()))
    image_page(d, b"/Im1 %d 0 R" % img, b"q 128 0 0 96 20 50 cm /Im1 Do Q")
    d.write("images-icc.pdf")


def make_images_flipped():
    d = Doc()
    d.add(); d.add()
    img = d.add((b"<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 8"
                 b" /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg_bytes()))
    gray = bytes((x * 8 + y * 3) % 256 for y in range(20) for x in range(30))
    flate = d.add((b"<< /Type /XObject /Subtype /Image /Width 30 /Height 20 /BitsPerComponent 8"
                   b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(gray)))
    image_page(d, b"/Im1 %d 0 R /Im2 %d 0 R" % (img, flate),
               b"q 128 0 0 -96 20 146 cm /Im1 Do Q q 60 0 0 40 200 50 cm /Im2 Do Q")
    d.write("images-flipped.pdf")


def png_up_rows(rows, row_bytes):
    """Rows behind PNG filter type 2 (Up), each led by its filter byte."""
    out = bytearray()
    previous = bytes(row_bytes)
    for row in rows:
        out.append(2)
        out += bytes((row[i] - previous[i]) % 256 for i in range(row_bytes))
        previous = row
    return bytes(out)


def make_images_lossless():
    d = Doc()
    d.add(); d.add()
    gray = bytes((x * 5 + y * 3) % 256 for y in range(108) for x in range(99))
    im_gray = d.add((b"<< /Type /XObject /Subtype /Image /Width 99 /Height 108 /BitsPerComponent 8"
                     b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(gray)))
    rgb_rows = [bytes(((x * 4) % 256, (y * 5) % 256, (x * y) % 256)[c] for x in range(64) for c in range(3))
                for y in range(48)]
    im_rgb = d.add((b"<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 8"
                    b" /ColorSpace /DeviceRGB /Filter /FlateDecode"
                    b" /DecodeParms << /Predictor 15 /Colors 3 /Columns 64 /BitsPerComponent 8 >>",
                    zlib.compress(png_up_rows(rgb_rows, 64 * 3))))
    cmyk = bytes(((x * 6) % 256, (y * 8) % 256, ((x + y) * 3) % 256, (x * 2) % 64)[c]
                 for y in range(30) for x in range(40) for c in range(4))
    im_cmyk = d.add((b"<< /Type /XObject /Subtype /Image /Width 40 /Height 30 /BitsPerComponent 8"
                     b" /ColorSpace /DeviceCMYK /Filter /FlateDecode", zlib.compress(cmyk)))
    palette = bytes((i * 16, 255 - i * 16, (i * 40) % 256)[c] for i in range(16) for c in range(3))
    lookup = d.add((b"<<", palette))
    index8 = bytes((x // 3 + y // 4) % 16 for y in range(40) for x in range(50))
    im_index8 = d.add((b"<< /Type /XObject /Subtype /Image /Width 50 /Height 40 /BitsPerComponent 8"
                       b" /ColorSpace [/Indexed /DeviceRGB 15 %d 0 R] /Filter /FlateDecode" % lookup,
                       zlib.compress(index8)))
    index4 = bytearray()
    for y in range(20):
        row = [(x + y) % 16 for x in range(33)] + [0]
        index4 += bytes((row[i] << 4) | row[i + 1] for i in range(0, 34, 2))
    im_index4 = d.add((b"<< /Type /XObject /Subtype /Image /Width 33 /Height 20 /BitsPerComponent 4"
                       b" /ColorSpace [/Indexed /DeviceRGB 15 <" + palette.hex().encode() + b">]"
                       b" /Filter /FlateDecode", zlib.compress(bytes(index4))))
    mono = bytearray()
    for y in range(30):
        bits = [1 if ((x // 5) + (y // 5)) % 2 else 0 for x in range(70)] + [0] * 2
        mono += bytes(sum(bits[i + k] << (7 - k) for k in range(8)) for i in range(0, 72, 8))
    im_mono = d.add((b"<< /Type /XObject /Subtype /Image /Width 70 /Height 30 /BitsPerComponent 1"
                     b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(bytes(mono))))
    raw = bytes(((x * 12) % 256, 200, (y * 25) % 256)[c] for y in range(10) for x in range(20) for c in range(3))
    im_raw = d.add((b"<< /Type /XObject /Subtype /Image /Width 20 /Height 10 /BitsPerComponent 8"
                    b" /ColorSpace /DeviceRGB", raw))
    alpha = bytes(255 if (x - 15.5) ** 2 + (y - 15.5) ** 2 < 196 else 0 for y in range(32) for x in range(32))
    smask = d.add((b"<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 8"
                   b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(alpha)))
    masked = bytes(((x * 8) % 256, 40, (y * 8) % 256)[c] for y in range(32) for x in range(32) for c in range(3))
    im_masked = d.add((b"<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 8"
                       b" /ColorSpace /DeviceRGB /SMask %d 0 R /Filter /FlateDecode" % smask, zlib.compress(masked)))
    im_jpeg = d.add((b"<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 8"
                     b" /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg_bytes()))
    names = [im_gray, im_rgb, im_cmyk, im_index8, im_index4, im_mono, im_raw, im_masked, im_jpeg]
    xobjects = b" ".join(b"/Im%d %d 0 R" % (i + 1, n) for i, n in enumerate(names))
    content = (b"q 95 0 0 106 10 80 cm /Im1 Do Q q 80 0 0 60 115 126 cm /Im2 Do Q q 50 0 0 37 205 149 cm /Im3 Do Q"
               b" q 60 0 0 48 10 20 cm /Im4 Do Q q 40 0 0 24 80 30 cm /Im5 Do Q q 70 0 0 30 130 30 cm /Im6 Do Q"
               b" q 30 0 0 15 210 40 cm /Im7 Do Q q 40 0 0 40 250 20 cm /Im8 Do Q"
               b" q 48 0 0 36 250 100 cm /Im9 Do Q")
    image_page(d, xobjects, content)
    d.write("images-lossless.pdf")


def make_images_fallback():
    d = Doc()
    d.add(); d.add()
    rgb = bytes(((x * 3) % 256, (y * 2) % 256, ((x ^ y) * 5) % 256)[c]
                for y in range(100) for x in range(120) for c in range(3))
    stencil = bytearray()
    for y in range(100):
        bits = [1 if (x // 10 + y // 10) % 2 else 0 for x in range(120)]
        stencil += bytes(sum(bits[i + k] << (7 - k) for k in range(8)) for i in range(0, 120, 8))
    mask = d.add((b"<< /Type /XObject /Subtype /Image /Width 120 /Height 100 /ImageMask true"
                  b" /Filter /FlateDecode", zlib.compress(bytes(stencil))))
    im_masked = d.add((b"<< /Type /XObject /Subtype /Image /Width 120 /Height 100 /BitsPerComponent 8"
                       b" /ColorSpace /DeviceRGB /Mask %d 0 R /Filter /FlateDecode" % mask, zlib.compress(rgb)))
    im_cal = d.add((b"<< /Type /XObject /Subtype /Image /Width 120 /Height 100 /BitsPerComponent 8"
                    b" /ColorSpace [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] /Filter /FlateDecode",
                    zlib.compress(rgb)))
    lab = bytes((min(100, x), (y * 2) % 256, (x * 2) % 256)[c] for y in range(100) for x in range(120)
                for c in range(3))
    im_lab = d.add((b"<< /Type /XObject /Subtype /Image /Width 120 /Height 100 /BitsPerComponent 8"
                    b" /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]"
                    b" /Decode [0 100 -128 127 -128 127] /Filter /FlateDecode", zlib.compress(lab)))
    image_page(d, b"/Im1 %d 0 R /Im2 %d 0 R /Im3 %d 0 R" % (im_masked, im_cal, im_lab),
               b"q 90 0 0 75 10 110 cm /Im1 Do Q q 90 0 0 75 110 110 cm /Im2 Do Q q 90 0 0 75 10 20 cm /Im3 Do Q")
    d.write("images-fallback.pdf")


def gs_jpeg(width, height, cmyk):
    """A JPEG of width x height pixels drawn by ghostscript: overlapping
    coloured discs, so that it compresses like a photograph, not a flat
    picture."""
    colour = ("i 0.013 mul fr i 0.029 mul fr i 0.047 mul fr i 0.011 mul fr setcmykcolor" if cmyk
              else "i 0.013 mul fr i 0.029 mul fr i 0.047 mul fr setrgbcolor")
    program = ("%%!PS\n/fr { dup floor sub } def 0 1 %d { /i exch def i 37 mul %d mod i 53 mul %d mod i 7 mul 40 mod %d add 0 360 arc %s fill }"
               " for showpage\n" % (width // 4, width, height, width // 60, colour))
    jpeg = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + ("jpegcmyk" if cmyk else "jpeg"),
                           "-dJPEGQ=80", "-r72", "-g%dx%d" % (width, height), "-sOutputFile=-", "-"],
                          input=program.encode(), check=True, capture_output=True).stdout
    # ghostscript embeds its output profile (APP2): left out, the PDF names the space.
    out, pos = bytearray(jpeg[:2]), 2
    while jpeg[pos + 1] != 0xDA:
        length = int.from_bytes(jpeg[pos + 2:pos + 4], "big")
        if jpeg[pos + 1] != 0xE2:
            out += jpeg[pos:pos + 2 + length]
        pos += 2 + length
    return bytes(out + jpeg[pos:])


def image_pages(d, pages_list):
    """pages_list: (media box, extra page entries, xobjects, content) per page."""
    numbers = []
    for box, extra, xobjects, content in pages_list:
        numbers.append(d.add(b"<< /Type /Page /Parent 2 0 R /MediaBox [" + box + b"] " + extra
                             + b" /Resources << /XObject << " + xobjects + b" >> >> /Contents %d 0 R >>"
                             % d.add((b"<<", content))))
    d.set(2, b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % n for n in numbers) + b"] /Count %d >>"
          % len(numbers))
    d.set(1, catalog())


def make_images_turned():
    d = Doc()
    d.add(); d.add()
    photo = d.add((b"<< /Type /XObject /Subtype /Image /Width 1600 /Height 1200 /BitsPerComponent 8"
                   b" /ColorSpace /DeviceRGB /Filter /DCTDecode", gs_jpeg(1600, 1200, False)))
    palette = bytes((i * 5 % 256, 255 - i * 3 % 256, i * 11 % 256)[c] for i in range(64) for c in range(3))
    lookup = d.add((b"<<", palette))
    index8 = bytes((x // 2 + y // 3 + (x * y) % 7) % 64 for y in range(115) for x in range(150))
    im_index = d.add((b"<< /Type /XObject /Subtype /Image /Width 150 /Height 115 /BitsPerComponent 8"
                      b" /ColorSpace [/Indexed /DeviceRGB 63 %d 0 R] /Filter /FlateDecode" % lookup,
                      zlib.compress(index8)))
    cmyk = bytes(((x * 6) % 256, (y * 8) % 256, ((x + y) * 3) % 256, (x * y) % 64)[c]
                 for y in range(75) for x in range(100) for c in range(4))
    im_cmyk = d.add((b"<< /Type /XObject /Subtype /Image /Width 100 /Height 75 /BitsPerComponent 8"
                     b" /ColorSpace /DeviceCMYK /Filter /FlateDecode", zlib.compress(cmyk)))
    im_jpeg = d.add((b"<< /Type /XObject /Subtype /Image /Width 256 /Height 192 /BitsPerComponent 8"
                     b" /ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] /Filter /DCTDecode",
                     gs_jpeg(256, 192, True)))
    image_pages(d, [
        (b"0 0 800 600", b"/Rotate 90", b"/Im1 %d 0 R" % photo, b"q 800 0 0 600 0 0 cm /Im1 Do Q"),
        (b"0 0 612 792", b"", b"/Im1 %d 0 R /Im2 %d 0 R /Im3 %d 0 R" % (im_index, im_cmyk, im_jpeg),
         b"q 300 0 0 230 40 520 cm /Im1 Do Q q 200 0 0 150 360 560 cm /Im2 Do Q"
         b" q 384 0 0 288 50 120 cm /Im3 Do Q"),
        (b"0 0 612 792", b"", b"/Im1 %d 0 R" % im_cmyk,
         b"q 0 -200 150 0 40 700 cm /Im1 Do Q q 200 0 0 -150 300 700 cm /Im1 Do Q"
         b" q -200 0 0 150 500 200 cm /Im1 Do Q"),
    ])
    d.write("images-turned.pdf")


def make_images_clipped():
    d = Doc()
    d.add(); d.add()
    gray = bytes((x * 5 + y * 3) % 256 for y in range(108) for x in range(99))
    im_gray = d.add((b"<< /Type /XObject /Subtype /Image /Width 99 /Height 108 /BitsPerComponent 8"
                     b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(gray)))
    form = d.add((b"<< /Type /XObject /Subtype /Form /BBox [1 1.2 98 107] /Resources << /XObject << /Im1 %d 0 R >> >>"
                  % im_gray, b"q 99 0 0 108 0 0 cm /Im1 Do Q"))
    profile = d.add((b"<< /N 3", b"made-up profile: not a real ICC profile, read by its /N alone"))
    im_icc = d.add((b"<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 8"
                    b" /ColorSpace [/ICCBased %d 0 R] /Filter /DCTDecode" % profile, jpeg_bytes()))
    rows = 9000
    row_bytes = 1500
    blank = bytes([0xff]) * row_bytes
    ruled = bytes([0x00]) * row_bytes
    dotted = bytes([0xaa]) * row_bytes
    scan = b"".join(ruled if y % 600 < 4 else dotted if y % 97 == 0 else blank for y in range(rows))
    im_scan = d.add((b"<< /Type /XObject /Subtype /Image /Width 12000 /Height 9000 /BitsPerComponent 1"
                     b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(scan, 9)))
    image_pages(d, [
        (b"0 0 400 300", b"", b"/Fm1 %d 0 R /Im2 %d 0 R" % (form, im_icc),
         b"q 1 0 0 1 10.3 10.7 cm /Fm1 Do Q q 1 0 0 1 150.6 10.2 cm /Fm1 Do Q"
         b" q 2 0 0 1.5 10.45 130.35 cm /Fm1 Do Q"
         b" q 250.5 150.5 60 66 re W n 64 0 0 70 248.3 148.7 cm /Im2 Do Q"),
        (b"0 0 864 648", b"", b"/Im1 %d 0 R" % im_scan, b"q 864 0 0 648 0 0 cm /Im1 Do Q"),
    ])
    d.write("images-clipped.pdf")


def make_images_depth():
    d = Doc()
    d.add(); d.add()
    mono = bytearray()
    for y in range(40):
        bits = [1 if ((x // 4) + (y // 4)) % 2 else 0 for x in range(50)] + [0] * 6
        mono += bytes(sum(bits[i + k] << (7 - k) for k in range(8)) for i in range(0, 56, 8))
    alpha = bytes(min(255, (x * 6 + y * 4)) for y in range(40) for x in range(50))
    smask = d.add((b"<< /Type /XObject /Subtype /Image /Width 50 /Height 40 /BitsPerComponent 8"
                   b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(alpha)))
    im_mono = d.add((b"<< /Type /XObject /Subtype /Image /Width 50 /Height 40 /BitsPerComponent 1"
                     b" /ColorSpace /DeviceGray /SMask %d 0 R /Filter /FlateDecode" % smask, zlib.compress(bytes(mono))))
    two = bytearray()
    for y in range(30):
        row = [(x // 5 + y // 5) % 4 for x in range(40)]
        two += bytes((row[i] << 6) | (row[i + 1] << 4) | (row[i + 2] << 2) | row[i + 3] for i in range(0, 40, 4))
    im_two = d.add((b"<< /Type /XObject /Subtype /Image /Width 40 /Height 30 /BitsPerComponent 2"
                    b" /ColorSpace /DeviceGray /Filter /FlateDecode", zlib.compress(bytes(two))))
    deep = b"".join(((x * 1031) % 65536).to_bytes(2, "big") + ((y * 2053) % 65536).to_bytes(2, "big")
                    + (((x + y) * 997) % 65536).to_bytes(2, "big") for y in range(24) for x in range(32))
    im_deep = d.add((b"<< /Type /XObject /Subtype /Image /Width 32 /Height 24 /BitsPerComponent 16"
                     b" /ColorSpace /DeviceRGB /Interpolate true /Filter /FlateDecode", zlib.compress(deep)))
    rgb = bytes(((x * 9) % 256, (y * 13) % 256, 128)[c] for y in range(12) for x in range(16) for c in range(3))
    im_smooth = d.add((b"<< /Type /XObject /Subtype /Image /Width 16 /Height 12 /BitsPerComponent 8"
                       b" /ColorSpace /DeviceRGB /Interpolate true /Filter /FlateDecode", zlib.compress(rgb)))
    im_mono_smooth = d.add((b"<< /Type /XObject /Subtype /Image /Width 50 /Height 40 /BitsPerComponent 1"
                            b" /ColorSpace /DeviceGray /Interpolate true /Filter /FlateDecode",
                            zlib.compress(bytes(mono))))
    image_pages(d, [(b"0 0 400 300", b"", b"/Im1 %d 0 R /Im2 %d 0 R /Im3 %d 0 R /Im4 %d 0 R /Im5 %d 0 R"
                     % (im_mono, im_two, im_deep, im_smooth, im_mono_smooth),
                     b"q 100 0 0 80 10 200 cm /Im1 Do Q q 80 0 0 60 130 210 cm /Im2 Do Q"
                     b" q 96 0 0 72 230 200 cm /Im3 Do Q q 160 0 0 120 10 20 cm /Im4 Do Q"
                     b" q 100 0 0 80 200 40 cm /Im5 Do Q")])
    d.write("images-depth.pdf")


def make_doc_encoding():
    d = Doc()
    d.add(); d.add()
    field = d.add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (Score \x85 home) /V (Ducks \x8d3\x8e \x85 Geese 1)"
                  b" /Rect [72 600 272 630] /DA (/Helv 12 Tf 0 g) >>")
    note = d.add(b"<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /T (\x95ukasz)"
                 b" /Contents (Check the \x93gures \x85 5\xa0) >>")
    p = pages(d, 2, {0: [field, note]})
    root = outline(d, [
        (b"Football ducks \x85 contributed by Ann", b"/Dest [%d 0 R /Fit]" % p[0], True, [
            (b"Caf\xe9 prices in \xa0 \x18", b"/Dest [%d 0 R /Fit]" % p[1], True, []),
        ]),
    ])
    data = b"home,away\n3,1\n"
    ef = d.add((b"<< /Type /EmbeddedFile /Params << /Size %d >>" % len(data), data))
    filespec = d.add(b"<< /Type /Filespec /F (scores \x85 2024.csv) /Desc (Results \x84 final) /EF << /F %d 0 R >> >>"
                 % ef)
    info = d.add(b"<< /Title (Football ducks \x85 contributed by Ann) /Author (\x95ukasz) >>")
    d.set(1, catalog(b" /Outlines %d 0 R /AcroForm << /Fields [%d 0 R] >>" % (root, field)
                     + b" /Names << /EmbeddedFiles << /Names [(scores \x85 2024.csv) %d 0 R] >> >>" % filespec))
    d.write("doc-encoding.pdf", info)


if __name__ == "__main__":
    make_images_icc()
    make_images_flipped()
    make_images_lossless()
    make_images_fallback()
    make_images_turned()
    make_images_clipped()
    make_images_depth()
    make_range_links()
    make_outline_goto()
    make_outline_remote()
    make_links_named()
    make_links_remote()
    make_buttons()
    make_labels_roman()
    make_labels_start()
    make_info_dates()
    make_xmp()
    make_form_labels()
    make_mixed()
    make_doc_encoding()
