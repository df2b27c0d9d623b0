// Type 3 fonts in the window: glyphs traced as outlines when first shown
// draw as other readers draw the procedures (colours and opacity of their
// own, even-odd rings, exact widths, dots thinner than a pixel), and a font
// that shows itself leaves the rest of its page drawn. Fixtures:
// tests/data/type3/window/, made by make_window_cases.py.
#include "DocPage.h"
#include "Document.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(QUILL_TEST_DATA "/type3/window/") + QLatin1String(name);
}

int darkPixels(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    int n = 0;
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            n += gray.constScanLine(y)[x] < 128 ? 1 : 0;
    return n;
}

// The right end of the ink in rows [top, bottom) of an image at `dpi`, in
// points: the last inked pixel plus its coverage.
double inkRightEnd(const QImage& image, int top, int bottom, int dpi)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double end = 0;
    for (int y = std::max(0, top); y < std::min(bottom, gray.height()); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = gray.width() - 1; x >= 0; --x) {
            if (row[x] < 250) {
                end = std::max(end, x + (255 - row[x]) / 255.0);
                break;
            }
        }
    }
    return end * 72.0 / dpi;
}

} // namespace

class TstType3Window : public QObject {
    Q_OBJECT

private slots:
    // Each page drawn by our painter against pdftoppm: glyphs painting in a
    // gray and an opacity of their own after d0 (solid black when only the
    // colour space was compared), a ring whose inner circle starts on the
    // outer one (a solid disc when the start point decided its depth), a
    // font with a glyph a million units wide (every glyph shrunk to nothing
    // when it set the em), a font whose glyphs show themselves.
    void drawnAsOtherReadersDraw_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("meanAtMost");
        QTest::newRow("colour and opacity after d0") << fixture("own-colour.pdf") << 1.0;
        QTest::newRow("even-odd ring joined to its outer circle") << fixture("hollow-ring.pdf") << 3.0;
        QTest::newRow("one glyph a million units wide") << fixture("wide-glyph.pdf") << 1.0;
        QTest::newRow("glyphs that show their own font") << fixture("own-font.pdf") << 1.0;
    }
    void drawnAsOtherReadersDraw()
    {
        QFETCH(QString, file);
        QFETCH(double, meanAtMost);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const PixelDifference d = compareGray(renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 72, scratch.path()),
                                              renderWithPdftoppm(file, 1, 72, scratch.path()));
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= meanAtMost, qPrintable(QString::number(d.mean)));
    }

    // A line justified by word spacing in a flipped font of fractional
    // widths ends where pdftoppm ends it (2.5 pt short when the widths were
    // cut to whole units).
    void justifiedLineEndsInPlace()
    {
        const QString file = fixture("justified.pdf");
        const int dpi = 288;
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, dpi, scratch.path());
        const QImage theirs = renderWithPdftoppm(file, 1, dpi, scratch.path());
        QVERIFY(!ours.isNull() && !theirs.isNull());
        // The text's rows (30 to 38 pt from the top), below the end marker.
        const int top = 31 * dpi / 72, bottom = 37 * dpi / 72;
        const double ourEnd = inkRightEnd(ours, top, bottom, dpi);
        const double theirEnd = inkRightEnd(theirs, top, bottom, dpi);
        QVERIFY2(ourEnd > 490, qPrintable(QString::number(ourEnd)));
        QVERIFY2(std::fabs(ourEnd - theirEnd) <= 0.1, qPrintable(QStringLiteral("%1 / %2").arg(ourEnd).arg(theirEnd)));
    }

    // A curve of 4,000 stencil dots 0.08 pt wide: every dot covers a pixel,
    // so the curve keeps most of the dark pixels pdftoppm gives it (none at
    // 50 dpi, a third at 150, when they were drawn at their true size).
    void tinyDotsCoverPixels_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("50 dpi") << 50;
        QTest::newRow("150 dpi") << 150;
    }
    void tinyDotsCoverPixels()
    {
        QFETCH(int, dpi);
        const QString file = fixture("tiny-dots.pdf");
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const int ours = darkPixels(renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, dpi, scratch.path()));
        const int theirs = darkPixels(renderWithPdftoppm(file, 1, dpi, scratch.path()));
        QVERIFY(theirs > 100);
        QVERIFY2(ours * 10 >= theirs * 6, qPrintable(QStringLiteral("%1 / %2").arg(ours).arg(theirs)));
    }

    // Each glyph is traced once: a font of three procedures (and resources
    // of its own) showing one code runs each once, the two it holds but
    // does not show traced ahead so that they can be typed, and the shown
    // glyph in the outline font is the code's own place (code + 1). A font whose glyphs show
    // themselves runs each shown procedure a bounded number of times and the
    // rectangle drawn after the text is kept.
    void tracedWhenShown_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("runsAtMost");
        QTest::addColumn<bool>("pathAfterText");
        QTest::newRow("one code of three shown") << fixture("wide-glyph.pdf") << 3 << false;
        QTest::newRow("glyphs that show their own font") << fixture("own-font.pdf") << 16 << true;
    }
    void tracedWhenShown()
    {
        QFETCH(QString, file);
        QFETCH(int, runsAtMost);
        QFETCH(bool, pathAfterText);
        Document document(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        loader.setDocument(document.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        QVERIFY(loader.device()->work.type3Runs >= 1);
        QVERIFY2(loader.device()->work.type3Runs <= runsAtMost, qPrintable(QString::number(loader.device()->work.type3Runs)));
        bool sawText = false, pathAfter = false;
        for (const PdfShape& s : document.page(0)->model().shapes) {
            if (s.type == PdfShape::Text && s.renderMode == 0) {
                sawText = true;
                QCOMPARE(s.glyphIds[0], int('a') + 1);
            } else if (s.type != PdfShape::Text && sawText) {
                pathAfter = true;
            }
        }
        QVERIFY(sawText);
        QCOMPARE(pathAfter, pathAfterText);
    }
};

QTEST_MAIN(TstType3Window)
#include "tst_type3_window.moc"
