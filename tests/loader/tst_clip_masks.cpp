// Pages drawn under clips that are not rectangles (tests/data/clips, made by
// make.sh there) paint exactly the pictures committed beside them, which
// were painted when every such clip was rasterised into a mask as soon as it
// was set: making the mask only when something is drawn in pixels under the
// clip (a shading, a stencil, a group, a soft mask) changes no pixel.
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

class TstClipMasks : public QObject {
    Q_OBJECT
private slots:
    void samePixelsAsEagerMasks_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("vector only: diamond, even-odd star, circle") << 1;
        QTest::newRow("shadings inside") << 2;
        QTest::newRow("stencils inside") << 3;
        QTest::newRow("nested, with a rectangle between") << 4;
        QTest::newRow("group and soft mask inside") << 5;
        QTest::newRow("clips meeting in a sliver") << 6;
    }

    void samePixelsAsEagerMasks()
    {
        QFETCH(int, page);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString dir = QStringLiteral(QUILL_TEST_DATA "/clips/");
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), dir + QStringLiteral("clips.pdf"), page,
                                              72, scratch.path())
                                .convertToFormat(QImage::Format_ARGB32);
        const QImage expected =
            QImage(dir + QStringLiteral("clips-p%1.png").arg(page)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!ours.isNull());
        QVERIFY(!expected.isNull());
        QCOMPARE(ours.size(), expected.size());
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < ours.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < ours.width(); ++x) {
                if (a[x] == b[x])
                    continue;
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at %2, %3")
                                                .arg(differing).arg(first.x()).arg(first.y())));
    }
};

QTEST_GUILESS_MAIN(TstClipMasks)
#include "tst_clip_masks.moc"
