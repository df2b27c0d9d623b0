// Span painters, pixmap compositing and image sample unpacking.

#include "pixmap.h"
#include "raster/pixmap_paint.h"
#include "raster/sample_unpack.h"
#include "raster/span_paint.h"

#include <QtTest>

namespace {

// Runs the span painters, pixmap compositing and sample unpacking on buffers of a few bytes and
// compares the results with known values, mostly exact. Pixels are interleaved, with alpha as the
// last component where there is one. filled makes input pixmaps by repeating one pixel, and bytes
// writes output as decimal numbers parted by single spaces, so that a failed comparison prints the
// values themselves. The _data slots hold the input and expected output for the slots of the same
// name, one run for each row.
QByteArray bytes(const unsigned char* p, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(p[i]) + (i + 1 < count ? " " : "");
    return out;
}

// Repeats px over the w * h pixels. px must have exactly p->n values, alpha included, such as {0,
// 255} for gray: k is not checked against n, so a longer list would run into the next pixel.
pixmap* filled(colorspace* cs, int x, int y, int w, int h, std::initializer_list<int> px)
{
    pixmap* p = pixmap_create(cs, w, h);
    // The position counts in compositing: pixmap_paint works where the two pixmaps overlap in
    // these coordinates.
    p->x = x;
    p->y = y;
    for (int i = 0; i < w * h; ++i) {
        int k = 0;
        for (int v : px)
            p->samples[i * p->n + k++] = (unsigned char)v;
    }
    return p;
}

} // namespace

class TestRasterSpans : public QObject {
    Q_OBJECT
private slots:
    void solid();
    void solidMasked_data();
    void solidMasked();
    void alphaRun();
    void over_data();
    void over();
    void paintSharedAreaOnly();
    void paintWithMask();
    void paintersCheckComponentCounts();
    void maskFromLuminosity();
    void unpack_data();
    void unpack();
    void unpackRefusesShortRows();
    void decode();
};

void TestRasterSpans::solid()
{
    unsigned char row[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    // Alpha 0 leaves the row alone although the colour values are not 0.
    const unsigned char clear[4] = {200, 100, 0, 0};
    span_paint_solid(row, 4, 2, clear);
    QCOMPARE(bytes(row, 8), QByteArray("10 20 30 40 50 60 70 80"));
    const unsigned char opaque[4] = {200, 100, 1, 255};
    span_paint_solid(row, 4, 2, opaque);
    QCOMPARE(bytes(row, 8), QByteArray("200 100 1 255 200 100 1 255"));
    unsigned char gray[4] = {0, 255, 0, 255};
    // The colour is not premultiplied: gray 255 at alpha 128 over black gives 255 * 128 / 255 =
    // 128. The row is already opaque and stays so.
    const unsigned char half[2] = {255, 128};
    span_paint_solid(gray, 2, 2, half); // dedicated two-component loop
    QCOMPARE(bytes(gray, 4), QByteArray("128 255 128 255"));
}

void TestRasterSpans::solidMasked_data()
{
    // n counts the colour components and the alpha, so gray is 1 + 1 and cmyk 4 + 1.
    QTest::addColumn<int>("n");
    QTest::newRow("gray") << 2;
    QTest::newRow("rgb") << 4;
    QTest::newRow("cmyk") << 5;
}

void TestRasterSpans::solidMasked()
{
    QFETCH(int, n);
    const unsigned char colour[5] = {9, 99, 199, 250, 255};
    unsigned char colourN[5];
    // Takes the first n - 1 colour values and puts an opaque alpha behind them; for n = 2 the
    // result is 9 255.
    for (int k = 0; k < n - 1; ++k)
        colourN[k] = colour[k];
    colourN[n - 1] = 255;
    // Three pixels at the largest n. Both arrays get the same ramp, so plain can serve as the
    // reference for masked.
    unsigned char masked[3 * 5], plain[3 * 5];
    for (int i = 0; i < 3 * n; ++i)
        masked[i] = plain[i] = (unsigned char)(i * 13);
    // One coverage byte for each pixel, whatever n is.
    const unsigned char coverage[3] = {0, 255, 100};
    span_paint_solid_masked(masked, coverage, n, 3, colourN);
    for (int i = 0; i < n; ++i)
        QCOMPARE(masked[i], (unsigned char)(i * 13)); // coverage 0: unchanged
    // Paints the middle pixel alone, the one with coverage 255.
    span_paint_solid(plain + n, n, 1, colourN);
    QCOMPARE(bytes(masked + n, n), bytes(plain + n, n)); // 255 equals solid
    // Partial coverage moves the alpha part of the way towards opaque.
    const int before = (3 * n - 1) * 13 % 256, after = masked[3 * n - 1];
    // The last byte is the third pixel's alpha, which starts at 65, 143 or 182 for n = 2, 4 and 5.
    // The exact rounding is left open.
    QVERIFY(after > before && after < 255);
}

void TestRasterSpans::alphaRun()
{
    unsigned char run[3] = {0, 77, 255};
    // The run has one byte a pixel: alpha 0 keeps the old values, 255 sets them all.
    span_paint_alpha(run, 3, 0);
    QCOMPARE(bytes(run, 3), QByteArray("0 77 255"));
    span_paint_alpha(run, 3, 255);
    QCOMPARE(bytes(run, 3), QByteArray("255 255 255"));
}

void TestRasterSpans::over_data()
{
    // dst and src are one gray pixel each, value then alpha, with the value premultiplied.
    QTest::addColumn<QByteArray>("dst");
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QByteArray>("expected");
    // The length is given because a QByteArray made from a bare C string ends at the first zero
    // byte. The input is in hex and the expected text in decimal: 0x50 0xa0 is 80 160.
    QTest::newRow("transparent source") << QByteArray("\x50\xa0", 2) << QByteArray("\0\0", 2) << 255
                                        << QByteArray("80 160");
    QTest::newRow("opaque source copies") << QByteArray("\x50\xa0", 2) << QByteArray("\x11\xff", 2) << 255
                                          << QByteArray("17 255");
    QTest::newRow("alpha 0") << QByteArray("\x50\xa0", 2) << QByteArray("\x11\xff", 2) << 0
                             << QByteArray("80 160");
    // White at half strength over black gives 128. The destination was opaque and must stay at
    // 255.
    QTest::newRow("alpha 128, opaque white over black") << QByteArray("\0\xff", 2) << QByteArray("\xff\xff", 2)
                                                        << 128 << QByteArray("128 255");
    // A translucent source is weighted by its own alpha once: gray 100 at
    // alpha 128 (premultiplied) at half strength over opaque black adds 50.
    QTest::newRow("alpha 128, translucent source") << QByteArray("\0\xff", 2) << QByteArray("\x64\x80", 2) << 128
                                                   << QByteArray("50 255");
    // Full alpha keeps the span rounding (scale_up, >> 8).
    QTest::newRow("alpha 255, translucent source") << QByteArray("\0\xff", 2) << QByteArray("\x64\x80", 2) << 255
                                                   << QByteArray("100 254");
}

void TestRasterSpans::over()
{
    QFETCH(QByteArray, dst);
    QFETCH(QByteArray, src);
    QFETCH(int, alpha);
    // data() detaches the fetched array, so painting in place leaves the table's row as it was.
    span_paint_over(reinterpret_cast<unsigned char*>(dst.data()), reinterpret_cast<const unsigned char*>(src.data()),
                    2, 1, alpha);
    QTEST(bytes(reinterpret_cast<const unsigned char*>(dst.constData()), 2), "expected");
}

void TestRasterSpans::paintSharedAreaOnly()
{
    pixmap* dst = filled(colorspace_device_gray, 0, 0, 4, 1, {0, 255});
    // dst covers x = 0..3 and src x = 2..5, so they share 2..3, the last two pixels of dst.
    pixmap* src = filled(colorspace_device_gray, 2, 0, 4, 1, {200, 255});
    QVERIFY(pixmap_paint(dst, src, 255));
    QCOMPARE(bytes(dst->samples, 8), QByteArray("0 255 0 255 200 255 200 255"));
    pixmap* far = filled(colorspace_device_gray, 10, 10, 2, 2, {99, 255});
    // With no shared area the call still returns true: false stands for pixmaps that do not match,
    // not for nothing painted.
    QVERIFY(pixmap_paint(dst, far, 255));
    QCOMPARE(bytes(dst->samples, 8), QByteArray("0 255 0 255 200 255 200 255"));
    pixmap_release(far);
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterSpans::paintWithMask()
{
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 2, 1, {10, 20, 30, 255});
    pixmap* src = filled(colorspace_device_rgb, 0, 0, 2, 1, {100, 50, 25, 128});
    pixmap* mask = pixmap_create(nullptr, 2, 1);
    mask->samples[0] = 0;
    // The two mask values try both ends: the first pixel must stay as it was and the second must
    // take the source in full.
    mask->samples[1] = 255;
    QVERIFY(pixmap_paint_with_mask(dst, src, mask));
    QCOMPARE(bytes(dst->samples, 4), QByteArray("10 20 30 255"));
    pixmap* over = filled(colorspace_device_rgb, 0, 0, 1, 1, {10, 20, 30, 255});
    // Both source pixels are equal, so the first one can stand in for the second when the
    // reference is made.
    span_paint_over(over->samples, src->samples, 4, 1, 255);
    QCOMPARE(bytes(dst->samples + 4, 4), bytes(over->samples, 4)); // mask 255 is plain over
    pixmap_release(over);
    pixmap_release(mask);
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterSpans::paintersCheckComponentCounts()
{
    pixmap* rgb = filled(colorspace_device_rgb, 0, 0, 1, 1, {1, 2, 3, 255});
    pixmap* gray = filled(colorspace_device_gray, 0, 0, 1, 1, {200, 255});
    // rgb has 4 components and gray has 2; painting needs equal counts.
    QVERIFY(!pixmap_paint(rgb, gray, 255));
    QVERIFY(!pixmap_paint_with_mask(rgb, gray, gray));
    // Source and destination match here, so the mask with its 2 components is the sole reason for
    // the refusal.
    QVERIFY(!pixmap_paint_with_mask(rgb, rgb, gray)); // a mask has one channel
    QCOMPARE(bytes(rgb->samples, 4), QByteArray("1 2 3 255"));
    // The refusal is a null pixmap, so there is nothing to release.
    QVERIFY(!pixmap_alpha_from_luminosity(rgb, 1));
    pixmap_release(gray);
    pixmap_release(rgb);
}

void TestRasterSpans::maskFromLuminosity()
{
    pixmap* src = pixmap_create(colorspace_device_gray, 2, 1);
    // The mask must take over this position to line up with its source.
    src->x = 5;
    src->y = 7;
    const unsigned char px[4] = {30, 200, 90, 255};
    memcpy(src->samples, px, 4);
    // 1 takes the gray values, 0 the alpha values. The gray is copied as it is: 30 stays 30
    // although its alpha is 200.
    pixmap* lum = pixmap_alpha_from_luminosity(src, 1);
    pixmap* alpha = pixmap_alpha_from_luminosity(src, 0);
    QCOMPARE(lum->n, 1);
    QCOMPARE(lum->x, 5);
    QCOMPARE(lum->y, 7);
    QCOMPARE(bytes(lum->samples, 2), QByteArray("30 90"));
    QCOMPARE(bytes(alpha->samples, 2), QByteArray("200 255"));
    pixmap_release(alpha);
    pixmap_release(lum);
    pixmap_release(src);
}

void TestRasterSpans::unpack_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("alpha");
    // The value a set bit becomes in the 1-bit rows. In the rows with 0, samples of 1, 2 and 4
    // bits are stretched so that the largest one becomes 255.
    QTest::addColumn<int>("scale");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("expected");
    // Bits are read from the high end: 0xa0 is 1010 0000.
    QTest::newRow("1 bit") << 8 << 1 << 1 << false << 255 << QByteArray("\xa0") << QByteArray("255 0 255 0 0 0 0 0");
    QTest::newRow("1 bit, scale 1") << 8 << 1 << 1 << false << 1 << QByteArray("\xa0") << QByteArray("1 0 1 0 0 0 0 0");
    QTest::newRow("1 bit, alpha added") << 3 << 1 << 1 << true << 0 << QByteArray("\xa0")
                                        << QByteArray("255 255 0 255 255 255");
    // Pixels 8 and 9 come from the top two bits of 0xc0; the other six are padding.
    QTest::newRow("1 bit, partial last byte") << 10 << 1 << 1 << false << 0 << QByteArray("\x00\xc0", 2)
                                              << QByteArray("0 0 0 0 0 0 0 0 255 255");
    // 0xd8 is 11 01 10 00, so the samples 3, 1, 2, 0 are multiplied by 255 / 3 = 85.
    QTest::newRow("2 bits") << 4 << 1 << 2 << false << 0 << QByteArray("\xd8") << QByteArray("255 85 170 0");
    // The nibbles 1 and 15 are multiplied by 255 / 15 = 17.
    QTest::newRow("4 bits") << 2 << 1 << 4 << false << 0 << QByteArray("\x1f") << QByteArray("17 255");
    QTest::newRow("8 bits rgb") << 1 << 3 << 8 << false << 0 << QByteArray("\x01\x02\x03") << QByteArray("1 2 3");
    QTest::newRow("8 bits, alpha added") << 2 << 1 << 8 << true << 0 << QByteArray("\x07\x08")
                                         << QByteArray("7 255 8 255");
    // 0x12 is 18; the low byte 0x34 is dropped without rounding.
    QTest::newRow("16 bits keep the high byte") << 1 << 1 << 16 << false << 0 << QByteArray("\x12\x34")
                                                << QByteArray("18");
    // The call still succeeds: colour becomes 0 and the added alpha 255, whatever the stream
    // holds.
    QTest::newRow("unsupported depth is black") << 2 << 1 << 5 << true << 0 << QByteArray("\xff\xff")
                                                << QByteArray("0 255 0 255");
}

void TestRasterSpans::unpack()
{
    QFETCH(int, w);
    QFETCH(int, components);
    QFETCH(int, bits);
    QFETCH(bool, alpha);
    QFETCH(int, scale);
    QFETCH(QByteArray, stream);
    colorspace* cs = components == 3 ? colorspace_device_rgb : colorspace_device_gray;
    // Without alpha there is no colorspace to give the component count, so the pixmap is made w *
    // components wide with one channel. That is the same number of bytes, and w and n can be
    // rewritten below.
    pixmap* p = pixmap_create(alpha ? cs : nullptr, alpha ? w : w * components, 1);
    if (!alpha) { // a raster of exactly `components` bytes a pixel
        p->w = w;
        p->n = components;
    }
    // There is a single row, so the stream's size is also its row length.
    QVERIFY(pixmap_unpack_samples(p, reinterpret_cast<const unsigned char*>(stream.constData()), components, bits,
                                  stream.size(), scale));
    QTEST(bytes(p->samples, w * p->n), "expected");
    pixmap_release(p);
}

void TestRasterSpans::unpackRefusesShortRows()
{
    pixmap* p = pixmap_create(colorspace_device_rgb, 4, 2);
    // Two rows of 4 pixels by 3 bytes, just what the accepted call below reads.
    const unsigned char data[24] = {};
    QVERIFY(!pixmap_unpack_samples(p, data, 3, 8, 11, 0)); // a row needs 12 bytes
    QVERIFY(!pixmap_unpack_samples(p, data, 2, 8, 12, 0)); // 2 + 1 is not 4
    // The smallest row length that fits is accepted, and the 3 components plus the alpha make the
    // pixmap's 4.
    QVERIFY(pixmap_unpack_samples(p, data, 3, 8, 12, 0));
    pixmap_release(p);
}

void TestRasterSpans::decode()
{
    pixmap* p = pixmap_create(colorspace_device_gray, 3, 1);
    // The alphas differ from what a decoded value would be, so a change to them would show.
    const unsigned char px[6] = {0, 255, 255, 255, 100, 50};
    memcpy(p->samples, px, 6);
    const float identity[2] = {0, 1};
    pixmap_decode(p, identity);
    QCOMPARE(bytes(p->samples, 6), QByteArray("0 255 255 255 100 50"));
    // The pair gives the output for the lowest and highest sample, so 1 0 maps v to 255 - v and
    // 100 becomes 155. Alpha is not decoded.
    const float invert[2] = {1, 0};
    pixmap_decode(p, invert);
    QCOMPARE(bytes(p->samples, 6), QByteArray("255 255 0 255 155 50"));
    const float hostile[2] = {1e30f, -1e30f};
    pixmap_decode(p, hostile); // clamped, no overflow
    // Checks the alpha bytes alone; the clamped gray values are left open.
    QVERIFY(p->samples[1] == 255 && p->samples[3] == 255 && p->samples[5] == 50);

    // Indexed: 2-bit indices 0..3 reversed by the pair 3 0.
    pixmap* ix = pixmap_create(colorspace_device_gray, 4, 1);
    const unsigned char idx[8] = {0, 255, 1, 255, 2, 255, 3, 255};
    memcpy(ix->samples, idx, 8);
    const float same[2] = {0, 3};
    // The last argument is the highest index, 3 for 2 bits. The pair is in index units, so 0 3
    // changes nothing.
    pixmap_decode_indexed(ix, same, 3);
    QCOMPARE(bytes(ix->samples, 8), QByteArray("0 255 1 255 2 255 3 255"));
    const float reversed[2] = {3, 0};
    // Index v becomes 3 + v * (0 - 3) / 3 = 3 - v, so 0 turns into 3 and 1 into 2.
    pixmap_decode_indexed(ix, reversed, 3);
    QCOMPARE(bytes(ix->samples, 8), QByteArray("3 255 2 255 1 255 0 255"));
    pixmap_release(ix);
    pixmap_release(p);
}

// Makes a main() without an application object. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestRasterSpans)
#include "tst_raster_spans.moc"
