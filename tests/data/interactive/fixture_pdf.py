"""Writes the small PDFs of this folder's fixture scripts: objects numbered
from 1 in the order added, a classic cross-reference table, nothing
compressed. Imported by the make_*.py scripts run in this folder."""


def write_pdf(path, objects, root=1):
    """objects: bodies of objects 1, 2, ...; a stream as (dict, data), its
    dictionary's LEN replaced by the data's length."""
    out = bytearray(b"%PDF-1.6\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1)
        if isinstance(body, tuple):
            d, data = body
            out += d.replace(b"LEN", b"%d" % len(data)) + b"\nstream\n" + data + b"\nendstream"
        else:
            out += body
        out += b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    with open(path, "wb") as f:
        f.write(out)


class Objects(list):
    """The bodies of a file's objects; each call gives the object's number."""

    def add(self, body):
        self.append(body)
        return len(self)

    def reserve(self):
        return self.add(None)

    def put(self, n, body):
        self[n - 1] = body


def truetype_subset(path, text):
    """The TrueType program at `path` cut to the glyphs of `text` (python3-
    fonttools), its own dates kept so that a fixture is made again byte for
    byte, and the widths of codes 32 to 126 in thousandths of the em (0 for
    a code it has no glyph for), as a simple font's /Widths gives them."""
    import io

    from fontTools import subset
    from fontTools.ttLib import TTFont

    font = TTFont(path, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    s = subset.Subsetter(options=options)
    s.populate(text=text)
    s.subset(font)
    out = io.BytesIO()
    font.save(out)
    font = TTFont(io.BytesIO(out.getvalue()))
    upem = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    widths = []
    for code in range(32, 127):
        glyph = cmap.get(code)
        widths.append(round(font["hmtx"][glyph][0] * 1000 / upem) if glyph else 0)
    return out.getvalue(), widths
