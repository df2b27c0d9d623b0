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
