// Affine image drawing: placement, sampling choice, snapping, compositing,
// stencil masks, shapes and degenerate matrices.

#include "pixmap.h"
#include "raster/image_paint.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Draws small images with known bytes into small destinations through image_paint and
// image_paint_with_color, then reads single pixels back. The helpers build pixmaps whose last
// channel is alpha, or one-channel masks and shapes when the colour space is null, and look pixels
// up in page coordinates. Every draw is placed by a matrix that maps the unit square onto the
// page: x = a*u + c*v + e and y = b*u + d*v + f, where a negative d puts the first image row on
// top. Tests share no pixmaps; each one creates and releases its own.
pixmap* filled(colorspace* cs, int x, int y, int w, int h, std::initializer_list<int> px)
{
    pixmap* p = pixmap_create(cs, w, h);
    p->x = x;
    p->y = y;
    // px must hold exactly p->n values, alpha last. A longer list would spill into the next pixel
    // and, at the last one, past the samples; a shorter one would leave channels unset.
    for (int i = 0; i < w * h; ++i) {
        int k = 0;
        for (int v : px)
            p->samples[i * p->n + k++] = (unsigned char)v;
    }
    return p;
}

// The pixmap's own origin comes off first: with p->x = 1000000, page column 1000001 is sample
// column 1. Nothing is bounds-checked, so callers must stay inside the pixmap.
const unsigned char* at(const pixmap* p, int x, int y)
{
    return p->samples + ((y - p->y) * p->w + (x - p->x)) * p->n;
}

// Joins the channels as decimal text, such as "200 255" for an opaque gray, so one QCOMPARE covers
// the whole pixel and a failure prints its values.
QByteArray pixel(const pixmap* p, int x, int y)
{
    QByteArray out;
    const unsigned char* s = at(p, x, y);
    for (int k = 0; k < p->n; ++k)
        out += QByteArray::number(s[k]) + (k + 1 < p->n ? " " : "");
    return out;
}

// A gray image of w x 1 pixels with the given opaque values.
pixmap* grayRow(std::initializer_list<int> values)
{
    pixmap* p = pixmap_create(colorspace_device_gray, int(values.size()), 1);
    int i = 0;
    for (int v : values) {
        p->samples[2 * i] = (unsigned char)v;
        p->samples[2 * i + 1] = 255;
        ++i;
    }
    return p;
}

// Columns of row y that are painted (alpha not 0).
int paintedColumns(const pixmap* p, int y)
{
    int count = 0;
    for (int x = p->x; x < p->x + p->w; ++x)
        count += at(p, x, y)[p->n - 1] != 0;
    return count;
}

// Looks at the first channel alone, with x1 exclusive.
bool hasIntermediate(const pixmap* p, int y, int x0, int x1)
{
    for (int x = x0; x < x1; ++x) {
        const int v = at(p, x, y)[0];
        if (v != 0 && v != 255)
            return true;
    }
    return false;
}

// An inverted box, its first corner beyond its second. The draws here pass it as the clip and
// expect no part of the destination to be cut off.
constexpr bbox kAll = {1, 1, -1, -1};

} // namespace

// Qt runs a slot that has a _data twin once per row of that twin, and the other slots once.
class TestRasterImage : public QObject {
    Q_OBJECT
private slots:
    void copiesOneToOne();
    void samplingChoice_data();
    void samplingChoice();
    void snapsToWholePixels_data();
    void snapsToWholePixels();
    void alpha();
    void stencil();
    void outsideTheImageIsSkipped();
    void grayIntoRgb();
    void degenerateMatrices_data();
    void degenerateMatrices();
    void smallImageOnLargePage();
    void checksComponentCounts();
};

void TestRasterImage::copiesOneToOne()
{
    pixmap* image = pixmap_create(colorspace_device_rgb, 3, 2);
    // Every colour channel differs from pixel to pixel (pixel 4 is 40 104 196), so swapped rows,
    // columns or channels would fail the byte comparison below.
    for (int i = 0; i < 6; ++i) {
        unsigned char* s = image->samples + 4 * i;
        s[0] = (unsigned char)(10 * i);
        s[1] = (unsigned char)(100 + i);
        s[2] = (unsigned char)(200 - i);
        s[3] = 255;
    }
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 10, 10, {1, 1, 1, 255});
    pixmap* shape = filled(nullptr, 0, 0, 10, 10, {0});
    // The unit square's y = 1 (the first image row) at the top, y = 4.
    QVERIFY(image_paint(dst, kAll, shape, image, matrix{3, 0, 0, -2, 5, 6}, 255));
    // The matrix gives x = 3u + 5 and y = -2v + 6, so the image covers columns 5 to 7 and rows 4
    // and 5, one source pixel to each page pixel.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(std::memcmp(at(dst, 5 + i, 4 + j), image->samples + 4 * (j * 3 + i), 4), 0);
            QCOMPARE(int(*at(shape, 5 + i, 4 + j)), 255);
        }
    // The columns just left and right of the image must keep the background; a range that wrongly
    // included its end would paint column 8.
    QCOMPARE(pixel(dst, 4, 4), QByteArray("1 1 1 255"));
    QCOMPARE(pixel(dst, 8, 4), QByteArray("1 1 1 255"));
    QCOMPARE(int(*at(shape, 8, 4)), 0);
    pixmap_release(shape);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::samplingChoice_data()
{
    // Enlarging by 1.5 is smooth even with the flag off, while enlarging by 3 is sharp unless the
    // image asks for interpolation. The rotated row keeps the 1.5 scale.
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("angle");
    QTest::addColumn<bool>("interpolateFlag");
    QTest::addColumn<bool>("smooth");
    QTest::newRow("enlarged 1.5: bilinear") << 1.5f << 0.0f << false << true;
    QTest::newRow("enlarged 3, flag off: nearest") << 3.0f << 0.0f << false << false;
    QTest::newRow("enlarged 3, flag on: bilinear") << 3.0f << 0.0f << true << true;
    QTest::newRow("rotated: bilinear") << 1.5f << 30.0f << false << true;
}

void TestRasterImage::samplingChoice()
{
    QFETCH(float, scale);
    QFETCH(float, angle);
    QFETCH(bool, interpolateFlag);
    QFETCH(bool, smooth);
    // The source holds nothing but black and white, so nearest sampling can yield no other gray,
    // and any value in between must come from mixing neighbours.
    pixmap* image = grayRow({0, 255, 0, 255});
    image->interpolate = interpolateFlag;
    pixmap* dst = filled(colorspace_device_gray, 0, 0, 40, 40, {0, 0});
    // Four columns and one row, both enlarged by the scale.
    matrix m = matrix_multiply(matrix{4 * scale, 0, 0, -scale, 0, scale}, matrix_rotation(angle));
    // Rotation is about the origin and swings a corner to a negative coordinate, so the shift by 8
    // brings the whole image back inside the 40 x 40 destination.
    m.e += 8;
    m.f += 8;
    QVERIFY(image_paint(dst, kAll, nullptr, image, m, 255));
    bool any = false;
    for (int y = 0; y < 40 && !any; ++y)
        any = hasIntermediate(dst, y, 0, 40) && paintedColumns(dst, y) > 0;
    // Only interior pixels of a bilinear draw fall between black and white;
    // edge pixels are either painted opaque or skipped.
    bool interior = false;
    for (int y = 0; y < 40 && !interior; ++y)
        for (int x = 0; x < 40 && !interior; ++x) {
            const unsigned char* p = at(dst, x, y);
            interior = p[1] == 255 && p[0] != 0 && p[0] != 255;
        }
    QCOMPARE(interior, smooth);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::snapsToWholePixels_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("e");
    QTest::addColumn<int>("first");
    // 2.3 + 10.2 = 12.5, so the image touches columns 2 to 12, eleven in all. In the mirrored row
    // it runs from 20 down to 9.8, which touches columns 9 to 19.
    QTest::newRow("a = 10.2 is 11 wide") << 10.2f << 2.3f << 2;
    QTest::newRow("a = -10.2 is 11 wide") << -10.2f << 20.0f << 9;
}

void TestRasterImage::snapsToWholePixels()
{
    QFETCH(float, a);
    QFETCH(float, e);
    QFETCH(int, first);
    pixmap* image = grayRow({200});
    pixmap* dst = filled(colorspace_device_gray, 0, 0, 30, 3, {0, 0});
    QVERIFY(image_paint(dst, kAll, nullptr, image, matrix{a, 0, 0, -1, e, 2}, 255));
    // The count, both end pixels and the blank pixel before them pin the run together. The ends
    // must be fully opaque although the matrix covers them only in part.
    QCOMPARE(paintedColumns(dst, 1), 11);
    QCOMPARE(pixel(dst, first, 1), QByteArray("200 255"));
    QCOMPARE(pixel(dst, first + 10, 1), QByteArray("200 255"));
    QCOMPARE(pixel(dst, first - 1, 1), QByteArray("0 0"));
    QCOMPARE(paintedColumns(dst, 0) + paintedColumns(dst, 2), 0);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::alpha()
{
    pixmap* image = grayRow({200, 100});
    pixmap* dst = filled(colorspace_device_gray, 0, 0, 4, 1, {50, 255});
    const matrix m{2, 0, 0, -1, 1, 1};
    // The zero-alpha draw has to come first: once the opaque draw has replaced the background, a
    // stray write here could no longer be seen.
    QVERIFY(image_paint(dst, kAll, nullptr, image, m, 0));
    QCOMPARE(pixel(dst, 1, 0), QByteArray("50 255"));
    QVERIFY(image_paint(dst, kAll, nullptr, image, m, 255));
    QCOMPARE(pixel(dst, 1, 0), QByteArray("200 255"));
    QCOMPARE(pixel(dst, 2, 0), QByteArray("100 255"));
    QCOMPARE(pixel(dst, 3, 0), QByteArray("50 255"));
    pixmap* half = filled(colorspace_device_gray, 0, 0, 1, 1, {0, 255});
    pixmap* white = grayRow({255});
    // White over opaque black at alpha 128 gives 255 * 128 / 255 = 128, and the destination's
    // alpha stays 255.
    QVERIFY(image_paint(half, kAll, nullptr, white, matrix{1, 0, 0, -1, 0, 1}, 128));
    QCOMPARE(pixel(half, 0, 0), QByteArray("128 255"));
    pixmap_release(white);
    pixmap_release(half);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::stencil()
{
    pixmap* mask = pixmap_create(nullptr, 2, 1);
    mask->samples[0] = 255;
    mask->samples[1] = 0;
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 2, 1, {7, 8, 9, 255});
    pixmap* shape = filled(nullptr, 0, 0, 2, 1, {0});
    const unsigned char colour[4] = {250, 128, 3, 255};
    // The mask byte decides where the colour goes: 255 writes it and sets the shape to 255, while
    // 0 leaves both the pixel and the shape as they were.
    QVERIFY(image_paint_with_color(dst, kAll, shape, mask, matrix{2, 0, 0, -1, 0, 1}, colour));
    QCOMPARE(pixel(dst, 0, 0), QByteArray("250 128 3 255"));
    QCOMPARE(pixel(dst, 1, 0), QByteArray("7 8 9 255"));
    QCOMPARE(pixel(shape, 0, 0), QByteArray("255"));
    QCOMPARE(pixel(shape, 1, 0), QByteArray("0"));
    pixmap_release(shape);
    pixmap_release(dst);
    pixmap_release(mask);
}

void TestRasterImage::outsideTheImageIsSkipped()
{
    pixmap* image = filled(colorspace_device_gray, 0, 0, 8, 8, {255, 255});
    // The unusual background values 9, 99 and 42 reveal any write to a skipped pixel, even one
    // that merely clears it to 0.
    pixmap* dst = filled(colorspace_device_gray, 0, 0, 20, 20, {9, 99});
    pixmap* shape = filled(nullptr, 0, 0, 20, 20, {42});
    // Rotated 45 degrees: the corners of the covered box lie outside the image.
    matrix m = matrix_multiply(matrix{8, 0, 0, -8, 0, 8}, matrix_rotation(45));
    m.e += 10;
    m.f += 2;
    QVERIFY(image_paint(dst, kAll, shape, image, m, 255));
    // The rotated square is a diamond centred near (10, 7.7), reaching about 5.7 pixels each way.
    // (5, 3) lies inside its bounding box but beyond its slanted edge.
    QCOMPARE(pixel(dst, 5, 3), QByteArray("9 99"));
    QCOMPARE(pixel(shape, 5, 3), QByteArray("42"));
    QCOMPARE(pixel(dst, 10, 8), QByteArray("255 255")); // the middle is drawn
    QCOMPARE(pixel(shape, 10, 8), QByteArray("255"));
    pixmap_release(shape);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::grayIntoRgb()
{
    pixmap* image = grayRow({30, 140});
    image->interpolate = 0; // four times as wide: sharp
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 8, 1, {0, 0, 0, 255});
    QVERIFY(image_paint(dst, kAll, nullptr, image, matrix{8, 0, 0, -1, 0, 1}, 255));
    // Gray must arrive as three equal channels. Columns 0 to 3 come from the first source pixel
    // and 4 to 7 from the second, so the two ends must be exactly 30 and 140.
    for (int x = 0; x < 8; ++x) {
        const unsigned char* p = at(dst, x, 0);
        QVERIFY(p[0] == p[1] && p[1] == p[2]);
    }
    QVERIFY(at(dst, 0, 0)[0] == 30);
    QVERIFY(at(dst, 7, 0)[0] == 140);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::degenerateMatrices_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("c");
    QTest::addColumn<float>("d");
    // Here a*d - b*c is 100 - 100 = 0, so the matrix has no inverse to take page pixels back to
    // image pixels.
    QTest::newRow("singular") << 10.0f << 10.0f << 10.0f << 10.0f;
    QTest::newRow("zero") << 0.0f << 0.0f << 0.0f << 0.0f;
    // Both products are about 9e-6 and cancel, but float rounding may leave a tiny remainder, so a
    // test for exactly zero need not catch this row.
    QTest::newRow("nearly singular") << 1e-5f << 0.3f << 3e-5f << 0.9f;
    QTest::newRow("not a number") << float(NAN) << 0.0f << 0.0f << 1.0f;
}

void TestRasterImage::degenerateMatrices()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, c);
    QFETCH(float, d);
    pixmap* image = filled(colorspace_device_gray, 0, 0, 4, 4, {255, 255});
    pixmap* dst = filled(colorspace_device_gray, 0, 0, 16, 16, {0, 0});
    // A matrix that cannot be drawn still counts as success: the call returns true and leaves the
    // destination clear, unlike mismatched channel counts, which return false.
    QVERIFY(image_paint(dst, kAll, nullptr, image, matrix{a, b, c, d, 3, 3}, 255));
    for (int y = 0; y < 16; ++y)
        QCOMPARE(paintedColumns(dst, y), 0);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::smallImageOnLargePage()
{
    // Far from the origin, u = fa * x0 passes 2^31 in 16.16 fixed point.
    pixmap* image = grayRow({10, 20, 30, 40});
    // 1000000 * 65536 is about 6.6e10, far beyond 32 bits, yet the value is below 2^24 and so
    // converts to float exactly.
    const int x0 = 1000000;
    pixmap* dst = filled(colorspace_device_gray, x0, 5, 4, 1, {0, 0});
    QVERIFY(image_paint(dst, kAll, nullptr, image, matrix{4, 0, 0, -1, float(x0), 6}, 255));
    QCOMPARE(pixel(dst, x0, 5), QByteArray("10 255"));
    QCOMPARE(pixel(dst, x0 + 1, 5), QByteArray("20 255"));
    QCOMPARE(pixel(dst, x0 + 3, 5), QByteArray("40 255"));
    pixmap_release(dst);
    pixmap_release(image);
}

void TestRasterImage::checksComponentCounts()
{
    pixmap* rgb = filled(colorspace_device_rgb, 0, 0, 2, 2, {1, 2, 3, 255});
    pixmap* gray = filled(colorspace_device_gray, 0, 0, 2, 2, {200, 255});
    pixmap* cmyk = filled(colorspace_device_cmyk, 0, 0, 2, 2, {9, 9, 9, 9, 255});
    pixmap* rgbShape = filled(colorspace_device_rgb, 0, 0, 2, 2, {0, 0, 0, 0});
    const unsigned char colour[4] = {1, 2, 3, 255};
    const matrix m{2, 0, 0, -2, 0, 2};
    // Gray may be drawn into RGB, but not RGB into gray or CMYK into RGB. The pixels here have 2,
    // 4 and 5 bytes, so a wrong pairing would step through the samples at the wrong stride.
    QVERIFY(!image_paint(gray, kAll, nullptr, rgb, m, 255));
    QVERIFY(!image_paint(rgb, kAll, nullptr, cmyk, m, 255));
    QVERIFY(!image_paint_with_color(rgb, kAll, nullptr, cmyk, m, colour)); // a stencil has one channel
    QVERIFY(!image_paint(rgb, kAll, rgbShape, rgb, m, 255));
    // A refused call must leave its destination untouched, so the original fill is still there.
    QCOMPARE(pixel(gray, 0, 0), QByteArray("200 255"));
    QCOMPARE(pixel(rgb, 1, 1), QByteArray("1 2 3 255"));
    pixmap_release(rgbShape);
    pixmap_release(cmyk);
    pixmap_release(gray);
    pixmap_release(rgb);
}

QTEST_APPLESS_MAIN(TestRasterImage)
#include "tst_raster_image.moc"
