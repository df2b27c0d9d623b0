// A style change on the page data alone: it reaches the chosen objects (the
// selected ones and the current one) that accept it, records each as it was
// for one undo step, and reports the rectangles a view repaints.

#include "PageModel.h"

#include <QtTest>

namespace {

PdfShape object(PdfShape::Type type, const QRectF& rect)
{
    PdfShape s(type, Qt::black, QString(), rect);
    s.setRect(rect);
    return s;
}

// Widens an object by 10 units; the text at `refusing` declines.
struct Widen {
    QRectF refusing;
    bool operator()(const PdfShape& s, PdfShape* target) const
    {
        if (!target)
            return s.rect != refusing;
        target->setRect(s.rect.adjusted(0, 0, 10, 0));
        return true;
    }
};

} // namespace

class TestPageRestyle : public QObject {
    Q_OBJECT
private slots:
    void restyleObjects_data()
    {
        QTest::addColumn<bool>("textOnly");
        QTest::addColumn<int>("current");
        QTest::addColumn<QVector<int>>("changed");
        // 0 text selected, 1 path selected, 2 image current or not chosen,
        // 3 text selected that refuses, 4 text not chosen.
        QTest::newRow("every kind, image current") << false << 2 << QVector<int>({0, 1, 2});
        QTest::newRow("every kind, none current") << false << -1 << QVector<int>({0, 1});
        QTest::newRow("text only") << true << 2 << QVector<int>({0});
    }
    void restyleObjects()
    {
        QFETCH(bool, textOnly);
        QFETCH(int, current);
        QFETCH(QVector<int>, changed);
        PageModel page(612, 792);
        const QList<QRectF> rects = {QRectF(0, 0, 20, 10), QRectF(30, 0, 20, 10), QRectF(60, 0, 20, 10),
                                     QRectF(90, 0, 20, 10), QRectF(120, 0, 20, 10)};
        const PdfShape::Type kinds[] = {PdfShape::Text, PdfShape::Path, PdfShape::Image, PdfShape::Text,
                                        PdfShape::Text};
        for (int i = 0; i < rects.size(); ++i) {
            PdfShape s = object(kinds[i], rects[i]);
            s.selected = i == 0 || i == 1 || i == 3;
            page.appendObject(s);
        }
        page.undoRecord.append(4, page.shapes[4], false); // a stale record is dropped
        const QList<PdfShape> before = page.shapes;

        const QVector<QRectF> repaint = page.restyleObjects(current, textOnly, Widen{rects[3]});

        QCOMPARE(page.undoRecord.indices, changed);
        QVector<QRectF> expected;
        for (int i = 0; i < page.shapes.size(); ++i) {
            const bool isChanged = changed.contains(i);
            QCOMPARE(page.shapes[i].rect, isChanged ? rects[i].adjusted(0, 0, 10, 0) : rects[i]);
            if (isChanged)
                expected << rects[i] << page.shapes[i].rect;
        }
        QCOMPARE(repaint, expected);
        // The record holds the objects as they were.
        for (int k = 0; k < changed.size(); ++k)
            QCOMPARE(page.undoRecord.shapes[k].rect, before[changed[k]].rect);
    }
};

QTEST_GUILESS_MAIN(TestPageRestyle)
#include "tst_page_restyle.moc"
