#!/usr/bin/env python3
"""Writes the multi-column documents of the DOCX text tests.

Each is a PostScript program written here (the words come from a fixed
word list in a fixed order, so every run gives the same files) that
ghostscript's pdfwrite device turns into a PDF. PostScript measures the
words, so the lines fill their columns whatever the font's widths.

  columns-spaced.pdf   US Letter, two pages: a heading over both columns,
                       then two columns of Helvetica 10 pt paragraphs whose
                       words are shown with their space characters
  columns-placed.pdf   A4: three columns of Times 9 pt with bold headings;
                       every word is shown on its own at its place, without
                       a space character (the gaps alone part the words)
  columns-turned.pdf   US Letter: two columns, a line turned a quarter up
                       along the left margin, one turned a quarter down
                       along the right margin, and a footer line

Run: python3 make_columns.py (in this folder); needs ghostscript.
"""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))

VOCABULARY = (
    "the quick brown fox jumps over lazy dog while seven wizards quietly judge boxing matches "
    "near an old harbour where ships unload grain timber copper and salt every morning before "
    "sunrise engineers measure bridges rivers mountains valleys forests meadows with careful "
    "instruments recording numbers pressure temperature humidity wind direction and rainfall "
    "students read history chemistry physics biology geometry algebra literature music painting "
    "sculpture architecture astronomy economics philosophy language grammar poetry novels letters "
    "markets open late on friday evenings selling bread cheese apples pears plums honey olives "
    "fresh fish lemons onions garlic carrots potatoes beans peppers spices herbs flowers candles"
).split()


def words(count, start):
    """count words of the list, picked by a fixed step from `start`."""
    return [VOCABULARY[(start + 7 * i + i // len(VOCABULARY)) % len(VOCABULARY)] for i in range(count)]


def ps_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


PROLOGUE = r"""%!PS
% x y width leading font size wordsarray -> flows the words into the column
% from the baseline at (x, y) down; leaves the next baseline on the stack.
/spacedflow {
  /words exch def /size exch def /fnt exch def /lead exch def /wid exch def /y exch def /x exch def
  fnt findfont size scalefont setfont
  /line () def
  words {
    /w exch def
    /trial line length 0 eq { w } { line length w length add 1 add string
      dup 0 line putinterval dup line length ( ) putinterval dup line length 1 add w putinterval } ifelse def
    trial stringwidth pop wid gt line length 0 gt and {
      x y moveto line show /y y lead sub def /line w def
    } { /line trial def } ifelse
  } forall
  line length 0 gt { x y moveto line show /y y lead sub def } if
  y
} def
% The same, each word shown on its own at its place, a space's width apart.
/placedflow {
  /words exch def /size exch def /fnt exch def /lead exch def /wid exch def /y exch def /x exch def
  fnt findfont size scalefont setfont
  /gap ( ) stringwidth pop def
  /pen x def
  words {
    /w exch def
    /ww w stringwidth pop def
    pen x gt pen ww add x wid add gt and { /y y lead sub def /pen x def } if
    pen y moveto w show
    /pen pen ww add gap add def
  } forall
  y lead sub
} def
"""


def run_ghostscript(ps, name):
    source = os.path.join(HERE, name + ".ps")
    with open(source, "w") as f:
        f.write(ps)
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-dCompatibilityLevel=1.4", "-sOutputFile=" + os.path.join(HERE, name + ".pdf"), source],
                   check=True)
    os.remove(source)


def array(ws):
    return "[" + " ".join(ps_string(w) for w in ws) + "]"


def spaced():
    ps = PROLOGUE + "<< /PageSize [612 792] >> setpagedevice\n"
    start = 0
    for page in range(2):
        if page == 0:
            ps += "/Helvetica-Bold findfont 18 scalefont setfont 54 720 moveto (%s) show\n" % (
                " ".join(w.capitalize() for w in words(6, 3)))
        top = 690 if page == 0 else 740
        for column, x in enumerate((54, 318)):
            ps += "/yy %d def\n" % top
            for paragraph in range(3):
                ws = words(70 + 9 * paragraph, start)
                start += len(ws)
                ps += "%d yy 240 12 /Helvetica 10 %s spacedflow 8 sub /yy exch def\n" % (x, array(ws))
        ps += "showpage\n"
    run_ghostscript(ps, "columns-spaced")


def placed():
    ps = PROLOGUE + "<< /PageSize [595 842] >> setpagedevice\n"
    start = 100
    for column, x in enumerate((40, 225, 410)):
        ps += "/yy 790 def\n"
        for section in range(2):
            ps += "%d yy 150 14 /Times-Bold 11 %s placedflow /yy exch def\n" % (
                x, array([w.capitalize() for w in words(3, start)]))
            start += 3
            ws = words(110, start)
            start += len(ws)
            ps += "%d yy 150 11 /Times-Roman 9 %s placedflow 6 sub /yy exch def\n" % (x, array(ws))
    ps += "showpage\n"
    run_ghostscript(ps, "columns-placed")


def turned():
    ps = PROLOGUE + "<< /PageSize [612 792] >> setpagedevice\n"
    start = 200
    for column, x in enumerate((72, 320)):
        ps += "/yy 740 def\n"
        for paragraph in range(2):
            ws = words(90, start)
            start += len(ws)
            ps += "%d yy 220 13 /Times-Roman 11 %s spacedflow 10 sub /yy exch def\n" % (x, array(ws))
    up = " ".join(words(8, start))
    down = " ".join(words(8, start + 8))
    ps += ("gsave 40 200 translate 90 rotate /Helvetica findfont 12 scalefont setfont 0 0 moveto %s show grestore\n"
           % ps_string(up))
    ps += ("gsave 580 600 translate -90 rotate /Helvetica findfont 12 scalefont setfont 0 0 moveto %s show grestore\n"
           % ps_string(down))
    ps += "/Helvetica-Oblique findfont 9 scalefont setfont 72 40 moveto %s show\n" % ps_string(
        " ".join(words(10, start + 16)))
    ps += "showpage\n"
    run_ghostscript(ps, "columns-turned")


if __name__ == "__main__":
    spaced()
    placed()
    turned()
