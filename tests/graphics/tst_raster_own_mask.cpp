// An image's own mask folded into its alpha before it is drawn into pixels:
// every channel of a premultiplied pixel scales with the mask byte, a mask
// and image of different sizes meet at the larger size with the mask kept
// where it was, and pixmaps that cannot be folded are refused rather than
// read past their samples.

#include "pixmap.h"
#include "raster/pixmap_own_mask.h"
#include "raster_test_pixmaps.h"

#include <QtTest>

#include <initializer_list>

namespace {

// A one-channel mask of w x h whose bytes are `values`, row by row.
pixmap* maskOf(int w, int h, std::initializer_list<int> values)
{
    pixmap* m = pixmap_create(nullptr, w, h);
    int i = 0;
    for (int v : values)
        m->samples[i++] = (unsigned char)v;
    return m;
}

} // namespace

class TestRasterOwnMask : public QObject {
    Q_OBJECT
private slots:
    void scalesEveryChannel_data()
    {
        QTest::addColumn<int>("maskByte");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("opaque mask keeps the pixel") << 255 << QByteArray("200 100 50 255") << QByteArray("200 100 50 255");
        QTest::newRow("clear mask hides it") << 0 << QByteArray("200 100 50 255") << QByteArray("0 0 0 0");
        // Colour and alpha alike, so the pixel stays premultiplied.
        QTest::newRow("half mask") << 128 << QByteArray("200 100 50 255") << QByteArray("100 50 25 128");
        QTest::newRow("half mask over half alpha") << 128 << QByteArray("100 50 24 128") << QByteArray("50 25 12 64");
        QTest::newRow("colour-keyed pixel stays clear") << 255 << QByteArray("0 0 0 0") << QByteArray("0 0 0 0");
    }

    void scalesEveryChannel()
    {
        QFETCH(int, maskByte);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QList<QByteArray> parts = before.split(' ');
        pixmap* image = filled(colorspace_device_rgb, 3, 4, 2, 1,
                               {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()});
        image->mask = maskOf(2, 1, {255, maskByte});
        pixmap* out = pixmap_apply_own_mask(image);
        QVERIFY(out);
        QCOMPARE(out->mask, nullptr);
        QCOMPARE(out->n, 4);
        QCOMPARE(out->x, 3);
        QCOMPARE(out->y, 4);
        QCOMPARE(pixel(out, 3, 4), before);
        QCOMPARE(pixel(out, 4, 4), after);
        pixmap_release(out);
        pixmap_release(image);
    }

    // The larger of the two sizes wins; the image is stretched under a finer
    // mask, a coarser mask is stretched over the image, and either way the
    // covered side stays shown and the masked side hidden.
    void meetsAtTheLargerSize_data()
    {
        QTest::addColumn<int>("imageW");
        QTest::addColumn<int>("imageH");
        QTest::addColumn<int>("maskW");
        QTest::addColumn<int>("maskH");
        QTest::newRow("mask finer") << 2 << 2 << 8 << 4;
        QTest::newRow("mask coarser") << 8 << 4 << 2 << 2;
        QTest::newRow("finer one way each") << 8 << 2 << 2 << 4;
    }

    void meetsAtTheLargerSize()
    {
        QFETCH(int, imageW);
        QFETCH(int, imageH);
        QFETCH(int, maskW);
        QFETCH(int, maskH);
        pixmap* image = filled(colorspace_device_gray, 0, 0, imageW, imageH, {90, 255});
        // Shown over the left half, hidden over the right.
        pixmap* mask = pixmap_create(nullptr, maskW, maskH);
        for (int y = 0; y < maskH; ++y)
            for (int x = 0; x < maskW; ++x)
                mask->samples[y * maskW + x] = x < maskW / 2 ? 255 : 0;
        image->mask = mask;
        pixmap* out = pixmap_apply_own_mask(image);
        QVERIFY(out);
        QCOMPARE(out->w, qMax(imageW, maskW));
        QCOMPARE(out->h, qMax(imageH, maskH));
        for (int y = 0; y < out->h; ++y) {
            QCOMPARE(pixel(out, 0, y), QByteArray("90 255"));
            QCOMPARE(pixel(out, out->w - 1, y), QByteArray("0 0"));
        }
        pixmap_release(out);
        pixmap_release(image);
    }

    // Nothing to fold, or channels that do not match their colour space
    // (the stretching would read and write the wrong number of bytes).
    void refusesWhatItCannotFold()
    {
        pixmap* plain = filled(colorspace_device_rgb, 0, 0, 2, 2, {1, 2, 3, 255});
        QCOMPARE(pixmap_apply_own_mask(plain), nullptr);

        // One byte a pixel that still names a gray space.
        pixmap* oneByte = pixmap_create(nullptr, 2, 2);
        oneByte->colorspace = colorspace_device_gray;
        oneByte->mask = maskOf(4, 4, {});
        pixmap_clear(oneByte->mask);
        QCOMPARE(pixmap_apply_own_mask(oneByte), nullptr);
        oneByte->colorspace = nullptr;

        // A mask of two bytes a pixel without a colour space, of another size.
        pixmap* wideMask = pixmap_create(colorspace_device_gray, 4, 4);
        pixmap_clear(wideMask);
        wideMask->colorspace = nullptr;
        plain->mask = wideMask;
        QCOMPARE(pixmap_apply_own_mask(plain), nullptr);

        pixmap_release(oneByte);
        pixmap_release(plain);
    }
};

QTEST_APPLESS_MAIN(TestRasterOwnMask)
#include "tst_raster_own_mask.moc"
