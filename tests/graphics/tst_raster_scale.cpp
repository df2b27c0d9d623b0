// Image resampling: sizes, placement, mirroring, partial edges, grid fitting
// and the work-area bounds.

#include "pixmap.h"
#include "raster/pixmap_scale.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Resamples small generated images with pixmap_scale and pixmap_scale_gridfit and checks the size,
// origin and bytes of the result. Sources come from a function of column and row, or from bytes
// written directly, so the expected output can be worked out by hand. The x, y, width and height
// passed in are floats and may be fractional or negative, while the result carries whole-pixel
// bounds. A null result means the request was refused; otherwise the caller owns the new pixmap
// and releases it along with the source.
pixmap* grayImage(int w, int h, int (*value)(int x, int y))
{
    pixmap* p = pixmap_create(colorspace_device_gray, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p->samples[2 * (y * w + x)] = (unsigned char)value(x, y);
            p->samples[2 * (y * w + x) + 1] = 255;
        }
    return p;
}

// Unlike page coordinates, x and y here count from the pixmap's first sample and ignore its
// origin. Both readers assume two bytes a pixel, gray then alpha.
int gray(const pixmap* p, int x, int y) { return p->samples[2 * (y * p->w + x)]; }
int alpha(const pixmap* p, int x, int y) { return p->samples[2 * (y * p->w + x) + 1]; }

} // namespace

class TestRasterScale : public QObject {
    Q_OBJECT
private slots:
    void onePixelToFour();
    void sameSizeReproduces();
    void mirroring_data();
    void mirroring();
    void partialEdgesAndGridFit();
    void reduction();
    void degenerate_data();
    void degenerate();
};

void TestRasterScale::onePixelToFour()
{
    pixmap* src = pixmap_create(colorspace_device_rgb, 1, 1);
    const unsigned char px[4] = {12, 140, 250, 255};
    std::memcpy(src->samples, px, 4);
    pixmap* out = pixmap_scale(src, 0, 0, 4, 4);
    QVERIFY(out);
    QCOMPARE(out->w, 4);
    QCOMPARE(out->h, 4);
    QCOMPARE(out->x, 0);
    QCOMPARE(out->y, 0);
    // Every output pixel must match byte for byte, alpha included, so filter weights have to add
    // up to exactly one even where neighbours are missing at the border.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(std::memcmp(out->samples + 4 * i, px, 4), 0);
    pixmap_release(out);
    pixmap_release(src);
}

void TestRasterScale::sameSizeReproduces()
{
    pixmap* src = pixmap_create(colorspace_device_rgb, 7, 5);
    // 97 is odd, so the 140 bytes are all different and a shifted or slightly blurred sample would
    // show.
    for (int i = 0; i < 7 * 5 * 4; ++i)
        src->samples[i] = (unsigned char)((i * 97 + 13) % 256);
    pixmap* out = pixmap_scale(src, 3, 2, 7, 5);
    QVERIFY(out);
    QCOMPARE(out->x, 3);
    QCOMPARE(out->y, 2);
    QCOMPARE(out->w, 7);
    QCOMPARE(out->h, 5);
    QCOMPARE(std::memcmp(out->samples, src->samples, 7 * 5 * 4), 0);
    pixmap_release(out);
    pixmap_release(src);
}

void TestRasterScale::mirroring_data()
{
    QTest::addColumn<bool>("columns");
    QTest::newRow("negative width mirrors the columns") << true;
    QTest::newRow("negative height puts the first row at the bottom") << false;
}

void TestRasterScale::mirroring()
{
    QFETCH(bool, columns);
    pixmap* src = columns ? grayImage(3, 1, [](int x, int) { return 10 + 10 * x; })
                          : grayImage(1, 3, [](int, int y) { return 10 + 10 * y; });
    // With a negative size, x or y names the far edge: starting at 3 with width -3 covers columns
    // 0 to 2, and the source 10 20 30 comes out as 30 20 10.
    pixmap* out = columns ? pixmap_scale(src, 3, 0, -3, 1) : pixmap_scale(src, 0, 3, 1, -3);
    QVERIFY(out);
    QCOMPARE(out->x, 0);
    QCOMPARE(out->y, 0);
    for (int i = 0; i < 3; ++i) {
        const int v = columns ? gray(out, i, 0) : gray(out, 0, i);
        QCOMPARE(v, 30 - 10 * i);
    }
    pixmap_release(out);
    pixmap_release(src);
}

void TestRasterScale::partialEdgesAndGridFit()
{
    pixmap* src = grayImage(2, 1, [](int, int) { return 200; });
    // The span 0.5 to 2.5 touches three columns but covers the outer two by half, which shows as
    // partial alpha; the middle one is fully covered.
    pixmap* out = pixmap_scale(src, 0.5f, 0, 2, 1);
    QVERIFY(out);
    QCOMPARE(out->w, 3);
    QCOMPARE(out->x, 0);
    QVERIFY(alpha(out, 0, 0) > 0 && alpha(out, 0, 0) < 255);
    QVERIFY(alpha(out, 2, 0) > 0 && alpha(out, 2, 0) < 255);
    QCOMPARE(alpha(out, 1, 0), 255);
    // Grid fitting widens the same span to 0 to 3, so the edge columns become opaque and the gray
    // stays 200.
    pixmap* fitted = pixmap_scale_gridfit(src, 0.5f, 0, 2, 1, 1);
    QVERIFY(fitted);
    QCOMPARE(fitted->x, 0);
    QCOMPARE(fitted->w, 3);
    for (int x = 0; x < 3; ++x) {
        QCOMPARE(alpha(fitted, x, 0), 255);
        QCOMPARE(gray(fitted, x, 0), 200);
    }
    // Negative sizes snap outward the other way.
    pixmap* back = pixmap_scale_gridfit(src, 2.5f, 0, -2, 1, 1);
    QVERIFY(back);
    QCOMPARE(back->x, 0);
    QCOMPARE(back->w, 3);
    QCOMPARE(alpha(back, 0, 0), 255);
    pixmap_release(back);
    pixmap_release(fitted);
    pixmap_release(out);
    pixmap_release(src);
}

void TestRasterScale::reduction()
{
    // 1000 columns down to 10 (up to 200 source columns per column) and 100
    // rows down to 10 through the row ring.
    pixmap* flat = grayImage(1000, 100, [](int, int) { return 77; });
    pixmap* out = pixmap_scale(flat, 0, 0, 10, 10);
    QVERIFY(out);
    QCOMPARE(out->w, 10);
    QCOMPARE(out->h, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            QCOMPARE(gray(out, x, y), 77);
            QCOMPARE(alpha(out, x, y), 255);
        }
    // Dividing by 4 keeps the ramp within a byte, as the last column is 999 / 4 = 249. Output
    // column 4 stands for source columns 400 to 499, whose values 100 to 124 average 112.
    pixmap* ramp = grayImage(1000, 100, [](int x, int) { return x / 4; });
    pixmap* small = pixmap_scale(ramp, 0, 0, 10, 10);
    QVERIFY(small);
    for (int x = 1; x < 10; ++x)
        QVERIFY(gray(small, x, 5) > gray(small, x - 1, 5));
    // Each column averages its 100 source columns: about 12.5 + 25 x.
    QVERIFY(std::abs(gray(small, 4, 5) - 112) <= 3);
    pixmap_release(small);
    pixmap_release(ramp);
    pixmap_release(out);
    pixmap_release(flat);
}

void TestRasterScale::degenerate_data()
{
    QTest::addColumn<float>("w");
    QTest::addColumn<float>("h");
    QTest::newRow("no width") << 0.0f << 4.0f;
    QTest::newRow("no height") << 4.0f << 0.0f;
    QTest::newRow("not a number") << float(NAN) << 4.0f;
    QTest::newRow("infinite") << float(INFINITY) << 4.0f;
    QTest::newRow("beyond the image bounds") << 3e6f << 3e6f;
    // The output would be a modest ten rows, but shrinking 4000 rows to 10 makes each one draw on
    // hundreds of source rows, all 1048576 columns wide while held in the ring.
    QTest::newRow("row ring beyond its bound") << 1048576.0f << 10.0f;
}

void TestRasterScale::degenerate()
{
    QFETCH(float, w);
    QFETCH(float, h);
    // The source has to be this tall for the row ring case; with few rows to combine, the ring
    // would stay small.
    pixmap* src = grayImage(4000, 4000, [](int, int) { return 1; });
    QVERIFY(!pixmap_scale(src, 0, 0, w, h));
    pixmap_release(src);
}

QTEST_APPLESS_MAIN(TestRasterScale)
#include "tst_raster_scale.moc"
