/*
 * Builds cmap_table records from CMap text and joins each to the parent CMap it is based on. File
 * and stream loading both pass through parse_cmap, which reads tokens with a Lexer and hands each
 * section to its own small parser. Parents are then loaded by recursion and attached, with a
 * visited set and a depth count carried down the chain to stop loops. A table is stored through
 * `out` only once it is complete; a failure on the way drops it, so callers have nothing to
 * release after -1.
 */
#include "CMapLoad.h"

#include "ContentCursor.h"
#include "ContentLexer.h"
#include "QPDFParser.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"
#include "string_util.h"

#include <QByteArray>
#include <QFile>
#include <QSet>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Bytes in the token buffer; kMaxUnits below follows from it, 128 units of two bytes.
constexpr int kTokenBuffer = 256;

// Lexer::next() gets these by adding a word's index in its table to CTokUsecmap, so both orders
// must match. "endcmap" has index 11 and gives 111, which is CTokEndcmap.
enum CMapToken {
    CTokUsecmap = 100,
    CTokBeginCodespace,
    CTokEndCodespace,
    CTokBeginBfchar,
    CTokEndBfchar,
    CTokBeginBfrange,
    CTokEndBfrange,
    CTokBeginCidchar,
    CTokEndCidchar,
    CTokBeginCidrange,
    CTokEndCidrange,
    CTokEndcmap,
};

// Holds one token at a time over a cursor shared with the caller. Each next() overwrites buf, so a
// value needed later must be taken out before the next call.
struct Lexer {
    ContentCursor& cursor;
    char buf[kTokenBuffer];
    int kind = 0;
    int length = 0;

    // 0, or -1 at a lexical error (logged).
    int next()
    {
        if (ContentLexer::nextToken(cursor, buf, kTokenBuffer, &kind, &length) < 0) {
            pdfLog("ERROR parse cmap");
            return -1;
        }
        // A keyword that is not in the table keeps the kind the lexer gave it.
        if (kind >= TokKeyword) {
            static const char* const words[] = {
                "usecmap", "begincodespacerange", "endcodespacerange", "beginbfchar", "endbfchar",
                "beginbfrange", "endbfrange", "begincidchar", "endcidchar", "begincidrange",
                "endcidrange", "endcmap"};
            // The 12 is the length of the table and has to change with it.
            for (int i = 0; i < 12; ++i)
                if (std::strcmp(buf, words[i]) == 0) {
                    kind = CTokUsecmap + i;
                    break;
                }
        }
        return 0;
    }

    // The big-endian value of a string token (its last four bytes).
    unsigned code() const
    {
        // The bytes 12 34 give 0x1234, and 01 02 03 04 05 give 0x02030405. An empty string gives
        // 0.
        unsigned v = 0;
        for (int i = length > 4 ? length - 4 : 0; i < length; ++i)
            v = (v << 8) | (unsigned char)buf[i];
        return v;
    }

    // The string's bytes as big-endian 16-bit units (an odd last byte is
    // ignored); at most `max`.
    int units(int* out, int max) const
    {
        // The bytes D8 3D DE 00 give the two units 0xD83D and 0xDE00; surrogate pairs are not
        // joined.
        int n = 0;
        for (int i = 0; i + 1 < length && n < max; i += 2)
            out[n++] = ((unsigned char)buf[i] << 8) | (unsigned char)buf[i + 1];
        return n;
    }

    // Meant for TokInteger tokens; text that does not start with a number reads as 0.
    int integer() const { return int(std::strtol(buf, nullptr, 10)); }
};

// A destination string never holds more units than a token can carry.
constexpr int kMaxUnits = kTokenBuffer / 2;

// Reads <low> <high> pairs until a token that is not a string, normally the end keyword, which is
// consumed here. The section parsers below stop in the same way.
int parseCodespace(Lexer& t, cmap_table* c)
{
    for (;;) {
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        const unsigned low = t.code();
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        // The length of the high string is the byte count of the codes: <00> <80> adds the
        // one-byte codes 0 to 0x80.
        cmap_add_codespace(c, low, t.code(), t.length);
    }
}

int parseBfchar(Lexer& t, cmap_table* c)
{
    int units[kMaxUnits];
    for (;;) {
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        const unsigned src = t.code();
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        // A destination under two bytes holds no whole unit and is skipped. The array is filled
        // while the arguments are evaluated, so it is ready when the call starts.
        if (t.length >= 2)
            cmap_map_one_to_many(c, src, units, t.units(units, kMaxUnits));
    }
}

int parseCidchar(Lexer& t, cmap_table* c)
{
    for (;;) {
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        const unsigned code = t.code();
        if (t.next() < 0) return -1;
        if (t.kind != TokInteger) return 0;
        const int cid = t.integer();
        // A negative CID would turn into a huge unsigned value, so its entry is dropped and the
        // section goes on.
        if (cid >= 0)
            cmap_map_range(c, code, code, unsigned(cid));
    }
}

int parseCidrange(Lexer& t, cmap_table* c)
{
    for (;;) {
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        const unsigned low = t.code();
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        const unsigned high = t.code();
        if (t.next() < 0) return -1;
        if (t.kind != TokInteger) return 0;
        const int cid = t.integer();
        // The CID belongs to the low code and rises with the code: <20> <7e> 1 maps 0x20 to 1 and
        // 0x7e to 95.
        if (cid >= 0)
            cmap_map_range(c, low, high, unsigned(cid));
    }
}

// The third item of each entry decides the form: a string is the destination of the low code and
// counts up over the range, an array lists one destination for each code.
int parseBfrange(Lexer& t, cmap_table* c)
{
    int units[kMaxUnits];
    for (;;) {
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        const unsigned low = t.code();
        if (t.next() < 0) return -1;
        if (t.kind != TokString) return 0;
        const unsigned high = t.code();
        if (t.next() < 0) return -1;
        if (t.kind == TokString) {
            // A single unit can stay one range entry; longer destinations have to be written out
            // code by code.
            if (t.length == 2) {
                cmap_map_range(c, low, high, t.code());
            } else if (t.length > 2 && low <= high) {
                // With more than two bytes n is at least 1, so units[n - 1] exists. Only this last
                // unit counts up: <01> <03> <00660066> maps 1 to 0066 0066, 2 to 0066 0067 and 3
                // to 0066 0068.
                const int n = t.units(units, kMaxUnits);
                const int last = units[n - 1];
                // A range wider than a CMap can hold maps its first 64 Ki codes.
                for (unsigned code = low; code <= high && code <= 0xFFFF; ++code) {
                    units[n - 1] = last + int(code - low);
                    cmap_map_one_to_many(c, code, units, n);
                }
            }
        } else if (t.kind == TokArrayStart) {
            unsigned code = low;
            for (;;) {
                if (t.next() < 0) return -1;
                if (t.kind != TokString) break;
                if (t.length >= 2)
                    cmap_map_one_to_many(c, code, units, t.units(units, kMaxUnits));
                // Counts strings that were too short to map as well, so the later ones keep their
                // place in the range.
                ++code;
            }
            // The array ends at "]" or at any token that is not a string;
            // such a token is not read again.
        } else {
            pdfLog("ERROR in endbfrange");
            return -1;
        }
    }
}

// No separator is added between the folder and "cmaps/", so programDir has to end with one.
QString programCMapPath(QPDFParser* loader, const QString& name)
{
    return loader->programDir + QStringLiteral("cmaps/") + name;
}

int loadSystemCMap(QPDFParser* loader, cmap_table** out, const QString& name, QSet<QString>& visited,
                   int depth)
{
    *out = nullptr;
    // Checked at every level, because the names of parents come from the text of the CMap files
    // themselves.
    if (!cmap_name_is_safe(name)) {
        pdfLog("refused cmap name");
        return -1;
    }
    // The first file has depth 0, so a chain may hold kMaxCMapChainDepth + 1 files.
    if (depth > bounds::kMaxCMapChainDepth || visited.contains(name)) {
        pdfLog("cmap chain too deep or circular");
        return -1;
    }
    visited.insert(name);
    const QString path = programCMapPath(loader, name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        pdfLog("error open cmap file:");
        pdfLog(path.toLocal8Bit().constData());
        return -1;
    }
    if (file.size() > bounds::kMaxCMapFileBytes) {
        pdfLog("cmap file too large:");
        pdfLog(path.toLocal8Bit().constData());
        return -1;
    }
    // The read has the same limit as the size test, so the buffer stays bounded whatever size was
    // reported.
    QByteArray bytes = file.read(bounds::kMaxCMapFileBytes);
    ContentCursor cursor;
    // The cursor borrows the storage of `bytes`, which must outlive the parse; unlike a stream's
    // buffer it is not deleted here.
    cursor.data = bytes.constData();
    cursor.length = int(bytes.size());
    cmap_table* cmap = nullptr;
    if (parse_cmap(loader, &cmap, cursor) < 0) {
        pdfLog("error load cmap:");
        pdfLog(path.toLocal8Bit().constData());
        return -1;
    }
    if (cmap->usecmap_name[0]) {
        cmap_table* used = nullptr;
        // A parent that cannot be loaded fails the whole CMap, as codes it should supply would be
        // lost.
        if (loadSystemCMap(loader, &used, QString::fromLatin1(cmap->usecmap_name), visited, depth + 1) < 0) {
            drop_cmap(cmap);
            return -1;
        }
        cmap_set_usecmap(cmap, used);
        // Gives up the reference the load returned, now that the CMap has been handed its parent.
        drop_cmap(used);
    }
    *out = cmap;
    return 0;
}

int loadEmbeddedCMap(QPDFParser* loader, cmap_table** out, PdfObject* stream, QSet<int>& visited, int depth)
{
    *out = nullptr;
    ContentCursor cursor;
    if (loader->loadStreamBuffer(cursor, stream) < 0)
        return -1;
    cmap_table* cmap = nullptr;
    const int r = parse_cmap(loader, &cmap, cursor);
    // The stream buffer is owned here and is released before the result is tested, so both
    // outcomes free it.
    delete[] cursor.data;
    if (r < 0) {
        pdfLog("error parse cmap stream");
        return -1;
    }
    // Must follow the parse: a direct number in the stream dictionary replaces the writing mode
    // found in the text.
    PdfObject* wmode = GetDictValue(stream, "WMode");
    if (wmode && wmode->IsNumber())
        cmap->wmode = pdfTruncToInt(PdfObject::GetReal(wmode));
    PdfObject* use = GetDictValue(stream, "UseCMap");
    cmap_table* used = nullptr;
    int ur = 0;
    if (PdfObject::IsNameOrString(use) && use) {
        // A name leads to the CMap files, where a new chain starts with its own visited set and
        // depth 0.
        ur = load_system_cmap(loader, &used, PdfObject::GetText(use));
    } else if (use && use->IsReference()) {
        const int number = use->GetObjectNumber();
        // The number of the first stream is not in the set, so a loop back to it is caught on the
        // second pass at the latest: with A using B and B using A, A is loaded once more and its B
        // is then refused.
        if (depth >= bounds::kMaxCMapChainDepth || visited.contains(number)) {
            pdfLog("cmap chain too deep or circular");
            ur = -1;
        } else {
            visited.insert(number);
            PdfObject* target = loader->reader()->Resolve(use);
            ur = target ? loadEmbeddedCMap(loader, &used, target, visited, depth + 1) : -1;
            // The resolved stream is in use during the recursion, so it is released only
            // afterwards.
            pdfReleaseResolved(target, use);
        }
    } else {
        *out = cmap;
        return 0;
    }
    if (ur < 0) {
        drop_cmap(cmap);
        return -1;
    }
    cmap_set_usecmap(cmap, used);
    drop_cmap(used);
    *out = cmap;
    return 0;
}

} // namespace

// Works from a list of allowed characters. No path separator is among them, so an accepted name
// adds a single component to the path.
bool cmap_name_is_safe(const QString& name)
{
    if (name.isEmpty() || name.size() > bounds::kMaxCMapNameLength || name.contains(QLatin1String("..")))
        return false;
    for (QChar ch : name) {
        const ushort u = ch.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.'
                        || u == '_' || u == '+' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Runs through the tokens and acts only on the names and section keywords it knows. The result of
// a section comes back in r, so its errors share one exit with lexical ones.
int parse_cmap(QPDFParser*, cmap_table** out, ContentCursor& cursor)
{
    *out = nullptr;
    Lexer t{cursor, {}};
    cmap_table* c = cmap_create();
    char remembered[64];
    // The operand comes before its operator, as in "/Name usecmap", so the latest name is kept
    // until the keyword arrives. The names CMapName and WMode, and the name read after CMapName,
    // do not replace it.
    str_copy_bounded(remembered, ".notdef", sizeof remembered);
    for (;;) {
        int r = t.next();
        if (r == 0) {
            if (t.kind == TokEnd || t.kind == CTokEndcmap) {
                // Entries arrive in the order of the text, so they are sorted once, after the last
                // one. The end of the input counts as a normal end, even without endcmap.
                cmap_sort(c);
                *out = c;
                return 0;
            }
            if (t.kind == TokName && std::strcmp(t.buf, "CMapName") == 0) {
                r = t.next();
                if (r == 0 && t.kind == TokName)
                    str_copy_bounded(c->cmap_name, t.buf, sizeof c->cmap_name);
            } else if (t.kind == TokName && std::strcmp(t.buf, "WMode") == 0) {
                r = t.next();
                if (r == 0 && t.kind == TokInteger)
                    c->wmode = t.integer();
            } else if (t.kind == TokName) {
                str_copy_bounded(remembered, t.buf, sizeof remembered);
            } else if (t.kind == CTokUsecmap) {
                // Only the name is recorded; loading that CMap is left to the caller.
                str_copy_bounded(c->usecmap_name, remembered, sizeof c->usecmap_name);
            } else if (t.kind == CTokBeginCodespace) {
                r = parseCodespace(t, c);
            } else if (t.kind == CTokBeginBfchar) {
                r = parseBfchar(t, c);
            } else if (t.kind == CTokBeginCidchar) {
                r = parseCidchar(t, c);
            } else if (t.kind == CTokBeginBfrange) {
                r = parseBfrange(t, c);
            } else if (t.kind == CTokBeginCidrange) {
                r = parseCidrange(t, c);
            }
        }
        if (r < 0) {
            drop_cmap(c);
            pdfLog("error parse cmap");
            return -1;
        }
    }
}

int load_system_cmap(QPDFParser* loader, cmap_table** out, const QString& name)
{
    QSet<QString> visited;
    return loadSystemCMap(loader, out, name, visited, 0);
}

int load_embedded_cmap(QPDFParser* loader, cmap_table** out, PdfObject* stream)
{
    QSet<int> visited;
    return loadEmbeddedCMap(loader, out, stream, visited, 0);
}

cmap_table* identity_cmap(QPDFParser*, int writingMode, int byteCount)
{
    cmap_table* c = cmap_create();
    str_copy_bounded(c->cmap_name, writingMode ? "Identity-V" : "Identity-H", sizeof c->cmap_name);
    // The codespace tells how many bytes form a code. The mapping below is the same 64 Ki range
    // for each byte count.
    cmap_add_codespace(c, 0x0000, 0xFFFF, byteCount);
    cmap_map_range(c, 0, 65535, 0);
    cmap_sort(c);
    c->wmode = writingMode;
    return c;
}
