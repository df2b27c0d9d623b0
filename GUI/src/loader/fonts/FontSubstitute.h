#pragma once
// Substitutes for fonts whose program is not in the PDF (or cannot be
// opened): a file from the fonts/ folder beside the program, chosen from the
// font's names, its descriptor flags and, for CID fonts, its collection.

#include <QByteArray>
#include <QString>

struct font_record;
class QPDFParser;

// The file under fonts/ (e.g. "NimbusSanL-Bold", "droid/DroidSansFallback.ttf")
// for these inputs. Pure: no file is touched.
QString choose_substitute_file(const QByteArray& fontName, const QByteArray& baseFont,
                               const QByteArray& collection, int flags);
// Chooses the file and loads it into the record's core font: 0 or -1.
int find_substitute_font(QPDFParser* loader, font_record* f, const QByteArray& fontName,
                         const QByteArray& baseFont, const QByteArray& collection);
// Makes the file (at most bounds::kMaxFontFileBytes) the record's core font;
// sets `substituted`. 0 or -1, nothing logged. Each path is read once per
// process and its bytes kept for every later font (any thread); a file
// that could not be read is tried again by the next font.
int load_font_file(QPDFParser* loader, font_record* f, const QString& path);
