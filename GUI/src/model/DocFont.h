#pragma once
// The document font list: every text object names its font by an index into
// one QList<doc_font_t> that the Document owns. Entries are only appended, so
// an index stays valid until the whole list is released with fontListFree.
//
// Threads: the loader thread appends (embedded and package fonts) while the
// GUI thread looks entries up (painting, the font box, the text editor,
// saving). All font lists share one mutex, taken by every function below for
// the append and for every lookup; code outside this file must not index or
// iterate the list directly while a loader may run, only through these
// functions. A face is opened before the lock is taken, so a slow font never
// holds up the other thread for longer than the append itself.
//
// Failures return -1 (adders) or an empty value (accessors) and log nothing;
// the callers decide what to report.

#include "OriginalFont.h"

#include <QFont>
#include <QList>
#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H

struct doc_font_t {
    // The entry's own FreeType library; null only for an entry that does not
    // own its face (none are made so far, the field keeps the release rule).
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    QString familyName;     // family of an embedded font; equal to name for font files
    QString name;           // the name an entry is found and shown by
    QString path;           // font file, empty for fonts in memory and system fonts
    char* data = nullptr;   // owned copy of the font bytes (new[]), null for files
    int dataLength = 0;
    int format = 0;         // 2 TrueType, 1 Type 1 / CFF / CID Type 1, 0 other (memory fonts)
    bool used = false;
    int key = -1;           // caller's identity of an embedded font, -1 none
    // The Type 3 font an outline font was traced from, as the file holds it
    // (see OriginalFont.h); null for every other font.
    OriginalFontPtr original;
};

using DocFontList = QList<doc_font_t>;

// ---- lookups (first match in list order, exact, case-sensitive) -----------
int fontListFindByName(DocFontList* list, const QString& name);
int fontListFindByPath(DocFontList* list, const QString& path);
// Entry whose name and family are both equal.
int fontListFind(DocFontList* list, const QString& name, const QString& familyName);
// Entry whose name, family and key are all equal.
int fontListFindWithKey(DocFontList* list, const QString& name, const QString& familyName, int key);

// ---- accessors (empty / null for an index out of range) ------------------
QString fontListName(DocFontList* list, int index);
FT_Face fontListFace(DocFontList* list, int index);
QString fontListPostscriptName(DocFontList* list, int index);
int fontListSize(DocFontList* list);
// A copy of the entry (shallow: the face and data stay the list's); false
// when the index is out of range.
bool fontListEntry(DocFontList* list, int index, doc_font_t* out);

// The Type 3 font the entry was traced from; null for other fonts.
OriginalFontPtr fontListOriginal(DocFontList* list, int index);
// The last entry made for the Type 3 font entry `index` stands for (the
// same original record): programs of a font grow as its glyphs are first
// shown, each holding every glyph of the ones before under the same ids, so
// the last holds every glyph any run of the font shows. `index` itself for
// any other font.
int fontListLatestProgram(DocFontList* list, int index);
// True when entries a and b are one font: the same entry, or programs of one
// Type 3 font.
bool fontListSameFont(DocFontList* list, int a, int b);

// 2 for "TrueType"; 1 for "Type 1", "CFF" and "CID Type 1"; 0 otherwise.
int fontFormatCode(FT_Face face);

// ---- adders (new index, or -1 with the list unchanged) -------------------
// A font file, face 0, under name (family = name).
int fontListAddFile(DocFontList* list, const QString& name, const QString& path);
// Font bytes in memory (copied): format code and character map chosen from
// the face, family taken from the face when familyName is empty, key -1,
// character size 1000 x 1000 at 72 dpi.
int fontListAddMemory(DocFontList* list, const char* data, int length, const QString& fontName,
                      const QString& familyName, const QString& path, bool used);
// A font program embedded in a document (copied), with the caller's names
// and key, and the Type 3 font it stands for when it is one's outlines;
// character size 1000 x 1000 at 72 dpi.
int fontListAddEmbedded(DocFontList* list, const char* data, int length, const QString& name,
                        const QString& familyName, bool used, int key, OriginalFontPtr original = nullptr);
// A system font: its family, weight and style are resolved to a font file
// through fontconfig and opened with FreeType; the entry owns that face.
// -1 when no file is found or it cannot be opened.
int fontListAddQFont(DocFontList* list, const QString& name, const QFont& font);
// The entry for a system font under the face's PostScript name: the
// existing one when that name is listed, else a new one.
int fontListIdForQFont(const QFont& font, DocFontList* list);

// Releases every face, library and data copy and empties the list.
void fontListFree(DocFontList* list);

// The font file fontconfig picks for a family, weight and style, with the
// face index inside it; empty when there is none.
QString systemFontFile(const QFont& font, int* faceIndex);
