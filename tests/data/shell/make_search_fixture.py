#!/usr/bin/python3
# search-pages.pdf: three pages of Helvetica text for the search and page
# tests. Page 1 holds "abc" in lower case in one text object and "ABC" in
# capitals in another; pages 2 and 3 hold text without it.
PAGES = [
    [(40, 340, b"Find abc in lower case"), (40, 300, b"ABC STANDS IN CAPITALS")],
    [(40, 340, b"Nothing of that here"), (40, 300, b"Second page")],
    [(40, 340, b"Third page, last one")],
]


def main():
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            3: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}
    kids = []
    num = 4
    for runs in PAGES:
        content = b"".join(b"BT /F1 14 Tf %d %d Td (%s) Tj ET\n" % (x, y, t) for x, y, t in runs)
        page, contents = num, num + 1
        objs[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] "
                      b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % contents)
        objs[contents] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"
        kids.append(b"%d 0 R" % page)
        num += 2
    objs[2] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(PAGES)
    out = b"%PDF-1.4\n"
    offsets = []
    for i in range(1, num):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + objs[i] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % num
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (num, xref)
    with open("search-pages.pdf", "wb") as f:
        f.write(out)


main()
