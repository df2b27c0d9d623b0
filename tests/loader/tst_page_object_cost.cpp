// What a page's path objects cost in memory, against the figure the
// page-object bound is set from (bounds::kPageObjectBytes): a page of many
// small fills, of a plot's form markers (a fill and a stroke each) and of
// short strokes is loaded whole, and the heap the page's objects hold once
// the loader is gone, and again once the page has been painted, stays
// within that figure per object. A record grown past it would let a page at
// the bound take more memory than the bound allows for; painting kept a
// second copy of every outline with its path.
#include "DocumentModel.h"
#include "OnePagePdf.h"
#include "PageModel.h"
#include "PagePaint.h"
#include "QPDFParser.h"
#include "input_bounds.h"

#include <QtTest>

#include <malloc.h>

namespace {

// Heap in use on the main arena (the loads below run on this thread),
// large blocks mapped by themselves (an object list) included.
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

QByteArray num(double v)
{
    return QByteArray::number(v, 'f', 2);
}

} // namespace

class TstPageObjectCost : public QObject {
    Q_OBJECT
private slots:
    void objectsWithinTheirCost_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("perUnit");
        QTest::newRow("small fills in eight colours") << QStringLiteral("squares") << 1;
        QTest::newRow("form markers, filled and stroked") << QStringLiteral("markers") << 2;
        QTest::newRow("short strokes") << QStringLiteral("strokes") << 1;
    }

    void objectsWithinTheirCost()
    {
        QFETCH(QString, kind);
        QFETCH(int, perUnit);
        const int units = 20000;
        QByteArray content;
        QByteArray resources = "<< >>";
        QList<QByteArray> extra;
        for (int i = 0; i < units; ++i) {
            const double x = 10 + (i % 200) * 2.9, y = 10 + (i / 200) * 4.1;
            if (kind == QLatin1String("squares")) {
                if (i % (units / 8) == 0)
                    content += num((i / (units / 8)) / 8.0) + " 0.4 0.7 rg\n";
                content += num(x) + ' ' + num(y) + " 1.2 1.2 re f\n";
            } else if (kind == QLatin1String("markers")) {
                content += "q 1 0 0 1 " + num(x) + ' ' + num(y) + " cm /M0 Do Q\n";
            } else {
                content += num(x) + ' ' + num(y) + " m " + num(x + 2) + ' ' + num(y + 3) + " l S\n";
            }
        }
        if (kind == QLatin1String("markers")) {
            resources = "<< /XObject << /M0 5 0 R >> >>";
            extra << pdfStreamObject("/Type /XObject /Subtype /Form /BBox [-2 -2 2 2]",
                                     "0 -1.5 m 0.83 -1.5 1.5 -0.83 1.5 0 c 1.5 0.83 0.83 1.5 0 1.5 c "
                                     "-0.83 1.5 -1.5 0.83 -1.5 0 c -1.5 -0.83 -0.83 -1.5 0 -1.5 c h B");
        }
        const QString file = writePdfObjects(kind + QStringLiteral(".pdf"),
                                             QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                                                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] "
                                                               "/Resources " + resources + " /Contents 4 0 R >>",
                                                               pdfStreamObject("", content)}
                                                 + extra);
        DocumentModel model;
        const qint64 before = heapInUse();
        {
            QPDFParser loader(nullptr, 0);
            loader.setDocument(&model);
            QCOMPARE(loader.open(file, QString()), 0);
            loader.loadPages();
        }
        model.updatePage(0);   // the objects handed over, when the loop did not place them
        PageModel* page = model.pageModel(0);
        QVERIFY(page);
        QVERIFY(!page->objectsCutShort);
        QCOMPARE(int(page->shapes.size()), units * perUnit);
        const qint64 loaded = (heapInUse() - before) / page->shapes.size();
        QVERIFY(!renderPageAtZoom(*page, 1.0, PagePaintSettings()).isNull());
        const qint64 painted = (heapInUse() - before) / page->shapes.size();
        qInfo("%s: %lld bytes per object loaded, %lld painted", qPrintable(kind), loaded, painted);
        for (const qint64 perObject : {loaded, painted})
            QVERIFY2(perObject <= bounds::kPageObjectBytes,
                     qPrintable(QStringLiteral("%1 bytes per object loaded, %2 painted; the bound counts %3")
                                    .arg(loaded)
                                    .arg(painted)
                                    .arg(bounds::kPageObjectBytes)));
    }
};

QTEST_MAIN(TstPageObjectCost)
#include "tst_page_object_cost.moc"
