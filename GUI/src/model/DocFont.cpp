/*
 * Opens fonts with FreeType and keeps them in a list whose positions serve as font numbers. Each
 * font is opened into a PendingFont without the lock, then appended under it; a failure on the way
 * releases whatever was opened. Lookups scan the list under the same lock and return the first
 * match, or -1. Entries hold raw pointers that the list owns until fontListFree, and no function
 * here removes a single entry, so a number keeps its meaning until then.
 */
#include "DocFont.h"

#include <QFile>
#include <cstring>
#include <mutex>

#include FT_FONT_FORMATS_H

namespace {

// One lock for every font list (see the header): the program holds one
// document, so a lock per list would buy nothing. A standard mutex, so that
// thread checkers see the hand-over.
std::mutex& listLock()
{
    // Not recursive: a function holding this lock must not call another one here that takes it, or
    // it would deadlock.
    static std::mutex lock;
    return lock;
}

using Locker = std::lock_guard<std::mutex>;

// A face being opened, released with its library and data unless kept.
struct PendingFont {
    doc_font_t entry;
    // Set only once the list holds a copy of the entry; from then on the list owns the pointers
    // and the destructor must leave them alone.
    bool kept = false;
    ~PendingFont()
    {
        if (kept)
            return;
        if (entry.library)
            FT_Done_FreeType(entry.library);  // also frees the face
        // After the library, because a face opened from memory reads from this buffer for as long
        // as it exists.
        delete[] entry.data;
    }
};

bool openLibrary(PendingFont& f)
{
    // Each font gets a library of its own, so opening one shares no FreeType state with another
    // thread and needs no lock.
    return FT_Init_FreeType(&f.entry.library) == 0;
}

// Copies the bytes into the entry and opens face 0 from the copy.
bool openMemoryFace(PendingFont& f, const char* data, int length)
{
    if (!data || length <= 0 || !openLibrary(f))
        return false;
    // FreeType does not copy the bytes it is given, so the entry keeps its own copy and the caller
    // may drop its buffer afterwards.
    f.entry.data = new char[size_t(length)];
    std::memcpy(f.entry.data, data, size_t(length));
    f.entry.dataLength = length;
    return FT_New_Memory_Face(f.entry.library, reinterpret_cast<const FT_Byte*>(f.entry.data),
                              FT_Long(length), 0, &f.entry.face)
        == 0;
}

// Appends under the lock and hands the entry over to the list.
int append(DocFontList* list, PendingFont& f)
{
    Locker locker(listLock());
    list->append(f.entry);
    f.kept = true;
    // Still under the lock, so another thread's append cannot come between and make this the wrong
    // number.
    return int(list->size()) - 1;
}

// Reads the list's size, so callers take the lock first. A null list counts as out of range.
bool inRange(const DocFontList* list, int index)
{
    return list && index >= 0 && index < list->size();
}

} // namespace

int fontListFindByName(DocFontList* list, const QString& name)
{
    if (!list)
        return -1;
    Locker locker(listLock());
    for (int i = 0; i < list->size(); ++i) {
        if (list->at(i).name == name)
            return i;
    }
    return -1;
}

// Only fontListAddFile and fontListAddMemory record a path; fonts added in other ways are not
// found by theirs.
int fontListFindByPath(DocFontList* list, const QString& path)
{
    if (!list)
        return -1;
    Locker locker(listLock());
    for (int i = 0; i < list->size(); ++i) {
        if (list->at(i).path == path)
            return i;
    }
    return -1;
}

int fontListFind(DocFontList* list, const QString& name, const QString& familyName)
{
    if (!list)
        return -1;
    Locker locker(listLock());
    for (int i = 0; i < list->size(); ++i) {
        const doc_font_t& f = list->at(i);
        if (f.name == name && f.familyName == familyName)
            return i;
    }
    return -1;
}

// The key tells apart embedded fonts that share name and family. Fonts from fontListAddMemory
// carry -1.
int fontListFindWithKey(DocFontList* list, const QString& name, const QString& familyName, int key)
{
    if (!list)
        return -1;
    Locker locker(listLock());
    for (int i = 0; i < list->size(); ++i) {
        const doc_font_t& f = list->at(i);
        if (f.name == name && f.familyName == familyName && f.key == key)
            return i;
    }
    return -1;
}

QString fontListName(DocFontList* list, int index)
{
    Locker locker(listLock());
    return inRange(list, index) ? list->at(index).name : QString();
}

// The lock covers only the lookup. The face still belongs to the list and must not be used after
// fontListFree.
FT_Face fontListFace(DocFontList* list, int index)
{
    Locker locker(listLock());
    return inRange(list, index) ? list->at(index).face : nullptr;
}

QString fontListPostscriptName(DocFontList* list, int index)
{
    // Under the lock: FreeType builds a face's PostScript name on first use
    // and caches it in the face, so two threads asking at once would race.
    Locker locker(listLock());
    if (!inRange(list, index) || !list->at(index).face)
        return QString();
    const char* name = FT_Get_Postscript_Name(list->at(index).face);
    return name ? QString::fromLatin1(name) : QString();
}

int fontListSize(DocFontList* list)
{
    if (!list)
        return 0;
    Locker locker(listLock());
    return int(list->size());
}

// A shallow copy: library, face and data still belong to the list, so the caller must not free
// them. On false, *out is left as it was.
bool fontListEntry(DocFontList* list, int index, doc_font_t* out)
{
    Locker locker(listLock());
    if (!inRange(list, index) || !out)
        return false;
    *out = list->at(index);
    return true;
}

OriginalFontPtr fontListOriginal(DocFontList* list, int index)
{
    Locker locker(listLock());
    return inRange(list, index) ? list->at(index).original : nullptr;
}

// Finds the last entry from `index` on that shares its original and has a face. If 2, 5 and 7
// share one and 7 has no face, asking for 2 gives 5. An index out of range, or without an
// original, comes back unchanged.
int fontListLatestProgram(DocFontList* list, int index)
{
    Locker locker(listLock());
    if (!inRange(list, index) || !list->at(index).original)
        return index;
    const OriginalFontPtr& original = list->at(index).original;
    int latest = index;
    for (int i = index + 1; i < int(list->size()); ++i) {
        if (list->at(i).original == original && list->at(i).face)
            latest = i;
    }
    return latest;
}

bool fontListSameFont(DocFontList* list, int a, int b)
{
    // Equal numbers count as the same font even when out of range, as with -1 and -1. Different
    // ones need a shared original; two entries without one never match.
    if (a == b)
        return true;
    Locker locker(listLock());
    return inRange(list, a) && inRange(list, b) && list->at(a).original
           && list->at(a).original == list->at(b).original;
}

// 2 for TrueType, 1 for the Type 1 and CFF kinds, 0 for no face or another format.
// fontListAddMemory chooses its character map by this code.
int fontFormatCode(FT_Face face)
{
    if (!face)
        return 0;
    const char* format = FT_Get_Font_Format(face);
    if (!format)
        return 0;
    if (std::strcmp(format, "TrueType") == 0)
        return 2;
    if (std::strcmp(format, "Type 1") == 0 || std::strcmp(format, "CFF") == 0
        || std::strcmp(format, "CID Type 1") == 0)
        return 1;
    return 0;
}

int fontListAddFile(DocFontList* list, const QString& name, const QString& path)
{
    if (!list)
        return -1;
    PendingFont f;
    if (!openLibrary(f))
        return -1;
    if (FT_New_Face(f.entry.library, QFile::encodeName(path).constData(), 0, &f.entry.face) != 0)
        return -1;
    // FreeType selects a Unicode map by itself when it finds one; otherwise the first map is
    // taken. A font with no map at all is refused here, while fontListAddMemory accepts it.
    if (!f.entry.face->charmap) {
        if (f.entry.face->num_charmaps <= 0 || FT_Set_Charmap(f.entry.face, f.entry.face->charmaps[0]) != 0)
            return -1;
    }
    f.entry.familyName = name;
    f.entry.name = name;
    f.entry.path = path;
    return append(list, f);
}

int fontListAddMemory(DocFontList* list, const char* data, int length, const QString& fontName,
                      const QString& familyName, const QString& path, bool used)
{
    if (!list)
        return -1;
    PendingFont f;
    if (!openMemoryFace(f, data, length))
        return -1;
    FT_Face face = f.entry.face;
    f.entry.format = fontFormatCode(face);
    if (!face->charmap && face->num_charmaps > 0) {
        // The last map that suits the format wins, else the first.
        FT_CharMap chosen = face->charmaps[0];
        // A TrueType font with maps (3,0) and (1,0), in that order, gets (1,0). With format 0
        // nothing matches and the first map stays.
        for (int i = 0; i < face->num_charmaps; ++i) {
            FT_CharMap m = face->charmaps[i];
            if (f.entry.format == 1 && m->platform_id == 7)
                chosen = m;
            else if (f.entry.format == 2
                     && ((m->platform_id == 1 && m->encoding_id == 0)
                         || (m->platform_id == 3 && m->encoding_id == 1)))
                chosen = m;
        }
        if (FT_Set_Charmap(face, chosen) != 0)
            return -1;
    }
    f.entry.path = path;
    f.entry.familyName = !familyName.isEmpty()
        ? familyName
        : QString::fromUtf8(face->family_name ? face->family_name : "");
    f.entry.name = fontName;
    f.entry.used = used;
    f.entry.key = -1;
    // Sizes are in 1/64 point and 72 dpi makes a point one pixel, so one em measures 1000 in
    // FreeType's scaled units.
    FT_Set_Char_Size(face, 1000, 1000, 72, 72);
    return append(list, f);
}

// Unlike fontListAddMemory, keeps the character map FreeType chose. Passing the same `original`
// for several programs is what lets fontListLatestProgram and fontListSameFont link them.
int fontListAddEmbedded(DocFontList* list, const char* data, int length, const QString& name,
                        const QString& familyName, bool used, int key, OriginalFontPtr original)
{
    if (!list)
        return -1;
    PendingFont f;
    if (!openMemoryFace(f, data, length))
        return -1;
    f.entry.familyName = familyName;
    f.entry.name = name;
    f.entry.used = used;
    f.entry.key = key;
    f.entry.original = std::move(original);
    FT_Set_Char_Size(f.entry.face, 1000, 1000, 72, 72);
    return append(list, f);
}

namespace {

// Opens the system font behind a QFont into a pending entry.
bool openSystemFont(PendingFont& f, const QFont& font)
{
    // A collection file holds several faces; the index picks the one to open.
    int faceIndex = 0;
    const QString file = systemFontFile(font, &faceIndex);
    if (file.isEmpty() || !openLibrary(f))
        return false;
    if (FT_New_Face(f.entry.library, QFile::encodeName(file).constData(), faceIndex, &f.entry.face) != 0)
        return false;
    if (!f.entry.face->charmap && f.entry.face->num_charmaps > 0)
        FT_Set_Charmap(f.entry.face, f.entry.face->charmaps[0]);
    return true;
}

} // namespace

// Appends without looking for an equal entry, under the caller's name; fontListIdForQFont is the
// one that reuses entries.
int fontListAddQFont(DocFontList* list, const QString& name, const QFont& font)
{
    if (!list)
        return -1;
    PendingFont f;
    if (!openSystemFont(f, font))
        return -1;
    f.entry.name = name;
    return append(list, f);
}

int fontListIdForQFont(const QFont& font, DocFontList* list)
{
    if (!list)
        return -1;
    PendingFont f;
    if (!openSystemFont(f, font))
        return -1;
    // The lookup name comes from the opened face, so the font is opened even when the list already
    // has it.
    const char* ps = FT_Get_Postscript_Name(f.entry.face);
    const QString name = ps ? QString::fromLatin1(ps) : QString();
    // Look up and append under one hold of the lock, so two threads asking
    // for the same font do not add it twice.
    Locker locker(listLock());
    for (int i = 0; i < list->size(); ++i) {
        if (list->at(i).name == name)
            return i;  // the pending face is released
    }
    f.entry.name = name;
    list->append(f.entry);
    f.kept = true;
    return int(list->size()) - 1;
}

void fontListFree(DocFontList* list)
{
    if (!list)
        return;
    DocFontList taken;
    {
        Locker locker(listLock());
        // The swap empties the list in one step under the lock, and the slower release then runs
        // without holding up other threads.
        taken.swap(*list);
    }
    for (doc_font_t& f : taken) {
        if (f.library) {
            // Face, then library, then bytes: the face may read from the bytes until it is closed.
            FT_Done_Face(f.face);
            FT_Done_FreeType(f.library);
        }
        if (f.dataLength > 0 && f.data)
            delete[] f.data;
    }
}
