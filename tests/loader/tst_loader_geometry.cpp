// Page geometry of opened pages: the visible (crop) rectangle of each page is
// the crop box turned the same way as the page's objects, so an object drawn
// inside the crop box lies inside the visible rectangle for every rotation.
#include "DocPage.h"
#include "Document.h"
#include "OnePagePdf.h"
#include "QPDFParser.h"

#include <QtTest>

class TstLoaderGeometry : public QObject {
    Q_OBJECT
private slots:
    void cropRectangle_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QRectF>("crop");   // left, top, right, bottom as a rectangle
        // MediaBox 300 x 200, CropBox x 10..110, y 20..70: the filled square
        // covers the crop box exactly.
        QTest::newRow("0") << 0 << QRectF(QPointF(10, 130), QPointF(110, 180));
        QTest::newRow("90") << 90 << QRectF(QPointF(20, 10), QPointF(70, 110));
        QTest::newRow("180") << 180 << QRectF(QPointF(190, 20), QPointF(290, 70));
        QTest::newRow("270") << 270 << QRectF(QPointF(130, 190), QPointF(180, 290));
    }

    void cropRectangle()
    {
        QFETCH(int, rotate);
        QFETCH(QRectF, crop);
        const QString file = writeOnePagePdf(QString("crop-%1.pdf").arg(rotate),
                                             "/MediaBox [0 0 300 200] /CropBox [10 20 110 70] /Rotate "
                                                 + QByteArray::number(rotate),
                                             "10 20 100 50 re f");
        Document doc(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        const page_margin_t m = doc.page(0)->model().marginBox;
        QCOMPARE(QRectF(QPointF(m.left, m.top), QPointF(m.right, m.bottom)), crop);
        loader.loadPages();
        QCOMPARE(doc.page(0)->model().shapes.size(), 1);
        QCOMPARE(doc.page(0)->model().shapes[0].unzoomedPath.boundingRect(), crop);
    }

    // Without a crop box (or with one of zeros) the page is cropped to its
    // MediaBox.
    void cropDefaultsToMediaBox_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::newRow("absent") << QByteArray("/MediaBox [0 0 300 200]");
        QTest::newRow("zeros") << QByteArray("/MediaBox [0 0 300 200] /CropBox [0 0 0 0]");
    }

    void cropDefaultsToMediaBox()
    {
        QFETCH(QByteArray, entries);
        const QString file = writeOnePagePdf(QString("nocrop-%1.pdf").arg(QTest::currentDataTag()), entries, "");
        Document doc(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        const page_margin_t m = doc.page(0)->model().marginBox;
        QCOMPARE(QRectF(QPointF(m.left, m.top), QPointF(m.right, m.bottom)), QRectF(0, 0, 300, 200));
    }
};

QTEST_MAIN(TstLoaderGeometry)
#include "tst_loader_geometry.moc"
