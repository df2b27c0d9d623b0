#!/usr/bin/env python3
"""Writes a large reference-like document for the loader benchmarks.

  python3 make_reference.py OUT.pdf [PAGES]

The shape of a typeset reference manual (default 1,600 pages):
- a balanced page tree (ten kids a node), every page with its own MediaBox
  and one shared resource dictionary of three standard fonts (each its own
  object, as typesetting writes them);
- every page 48 lines of text and 36 link annotations (37 on every fourth
  page: 58,000 in all for 1,600 pages), each its own object: most go to a
  named destination through a GoTo action, some name a page directly by an
  explicit destination array, a few open a URI;
- a name tree of destinations (one per page and one per outline entry, each
  its own destination array object) under the catalog's /Names;
- a structure tree as tagged typesetting makes it: a section element a
  page, a paragraph and a span element a line (the lines marked with their
  MCIDs in the content), a link element and its object reference a link,
  which brings the file to about 340,000 objects;
- a four-level outline: 16 parts, 5 chapters each, 4 sections each, 5
  subsections each (2,016 entries), each entry going to its named
  destination;
- everything but the streams packed into object streams of 100 objects,
  found through a cross-reference stream.

`qpdf --check OUT.pdf` reads the result without complaint; the whole takes
a few seconds.
"""
import sys
import zlib

PARTS, CHAPTERS, SECTIONS, SUBSECTIONS = 16, 5, 4, 5
LINES = 48
LINKS = 36
WIDTH, HEIGHT = 612, 792


class Writer:
    def __init__(self):
        self.objects = [None]   # object 0 is the free head

    def reserve(self):
        self.objects.append(None)
        return len(self.objects) - 1

    def set(self, number, body):
        self.objects[number] = body

    def add(self, body):
        n = self.reserve()
        self.objects[n] = body
        return n

    def add_stream(self, data):
        data = zlib.compress(data, 6)
        return self.add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream")

    def write(self, path, root):
        """Streams as plain objects; every other object in object streams of
        100, found through one cross-reference stream."""
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        count = len(self.objects)
        entries = [(0, 0, 65535)] + [None] * (count - 1)
        packed = []
        for n in range(1, count):
            body = self.objects[n]
            if body.endswith(b"endstream"):
                entries[n] = (1, len(out), 0)
                out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
            else:
                packed.append(n)
        for s in range(0, len(packed), 100):
            group = packed[s:s + 100]
            header, data = [], bytearray()
            for n in group:
                header.append(b"%d %d" % (n, len(data)))
                data += self.objects[n] + b"\n"
            head = b" ".join(header) + b"\n"
            number = len(entries)
            entries.append((1, len(out), 0))
            for k, n in enumerate(group):
                entries[n] = (2, number, k)
            body = zlib.compress(head + bytes(data), 6)
            out += (b"%d 0 obj\n<< /Type /ObjStm /N %d /First %d /Length %d /Filter /FlateDecode >>\nstream\n"
                    % (number, len(group), len(head), len(body)) + body + b"\nendstream\nendobj\n")
        xref_number = len(entries)
        entries.append((1, len(out), 0))
        table = zlib.compress(b"".join(bytes([t]) + a.to_bytes(4, "big") + b.to_bytes(2, "big")
                                       for t, a, b in entries), 6)
        out += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Root %d 0 R /Length %d /Filter /FlateDecode >>"
                b"\nstream\n" % (xref_number, len(entries), root, len(table)) + table
                + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % entries[xref_number][1])
        with open(path, "wb") as f:
            f.write(out)


def pdf_string(text):
    return b"(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)").encode("latin-1") + b")"


def outline_titles():
    """(level, title, name) in reading order, four levels deep."""
    rows = []
    for p in range(1, PARTS + 1):
        rows.append((1, "Part %d. Reference of subsystem %d" % (p, p), "part.%d" % p))
        for c in range(1, CHAPTERS + 1):
            rows.append((2, "Chapter %d.%d Interfaces and records" % (p, c), "chapter.%d.%d" % (p, c)))
            for s in range(1, SECTIONS + 1):
                rows.append((3, "%d.%d.%d Operations" % (p, c, s), "section.%d.%d.%d" % (p, c, s)))
                for u in range(1, SUBSECTIONS + 1):
                    rows.append((4, "%d.%d.%d.%d Arguments, results and errors" % (p, c, s, u),
                                 "subsection.%d.%d.%d.%d" % (p, c, s, u)))
    return rows


def page_content(index, pages):
    lines = [b"BT /F1 16 Tf 72 740 Td " + pdf_string("Page %d of %d" % (index + 1, pages)) + b" Tj ET"]
    y = 712
    for line in range(LINES):
        font = b"/F2" if line % 6 else b"/F3"
        text = ("%d.%d  The operation takes its arguments by value and returns a result record; "
                "see page %d for the errors it reports." % (index + 1, line + 1, (index * 7 + line) % pages + 1))
        lines.append(b"/Span << /MCID %d >> BDC BT " % line + font + b" 9 Tf 72 %d Td " % y + pdf_string(text)
                     + b" Tj ET EMC")
        y -= 13
    lines.append(b"0.5 w 72 60 m 540 60 l S")
    return b"\n".join(lines)


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: make_reference.py OUT.pdf [PAGES]\n")
        return 4
    out = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 1600
    w = Writer()

    catalog = w.reserve()
    page_numbers = [w.reserve() for _ in range(pages)]
    fonts = w.add(b"<< /F1 %d 0 R /F2 %d 0 R /F3 %d 0 R >>" % tuple(
        w.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>" % face)
        for face in (b"Helvetica-Bold", b"Times-Roman", b"Courier")))
    resources = w.add(b"<< /Font %d 0 R /ProcSet [/PDF /Text] >>" % fonts)

    # Named destinations: one a page, one per outline entry (spread over the
    # pages in reading order).
    rows = outline_titles()
    dests = []   # (name, object number)
    for i in range(pages):
        dests.append(("page.%d" % (i + 1), w.add(b"[%d 0 R /XYZ 0 %d null]" % (page_numbers[i], HEIGHT))))
    row_pages = []
    for k, (_, _, name) in enumerate(rows):
        p = k * pages // len(rows)
        row_pages.append(p)
        dests.append((name, w.add(b"[%d 0 R /XYZ 72 %d null]" % (page_numbers[p], 700 - (k % 40) * 13))))
    names = sorted(d[0] for d in dests)
    by_name = dict(dests)

    # Pages, their content and their links.
    link_elements = []   # (page index, annotation)
    struct_pages = []    # (page index, links)
    for i in range(pages):
        content = w.add_stream(page_content(i, pages))
        count = LINKS + (1 if i % 4 == 3 else 0)
        annots = []
        for k in range(count):
            y = 712 - (k % LINES) * 13
            x = 72 + (k // LINES) * 240
            rect = b"/Rect [%d %d %d %d]" % (x + 300, y - 2, x + 360, y + 9)
            kind = k % 10
            if kind < 7:
                target = names[(i * 37 + k * 101) % len(names)]
                action = b"/A << /S /GoTo /D " + pdf_string(target) + b" >>"
            elif kind < 9:
                t = (i + k * 13) % pages
                action = b"/Dest [%d 0 R /XYZ 72 %d null]" % (page_numbers[t], HEIGHT - 72)
            else:
                action = b"/A << /S /URI /URI (https://example.org/reference/%d/%d) >>" % (i + 1, k)
            annots.append(w.add(b"<< /Type /Annot /Subtype /Link " + rect + b" /Border [0 0 0] /H /I "
                                + action + b" /StructParent %d >>" % (pages + len(link_elements))))
            link_elements.append((i, annots[-1]))
        struct_pages.append((i, count))
        w.set(page_numbers[i], b"<< /Type /Page /Parent %%PARENT%% /MediaBox [0 0 %d %d] /Resources %d 0 R"
              b" /Contents %d 0 R /Annots [%s] /StructParents %d /Tabs /S >>"
              % (WIDTH, HEIGHT, resources, content, b" ".join(b"%d 0 R" % a for a in annots), i))

    # A balanced page tree, ten kids a node.
    level = list(page_numbers)
    counts = {n: 1 for n in level}
    while len(level) > 1:
        parents = []
        for s in range(0, len(level), 10):
            kids = level[s:s + 10]
            node = w.reserve()
            counts[node] = sum(counts[k] for k in kids)
            for k in kids:
                w.set(k, w.objects[k].replace(b"%PARENT%", b"%d 0 R" % node))
            w.set(node, b"<< /Type /Pages /Kids [%s] /Count %d /Parent %%PARENT%% >>"
                  % (b" ".join(b"%d 0 R" % k for k in kids), counts[node]))
            parents.append(node)
        level = parents
    pages_root = level[0]
    w.set(pages_root, w.objects[pages_root].replace(b" /Parent %PARENT%", b""))

    # The destination name tree: leaves of 64 names, one root of kids.
    leaves = []
    for s in range(0, len(names), 64):
        chunk = names[s:s + 64]
        body = b" ".join(pdf_string(n) + b" %d 0 R" % by_name[n] for n in chunk)
        leaves.append(w.add(b"<< /Names [" + body + b"] /Limits [" + pdf_string(chunk[0]) + b" "
                            + pdf_string(chunk[-1]) + b"] >>"))
    dest_tree = w.add(b"<< /Kids [%s] >>" % b" ".join(b"%d 0 R" % n for n in leaves))

    # The outline: every entry its own object, linked to parent and siblings.
    outline_root = w.reserve()
    numbers = [w.reserve() for _ in rows]
    parent_of = [outline_root] * len(rows)
    children = {outline_root: []}
    stack = [(0, outline_root)]
    for k, (lvl, _, _) in enumerate(rows):
        while stack[-1][0] >= lvl:
            stack.pop()
        parent_of[k] = stack[-1][1]
        children.setdefault(parent_of[k], []).append(k)
        children[numbers[k]] = []
        stack.append((lvl, numbers[k]))

    def descendants(n):
        return sum(1 + descendants(numbers[c]) for c in children[n])

    for k, (lvl, title, name) in enumerate(rows):
        sibs = children[parent_of[k]]
        pos = sibs.index(k)
        body = b"<< /Title " + pdf_string(title) + b" /Parent %d 0 R" % parent_of[k]
        if pos > 0:
            body += b" /Prev %d 0 R" % numbers[sibs[pos - 1]]
        if pos + 1 < len(sibs):
            body += b" /Next %d 0 R" % numbers[sibs[pos + 1]]
        kids = children[numbers[k]]
        if kids:
            # Parts and chapters open, deeper levels closed.
            shown = descendants(numbers[k])
            body += b" /First %d 0 R /Last %d 0 R /Count %d" % (
                numbers[kids[0]], numbers[kids[-1]], shown if lvl <= 2 else -len(kids))
        body += b" /A << /S /GoTo /D " + pdf_string(name) + b" >> >>"
        w.set(numbers[k], body)
    tops = children[outline_root]
    w.set(outline_root, b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>"
          % (numbers[tops[0]], numbers[tops[-1]], len(tops)))

    # The structure tree: a Sect a page holding its lines' P and Span
    # elements and its links' Link elements with their object references.
    struct_root = w.reserve()
    document = w.reserve()
    sections = []
    link_at = 0
    for i, count in struct_pages:
        sect = w.reserve()
        kids = []
        for line in range(LINES):
            para = w.reserve()
            span = w.add(b"<< /Type /StructElem /S /Span /P %d 0 R /Pg %d 0 R /K %d >>" % (para, page_numbers[i], line))
            w.set(para, b"<< /Type /StructElem /S /P /P %d 0 R /K [%d 0 R] >>" % (sect, span))
            kids.append(para)
        for _ in range(count):
            _, annot = link_elements[link_at]
            link_at += 1
            link = w.reserve()
            objr = w.add(b"<< /Type /OBJR /Obj %d 0 R /Pg %d 0 R >>" % (annot, page_numbers[i]))
            w.set(link, b"<< /Type /StructElem /S /Link /P %d 0 R /Pg %d 0 R /K [%d 0 R] >>" % (sect, page_numbers[i], objr))
            kids.append(link)
        w.set(sect, b"<< /Type /StructElem /S /Sect /P %d 0 R /K [%s] >>"
              % (document, b" ".join(b"%d 0 R" % k for k in kids)))
        sections.append(sect)
    w.set(document, b"<< /Type /StructElem /S /Document /P %d 0 R /K [%s] >>"
          % (struct_root, b" ".join(b"%d 0 R" % k for k in sections)))
    w.set(struct_root, b"<< /Type /StructTreeRoot /K %d 0 R >>" % document)

    w.set(catalog, b"<< /Type /Catalog /Pages %d 0 R /Outlines %d 0 R /PageMode /UseOutlines"
          b" /Names << /Dests %d 0 R >> /MarkInfo << /Marked true >> /StructTreeRoot %d 0 R >>"
          % (pages_root, outline_root, dest_tree, struct_root))

    w.write(out, catalog)
    return 0


if __name__ == "__main__":
    sys.exit(main())
