// Images and stencils reaching the device: pixmaps of every kind as Qt
// images with their masks, where the Image object lands, how a group's
// alpha reaches the image, and where thin stencils land.
#include "DocPage.h"
#include "Document.h"
#include "SplashQPainter.h"

#include "ColorSpaceLoading.h"
#include "DeviceImages.h"
#include "ImageFixtures.h"
#include "OnePagePdf.h"
#include "QPDFParser.h"

#include "path.h"
#include "pixmap.h"

#include <QApplication>
#include <QBuffer>
#include <QtTest>

#include <cmath>
#include <cstring>

class TstDeviceImages : public QObject {
    Q_OBJECT

    // A 2 x 2 opaque white RGB image drawn under ctm on an A4 page, inside a
    // group of alpha `groupAlpha` when it is below 1.
    static PdfShape drawn(matrix ctm, float groupAlpha = 1.0f, bool stencil = false)
    {
        Document doc(nullptr, 800, 600, QString());
        doc.insertPage(595, 842, 0, 0, 595, 842, -1);
        SplashQPainter device;
        device.setDocument(doc.model());
        device.beginPage(595, 842, 0);
        device.clearObjects(0);
        if (groupAlpha < 1.0f)
            device.beginGroup(rect{0, 0, 595, 842}, 0, 0, 0, groupAlpha);
        pixmap* p = pixmap_create(stencil ? nullptr : colorspace_device_rgb, 2, 2);
        std::memset(p->samples, 255, size_t(4 * p->n));
        const float black[1] = {0.0f};
        if (stencil)
            device.fillImageMask(p, ctm, colorspace_device_gray, black, 1.0f);
        else
            device.fillImage(p, ctm, 1.0f);
        pixmap_release(p);
        if (groupAlpha < 1.0f)
            device.endGroup();
        device.endPage();
        const QList<PdfShape> shapes = doc.page(0)->model().shapes;
        return shapes.isEmpty() ? PdfShape() : shapes.first();
    }

    static pixmap* filled(colorspace* cs, int w, int h, std::initializer_list<int> bytes)
    {
        pixmap* p = pixmap_create(cs, w, h);
        int i = 0;
        for (int b : bytes)
            p->samples[i++] = (unsigned char)b;
        return p;
    }

private slots:
    // Kinds converted to RGB before they become images keep their mask: an
    // all-zero soft mask leaves every pixel transparent, as for RGB itself.
    void convertedKindsKeepTheirMask_data()
    {
        QTest::addColumn<QByteArray>("space");
        QTest::addColumn<int>("bpc");
        QTest::newRow("RGB") << QByteArray("/DeviceRGB") << 8;
        QTest::newRow("CMYK") << QByteArray("/DeviceCMYK") << 8;
        QTest::newRow("Indexed") << QByteArray("[/Indexed /DeviceRGB 1 <ff000000ff00>]") << 8;
        QTest::newRow("Separation") << QByteArray("[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 /C0 [0 0 0 0] /C1 [0 0 0 1] >>]") << 8;
        QTest::newRow("4-bit gray") << QByteArray("/DeviceGray") << 4;
    }

    void convertedKindsKeepTheirMask()
    {
        QFETCH(QByteArray, space);
        QFETCH(int, bpc);
        PdfObject* object = space.startsWith('[') ? parsePdf(space) : new PdfName(QString::fromLatin1(space.mid(1)));
        colorspace* cs = nullptr;
        QCOMPARE(load_colorspace_object(nullptr, &cs, object), 0);
        delete object;
        pixmap* p = pixmap_create(cs, 2, 2);
        colorspace_release(cs);
        std::memset(p->samples, 255, size_t(4 * p->n));
        p->source_bpc = bpc;
        p->mask = pixmap_create(nullptr, 2, 2);
        std::memset(p->mask->samples, 0, 4);
        bool visible = false;
        QImage img = pixmapToQImage(p, &visible, 255);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(qAlpha(img.pixel(i % 2, i / 2)), 0);
        // Without the mask the same pixmap is opaque.
        pixmap_release(p->mask);
        p->mask = nullptr;
        img = pixmapToQImage(p, &visible, 255);
        QCOMPARE(qAlpha(img.pixel(1, 1)), 255);
        pixmap_release(p);
    }

    // One-bit samples keep the one-bit look only when black and white and
    // opaque: a palette colour or a keyed pixel keeps its colour or alpha.
    void oneBitLookNeedsBlackAndWhite()
    {
        pixmap* red = filled(colorspace_device_rgb, 2, 1, {255, 0, 0, 255, 0, 0, 0, 255});
        red->source_bpc = 1;
        bool visible = false;
        QImage img = pixmapToQImage(red, &visible, 255);
        QCOMPARE(img.pixel(0, 0), qRgba(255, 0, 0, 255));
        pixmap_release(red);
        pixmap* keyed = filled(colorspace_device_gray, 2, 1, {0, 0, 255, 255});
        keyed->source_bpc = 1;
        img = pixmapToQImage(keyed, &visible, 255);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        QCOMPARE(img.pixel(1, 0), qRgba(255, 255, 255, 255));
        pixmap_release(keyed);
    }

    void placedAtTheUnitSquare()
    {
        const PdfShape s = drawn(matrix{200, 0, 0, 100, 50, 600});
        QCOMPARE(s.type, PdfShape::Image);
        QCOMPARE(s.unzoomedRect, QRectF(50, 142, 200, 100));
        QCOMPARE(qAlpha(s.image.pixel(0, 0)), 255);
    }

    // A group of alpha 0.5 gives its images half their alpha, as it does
    // its paths.
    void groupAlphaReachesImages()
    {
        const PdfShape s = drawn(matrix{200, 0, 0, 100, 50, 600}, 0.5f);
        QCOMPARE(s.type, PdfShape::Image);
        QCOMPARE(qAlpha(s.image.pixel(0, 0)), 127);
    }

    // A photograph drawn at a tenth of its size is decoded once and keeps
    // every pixel; the object keeps the file's stream for the save, bound to
    // the picture it holds.
    void imageDrawnSmallerDecodedOnce()
    {
        QImage photo(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(photo.save(&buffer, "JPEG", 90));
        const QString file = writePdfObjects(QStringLiteral("photo.pdf"), {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 5 0 R >> >> "
            "/Contents 4 0 R >>",
            pdfStreamObject("", "q 40 0 0 30 10 10 cm /Im Do Q\n"),
            pdfStreamObject("/Type /XObject /Subtype /Image /Width 400 /Height 300 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8 /Filter /DCTDecode", jpeg),
        });
        Document document(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(document.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        QCOMPARE(int(loader.device()->work.imagesDecoded), 1);
        const QList<PdfShape>& shapes = document.page(0)->model().shapes;
        QCOMPARE(shapes.size(), 1);
        const PdfShape& s = shapes.first();
        QCOMPARE(s.image.size(), QSize(400, 300));
        QCOMPARE(s.unzoomedRect, QRectF(10, 160, 40, 30));
        QVERIFY(s.original);
        QCOMPARE(s.originalImage(), s.original.get());
    }

    // A soft-masked group over the whole page, drawn in pixels, becomes a
    // picture of what was drawn in it, not of the page; one in which nothing
    // was drawn makes no object.
    void groupPictureCoversItsDrawing_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::newRow("a rectangle drawn") << true;
        QTest::newRow("nothing drawn") << false;
    }

    void groupPictureCoversItsDrawing()
    {
        QFETCH(bool, drawn);
        Document doc(nullptr, 800, 600, QString());
        doc.insertPage(595, 842, 0, 0, 595, 842, -1);
        SplashQPainter device;
        device.setDocument(doc.model());
        device.beginPage(595, 842, 0);
        device.clearObjects(0);
        const rect page{0, 0, 595, 842};
        path* whole = path_create();
        path_rect(whole, 0, 0, 595, 842);
        const float black[1] = {0.0f};
        // An alpha mask showing the whole page.
        device.beginMask(page, 0, colorspace_device_gray, black);
        device.fillPath(whole, 0, matrix_identity, colorspace_device_gray, black, 1.0f);
        device.endMask();
        device.beginGroup(page, 1, 0, 0, 1.0f);
        if (drawn) {
            path* p = path_create();
            path_rect(p, 100, 500, 140, 520);
            const float red[3] = {1.0f, 0.0f, 0.0f};
            device.fillPath(p, 0, matrix_identity, colorspace_device_rgb, red, 1.0f);
            path_release(p);
        }
        device.endGroup();
        device.popClip();
        path_release(whole);
        device.endPage();
        const QList<PdfShape> shapes = doc.page(0)->model().shapes;
        if (!drawn) {
            QVERIFY(shapes.isEmpty());
            return;
        }
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes.first().type, PdfShape::Image);
        QCOMPARE(shapes.first().image.size(), QSize(40, 20));
        QCOMPARE(shapes.first().unzoomedRect, QRectF(100, 322, 40, 20));
        QCOMPARE(shapes.first().image.pixel(20, 10), qRgb(255, 0, 0));
    }

    // A stencil thinner than a page unit keeps its place, its size and its
    // own pixels: whole pixels are the painter's business, at the zoom shown.
    void thinStencilKeepsItsPlaceAndPixels()
    {
        const PdfShape s = drawn(matrix{0.4f, 0, 0, 10.7f, 50, 600}, 1.0f, true);
        QCOMPARE(s.type, PdfShape::Image);
        QVERIFY(s.isMask);
        const QRectF r = s.unzoomedRect;   // single precision on the way
        QVERIFY2(std::abs(r.x() - 50) < 1e-3 && std::abs(r.y() - (842 - 610.7)) < 1e-3
                     && std::abs(r.width() - 0.4) < 1e-3 && std::abs(r.height() - 10.7) < 1e-3,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QCOMPARE(s.image.size(), QSize(2, 2));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TstDeviceImages t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_device_images.moc"
