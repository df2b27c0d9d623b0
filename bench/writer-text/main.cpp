// bench-writer-text OUT.pdf [--pages N] [--lines L] [--repeat R] [--font A] [--font B]
// Writes N pages (default 1,000) of L lines of running text each (default
// 60 lines of about 95 characters), alternating paragraphs between two faces
// (default DejaVu Sans and Nimbus Roman, a TrueType and a Type 1 face), every
// glyph placed by itself as the page's text objects are, and prints the wall
// and processor time of the save (the font subsets included), the file
// size and the peak resident memory. --repeat keeps the best of R runs.
#include "QPDFWriter.h"

#include "../bench_stats.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {

struct Face {
    FT_Face face = nullptr;
    QHash<char16_t, QPair<int, double>> glyphs;  // character -> glyph, advance in ems
};

// Words of a fixed text, cycled: no randomness, every run writes the same bytes.
const char* const kWords[] = {
    "Quillmark", "saves", "every", "text", "run", "with", "its", "own", "glyph", "positions,", "embedding",
    "a", "subset", "of", "each", "face", "that", "holds", "only", "the", "glyphs", "shown;", "readers",
    "find", "the", "characters", "again", "through", "the", "ToUnicode", "map.", "Zwölf", "Boxkämpfer",
    "jagen", "Viktor", "quer", "über", "den", "großen", "Sylter", "Deich", "(1234567890)", "—", "façade",
    "naïve", "Ærøskøbing", "œuvre", "€42", "«quoted»", "[brackets]", "{braces}", "#hash", "&", "%"};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QPair<int, double> glyphOf(Face& f, char16_t c)
{
    auto it = f.glyphs.constFind(c);
    if (it != f.glyphs.constEnd()) return it.value();
    const FT_UInt g = FT_Get_Char_Index(f.face, c);
    double advance = 0.5;
    if (FT_Load_Glyph(f.face, g, FT_LOAD_NO_SCALE) == 0 && f.face->units_per_EM)
        advance = double(f.face->glyph->advance.x) / f.face->units_per_EM;
    const QPair<int, double> entry(int(g), advance);
    f.glyphs.insert(c, entry);
    return entry;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(countMessage);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench-writer-text OUT.pdf [--pages N] [--lines L] [--repeat R] [--font A] [--font B]\n");
        return 4;
    }
    const QString out = args[1];
    auto option = [&](const char* name, int fallback) {
        const int i = int(args.indexOf(QLatin1String(name)));
        return i > 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int pages = option("--pages", 1000);
    const int lines = option("--lines", 60);
    const int repeat = qMax(1, option("--repeat", 1));
    QStringList fontFiles;
    for (int i = 2; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--font")) fontFiles << args[i + 1];
    if (fontFiles.size() < 2)
        fontFiles = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                     "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1"};

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 2;
    Face faces[2];
    for (int k = 0; k < 2; ++k) {
        if (FT_New_Face(library, QFile::encodeName(fontFiles[k]).constData(), 0, &faces[k].face) != 0) {
            std::fprintf(stderr, "bench-writer-text: cannot open %s\n", qPrintable(fontFiles[k]));
            return 2;
        }
        FT_Set_Char_Size(faces[k].face, 1000, 1000, 72, 72);
    }

    // The lines of a page, laid out once per face; pages differ by their
    // starting word.
    const int wordCount = int(sizeof kWords / sizeof kWords[0]);
    const double size = 10, left = 50, right = 545, top = 60, leading = 12;
    long glyphsWritten = 0;
    qint64 best = -1;
    double bestCpu = -1;
    for (int r = 0; r < repeat; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        QPDFWriter w(out, pages);
        w.pdfA = false;
        w.begin(false, false, false);
        glyphsWritten = 0;
        int word = 0;
        for (int p = 0; p < pages; ++p) {
            w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
            for (int l = 0; l < lines; ++l) {
                const int which = (l / 8) % 2;  // paragraphs of eight lines
                Face& f = faces[which];
                QList<int> glyphs;
                QList<glyph_pos_t> positions;
                QString text;
                double x = left;
                const double y = top + l * leading;
                for (;;) {
                    const QString next = QString::fromUtf8(kWords[word % wordCount]) + QLatin1Char(' ');
                    double width = 0;
                    for (const QChar c : next) width += glyphOf(f, c.unicode()).second * size;
                    if (x + width > right && !text.isEmpty()) break;
                    ++word;
                    for (const QChar c : next) {
                        const QPair<int, double> g = glyphOf(f, c.unicode());
                        glyph_pos_t pos;
                        pos.x = x;
                        pos.y = y;
                        pos.pdfWidth = int(g.second * 1000 + 0.5);
                        glyphs << g.first;
                        positions << pos;
                        text += c;
                        x += g.second * size;
                    }
                }
                w.setFillColor(QColor(Qt::black));
                w.drawText(glyphs, positions, f.face, which, text, size, -1, 0.3, false);
                glyphsWritten += glyphs.size();
            }
        }
        if (!w.end()) {
            std::fprintf(stderr, "bench-writer-text: %s\n", qPrintable(w.errorString()));
            return 2;
        }
        const qint64 ms = timer.elapsed();
        const double cpu = cpuSeconds() - cpuStart;
        if (best < 0 || ms < best) best = ms;
        if (bestCpu < 0 || cpu < bestCpu) bestCpu = cpu;
    }
    const double seconds = best / 1000.0;
    std::printf("pages: %d\nlines per page: %d\nglyphs: %ld\nwrite: %.3f s (cpu %.3f s)\npages per second: %.0f\n"
                "file: %lld bytes\nmessages: %ld\npeak RSS: %.1f MB\n",
                pages, lines, glyphsWritten, seconds, bestCpu, seconds > 0 ? pages / seconds : 0.0,
                static_cast<long long>(QFileInfo(out).size()), g_messages, peakRssKiB() / 1024.0);
    for (Face& f : faces) FT_Done_Face(f.face);
    FT_Done_FreeType(library);
    return 0;
}
