#!/usr/bin/env python3
"""Writes pairs of documents whose load does one piece of work many times,
each with its control, for the loader benchmark.

  python3 make_repeats.py photo-shared OUT.pdf    one photograph drawn on each of 24 pages
  python3 make_repeats.py photo-once OUT.pdf      the same 24 pages, the photograph on page 1 only
  python3 make_repeats.py diamond-clips OUT.pdf   2,000 small fills, each inside a page-size diamond clip
  python3 make_repeats.py rect-clips OUT.pdf      the same fills, each inside a rectangle clip
  python3 make_repeats.py gs-indirect OUT.pdf     20,000 gs naming entries of a 60-entry table given by reference
  python3 make_repeats.py gs-inline OUT.pdf       the same, the table written inside the page's resources
  python3 make_repeats.py form-one-parent OUT.pdf 6,000 radio buttons and 6,000 text widgets, kids of two fields
  python3 make_repeats.py form-own-fields OUT.pdf the same 12,000 widgets, each a field of its own
  python3 make_repeats.py form-form-da OUT.pdf    5,000 text fields without /DA, taking the form's
  python3 make_repeats.py form-own-da OUT.pdf     the same 5,000 fields, each with a /DA of its own
  python3 make_repeats.py all DIR                 every document above into DIR

photo-shared and photo-once: a 4,032 x 3,024 JPEG (Ghostscript makes it from
a generated picture: a colour ramp under 3,000 discs) as one image object;
the other pages of photo-once draw a small filled square.

diamond-clips and rect-clips: one A4 page; every fill is a 6 x 6 square
drawn as `q CLIP W n x y 6 6 re f Q`, the clip a diamond whose corners
touch the middles of the page's sides, or a rectangle of the page's size.

gs-indirect and gs-inline: one A4 page; the states are direct dictionaries
(fill and stroke alpha) of a table of 60, as TikZ writes them; every state
is followed by a 2 x 2 fill.

form-one-parent and form-own-fields: 100 A4 pages of 120 widgets each, 60
radio buttons and 60 text widgets. In form-one-parent the radio buttons are
the kids of one radio group (with /Opt, /DA and field actions) and the text
widgets the kids of one text field, so each parent holds 6,000 kids; in
form-own-fields every widget is a field of its own with the same entries.

form-form-da and form-own-da: 50 A4 pages of 100 text widgets, each widget
a field of its own, all 5,000 listed in the /Fields of one /AcroForm
written as an object of its own (with /DA and /DR). In form-form-da no
widget has a /DA, so each takes the form's; in form-own-da each has the
same one of its own.
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "data", "images"))
sys.path.append(os.path.join(HERE, "..", "..", "tests", "data", "interactive"))
from make import Pdf  # noqa: E402
from fixture_pdf import Objects, write_pdf  # noqa: E402

PHOTO_W, PHOTO_H = 4032, 3024

PHOTO_PS = b"""
<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 4032 3024] /Extend [true true]
   /Function << /FunctionType 2 /Domain [0 1] /C0 [0.12 0.3 0.6] /C1 [0.9 0.75 0.4] /N 1 >> >> shfill
1 srand
0 1 2999 { pop rand 4032 mod rand 3024 mod rand 60 mod 4 add 0 360 arc
  rand 100 mod 100 div rand 100 mod 100 div rand 100 mod 100 div setrgbcolor fill } for
showpage
"""


def photo_jpeg():
    with tempfile.TemporaryDirectory() as tmp:
        ps, path = os.path.join(tmp, "photo.ps"), os.path.join(tmp, "photo.jpg")
        open(ps, "wb").write(PHOTO_PS)
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=jpeg", "-dJPEGQ=85", "-r72",
                        "-g%dx%d" % (PHOTO_W, PHOTO_H), "-sOutputFile=" + path, ps], check=True)
        return open(path, "rb").read()


def photo(out, every_page):
    pdf = Pdf()
    image = pdf.add_stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                           b"/BitsPerComponent 8 /Filter /DCTDecode" % (PHOTO_W, PHOTO_H), photo_jpeg())
    pages = []
    for p in range(24):
        if every_page or p == 0:
            content = b"q 555 0 0 416 20 %d cm /Im0 Do Q\n" % (400 - p % 5)
        else:
            content = b"0.2 0.4 0.6 rg 20 400 10 10 re f\n"
        pages.append((content, b"<< /XObject << /Im0 %d 0 R >> >>" % image, b""))
    pdf.write(out, pages)


def clips(out, diamond):
    clip = b"297.5 0 m 595 421 l 297.5 842 l 0 421 l h W n" if diamond else b"0 0 595 842 re W n"
    content = bytearray()
    for i in range(2000):
        x = 20 + (i % 50) * 11
        y = 20 + (i // 50) * 20
        content += b"q %s %.2f %.2f %.2f rg %d %d 6 6 re f Q\n" % (
            clip, (i % 7) / 7, (i % 11) / 11, (i % 13) / 13, x, y)
    Pdf().write(out, [(bytes(content), b"<< >>", b"")])


def states(out, indirect):
    pdf = Pdf()
    entries = b" ".join(b"/a%d << /ca %.3f /CA %.3f >>" % (k, 0.2 + k / 100, 0.3 + k / 120) for k in range(60))
    if indirect:
        table = pdf.add(b"<< " + entries + b" >>")
        resources = b"<< /ExtGState %d 0 R >>" % table
    else:
        resources = b"<< /ExtGState << " + entries + b" >> >>"
    content = bytearray()
    for i in range(20000):
        content += b"/a%d gs %d %d 2 2 re f\n" % ((i * 7) % 60, 20 + (i % 140) * 4, 20 + (i // 140) * 5)
    pdf.write(out, [(bytes(content), resources, b"")])


FORM_PAGES, FORM_ROWS = 100, 60


def form(out, one_parent):
    objects = Objects()
    add, reserve, put = objects.add, objects.reserve, objects.put
    catalog, pages = reserve(), reserve()
    helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    off = add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 12 12] /Length 0 >>\nstream\n\nendstream")
    on = add(b"<< /Type /XObject /Subtype /Form /BBox [0 0 12 12] /Length 16 >>\nstream\n0 g 3 3 6 6 re f\nendstream")
    radio_entries = (b"/FT /Btn /Ff 49152 /DA (/Helv 0 Tf 0 g) /V /k1 /DV /k0"
                     b" /AA << /K << /S /JavaScript /JS (event.rc = true;) >> >>")
    text_entries = b"/FT /Tx /DA (/Helv 10 Tf 0 0 1 rg) /V (shared) /MaxLen 40 /Q 1"
    group = reserve() if one_parent else None
    text = reserve() if one_parent else None
    page_numbers, radios, texts = [], [], []
    for p in range(FORM_PAGES):
        page = reserve()
        page_numbers.append(page)
        annots = []
        for r in range(FORM_ROWS):
            k = p * FORM_ROWS + r
            y = 800 - r * 13
            state = b"/k%d" % k
            ap = b"/AP << /N << %s %d 0 R /Off %d 0 R >> >> /AS /Off" % (state, on, off)
            if one_parent:
                radio = b"/Parent %d 0 R" % group
                field = b"/Parent %d 0 R" % text
            else:
                radio = b"/T (r%d) " % k + radio_entries
                field = b"/T (t%d) " % k + text_entries
            radios.append(add(b"<< /Type /Annot /Subtype /Widget /P %d 0 R /F 4 /Rect [40 %d 52 %d] %s %s >>"
                              % (page, y, y + 12, ap, radio)))
            texts.append(add(b"<< /Type /Annot /Subtype /Widget /P %d 0 R /F 4 /Rect [80 %d 280 %d] %s >>"
                             % (page, y, y + 12, field)))
            annots += [radios[-1], texts[-1]]
        put(page, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Annots [%s] >>"
            % (pages, b" ".join(b"%d 0 R" % a for a in annots)))
    refs = lambda numbers: b" ".join(b"%d 0 R" % n for n in numbers)  # noqa: E731
    if one_parent:
        opt = b" ".join(b"(choice %d)" % k for k in range(len(radios)))
        put(group, b"<< /T (choice) %s /Opt [%s] /Kids [%s] >>" % (radio_entries, opt, refs(radios)))
        put(text, b"<< /T (note) %s /Kids [%s] >>" % (text_entries, refs(texts)))
        fields = [group, text]
    else:
        fields = radios + texts
    put(pages, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (refs(page_numbers), FORM_PAGES))
    put(catalog, b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g)"
        b" /DR << /Font << /Helv %d 0 R >> >> >> >>" % (pages, refs(fields), helv))
    write_pdf(out, objects, catalog)


DA_PAGES, DA_ROWS = 50, 100


def form_defaults(out, own_da):
    objects = Objects()
    add, reserve, put = objects.add, objects.reserve, objects.put
    catalog, pages, acroform = reserve(), reserve(), reserve()
    helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    # The same appearance as the form's: the loads differ only by where it is read.
    da = b" /DA (/Helv 0 Tf 0 g)" if own_da else b""
    page_numbers, fields = [], []
    for p in range(DA_PAGES):
        page = reserve()
        page_numbers.append(page)
        annots = []
        for r in range(DA_ROWS):
            k = p * DA_ROWS + r
            x, y = 40 + (r % 2) * 270, 800 - (r // 2) * 15
            annots.append(add(b"<< /Type /Annot /Subtype /Widget /P %d 0 R /F 4 /Rect [%d %d %d %d]"
                              b" /FT /Tx /T (t%d) /V (value %d)%s >>" % (page, x, y, x + 250, y + 12, k, k, da)))
        fields += annots
        put(page, b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Annots [%s] >>"
            % (pages, b" ".join(b"%d 0 R" % a for a in annots)))
    refs = lambda numbers: b" ".join(b"%d 0 R" % n for n in numbers)  # noqa: E731
    put(pages, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (refs(page_numbers), DA_PAGES))
    put(acroform, b"<< /Fields [%s] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> >>"
        % (refs(fields), helv))
    put(catalog, b"<< /Type /Catalog /Pages %d 0 R /AcroForm %d 0 R >>" % (pages, acroform))
    write_pdf(out, objects, catalog)


MAKERS = {
    "photo-shared": lambda out: photo(out, True),
    "photo-once": lambda out: photo(out, False),
    "diamond-clips": lambda out: clips(out, True),
    "rect-clips": lambda out: clips(out, False),
    "gs-indirect": lambda out: states(out, True),
    "gs-inline": lambda out: states(out, False),
    "form-one-parent": lambda out: form(out, True),
    "form-own-fields": lambda out: form(out, False),
    "form-form-da": lambda out: form_defaults(out, False),
    "form-own-da": lambda out: form_defaults(out, True),
}


def main():
    if len(sys.argv) != 3 or (sys.argv[1] not in MAKERS and sys.argv[1] != "all"):
        sys.exit(__doc__)
    if sys.argv[1] == "all":
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, make in MAKERS.items():
            make(os.path.join(sys.argv[2], name + ".pdf"))
    else:
        MAKERS[sys.argv[1]](sys.argv[2])


if __name__ == "__main__":
    main()
