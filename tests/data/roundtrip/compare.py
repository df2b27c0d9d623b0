#!/usr/bin/env python3
"""Compares what a save must keep between an original PDF and its saved copy,
as qpdf reads them: outline entries (title, open state of entries with
children, target), the actions of each page's annotations, page labels, the
original CreationDate (and a ModDate), no AcroForm where there was none, and
an XMP packet carrying the title where the original had metadata.

Usage: compare.py [--pages A-B | --images | --samples | --lossless | --kept [--turn T]] ORIGINAL SAVED
(exit 0 same, 1 a difference, printed). With --pages the saved file holds pages A to B of the original
(from 1): each of its pages must show the label and the annotations of its
source page, GoTo targets renumbered (a target outside the range leaves the
annotation without an action), and the outline is not compared. With
--images the image streams are compared: each image of the original must be
in the saved file with the same encoded bytes and colour space. With
--samples the pictures are compared as pdfimages sees them: each, in drawing
order, at the same pixel size, colour, components and bits per component,
none turned into a JPEG that was not one, and the same decoded samples.
With --lossless only the pixel sizes and the encodings are compared (a
picture whose colour space is rewritten). With --kept every picture must be
kept as the file had it: the same pdfimages -list row in drawing order
(encoding, pixel size, colour, components, depth, /Interpolate), the same
decoded samples and the same image streams (as --images), the saved file no
larger than 1.1 times the original (and 4 KB), and every page drawn by pdftoppm as the
original's (at most 0.5% of the samples off by more than 48); --turn T (a
qpdf --rotate argument, as +90:1-3) compares the renders with the original
turned by qpdf so.

GoTo targets are compared by page (the saved file may write another view of
the same page); GoToR targets by file and destination as written; Named
actions by name; URI actions by address.
"""
import base64
import json
import subprocess
import sys


def load(path):
    out = subprocess.run(["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=generalized", path],
                         check=True, capture_output=True).stdout
    return json.loads(out)


class Pdf:
    def __init__(self, path):
        self.json = load(path)
        self.objects = {}
        for key, value in self.json["qpdf"][1].items():
            if key.startswith("obj:"):
                self.objects[key[4:]] = value
        self.page_numbers = {p["object"]: p["pageposfrom1"] for p in self.json["pages"]}
        self.trailer = self.json["qpdf"][1].get("trailer", {}).get("value", {})

    def value(self, v):
        """An object's value with one level of reference resolved."""
        if isinstance(v, str) and v.endswith(" R") and v in self.objects:
            o = self.objects[v]
            return o.get("value", o.get("stream", {}).get("dict"))
        return v

    def stream_bytes(self, ref):
        o = self.objects.get(ref, {})
        data = o.get("stream", {}).get("data")
        return base64.b64decode(data) if data else b""

    def text(self, v):
        v = self.value(v)
        if isinstance(v, str):
            if v.startswith("u:"):
                return v[2:]
            if v.startswith("b:"):
                return bytes.fromhex(v[2:]).decode("latin-1")
            if v.startswith("/"):
                return v[1:]
        return v

    def number(self, v):
        v = self.value(v)
        return round(v, 2) if isinstance(v, (int, float)) else None

    def destination(self, d, remote):
        d = self.value(d)
        if isinstance(d, list) and d:
            page = d[0]
            page = page + 1 if remote else self.page_numbers.get(page, page)
            if not remote:
                return ["page", page]
            return ["page", page, self.text(d[1]) if len(d) > 1 else None] + [self.number(x) for x in d[2:]]
        if isinstance(d, str):
            name = self.text(d)
            return ["named", name]
        return None

    def action(self, holder):
        """The target of an outline item or annotation dictionary."""
        holder = self.value(holder) or {}
        if "/Dest" in holder:
            return ["GoTo", self.destination(holder["/Dest"], False)]
        a = self.value(holder.get("/A"))
        if not isinstance(a, dict):
            return None
        kind = self.text(a.get("/S"))
        if kind == "GoTo":
            return ["GoTo", self.destination(a.get("/D"), False)]
        if kind == "GoToR":
            f = self.value(a.get("/F"))
            if isinstance(f, dict):
                f = f.get("/F", f.get("/UF"))
            return ["GoToR", self.text(f), self.destination(a.get("/D"), True)]
        if kind == "Named":
            return ["Named", self.text(a.get("/N"))]
        if kind == "URI":
            return ["URI", self.text(a.get("/URI"))]
        return [kind]

    def outline(self):
        def walk(items):
            out = []
            for item in items:
                entry = {"title": item["title"], "target": self.action(item["object"])}
                if item["kids"]:
                    entry["open"] = item["open"]
                entry["kids"] = walk(item["kids"])
                out.append(entry)
            return out
        return walk(self.json["outlines"])

    def annotations(self):
        pages = []
        for p in self.json["pages"]:
            page = self.value(p["object"])
            annots = self.value(page.get("/Annots")) or []
            found = []
            for a in annots:
                d = self.value(a)
                found.append([self.text(d.get("/Subtype")), self.action(a)])
            pages.append(sorted(found, key=json.dumps))
        return pages

    def label_texts(self):
        """The label of every page as a viewer shows it."""
        ranges = sorted((r["index"], r["label"]) for r in self.json["pagelabels"])
        texts = []
        for i in range(len(self.json["pages"])):
            current = None
            for start, label in ranges:
                if start <= i:
                    current = (start, label)
            if current is None:
                texts.append(str(i + 1))
                continue
            start, label = current
            n = label.get("/St", 1) + i - start
            style = self.text(label.get("/S")) if "/S" in label else None
            prefix = self.text(label.get("/P")) if "/P" in label else ""
            texts.append(prefix + number_text(style, n))
        return texts

    def info(self, key):
        info = self.value(self.trailer.get("/Info")) or {}
        return self.text(info.get(key)) if key in info else None

    def metadata(self):
        root = self.value(self.trailer.get("/Root")) or {}
        ref = root.get("/Metadata")
        return self.stream_bytes(ref) if ref else None


def roman(n):
    out = ""
    for value, digits in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"), (50, "l"),
                          (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
        while n >= value:
            out += digits
            n -= value
    return out


def number_text(style, n):
    if style == "D":
        return str(n)
    if style in ("R", "r"):
        return roman(n).upper() if style == "R" else roman(n)
    if style in ("A", "a"):
        letter = chr(ord("a") + (n - 1) % 26) * ((n - 1) // 26 + 1)
        return letter.upper() if style == "A" else letter
    return ""


def renumbered(annotations, first, last):
    """Annotations of pages first..last (from 1) as the range file holds them."""
    out = []
    for page in annotations[first - 1:last]:
        moved = []
        for subtype, action in page:
            if action and action[0] == "GoTo" and action[1] and action[1][0] == "page":
                target = action[1][1] - (first - 1)
                action = ["GoTo", ["page", target]] if 1 <= target <= last - first + 1 else None
            moved.append([subtype, action])
        out.append(sorted(moved, key=json.dumps))
    return out


def image_streams(path):
    """(stream bytes, colour space) of every image XObject: the bytes as
    stored, or decoded for a stream stored as it is or with Flate alone; in
    the colour space every reference is replaced by what it names, a stream
    by its decoded data (an ICC profile, a palette)."""
    def objects_of(level):
        raw = json.loads(subprocess.run(["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=" + level,
                                         path], check=True, capture_output=True).stdout)
        return {k[4:]: v for k, v in raw["qpdf"][1].items() if k.startswith("obj:")}

    objects, decoded = objects_of("none"), objects_of("generalized")

    def resolved(v, depth=0):
        if depth > 8:
            return v
        if isinstance(v, str) and v.endswith(" R") and v in decoded:
            o = decoded[v]
            if "stream" in o:
                return ["stream", resolved(o["stream"]["dict"], depth + 1), o["stream"].get("data")]
            return resolved(o.get("value"), depth + 1)
        if isinstance(v, list):
            return [resolved(x, depth + 1) for x in v]
        if isinstance(v, dict):
            return {k: resolved(x, depth + 1) for k, x in v.items() if k not in ("/Length", "/Filter", "/DecodeParms")}
        return v

    out = []
    for key, v in objects.items():
        st = v.get("stream")
        if not st or st["dict"].get("/Subtype") != "/Image":
            continue
        # A stream stored without a filter may come back compressed with
        # Flate: such streams are compared by their decoded bytes.
        plain = st["dict"].get("/Filter") in (None, "/FlateDecode") and "/DecodeParms" not in st["dict"]
        data = decoded[key]["stream"].get("data") if plain else st["data"]
        out.append([base64.b64encode(base64.b64decode(data)).decode(), resolved(st["dict"].get("/ColorSpace"))])
    return sorted(out, key=json.dumps)


def listed_images(path):
    """pdfimages -list rows: (type, width, height, color, comp, bpc, enc)."""
    out = subprocess.run(["pdfimages", "-list", path], check=True, capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines()[2:]:
        f = line.split()
        rows.append((f[2], int(f[3]), int(f[4]), f[5], int(f[6]), int(f[7]), f[8]))
    return rows


def decoded_images(path, folder):
    """The samples of each picture as pdfimages writes them (PBM, PGM, PPM)."""
    import os
    subprocess.run(["pdfimages", path, os.path.join(folder, "im")], check=True)
    return [open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder))]


def compare_samples(original, saved, samples=True):
    import tempfile
    a, b = listed_images(original), listed_images(saved)
    problems = []
    kept = (lambda r: r[:6]) if samples else (lambda r: r[:3])
    if [kept(r) for r in a] != [kept(r) for r in b]:
        problems.append("pictures differ in size or colour:\n  original %s\n  saved    %s" % (a, b))
    for r, s in zip(a, b):
        if s[6] == "jpeg" and r[6] != "jpeg":
            problems.append("a %s picture of %d x %d became a JPEG" % (r[3], r[1], r[2]))
    if samples:
        with tempfile.TemporaryDirectory() as ta, tempfile.TemporaryDirectory() as tb:
            da, db = decoded_images(original, ta), decoded_images(saved, tb)
        for i, (x, y) in enumerate(zip(da, db)):
            if x != y:
                problems.append("picture %d: samples differ" % i)
    for p in problems:
        print(p)
    return 1 if problems else 0


def listed_full(path):
    """pdfimages -list rows with the /Interpolate column."""
    out = subprocess.run(["pdfimages", "-list", path], check=True, capture_output=True, text=True).stdout
    return [tuple(line.split()[2:10]) for line in out.splitlines()[2:]]


def renders(path, folder):
    """Every page as pdftoppm draws it at 40 dpi: (width, height, samples)."""
    import os
    subprocess.run(["pdftoppm", "-q", "-r", "40", path, os.path.join(folder, "p")], check=True)
    pages = []
    for name in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, name), "rb").read()
        magic, size, depth, samples = data.split(b"\n", 3)
        pages.append((size, samples))
    return pages


def compare_kept(original, saved, turn):
    import os
    import tempfile
    problems = []
    a, b = listed_full(original), listed_full(saved)
    if a != b:
        problems.append("pictures differ:\n  original %s\n  saved    %s" % (a, b))
    if image_streams(original) != image_streams(saved):
        problems.append("image streams differ")
    # The document-level objects a save writes (information, metadata) take
    # a few kilobytes of their own.
    if os.path.getsize(saved) > 1.1 * os.path.getsize(original) + 4096:
        problems.append("saved file of %d bytes against %d" % (os.path.getsize(saved), os.path.getsize(original)))
    with tempfile.TemporaryDirectory() as ta, tempfile.TemporaryDirectory() as tb:
        if samples_differ(decoded_images(original, ta), decoded_images(saved, tb)):
            problems.append("decoded samples differ")
    with tempfile.TemporaryDirectory() as t, tempfile.TemporaryDirectory() as ta, \
            tempfile.TemporaryDirectory() as tb:
        reference = original
        if turn:
            reference = os.path.join(t, "turned.pdf")
            subprocess.run(["qpdf", "--rotate=" + turn, original, reference], check=True)
        pa, pb = renders(reference, ta), renders(saved, tb)
        if len(pa) != len(pb):
            problems.append("%d pages drawn against %d" % (len(pb), len(pa)))
        for i, (x, y) in enumerate(zip(pa, pb)):
            if x[0] != y[0]:
                problems.append("page %d drawn at %s against %s" % (i + 1, y[0], x[0]))
                continue
            off = sum(1 for p, q in zip(x[1], y[1]) if abs(p - q) > 48)
            if off > 0.005 * len(x[1]):
                problems.append("page %d: %d of %d samples drawn otherwise" % (i + 1, off, len(x[1])))
    for p in problems:
        print(p)
    return 1 if problems else 0


def samples_differ(a, b):
    return len(a) != len(b) or any(x != y for x, y in zip(a, b))


def main():
    args = sys.argv[1:]
    if args[0] == "--kept":
        turn = None
        if args[1] == "--turn":
            turn = args[2]
            args = args[2:]
        return compare_kept(args[1], args[2], turn)
    if args[0] in ("--samples", "--lossless"):
        return compare_samples(args[1], args[2], args[0] == "--samples")
    if args[0] == "--images":
        a, b = image_streams(args[1]), image_streams(args[2])
        if a != b:
            print("image streams differ: %d in the original, %d in the saved file, %d alike"
                  % (len(a), len(b), sum(1 for x in a if x in b)))
            return 1
        return 0
    pages = None
    if args[0] == "--pages":
        a, _, b = args[1].partition("-")
        pages = (int(a), int(b or a))
        args = args[2:]
    original, saved = Pdf(args[0]), Pdf(args[1])
    problems = []

    def same(what, a, b):
        if a != b:
            problems.append("%s differ:\n  original %s\n  saved    %s" % (what, json.dumps(a), json.dumps(b)))

    if pages:
        first, last = pages
        same("annotation actions", renumbered(original.annotations(), first, last), saved.annotations())
        same("page label texts", original.label_texts()[first - 1:last], saved.label_texts())
    else:
        same("outline entries", original.outline(), saved.outline())
        same("annotation actions", original.annotations(), saved.annotations())
        same("page labels", original.json["pagelabels"], saved.json["pagelabels"])
        same("page label texts", original.label_texts(), saved.label_texts())
    created = original.info("/CreationDate")
    if created is not None:
        same("CreationDate", created, saved.info("/CreationDate"))
    if saved.info("/ModDate") is None:
        problems.append("the saved file has no ModDate")
    if not original.json["acroform"]["hasacroform"]:
        same("AcroForm present", False, saved.json["acroform"]["hasacroform"])
    else:
        same("AcroForm present", True, saved.json["acroform"]["hasacroform"])
    if original.metadata() is not None:
        packet = saved.metadata()
        if packet is None:
            problems.append("the saved file has no XMP metadata")
        else:
            title = original.info("/Title")
            if title and title.encode("utf-8") not in packet:
                problems.append("the saved XMP packet does not carry the title %r" % title)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
