// Type 3 fonts a plain save keeps whole, whatever road their glyphs take:
// two fonts given directly under one name (one in a form), glyphs that
// stroke in another colour than they fill, an empty glyph procedure (plain,
// RC4 and AES sources), glyphs that use the resources of the page showing
// them, a mirrored font matrix, one font shown on two pages and in a form,
// and glyphs that are stencils too large to trace. The saved file lists no
// picture the original does not, the same Type 3 fonts, each once, with
// the same /CharProcs names; pdftotext reads the same words; pdftoppm draws
// every page as it draws the original, in colour. The window draws the
// stroking and the page-resource glyphs as pdftoppm does. A glyph picture
// removed from the page is not brought back by the font.
// Fixtures: tests/data/type3/kept/, made by make_kept_whole.py.

#include "DocumentModel.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "PageModel.h"
#include "QPDFParser.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/type3/kept/") + name;
}

// The "type" column of pdffonts, one entry a font.
QStringList fontTypes(const QString& file)
{
    const QList<QByteArray> lines = run(QStringLiteral("pdffonts"), {file}).out.split('\n');
    QStringList types;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].size() > 54)
            types.append(QString::fromLatin1(lines[i].mid(37, 17)).trimmed());
    }
    return types;
}

QString words(const QString& file)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).out).simplified();
}

// The pictures pdfimages lists (glyph procedures' own are not listed).
int pictureCount(const QString& file)
{
    const QList<QByteArray> lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out.split('\n');
    return int(std::count_if(lines.begin() + std::min<qsizetype>(2, lines.size()), lines.end(),
                             [](const QByteArray& line) { return !line.trimmed().isEmpty(); }));
}

int pageCount(const QString& file)
{
    const QByteArray info = run(QStringLiteral("pdfinfo"), {file}).out;
    const qsizetype at = info.indexOf("Pages:");
    return at < 0 ? 0 : info.mid(at + 6, info.indexOf('\n', at) - at - 6).trimmed().toInt();
}

// The /CharProcs names of every Type 3 font dictionary in the file, direct
// or not, one sorted list a font, the lists sorted.
void collectFonts(const QJsonValue& v, const QpdfObjects& objects, QStringList* out, int depth = 0)
{
    if (depth > 12)
        return;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            collectFonts(item, objects, out, depth + 1);
        return;
    }
    if (!v.isObject())
        return;
    const QJsonObject o = v.toObject();
    if (o.value("/Subtype").toString() == QLatin1String("/Type3")) {
        QStringList names = objects.dict(o.value("/CharProcs")).keys();
        names.sort();
        out->append(names.join(' '));
    }
    for (auto it = o.begin(); it != o.end(); ++it)
        collectFonts(it.value(), objects, out, depth + 1);
}

QStringList type3CharProcs(const QString& file)
{
    const QpdfObjects objects(file);
    QStringList fonts;
    for (auto it = objects.objects.begin(); it != objects.objects.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        collectFonts(o.contains("stream") ? o.value("stream").toObject().value("dict") : o.value("value"), objects,
                     &fonts);
    }
    fonts.sort();
    return fonts;
}

// Mean over the pixels of the largest channel difference: a glyph drawn in
// red where the other is blue counts, as it would not in gray.
double colourDifference(const QImage& a, const QImage& b, QString* why)
{
    if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1) {
        *why = QStringLiteral("renderings missing or of other sizes");
        return 255.0;
    }
    const QImage ca = a.convertToFormat(QImage::Format_RGB32), cb = b.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(ca.width(), cb.width()), h = std::min(ca.height(), cb.height());
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(ca.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(cb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            sum += std::max({std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                             std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
        }
    }
    return w * h > 0 ? sum / (double(w) * h) : 255.0;
}

} // namespace

class TstType3Kept : public QObject {
    Q_OBJECT
private slots:
    void savedWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("allowed");   // mean colour difference per page
        // Fonts besides the Type 3 ones: a run kept as the pictures its
        // glyphs drew keeps its words as invisible text, which is never set
        // in a Type 3 font (some readers draw those glyphs in any mode).
        QTest::addColumn<int>("otherFonts");
        QTest::newRow("two direct fonts under one name") << "direct-fonts.pdf" << 1.0 << 0;
        QTest::newRow("glyphs stroking in the stroke colour") << "stroking.pdf" << 1.0 << 1;
        QTest::newRow("empty glyph procedure") << "empty-glyph.pdf" << 1.0 << 0;
        QTest::newRow("empty glyph procedure, RC4 source") << "empty-glyph-rc4.pdf" << 1.0 << 0;
        QTest::newRow("empty glyph procedure, AES source") << "empty-glyph-aes.pdf" << 1.0 << 0;
        // The shading glyph is drawn by its procedure and saved as the
        // picture it paints, whose edge may fall a pixel further.
        QTest::newRow("glyphs using the page's resources") << "page-resources.pdf" << 1.5 << 0;
        QTest::newRow("mirrored font matrix") << "mirrored.pdf" << 1.0 << 0;
        QTest::newRow("one font on two pages and a form") << "shared.pdf" << 1.0 << 0;
        QTest::newRow("stencil glyphs past the tracing bound") << "large-stencils.pdf" << 1.0 << 0;
    }
    void savedWhole()
    {
        QFETCH(QString, file);
        QFETCH(double, allowed);
        QFETCH(int, otherFonts);
        const QString original = fixture(file);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        DocumentModel model;
        {
            QPDFParser loader(nullptr, 0);
            loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
            loader.setDocument(&model);
            QCOMPARE(loader.open(original, QString()), 0);
            loader.loadPages();
        }
        const QString saved = scratch.filePath(QStringLiteral("saved.pdf"));
        const PdfSaveResult result = savePdf(model, saved, file_settings_t(), -1, -1);
        QVERIFY2(result.saved, qPrintable(result.error));
        const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
        QVERIFY2(check.exitCode == 0, check.out.constData());

        // The same fonts, each once, as the file held them.
        const QStringList before = fontTypes(original), after = fontTypes(saved);
        QVERIFY2(after.count(QStringLiteral("Type 3")) == before.size(), qPrintable(after.join(',')));
        QVERIFY2(after.size() == before.size() + otherFonts, qPrintable(after.join(',')));
        QCOMPARE(type3CharProcs(saved), type3CharProcs(original));
        QCOMPARE(words(saved), words(original));
        // No glyph written again as a picture beside its font.
        QCOMPARE(pictureCount(saved), pictureCount(original));

        const int pages = pageCount(original);
        QVERIFY(pages >= 1);
        QCOMPARE(pageCount(saved), pages);
        for (int page = 1; page <= pages; ++page) {
            for (const int dpi : {72, 150}) {
                const QImage a = renderWithPdftoppm(original, page, dpi, scratch.path());
                const QImage b = renderWithPdftoppm(saved, page, dpi, scratch.path());
                QString why;
                const double d = colourDifference(a, b, &why);
                QVERIFY2(d <= allowed, qPrintable(QStringLiteral("page %1 at %2 dpi: %3 %4").arg(page).arg(dpi).arg(d).arg(why)));
            }
        }
    }

    // A glyph picture removed from the page: the run no longer stands for
    // its pictures, which are saved as they are (two of three), and the
    // removed glyph stays away rather than coming back with the font.
    void removedGlyphPictureStaysRemoved()
    {
        const QString original = fixture(QStringLiteral("large-stencils.pdf"));
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        DocumentModel model;
        {
            QPDFParser loader(nullptr, 0);
            loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
            loader.setDocument(&model);
            QCOMPARE(loader.open(original, QString()), 0);
            loader.loadPages();
        }
        PageModel* page = model.pageModel(0);
        QVERIFY(page);
        qsizetype first = -1;
        for (qsizetype i = 0; i < page->shapes.size() && first < 0; ++i) {
            if (page->shapes[i].type == PdfShape::Image && page->shapes[i].type3Mark != 0)
                first = i;
        }
        QVERIFY(first >= 0);
        page->shapes.removeAt(first);
        const QString saved = scratch.filePath(QStringLiteral("saved.pdf"));
        const PdfSaveResult result = savePdf(model, saved, file_settings_t(), -1, -1);
        QVERIFY2(result.saved, qPrintable(result.error));
        QCOMPARE(pictureCount(saved), 2);
        const auto ink = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
            return n;
        };
        const int before = ink(renderWithPdftoppm(original, 1, 72, scratch.path()));
        const int after = ink(renderWithPdftoppm(saved, 1, 72, scratch.path()));
        QVERIFY(before > 0);
        // A third of the ink gone, give or take the stripes' edges.
        QVERIFY2(std::abs(after * 3 - before * 2) <= before / 5,
                 qPrintable(QStringLiteral("%1 against %2").arg(after).arg(before)));
    }

    // Our painter against pdftoppm, in colour: a glyph that strokes in blue
    // over a red fill (drawn red when its stroke was traced as a fill), and
    // glyphs whose form, stencil and shading are the page's (drawn as
    // nothing when only the font's own resources were looked in).
    void drawnInTheWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("allowed");   // mean colour difference
        QTest::newRow("glyphs stroking in the stroke colour") << "stroking.pdf" << 2.0;
        QTest::newRow("glyphs using the page's resources") << "page-resources.pdf" << 2.0;
        QTest::newRow("two direct fonts under one name") << "direct-fonts.pdf" << 2.0;
        QTest::newRow("mirrored font matrix") << "mirrored.pdf" << 2.0;
        // Stencils of some twenty times the pixels they are drawn on are
        // smoothed down otherwise than pdftoppm does along the stripes'
        // edges; glyphs left out would differ by some 30.
        QTest::newRow("stencil glyphs past the tracing bound") << "large-stencils.pdf" << 6.0;
    }
    void drawnInTheWindow()
    {
        QFETCH(QString, file);
        QFETCH(double, allowed);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        for (const int dpi : {72, 150}) {
            const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), fixture(file), 1, dpi, scratch.path());
            const QImage theirs = renderWithPdftoppm(fixture(file), 1, dpi, scratch.path());
            QString why;
            const double d = colourDifference(ours, theirs, &why);
            QVERIFY2(d <= allowed, qPrintable(QStringLiteral("%1 dpi: %2 %3").arg(dpi).arg(d).arg(why)));
        }
    }
};

QTEST_GUILESS_MAIN(TstType3Kept)
#include "tst_type3_kept.moc"
