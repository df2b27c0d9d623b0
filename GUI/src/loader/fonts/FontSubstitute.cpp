/*
 * Finds a font file to stand in for a font whose own program is absent or unusable, and loads it
 * into the record. The choice rests on the character collection, then on an exact table of base
 * font names, then on style words in the name and the descriptor flags. The chosen file's bytes
 * come from a cache shared by the whole process, and set_font_program makes a face from them. The
 * flags must already be in the record when the search starts, as they take part in the choice.
 */
#include "FontSubstitute.h"

#include "font_record.h"
#include "FontLoad.h"
#include "QPDFParser.h"

#include "input_bounds.h"

#include <QFile>
#include <QHash>

#include <mutex>


namespace {

struct SubstituteRow {
    // Compared whole and with case, so each spelling needs its own row: "Arial,Bold" and
    // "Arial-Bold" are two. A name with a subset tag matches none and goes on to the family
    // choice.
    const char* baseFont;
    const char* file;
};

// Rows are tried from the top. The standard Type 1 names and the common TrueType spellings of the
// same faces share files.
const SubstituteRow kSubstitutes[] = {
    {"Arial", "NimbusSanL-Regu"},
    {"ArialMT", "NimbusSanL-Regu"},
    {"Helvetica", "NimbusSanL-Regu"},
    {"Arial,Bold", "NimbusSanL-Bold"},
    {"Arial-Bold", "NimbusSanL-Bold"},
    {"Arial-BoldMT", "NimbusSanL-Bold"},
    {"Helvetica,Bold", "NimbusSanL-Bold"},
    {"Helvetica-Bold", "NimbusSanL-Bold"},
    {"Arial,BoldItalic", "NimbusSanL-BoldItal"},
    {"Arial-BoldItalic", "NimbusSanL-BoldItal"},
    {"Arial-BoldItalicMT", "NimbusSanL-BoldItal"},
    {"Helvetica,BoldItalic", "NimbusSanL-BoldItal"},
    {"Helvetica-BoldItalic", "NimbusSanL-BoldItal"},
    {"Arial,Italic", "NimbusSanL-ReguItal"},
    {"Arial-Italic", "NimbusSanL-ReguItal"},
    {"Arial-ItalicMT", "NimbusSanL-ReguItal"},
    {"Helvetica,Italic", "NimbusSanL-ReguItal"},
    {"Helvetica-Italic", "NimbusSanL-ReguItal"},
    {"Helvetica-Oblique", "NimbusSanL-ReguItal"},
    {"Helvetica-BoldOblique", "NimbusSanL-BoldItal"},
    {"Courier", "NimbusMonL-Regu"},
    {"CourierNew", "NimbusMonL-Regu"},
    {"CourierNewPSMT", "NimbusMonL-Regu"},
    {"Courier,Bold", "NimbusMonL-Bold"},
    {"CourierNew-Bold", "NimbusMonL-Bold"},
    {"CourierNew,Bold", "NimbusMonL-Bold"},
    {"CourierNewPS-BoldMT", "NimbusMonL-Bold"},
    {"Courier,Italic", "NimbusMonL-ReguObli"},
    {"CourierNew-Italic", "NimbusMonL-ReguObli"},
    {"CourierNew,Italic", "NimbusMonL-ReguObli"},
    {"CourierNewPS-ItalicMT", "NimbusMonL-ReguObli"},
    {"Courier,BoldItalic", "NimbusMonL-BoldObli"},
    {"CourierNew,BoldItalic", "NimbusMonL-BoldObli"},
    {"CourierNew-BoldItalic", "NimbusMonL-BoldObli"},
    {"CourierNewPS-BoldItalicMT", "NimbusMonL-BoldObli"},
    {"Courier-Bold", "NimbusMonL-Bold"},
    {"Courier,Oblique", "NimbusMonL-ReguObli"},
    {"Courier-BoldOblique", "NimbusMonL-BoldObli"},
    {"Courier-Oblique", "NimbusMonL-ReguObli"},
    {"Times-Roman", "NimbusRomNo9L-Regu"},
    {"TimesNewRoman", "NimbusRomNo9L-Regu"},
    {"TimesNewRomanPS", "NimbusRomNo9L-Regu"},
    {"TimesNewRomanPSMT", "NimbusRomNo9L-Regu"},
    {"TimesNewRoman-Italic", "NimbusRomNo9L-ReguItal"},
    {"TimesNewRoman,Italic", "NimbusRomNo9L-ReguItal"},
    {"TimesNewRomanPS-Italic", "NimbusRomNo9L-ReguItal"},
    {"TimesNewRomanPS-ItalicMT", "NimbusRomNo9L-ReguItal"},
    {"TimesNewRomanPSMT,Italic", "NimbusRomNo9L-ReguItal"},
    {"Times-Italic", "NimbusRomNo9L-ReguItal"},
    {"Times-BoldItalic", "NimbusRomNo9L-MediItal"},
    {"Times-Bold", "NimbusRomNo9L-Medi"},
    {"TimesNewRoman,Bold", "NimbusRomNo9L-Medi"},
    {"TimesNewRoman-Bold", "NimbusRomNo9L-Medi"},
    {"TimesNewRomanPS-Bold", "NimbusRomNo9L-Medi"},
    {"TimesNewRomanPS-BoldMT", "NimbusRomNo9L-Medi"},
    {"TimesNewRomanPSMT,Bold", "NimbusRomNo9L-Medi"},
    {"TimesNewRoman,BoldItalic", "NimbusRomNo9L-MediItal"},
    {"TimesNewRoman-BoldItalic", "NimbusRomNo9L-MediItal"},
    {"TimesNewRomanPS-BoldItalic", "NimbusRomNo9L-MediItal"},
    {"TimesNewRomanPS-BoldItalicMT", "NimbusRomNo9L-MediItal"},
    {"TimesNewRomanPSMT,BoldItalic", "NimbusRomNo9L-MediItal"},
    {"Symbol", "StandardSymL"},
    {"Symbol,Bold", "StandardSymL"},
    {"Symbol,BoldItalic", "StandardSymL"},
    {"Symbol,Italic", "StandardSymL"},
    {"Dingbats", "Dingbats"},
    {"ZapfDingbats", "Dingbats"},
};

// The four faces of one Nimbus family: bold italic, italic, bold, plain.
struct Family {
    const char* boldItalic;
    const char* italic;
    const char* bold;
    const char* plain;
};
const Family kSans = {"NimbusSanL-BoldItal", "NimbusSanL-ReguItal", "NimbusSanL-Bold", "NimbusSanL-Regu"};
const Family kRoman = {"NimbusRomNo9L-MediItal", "NimbusRomNo9L-ReguItal", "NimbusRomNo9L-Medi",
                       "NimbusRomNo9L-Regu"};
const Family kMono = {"NimbusMonL-BoldObli", "NimbusMonL-ReguObli", "NimbusMonL-Bold", "NimbusMonL-Regu"};
// This family has no slanted faces here: italic takes the plain fallback file, and bold italic the
// bold one.
const Family kDroid = {"droid/DroidSans-Bold.ttf", "droid/DroidSansFallback.ttf", "droid/DroidSans-Bold.ttf",
                       "droid/DroidSansFallback.ttf"};

// The test for both styles comes first; otherwise a bold italic font would stop at the italic
// face.
const char* pick(const Family& family, bool bold, bool italic)
{
    if (bold && italic) return family.boldItalic;
    if (italic) return family.italic;
    if (bold) return family.bold;
    return family.plain;
}

} // namespace

// Returns a path relative to the fonts directory and always names some file, because the last step
// has a family for every font. Style words are sought in fontName without regard to case, while
// the table is searched by baseFont, so the two names may lead different ways when they differ.
QString choose_substitute_file(const QByteArray& fontName, const QByteArray& baseFont,
                               const QByteArray& collection, int flags)
{
    const QByteArray lower = fontName.toLower();
    QString chosen;
    const bool arial = lower.contains("arial");
    const bool times = lower.contains("times");
    // Either the name or the flag is enough, here and for bold, serif and fixed pitch, since many
    // files set only one of them.
    const bool italic = lower.contains("italic") || lower.contains("oblique") || (flags & FontItalic);
    bool bold = lower.contains("bold") || lower.contains("black") || (flags & FontForceBold);
    // A bold narrow font gets a Droid face instead of its family's bold. The choice is only noted
    // here: a collection or a table row still decides first.
    if (bold && lower.contains("narrow")) {
        chosen = QStringLiteral("droid/DroidSans-Bold.ttf");
        bold = false;
    }
    const bool serif = lower.contains("serif") || (flags & FontSerif);
    const bool mono = lower.contains("mono") || lower.contains("lucida") || lower.contains("courier")
                      || lower.contains("console") || (flags & FontFixedPitch);

    // The four East Asian collections need the fallback face for its character coverage, so style
    // is ignored for them. Other Adobe collections, such as Adobe-Identity, are told apart by
    // style: bold comes before serif, and serif before fixed pitch.
    if (collection.contains("Adobe")) {
        if (collection.contains("Adobe-CNS1") || collection.contains("Adobe-GB1")
            || collection.contains("Adobe-Japan1") || collection.contains("Adobe-Korea1"))
            return QStringLiteral("droid/DroidSansFallback.ttf");
        if (bold) return QStringLiteral("droid/DroidSans-Bold.ttf");
        if (serif || times) return QStringLiteral("droid/DroidSans.ttf");
        if (mono) return QStringLiteral("droid/DroidSansMono.ttf");
        return QStringLiteral("droid/DroidSansFallback.ttf");
    }
    for (const SubstituteRow& row : kSubstitutes)
        if (baseFont == row.baseFont)
            return QString::fromLatin1(row.file);
    if (!chosen.isEmpty())
        return chosen;
    // A serif face without a table entry takes the serif substitute.
    const Family& family = arial ? kSans : times ? kRoman : mono ? kMono : serif ? kRoman : kDroid;
    return QString::fromLatin1(pick(family, bold, italic));
}

int find_substitute_font(QPDFParser* loader, font_record* f, const QByteArray& fontName,
                         const QByteArray& baseFont, const QByteArray& collection)
{
    const QString file = choose_substitute_file(fontName, baseFont, collection, f->flags);
    // The parts are joined without adding a separator, so programDir has to end with one.
    if (load_font_file(loader, f, loader->programDir + QStringLiteral("fonts/") + file) < 0)
        return -1;
    // The match is on case, so it is the file name "DroidSans..." that counts, not the "droid/"
    // directory. The mark goes on the core font just loaded, which is why it follows the load.
    if (file.contains(QLatin1String("Droid")))
        f->font->ft_substitute = 1;
    return 0;
}

namespace {

// The bytes of the files under fonts/, read once per process: a file whose
// fonts all fall back to one substitute would otherwise read it again for
// every font of every page. The files are few and fixed; a file that cannot
// be read is not remembered, and is tried again next time.
QByteArray substituteFileBytes(const QString& path)
{
    static std::mutex lock;
    static QHash<QString, QByteArray> files;
    {
        // The lock covers only the lookup and, later, the insert, never the disk read. Two threads
        // may then read the same file at once; the second insert just puts equal bytes in place of
        // the first.
        std::lock_guard<std::mutex> guard(lock);
        const auto found = files.constFind(path);
        // The copy returned shares its bytes with the cache, as QByteArray copies only on write,
        // so a hit costs no large copy.
        if (found != files.constEnd())
            return *found;
    }
    QByteArray data;
    QFile file(path);
    // An empty file or one above the size limit leaves data empty, which the caller takes as
    // failure.
    if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.size() <= bounds::kMaxFontFileBytes) {
        data = file.readAll();
        // A short read is thrown away, so that a truncated font is never kept for the rest of the
        // process.
        if (data.size() != file.size())
            data.clear();
    }
    if (!data.isEmpty()) {
        std::lock_guard<std::mutex> guard(lock);
        files.insert(path, data);
    }
    return data;
}

} // namespace

int load_font_file(QPDFParser*, font_record* f, const QString& path)
{
    const QByteArray data = substituteFileBytes(path);
    if (data.isEmpty())
        return -1;
    // The record gets its own copy of the bytes, so releasing the font leaves the cached ones
    // untouched.
    if (set_font_program(f, data) < 0)
        return -1;
    f->substituted = 1;
    f->font->stands_in = 1;
    return 0;
}
