#!/usr/bin/env python3
"""Draws the editor's own small icons (those no desktop icon theme offers)
into GUI/resources/icons/ as PNG files. Plain Python, no imaging library:
a tiny RGBA canvas with rectangles, lines, discs and a 5x7 letter set.
Run it again after changing a drawing; the PNG files are committed."""
import os, struct, zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.fill(x0, y0, x1, y0, c); self.fill(x0, y1, x1, y1, c)
        self.fill(x0, y0, x0, y1, c); self.fill(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n); y = round(y0 + (y1 - y0) * i / n)
            self.fill(x - width // 2, y - width // 2, x + (width - 1) // 2, y + (width - 1) // 2, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.fill(int(round(xs[i])), y, int(round(xs[i + 1])) - 1, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            rows = FONT[ch]
            for ry, row in enumerate(rows):
                for rx, bit in enumerate(row):
                    if bit == "#":
                        self.fill(x + rx * scale, y + ry * scale, x + rx * scale + scale - 1, y + ry * scale + scale - 1, c)
            x += 6 * scale

    def save(self, name):
        path = os.path.join(OUT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)
        def chunk(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(data)


FONT = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "a": ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    "b": ["#    ", "#    ", "#### ", "#   #", "#   #", "#   #", "#### "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
}

INK = (50, 60, 75, 255)
WHITE = (255, 255, 255, 255)
BLUE = (52, 101, 164, 255)
GREY = (200, 204, 210, 255)
DARK = (120, 126, 134, 255)
YELLOW = (252, 233, 79, 255)
GREEN = (78, 154, 6, 255)


def field_box(c):
    c.fill(3, 8, 28, 23, WHITE); c.frame(3, 8, 28, 23, INK)


def arrow(c, x, y, col=INK):
    c.polygon([(x, y), (x, y + 20), (x + 5, y + 15), (x + 9, y + 23), (x + 12, y + 22), (x + 8, y + 14), (x + 14, y + 14)], col)


def main():
    c = Canvas(32, 32); c.fill(7, 3, 24, 28, WHITE); c.frame(7, 3, 24, 28, DARK); c.disc(16, 16, 3, DARK); c.save("generic.png")

    c = Canvas(32, 32); field_box(c); c.line(8, 11, 8, 20, INK); c.fill(11, 15, 20, 16, GREY); c.save("forms/edit.png")
    c = Canvas(32, 32); c.fill(6, 6, 25, 25, WHITE); c.frame(6, 6, 25, 25, INK)
    c.line(10, 16, 14, 21, GREEN, 3); c.line(14, 21, 22, 10, GREEN, 3); c.save("forms/checkbox.png")
    c = Canvas(32, 32); c.disc(16, 16, 11, INK); c.disc(16, 16, 10, WHITE); c.disc(16, 16, 5, BLUE); c.save("forms/radio.png")
    c = Canvas(32, 32); field_box(c); c.fill(20, 9, 27, 22, GREY); c.frame(20, 8, 28, 23, INK)
    c.polygon([(21, 13), (28, 13), (24.5, 18)], INK); c.fill(6, 15, 16, 16, DARK); c.save("forms/combo.png")
    c = Canvas(32, 32); c.fill(3, 4, 28, 27, WHITE); c.frame(3, 4, 28, 27, INK); c.fill(23, 5, 27, 26, GREY)
    c.fill(24, 8, 26, 14, DARK); c.fill(5, 7, 21, 10, BLUE)
    for y in (13, 18, 23): c.fill(6, y, 20, y + 1, DARK)
    c.save("forms/listbox_1.png")
    c = Canvas(32, 32); c.fill(3, 9, 28, 22, GREY); c.frame(3, 9, 28, 22, DARK); c.fill(4, 10, 27, 11, WHITE)
    c.fill(9, 15, 22, 16, INK); c.save("forms/button.png")

    c = Canvas(32, 32); arrow(c, 9, 4); c.save("msoffice/selectobject.png")
    c = Canvas(32, 32); arrow(c, 3, 4); c.text(18, 14, "T", BLUE, 2); c.save("msoffice/selectobject_text.png")
    c = Canvas(32, 32)
    c.line(16, 4, 16, 27, INK, 2); c.line(4, 16, 27, 16, INK, 2)
    for pts in ([(16, 2), (11, 8), (21, 8)], [(16, 30), (11, 24), (21, 24)], [(2, 16), (8, 11), (8, 21)], [(30, 16), (24, 11), (24, 21)]):
        c.polygon(pts, INK)
    c.save("msoffice/move.png")
    c = Canvas(32, 32); c.fill(3, 10, 28, 24, YELLOW); c.text(5, 13, "ab", INK, 1); c.text(17, 13, "ab", INK, 1)
    c.save("msoffice/highlight.png")
    c = Canvas(32, 32); c.text(2, 6, "A", INK, 3); c.polygon([(25, 4), (19, 12), (31, 12)], GREEN); c.save("icons/FormatFontLarger32.png")
    c = Canvas(32, 32); c.text(2, 10, "A", INK, 3); c.polygon([(19, 4), (31, 4), (25, 12)], (204, 0, 0, 255)); c.save("icons/FormatFontSmaller32.png")
    for name, top, bottom in (("msoffice/h_fields_a.png", (255, 255, 255, 255), (222, 226, 232, 255)),
                              ("msoffice/h_fields_down.png", (205, 214, 226, 255), (176, 190, 210, 255))):
        c = Canvas(105, 19)
        for y in range(19):
            t = y / 18
            c.fill(0, y, 104, y, tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
        c.frame(0, 0, 104, 18, DARK); c.save(name)

    # The program's picture: a page with a folded corner and a Q.
    c = Canvas(128, 128)
    c.polygon([(24, 8), (84, 8), (108, 32), (108, 120), (24, 120)], WHITE)
    c.line(24, 8, 84, 8, DARK, 2); c.line(84, 8, 108, 32, DARK, 2); c.line(108, 32, 108, 120, DARK, 2)
    c.line(108, 120, 24, 120, DARK, 2); c.line(24, 120, 24, 8, DARK, 2)
    c.polygon([(84, 8), (84, 32), (108, 32)], GREY)
    c.text(40, 40, "Q", BLUE, 8)
    c.save("app.png")


if __name__ == "__main__":
    main()
