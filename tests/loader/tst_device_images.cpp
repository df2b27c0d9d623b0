// Images and stencils reaching the device: pixmaps of every kind as Qt
// images with their masks, where the Image object lands, how a group's
// alpha reaches the image, and the whole-pixel size of thin stencils.
#include "DocPage.h"
#include "Document.h"
#include "SplashQPainter.h"

#include "ColorSpaceLoading.h"
#include "DeviceImages.h"
#include "ImageFixtures.h"

#include "pixmap.h"

#include <QApplication>
#include <QtTest>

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

    void thinStencilGetsWholePixels()
    {
        const PdfShape s = drawn(matrix{0.4f, 0, 0, 10.7f, 50, 600}, 1.0f, true);
        QCOMPARE(s.type, PdfShape::Image);
        QVERIFY(s.isMask);
        QCOMPARE(s.unzoomedRect.width(), 1.0);
        QCOMPARE(s.unzoomedRect.height(), 10.0);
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
