#pragma once
// Text scenes the writer tests write: runs laid out from real faces (TrueType,
// CFF, Type 1, bold and italic, a bitmap-only face, a large CJK face), plain,
// scaled and rotated, in every render mode, each written by calling
// QPDFWriter directly. Also the faces themselves and small readers of what a
// written file holds.

#include "QPDFWriter.h"
#include "WriterScenes.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

// Font files the scenes use (Debian packages fonts-dejavu-core,
// fonts-urw-base35, fonts-droid-fallback) and the bitmap fixture.
inline QString fontFile(const QString& key)
{
    static const QList<QPair<QString, QString>> files = {
        {"truetype", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"truetype-bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"truetype-italic", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"},
        {"cff", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"},
        {"cff-bolditalic", "/usr/share/fonts/opentype/urw-base35/NimbusRoman-BoldItalic.otf"},
        {"type1", "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1"},
        {"type1-bold", "/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1"},
        {"cjk", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"},
        {"bitmap", QStringLiteral(QUILL_TEST_DATA "/writer/quill-bitmap.bdf")},
    };
    for (const auto& f : files)
        if (f.first == key) return f.second;
    return QString();
}

// A FreeType face with its own library, closed with the object.
class TestFace {
public:
    explicit TestFace(const QString& path)
    {
        if (FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, QFile::encodeName(path).constData(), 0, &face) != 0) face = nullptr;
        // As the document font list leaves its faces.
        if (face && FT_IS_SCALABLE(face)) FT_Set_Char_Size(face, 1000, 1000, 72, 72);
        else if (face && face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    }
    ~TestFace()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    TestFace(const TestFace&) = delete;
    TestFace& operator=(const TestFace&) = delete;
    bool ok() const { return face != nullptr; }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The glyph's advance in ems.
inline double advanceEm(FT_Face face, FT_UInt glyph)
{
    if (FT_IS_SCALABLE(face)) {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return 0.5;
        return double(face->glyph->advance.x) / face->units_per_EM;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0 || face->size->metrics.y_ppem == 0) return 0.5;
    return face->glyph->advance.x / 64.0 / face->size->metrics.y_ppem;
}

// A run of `text` (one glyph per UTF-16 unit) laid out along a baseline from
// (x, y) in page coordinates at `size` points, each glyph asking for its own
// advance.
struct TextRun {
    QList<int> glyphs;
    QList<glyph_pos_t> positions;
    QString text;
};

inline TextRun layoutRun(FT_Face face, const QString& text, double x, double y, double size, double dx = 1.0,
                         double dy = 0.0)
{
    TextRun run;
    run.text = text;
    for (const QChar c : text) {
        const FT_UInt g = FT_Get_Char_Index(face, c.unicode());
        const double em = advanceEm(face, g);
        glyph_pos_t p;
        p.x = x;
        p.y = y;
        p.pdfWidth = int(em * 1000 + 0.5);
        run.glyphs.append(int(g));
        run.positions.append(p);
        x += em * size * dx;
        y += em * size * dy;
    }
    return run;
}

inline void showRun(QPDFWriter& w, FT_Face face, int fontIndex, const TextRun& run, double size,
                    const QColor& colour = Qt::black, int renderMode = -1)
{
    w.setFillColor(colour);
    w.drawText(run.glyphs, run.positions, face, fontIndex, run.text, size, renderMode, 0.5, false);
}

inline void showTransformed(QPDFWriter& w, FT_Face face, int fontIndex, const TextRun& run, double size,
                            const float m[6], const QColor& colour = Qt::black)
{
    w.setFillColor(colour);
    w.drawTextTransformed(run.glyphs, run.positions, size, face, fontIndex, run.text, m, -1, 0.5, false);
}

// A run of `count` distinct characters of the face, from `first` on, broken
// into lines of `perLine`; the text of each line is appended to `lines`.
inline QList<TextRun> distinctGlyphLines(FT_Face face, char32_t first, int count, int perLine, double size,
                                         QStringList* lines)
{
    QList<TextRun> runs;
    QString line;
    double y = 40;
    for (char32_t c = first; count > 0 && c < 0xFFFF; ++c) {
        if (FT_Get_Char_Index(face, c) == 0) continue;
        line += QChar(char16_t(c));
        --count;
        if (line.size() == perLine || count == 0) {
            runs.append(layoutRun(face, line, 20, y, size));
            lines->append(line);
            line.clear();
            y += size * 1.2;
        }
    }
    return runs;
}

// Writes the named text scene; false when a face is missing or the writer
// reports failure. `text` receives the text the scene shows, line by line
// in page order.
//   truetype   DejaVu Sans: lines, two sizes, colours
//   cff        Nimbus Sans (OpenType CFF) and Nimbus Roman Bold Italic
//   type1      Nimbus Roman and Nimbus Sans Bold (Type 1)
//   styles     bold and italic TrueType faces beside the regular one
//   transform  scaled, rotated and compressed runs
//   modes      render modes fill, stroke, fill and stroke, invisible
//   bitmap     the bitmap-only face
//   cjk        3,000 distinct glyphs of Droid Sans Fallback, two pages
//   protected  the truetype scene, encrypted (user "user", owner "owner")
inline bool writeTextScene(const QString& scene, const QString& path, QStringList* text)
{
    const bool cjk = scene == QLatin1String("cjk");
    QPDFWriter w(path, cjk ? 2 : 1);
    w.setTitle(QStringLiteral("Text scene %1").arg(scene));
    if (scene == QLatin1String("protected")) {
        w.encrypt = true;
        w.userPassword = QStringLiteral("user");
        w.ownerPassword = QStringLiteral("owner");
        w.setPermissions(4 | 16);
    }
    if (!w.begin(false, false, false)) return false;
    w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
    auto line = [&](FT_Face face, int index, const QString& s, double x, double y, double size,
                    const QColor& colour = Qt::black) {
        showRun(w, face, index, layoutRun(face, s, x, y, size), size, colour);
        text->append(s);
    };
    if (scene == QLatin1String("truetype") || scene == QLatin1String("protected")) {
        TestFace f(fontFile("truetype"));
        if (!f.ok()) return false;
        line(f.face, 0, QStringLiteral("The quick brown fox jumps over the lazy dog."), 40, 80, 18);
        line(f.face, 0, QStringLiteral("Sphinx of black quartz, judge my vow: 0123456789"), 40, 120, 14,
             QColor(180, 20, 20));
        line(f.face, 0, QStringLiteral("Grüße, façade, Ærøskøbing, naïve – “quoted” €5"), 40, 160, 16,
             QColor(20, 20, 160));
        line(f.face, 0, QStringLiteral("Large"), 40, 260, 72);
        return w.end();
    }
    if (scene == QLatin1String("cff") || scene == QLatin1String("type1") || scene == QLatin1String("styles")) {
        const QString regular = scene == QLatin1String("styles") ? "truetype" : scene;
        const QString second = scene == QLatin1String("cff") ? "cff-bolditalic"
                               : scene == QLatin1String("type1") ? "type1-bold" : "truetype-bold";
        TestFace a(fontFile(regular)), b(fontFile(second));
        if (!a.ok() || !b.ok()) return false;
        line(a.face, 0, QStringLiteral("Pack my box with five dozen liquor jugs."), 40, 80, 20);
        line(b.face, 1, QStringLiteral("How vexingly quick daft zebras jump!"), 40, 130, 20);
        line(a.face, 0, QStringLiteral("Curves: S O Q @ & % g 8 e"), 40, 190, 36);
        // The faces must outlive end(), which reads their glyphs.
        TestFace c(fontFile("truetype-italic"));
        if (scene == QLatin1String("styles")) {
            if (!c.ok()) return false;
            line(c.face, 2, QStringLiteral("An italic line of serif text."), 40, 250, 20);
        }
        return w.end();
    }
    if (scene == QLatin1String("transform")) {
        TestFace f(fontFile("truetype"));
        if (!f.ok()) return false;
        // Twice as wide, three times as high: one matrix for the run.
        const float wide[6] = {2, 0, 0, 3, 0, 0};
        TextRun r = layoutRun(f.face, QStringLiteral("Wide"), 40, 120, 12 * 2);
        showTransformed(w, f.face, 0, r, 12, wide);
        text->append(r.text);
        // Turned a quarter: each glyph placed by its own matrix, the run
        // going up the page.
        const float turned[6] = {0, 1, -1, 0, 0, 0};
        r = layoutRun(f.face, QStringLiteral("Upwards"), 420, 400, 20, 0, -1);
        showTransformed(w, f.face, 0, r, 20, turned);
        text->append(r.text);
        // Turned 30 degrees.
        const float slanted[6] = {0.866f, 0.5f, -0.5f, 0.866f, 0, 0};
        r = layoutRun(f.face, QStringLiteral("Slanted"), 60, 400, 24, 0.866, -0.5);
        showTransformed(w, f.face, 0, r, 24, slanted);
        text->append(r.text);
        // Squeezed: each glyph asks for 70 % of its advance.
        const float shear[6] = {1, 0, 0.2f, 1, 0, 0};
        r = layoutRun(f.face, QStringLiteral("Squeezed"), 40, 500, 24, 0.7);
        for (glyph_pos_t& p : r.positions) p.pdfWidth = p.pdfWidth * 7 / 10;
        showTransformed(w, f.face, 0, r, 24, shear);
        text->append(r.text);
        return w.end();
    }
    if (scene == QLatin1String("modes")) {
        TestFace f(fontFile("truetype-bold"));
        if (!f.ok()) return false;
        const QStringList words = {"Filled", "Stroked", "Both", "Hidden"};
        for (int mode = 0; mode < 4; ++mode) {
            const TextRun r = layoutRun(f.face, words[mode], 40, 100 + 90 * mode, 60);
            w.setFillStrokeColor(QColor(40, 120, 40), QColor(0, 0, 160));
            w.drawText(r.glyphs, r.positions, f.face, 0, r.text, 60, mode, 1.5, false);
            text->append(words[mode]);
        }
        return w.end();
    }
    if (scene == QLatin1String("bitmap")) {
        TestFace f(fontFile("bitmap"));
        if (!f.ok()) return false;
        line(f.face, 0, QStringLiteral("Bitmap glyphs, traced: ABC xyz 123!"), 40, 100, 14);
        line(f.face, 0, QStringLiteral("#$%&()*+"), 40, 200, 40);
        return w.end();
    }
    if (cjk) {
        TestFace f(fontFile("cjk"));
        if (!f.ok()) return false;
        const QList<TextRun> runs = distinctGlyphLines(f.face, 0x4E00, 3000, 50, 9, text);
        for (int i = 0; i < runs.size(); ++i) {
            if (i == runs.size() / 2) w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
            TextRun r = runs[i];
            const double shift = i >= runs.size() / 2 ? (runs.size() / 2) * 9 * 1.2 : 0;
            for (glyph_pos_t& p : r.positions) p.y -= shift;
            showRun(w, f.face, 0, r, 9);
        }
        return w.end();
    }
    return false;
}

inline const QStringList& allTextScenes()
{
    static const QStringList scenes = {"truetype", "cff", "type1", "styles", "transform",
                                       "modes", "bitmap", "cjk", "protected"};
    return scenes;
}

// Object numbers of a written file's objects whose dictionary matches
// `pattern` (first capture: a referenced object number).
inline QList<int> referencesIn(const QByteArray& pdf, const QString& pattern)
{
    QList<int> out;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) out.append(it.next().captured(1).toInt());
    return out;
}

// The text of object `n` up to its "endobj" (dictionaries are written
// uncompressed).
inline QByteArray objectText(const QByteArray& pdf, int n)
{
    const QByteArray head = "\n" + QByteArray::number(n) + " 0 obj\n";
    const qsizetype at = pdf.indexOf(head);
    if (at < 0) return QByteArray();
    const qsizetype end = pdf.indexOf("endobj", at);
    return pdf.mid(at + head.size(), end - at - head.size());
}
