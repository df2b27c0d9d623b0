// Zero-length subpaths of strokes (MetaPost's drawdot, a move and a close, a
// zero-length curve) and dashes with round and square caps: every mark our
// page painter draws lies within a pixel of the mark pdftoppm draws, and none
// is drawn where pdftoppm draws none (square and butt caps on a zero-length
// subpath); the saved file, drawn by pdftoppm, shows the same marks. Fixture:
// tests/data/strokes/dots.pdf, one case per page (make.py says which). Dotted
// lines under squashed pens and thin dotted and dashed lines along an axis:
// tests/data/strokes/dotted-lines.pdf.
#include "render_compare.h"

#include <QtTest>

#include <cmath>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/strokes/dots.pdf");

// Within a pixel on each side.
QString sameMarks(const QImage& drawn, const QImage& expected)
{
    return sameDarkMarks(drawn, expected, 1);
}

const QString kDottedLines = QStringLiteral(QUILL_TEST_DATA "/strokes/dotted-lines.pdf");

// One line of a page of dotted-lines.pdf: upright at x = at or lying at
// y = at, from `from` to `to` (points, y up).
struct Line {
    bool upright;
    double at, from, to;
};

// Pages 2 and 3 of dotted-lines.pdf draw their lines here: an upright line
// and its lying twin off the pixel grid, then a pair on half points.
const Line kLines[] = {{true, 50, 20, 180}, {false, 100, 100, 260}, {true, 300.5, 20, 180}, {false, 40.5, 100, 260}};

// The marks along a line of a page rendered at `dpi` (gray ink summed across
// five pixels for each pixel step along it; a mark is a run of steps with
// more than a trace of ink) and all the ink there.
struct Along {
    int marks = 0;
    double ink = 0;
};

Along along(const QImage& image, int dpi, const Line& line)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const double s = dpi / 72.0;
    const int pageHeight = gray.height();
    const int across = line.upright ? int(line.at * s) : int(pageHeight - line.at * s);
    const int first = line.upright ? int(pageHeight - line.to * s) - 3 : int(line.from * s) - 3;
    const int last = line.upright ? int(pageHeight - line.from * s) + 3 : int(line.to * s) + 3;
    Along a;
    bool inMark = false;
    for (int step = first; step <= last; ++step) {
        int ink = 0;
        for (int k = across - 2; k <= across + 2; ++k) {
            const int x = line.upright ? k : step, y = line.upright ? step : k;
            if (x >= 0 && y >= 0 && x < gray.width() && y < gray.height())
                ink += 255 - gray.constScanLine(y)[x];
        }
        a.ink += ink;
        if (ink > 8 && !inMark)
            ++a.marks;
        inMark = ink > 8;
    }
    return a;
}

} // namespace

class TstStrokeDots : public QObject {
    Q_OBJECT

    QString m_saved;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/saved")));
        m_saved = QStringLiteral(QUILL_TEST_TMP "/dots-saved.pdf");
        QFile::remove(m_saved);
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kFixture, m_saved}, 300000);
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }

    void marksAsOtherReadersDrawThem_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        const char* cases[] = {"round caps, solid",       "round caps, dashed", "square caps, solid",
                               "square caps, dashed",     "butt caps",          "zero-length dashes, round caps",
                               "dashes with square caps", "dots among other subpaths"};
        for (int dpi : {72, 150}) {
            for (int page = 1; page <= 8; ++page)
                QTest::addRow("%s, %d dpi", cases[page - 1], dpi) << page << dpi;
        }
    }

    // The window's painter (as image export and print use it) against
    // pdftoppm, and pdftoppm on the saved file against pdftoppm on the
    // original.
    void marksAsOtherReadersDrawThem()
    {
        QFETCH(int, page);
        QFETCH(int, dpi);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP);
        const QImage expected = renderWithPdftoppm(kFixture, page, dpi, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFixture, page, dpi, scratch);
        const QString drawn = sameMarks(ours, expected);
        QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("window: ") + drawn));
        const QImage saved = renderWithPdftoppm(m_saved, page, dpi, scratch + QStringLiteral("/saved"));
        const QString kept = sameMarks(saved, expected);
        QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("saved: ") + kept));
    }

    void squashedPenDots_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("72 dpi") << 72;
        QTest::newRow("150 dpi") << 150;
    }

    // Zero-length dashes under a pen the page squashes
    // ("1 0 0 0.25 cm 6 w 1 J [0 15] 0 d"): flat dots of the pen's shape at
    // the pattern's pitch, nothing under butt caps, in the window and the
    // saved file. They were drawn as round dots at half the pitch.
    void squashedPenDots()
    {
        QFETCH(int, dpi);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP "/squashed");
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QString saved = scratch + QStringLiteral("/dotted-lines.pdf");
        QFile::remove(saved);
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kDottedLines, saved}, 300000);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QImage expected = renderWithPdftoppm(kDottedLines, 1, dpi, scratch);
        QCOMPARE(darkMarks(expected).size(), 20 + 13);   // the lying row and the upright one
        const QString drawn = sameMarks(renderWithInspect(QStringLiteral(QUILL_INSPECT), kDottedLines, 1, dpi, scratch), expected);
        QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("window: ") + drawn));
        const QString kept = sameMarks(renderWithPdftoppm(saved, 1, dpi, scratch + QStringLiteral("/saved")), expected);
        QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("saved: ") + kept));
    }

    void thinLinesAlongAxes_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        for (int dpi : {72, 96, 100, 120, 150}) {
            QTest::addRow("round dots, %d dpi", dpi) << 2 << dpi;
            QTest::addRow("butt dashes, %d dpi", dpi) << 3 << dpi;
        }
    }

    // Thin dotted and dashed lines along an axis at low zoom: as many marks
    // along each line as pdftoppm draws, in the window (the road PNG export
    // takes too) and from the saved file; an upright line with as much ink as
    // its lying twin, and dots with about the ink pdftoppm gives them. At 72
    // and 96 dpi upright dots were drawn as dashes of several pixels: half as
    // many marks and three to five times the ink.
    void thinLinesAlongAxes()
    {
        QFETCH(int, page);
        QFETCH(int, dpi);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP "/thin");
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QString saved = scratch + QStringLiteral("/dotted-lines.pdf");
        if (!QFile::exists(saved)) {
            const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kDottedLines, saved}, 300000);
            QVERIFY2(r.exitCode == 0, r.err.constData());
        }
        const QImage expected = renderWithPdftoppm(kDottedLines, page, dpi, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kDottedLines, page, dpi, scratch);
        const QImage again = renderWithPdftoppm(saved, page, dpi, scratch + QStringLiteral("/saved"));
        QVERIFY(!expected.isNull() && !ours.isNull() && !again.isNull());
        Along drawn[4];
        for (int i = 0; i < 4; ++i) {
            const Along theirs = along(expected, dpi, kLines[i]);
            drawn[i] = along(ours, dpi, kLines[i]);
            const QString where = QStringLiteral("line %1: ").arg(i + 1);
            QVERIFY2(theirs.marks > 20, qPrintable(where + QStringLiteral("pdftoppm drew %1 marks").arg(theirs.marks)));
            QVERIFY2(drawn[i].marks == theirs.marks,
                     qPrintable(where + QStringLiteral("window %1 marks, pdftoppm %2").arg(drawn[i].marks).arg(theirs.marks)));
            const int kept = along(again, dpi, kLines[i]).marks;
            QVERIFY2(kept == theirs.marks, qPrintable(where + QStringLiteral("saved %1 marks, pdftoppm %2").arg(kept).arg(theirs.marks)));
            // pdftoppm snaps thin butt dashes to whole pixels one way and not
            // the other, so the ink is held to its count for dots only.
            if (page == 2) {
                const double ratio = drawn[i].ink / theirs.ink;
                QVERIFY2(ratio > 0.7 && ratio < 1.4, qPrintable(where + QStringLiteral("ink %1 of pdftoppm's").arg(ratio)));
            }
        }
        for (int i = 0; i < 4; i += 2) {
            const double ratio = drawn[i].ink / drawn[i + 1].ink;
            QVERIFY2(ratio > 0.8 && ratio < 1.25, qPrintable(QStringLiteral("upright line %1 has %2 of its twin's ink").arg(i + 1).arg(ratio)));
        }
    }
};

QTEST_GUILESS_MAIN(TstStrokeDots)
#include "tst_stroke_dots.moc"
