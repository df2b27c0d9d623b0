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

// The pixels of `pdfArea` (points, y up) on a page `pageHeight` points high
// rendered at `dpi`.
QRect pixelArea(const QRectF& pdfArea, double pageHeight, int dpi)
{
    const double k = dpi / 72.0;
    return QRectF(pdfArea.x() * k, (pageHeight - pdfArea.bottom()) * k, pdfArea.width() * k, pdfArea.height() * k)
        .toAlignedRect();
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

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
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
        const QRect a = darkBox(ours, pixels), t = darkBox(theirs, pixels);
        QVERIFY2(!t.isNull(), "the reference draws nothing there");
        const QString what = describe(a) + QStringLiteral(" vs ") + describe(t);
        QVERIFY2(!a.isNull(), qPrintable(what));
        QVERIFY2(qAbs(a.left() - t.left()) <= 1 && qAbs(a.right() - t.right()) <= 1
                     && qAbs(a.top() - t.top()) <= 1 && qAbs(a.bottom() - t.bottom()) <= 1,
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
