#!/usr/bin/env python3
"""Makes the embedded-organisation fixtures from the stand-alone test files:
the segments as a PDF stream holds them (no file header, no end-of-file
segment), optionally split into a globals stream (the dictionaries) and the
page's own stream. Run from this folder.

  amb_1.embedded.jb2                     every segment of amb_1, no globals
  042_10.globals.jb2, 042_10.page.jb2    the symbol dictionary, then the rest
"""

from jbig2segments import read_segments

DICTIONARIES = (0, 16)   # symbol and pattern dictionaries
END_OF_FILE = 51


def write(path, segments):
    with open(path, "wb") as f:
        for _n, _t, _p, header, data in segments:
            f.write(header + data)


def embedded(name):
    return [s for s in read_segments(name + ".jb2") if s[1] != END_OF_FILE]


def main():
    write("amb_1.embedded.jb2", embedded("amb_1"))
    segs = embedded("042_10")
    write("042_10.globals.jb2", [s for s in segs if s[1] in DICTIONARIES])
    write("042_10.page.jb2", [s for s in segs if s[1] not in DICTIONARIES])


if __name__ == "__main__":
    main()
