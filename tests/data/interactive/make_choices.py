#!/usr/bin/env python3
"""Writes choice-values.pdf: combo and list boxes whose value (/V) names the
chosen entry without an index (/I), as many forms are written.

pick    combo box, /Opt [(a) (b) (c)], /V (b)
pairs   combo box, /Opt [[(1) (one)] [(2) (two)]], /V (2): the second
        entry by its export value
typed   editable combo box, /Opt [(a) (b)], /V (zz): a value no entry holds
listed  list box, /Opt [(x) (y) (z)], /V (z)

Run: python3 make_choices.py (in this folder). Plain PDF syntax, no other tools.
"""
from make import stream, write_pdf


def make_choices():
    o = []
    o.append(b"<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R >>")                   # 1
    o.append(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")                           # 2
    o.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << >> /Contents 4 0 R"
             b" /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>")                               # 3
    o.append(stream(b"", b""))                                                       # 4
    widget = b"/Type /Annot /Subtype /Widget /FT /Ch /F 4 /DA (/Helv 10 Tf 0 g)"
    o.append(b"<< " + widget + b" /Ff 131072 /T (pick) /Opt [(a) (b) (c)] /V (b)"
             b" /Rect [20 160 140 180] >>")                                          # 5
    o.append(b"<< " + widget + b" /Ff 131072 /T (pairs) /Opt [[(1) (one)] [(2) (two)]] /V (2)"
             b" /Rect [160 160 280 180] >>")                                         # 6
    o.append(b"<< " + widget + b" /Ff 393216 /T (typed) /Opt [(a) (b)] /V (zz)"
             b" /Rect [20 120 140 140] >>")                                          # 7
    o.append(b"<< " + widget + b" /T (listed) /Opt [(x) (y) (z)] /V (z)"
             b" /Rect [160 60 280 140] >>")                                          # 8
    o.append(b"<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R] /DA (/Helv 0 Tf 0 g)"
             b" /DR << /Font << /Helv 10 0 R >> >> >>")                              # 9
    o.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")              # 10
    write_pdf("choice-values.pdf", o)


if __name__ == "__main__":
    make_choices()
