// Text runs are drawn whole whatever their direction: tests/data/text/turned.pdf
// (made by make_text_fixtures.py there) holds one label at 0, 90, 180, 270 and
// 45 degrees and a typewriter listing whose lines end in "..." and ";".
// Each run, painted by `quillmark-inspect render`, must cover what `pdftoppm`
// covers: the same ink box and about the same ink in every small cell, so
// that neither a glyph far from the run's start nor one reaching left of or
// above its origin is cut by the run's own box.
#include "render_compare.h"

#include <QtTest>

namespace {

struct Ink {
    QRect box;      // the box of the pixels darker than mid gray
};

// The pixels of `pdfArea` (points, y up) on a page `pageHeight` points high
// rendered at `dpi`.
QRect pixelArea(const QRectF& pdfArea, double pageHeight, int dpi)
{
    const double k = dpi / 72.0;
    return QRectF(pdfArea.x() * k, (pageHeight - pdfArea.bottom()) * k, pdfArea.width() * k, pdfArea.height() * k)
        .toAlignedRect();
}

Ink inkIn(const QImage& page, const QRect& area)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    Ink ink;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (row[x] >= 128)
                continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 >= 0)
        ink.box = QRect(QPoint(x0, y0), QPoint(x1, y1));
    return ink;
}

// The ink of each cell of `cell` pixels square inside `area` (pixels), in
// pixels' worth of full ink: light edges of a glyph count for what they are.
QList<double> cellInk(const QImage& page, const QRect& area, int cell)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    QList<double> cells;
    for (int cy = area.top(); cy <= area.bottom(); cy += cell) {
        for (int cx = area.left(); cx <= area.right(); cx += cell) {
            double ink = 0;
            for (int y = cy; y < std::min(cy + cell, area.bottom() + 1); ++y)
                for (int x = cx; x < std::min(cx + cell, area.right() + 1); ++x)
                    ink += (255 - gray.constScanLine(y)[x]) / 255.0;
            cells << ink;
        }
    }
    return cells;
}

QString describe(const Ink& i)
{
    return QStringLiteral("%1,%2 %3x%4").arg(i.box.x()).arg(i.box.y()).arg(i.box.width()).arg(i.box.height());
}

} // namespace

class TstTextDrawnWhole : public QObject {
    Q_OBJECT

private slots:
    void runMatchesPoppler_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRectF>("area");   // points, y up, holding one run and nothing else
        QTest::newRow("upright") << 72 << QRectF(20, 355, 100, 35);
        QTest::newRow("quarter turn") << 72 << QRectF(35, 30, 35, 100);
        QTest::newRow("quarter turn, 300%") << 216 << QRectF(35, 30, 35, 100);
        QTest::newRow("half turn") << 72 << QRectF(280, 280, 100, 30);
        QTest::newRow("three quarter turn") << 72 << QRectF(330, 160, 35, 100);
        QTest::newRow("three quarter turn, 300%") << 216 << QRectF(330, 160, 35, 100);
        QTest::newRow("45 degrees") << 72 << QRectF(105, 140, 100, 90);
        QTest::newRow("45 degrees, 300%") << 216 << QRectF(105, 140, 100, 90);
        QTest::newRow("listing ending in dots, 300%") << 216 << QRectF(90, 60, 110, 35);
    }
    void runMatchesPoppler()
    {
        QFETCH(int, dpi);
        QFETCH(QRectF, area);
        const QString file = QStringLiteral(QUILL_TEST_DATA "/text/turned.pdf");
        const QString scratch = QStringLiteral(QUILL_TEST_TMP);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, dpi, scratch);
        const QImage theirs = renderWithPdftoppm(file, 1, dpi, scratch);
        QVERIFY(!ours.isNull() && !theirs.isNull());
        const QRect pixels = pixelArea(area, 400, dpi).intersected(ours.rect()).intersected(theirs.rect());
        const Ink a = inkIn(ours, pixels), t = inkIn(theirs, pixels);
        QVERIFY2(!t.box.isNull(), "the reference draws nothing there");
        const QString what = describe(a) + QStringLiteral(" vs ") + describe(t);
        QVERIFY2(!a.box.isNull(), qPrintable(what));
        QVERIFY2(qAbs(a.box.left() - t.box.left()) <= 1 && qAbs(a.box.right() - t.box.right()) <= 1
                     && qAbs(a.box.top() - t.box.top()) <= 1 && qAbs(a.box.bottom() - t.box.bottom()) <= 1,
                 qPrintable(what));
        // A glyph cut in the middle of the run, or a dot cut in half, leaves
        // the box almost as it is but takes ink from its cell: cells of a
        // sixth of a line's height hold within a twelfth of their area of
        // each other's ink.
        const int cell = dpi / 24;
        const QList<double> ca = cellInk(ours, pixels, cell), ct = cellInk(theirs, pixels, cell);
        for (qsizetype i = 0; i < ct.size(); ++i)
            QVERIFY2(qAbs(ca[i] - ct[i]) <= cell * cell / 12.0,
                     qPrintable(QStringLiteral("cell %1: ink %2 vs %3").arg(i).arg(ca[i]).arg(ct[i])));
    }
};

QTEST_MAIN(TstTextDrawnWhole)
#include "tst_text_drawn_whole.moc"
