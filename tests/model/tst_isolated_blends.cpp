// Blend modes inside an isolated transparency group act on the group's own
// drawing: two overlapping fills under /BM Screen or Multiply read as
// pdftoppm reads them, in the window and in the saved file, and text the
// group shows after them stays over them (tests/data/opacity, make.py,
// blends.pdf). Drawn as objects, the second fill covered the first (the
// overlap in Normal).
#include "render_compare.h"

#include <QColor>
#include <QDir>
#include <QtTest>

namespace {

const QString kBlends = QStringLiteral(QUILL_TEST_DATA "/opacity/blends.pdf");

// The darkest gray in the box (pixels) of a rendering.
int darkestIn(const QImage& page, const QRect& box)
{
    int best = 255;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            best = std::min(best, qGray(page.pixel(x, y)));
    return best;
}

} // namespace

class TstIsolatedBlends : public QObject {
    Q_OBJECT
private slots:
    void blendsWithinTheGroup_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Screen") << 1;
        QTest::newRow("Multiply") << 2;
        QTest::newRow("Screen, text over the overlap") << 3;
    }

    // The overlap (its middle away from the text) and one fill alone, and
    // on the text's page the darkest gray where the text is.
    void blendsWithinTheGroup()
    {
        QFETCH(int, page);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP "/%1").arg(page);
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QImage theirs = renderWithPdftoppm(kBlends, page, 72, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kBlends, page, 72, scratch);
        const QString saved = scratch + QStringLiteral("/saved.pdf");
        QFile::remove(saved);
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kBlends, saved});
        QVERIFY2(save.exitCode == 0, save.err.constData());
        const QImage again = renderWithPdftoppm(saved, page, 72, scratch + QStringLiteral("/saved"));
        QVERIFY(!theirs.isNull() && !ours.isNull() && !again.isNull());
        for (const QPoint at : {QPoint(115, 85), QPoint(40, 160)}) {
            const QRgb expected = theirs.pixel(at);
            QVERIFY2(nearRgb(ours.pixel(at), expected),
                     qPrintable(QStringLiteral("window %1, pdftoppm %2").arg(rgbText(ours.pixel(at)), rgbText(expected))));
            QVERIFY2(nearRgb(again.pixel(at), expected),
                     qPrintable(QStringLiteral("saved %1, pdftoppm %2").arg(rgbText(again.pixel(at)), rgbText(expected))));
        }
        if (page == 3) {
            const QRect text(86, 70, 30, 50);
            QCOMPARE(darkestIn(ours, text), darkestIn(theirs, text));
            QCOMPARE(darkestIn(again, text), darkestIn(theirs, text));
        }
    }
};

QTEST_GUILESS_MAIN(TstIsolatedBlends)
#include "tst_isolated_blends.moc"
