// Blend modes: the mode formulas, the non-separable colour operations and
// group compositing of pixmaps, isolated and through a shape.

#include "pixmap.h"
#include "raster/blend.h"
#include "raster/blend_pixmap.h"
#include "raster_test_pixmaps.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

class TestRasterBlend : public QObject {
    Q_OBJECT
private slots:
    void separable_data();
    void separable();
    void softLightIsContinuousAt64();
    void nonSeparable_data();
    void nonSeparable();
    void colourOperationsStayInRange();
    void nonSeparableFollowsTheFormula();
    void separableRowComposites();
    void isolated();
    void isolatedAlphaScalesTheWholeSource();
    void nonSeparableOnCmykIsNormal();
    void throughShape();
    void throughShapeKeepsAnUnchangedColour_data();
    void throughShapeKeepsAnUnchangedColour();
    void throughShapeOverNothingKeepsTheSource_data();
    void throughShapeOverNothingKeepsTheSource();
    void refusesUnfitPixmaps();
};

void TestRasterBlend::separable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cb");
    QTest::addColumn<int>("cs");
    QTest::addColumn<int>("expected");
    QTest::newRow("Normal") << int(BLEND_NORMAL) << 10 << 200 << 200;
    QTest::newRow("Multiply white keeps the colour") << int(BLEND_MULTIPLY) << 100 << 255 << 100;
    QTest::newRow("Multiply 128 128") << int(BLEND_MULTIPLY) << 128 << 128 << 64;
    QTest::newRow("Screen black keeps the colour") << int(BLEND_SCREEN) << 100 << 0 << 100;
    QTest::newRow("Screen 128 128") << int(BLEND_SCREEN) << 128 << 128 << 192;
    QTest::newRow("Overlay over 0") << int(BLEND_OVERLAY) << 0 << 200 << 0;
    QTest::newRow("Overlay over 255") << int(BLEND_OVERLAY) << 255 << 37 << 255;
    QTest::newRow("Overlay cb 200 cs 100") << int(BLEND_OVERLAY) << 200 << 100 << 188;
    QTest::newRow("HardLight source 0") << int(BLEND_HARD_LIGHT) << 180 << 0 << 0;
    QTest::newRow("HardLight cs 200 cb 100") << int(BLEND_HARD_LIGHT) << 100 << 200 << 188;
    QTest::newRow("Darken") << int(BLEND_DARKEN) << 90 << 120 << 90;
    QTest::newRow("Lighten") << int(BLEND_LIGHTEN) << 90 << 120 << 120;
    QTest::newRow("ColorDodge cb 0") << int(BLEND_COLOR_DODGE) << 0 << 250 << 0;
    QTest::newRow("ColorDodge 100 100") << int(BLEND_COLOR_DODGE) << 100 << 100 << 165;
    QTest::newRow("ColorDodge saturates") << int(BLEND_COLOR_DODGE) << 200 << 100 << 255;
    QTest::newRow("ColorBurn cb 255") << int(BLEND_COLOR_BURN) << 255 << 3 << 255;
    QTest::newRow("ColorBurn cb 100 cs 200") << int(BLEND_COLOR_BURN) << 100 << 200 << 57;
    QTest::newRow("ColorBurn to 0") << int(BLEND_COLOR_BURN) << 100 << 100 << 0;
    QTest::newRow("SoftLight dark source") << int(BLEND_SOFT_LIGHT) << 128 << 64 << 96;
    QTest::newRow("SoftLight light source") << int(BLEND_SOFT_LIGHT) << 100 << 200 << 134;
    QTest::newRow("Difference of equal colours") << int(BLEND_DIFFERENCE) << 77 << 77 << 0;
    QTest::newRow("Difference") << int(BLEND_DIFFERENCE) << 50 << 200 << 150;
    QTest::newRow("Exclusion") << int(BLEND_EXCLUSION) << 100 << 255 << 155;
    QTest::newRow("Luminosity on one component is Normal") << int(BLEND_LUMINOSITY) << 10 << 99 << 99;
}

void TestRasterBlend::separable()
{
    QFETCH(int, mode);
    QFETCH(int, cb);
    QFETCH(int, cs);
    QTEST(blend_separable_value(mode, cb, cs), "expected");
}

void TestRasterBlend::softLightIsContinuousAt64()
{
    // Below 64 the helper is the polynomial, from 64 on the square root.
    const int below = blend_separable_value(BLEND_SOFT_LIGHT, 63, 255);
    const int at = blend_separable_value(BLEND_SOFT_LIGHT, 64, 255);
    QVERIFY2(std::abs(at - 128) <= 1, qPrintable(QString::number(at)));
    QVERIFY2(std::abs(below - at) <= 2, qPrintable(QString::number(below)));
    // The dark branch follows the polynomial across its range.
    int previous = -1;
    for (int cb = 0; cb < 64; ++cb) {
        const int v = blend_separable_value(BLEND_SOFT_LIGHT, cb, 255);
        QVERIFY(v >= previous);
        previous = v;
    }
    QCOMPARE(blend_separable_value(BLEND_SOFT_LIGHT, 0, 255), 0);
}

void TestRasterBlend::nonSeparable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("cb");
    QTest::addColumn<QList<int>>("cs");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("Luminosity over gray: gray at the source's luminosity")
        << int(BLEND_LUMINOSITY) << QList<int>{100, 100, 100} << QList<int>{200, 50, 50} << QList<int>{95, 95, 95};
    QTest::newRow("Color with a gray source: gray at the backdrop's luminosity")
        << int(BLEND_COLOR) << QList<int>{200, 50, 50} << QList<int>{80, 80, 80} << QList<int>{95, 95, 95};
    QTest::newRow("Saturation of a gray source makes gray")
        << int(BLEND_SATURATION) << QList<int>{200, 50, 50} << QList<int>{80, 80, 80} << QList<int>{95, 95, 95};
    QTest::newRow("Hue over gray stays gray")
        << int(BLEND_HUE) << QList<int>{120, 120, 120} << QList<int>{255, 0, 0} << QList<int>{120, 120, 120};
    QTest::newRow("Saturation over a near-gray backdrop")
        << int(BLEND_SATURATION) << QList<int>{19, 18, 18} << QList<int>{50, 230, 133} << QList<int>{61, 0, 0};
}

void TestRasterBlend::nonSeparable()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, cb);
    QFETCH(QList<int>, cs);
    QFETCH(QList<int>, expected);
    const blend_rgb b = blend_nonseparable_value(mode, {cb[0], cb[1], cb[2]}, {cs[0], cs[1], cs[2]});
    QCOMPARE((QList<int>{b.r, b.g, b.b}), expected);
}

void TestRasterBlend::colourOperationsStayInRange()
{
    int checked = 0;
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 85)
            for (int b = 0; b < 256; b += 51)
                for (int r2 = 0; r2 < 256; r2 += 85)
                    for (int g2 = 0; g2 < 256; g2 += 51)
                        for (int b2 = 0; b2 < 256; b2 += 85) {
                            const blend_rgb c{r, g, b}, o{r2, g2, b2};
                            for (int mode = BLEND_HUE; mode <= BLEND_LUMINOSITY; ++mode) {
                                const blend_rgb v = blend_nonseparable_value(mode, c, o);
                                QVERIFY(v.r >= 0 && v.r <= 255 && v.g >= 0 && v.g <= 255 && v.b >= 0 &&
                                        v.b <= 255);
                                ++checked;
                            }
                        }
    QVERIFY(checked > 1000);
}

void TestRasterBlend::nonSeparableFollowsTheFormula()
{
    // The non-separable modes against the compositing formulas written out
    // plainly in floating point, on random colour pairs (fixed seed) and on
    // near-gray backdrops, where rounding the luminosity used to move the
    // result far off.
    struct C {
        double r, g, b;
    };
    auto lum = [](C c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; };
    auto sat = [](C c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    auto clipColor = [&](C c) {
        const double l = lum(c), n = std::min({c.r, c.g, c.b}), x = std::max({c.r, c.g, c.b});
        if (n < 0)
            c = {l + (c.r - l) * l / (l - n), l + (c.g - l) * l / (l - n), l + (c.b - l) * l / (l - n)};
        if (x > 255)
            c = {l + (c.r - l) * (255 - l) / (x - l), l + (c.g - l) * (255 - l) / (x - l),
                 l + (c.b - l) * (255 - l) / (x - l)};
        return c;
    };
    auto setLum = [&](C c, double l) {
        const double d = l - lum(c);
        return clipColor({c.r + d, c.g + d, c.b + d});
    };
    auto setSat = [&](C c, double s) {
        double v[3] = {c.r, c.g, c.b};
        const int maxI = int(std::max_element(v, v + 3) - v);
        const int minI = maxI == int(std::min_element(v, v + 3) - v) ? (maxI + 1) % 3 : int(std::min_element(v, v + 3) - v);
        const int midI = 3 - maxI - minI;
        double out[3] = {0, 0, 0};
        if (v[maxI] > v[minI]) {
            out[midI] = (v[midI] - v[minI]) * s / (v[maxI] - v[minI]);
            out[maxI] = s;
        }
        return C{out[0], out[1], out[2]};
    };
    auto formula = [&](int mode, C b, C s) {
        switch (mode) {
        case BLEND_HUE: return setLum(setSat(s, sat(b)), lum(b));
        case BLEND_SATURATION: return setLum(setSat(b, sat(s)), lum(b));
        case BLEND_COLOR: return setLum(s, lum(b));
        default: return setLum(b, lum(s));
        }
    };

    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> level(0, 255), nudge(-2, 2);
    int worst = 0;
    QString worstCase;
    for (int i = 0; i < 20000; ++i) {
        blend_rgb cb{level(random), level(random), level(random)};
        if (i % 2) { // near gray: components within a few levels of each other
            const int g = level(random);
            cb = {std::clamp(g + nudge(random), 0, 255), std::clamp(g + nudge(random), 0, 255),
                  std::clamp(g + nudge(random), 0, 255)};
        }
        const blend_rgb cs{level(random), level(random), level(random)};
        for (int mode = BLEND_HUE; mode <= BLEND_LUMINOSITY; ++mode) {
            const blend_rgb got = blend_nonseparable_value(mode, cb, cs);
            const C want = formula(mode, {double(cb.r), double(cb.g), double(cb.b)},
                                   {double(cs.r), double(cs.g), double(cs.b)});
            const int off = int(std::ceil(std::max({std::abs(got.r - want.r), std::abs(got.g - want.g),
                                                    std::abs(got.b - want.b)})));
            if (off > worst) {
                worst = off;
                worstCase = QStringLiteral("mode %1 cb (%2,%3,%4) cs (%5,%6,%7): got (%8,%9,%10), formula (%11,%12,%13)")
                                .arg(mode).arg(cb.r).arg(cb.g).arg(cb.b).arg(cs.r).arg(cs.g).arg(cs.b)
                                .arg(got.r).arg(got.g).arg(got.b).arg(want.r).arg(want.g).arg(want.b);
            }
        }
    }
    QVERIFY2(worst <= 2, qPrintable(worstCase));
}

void TestRasterBlend::separableRowComposites()
{
    // A translucent source over a translucent backdrop: the blended colour
    // weighs in by both alphas, each colour alone by the other's absence.
    unsigned char dst[2] = {60, 120};  // gray 127 at alpha 120
    const unsigned char src[2] = {100, 200};
    blend_separable(dst, src, 2, 1, BLEND_MULTIPLY);
    const int cs = (65280 / 200 * 100) >> 8, cb = (65280 / 120 * 60) >> 8;
    const int ab = ((200 * 120 + 128) + ((200 * 120 + 128) >> 8)) >> 8;
    auto d255 = [](int x) { return ((x + 128) + ((x + 128) >> 8)) >> 8; };
    QCOMPARE(int(dst[0]), d255(100 * (255 - 120)) + d255(60 * (255 - 200)) + d255(d255(cs * cb) * ab));
    QCOMPARE(int(dst[1]), 200 + 120 - ab);
}

void TestRasterBlend::isolated()
{
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 2, 1, {10, 20, 30, 255});
    pixmap* src = filled(colorspace_device_rgb, 0, 0, 2, 1, {200, 100, 50, 255});
    std::memset(src->samples + 4, 0, 4); // second pixel fully transparent
    QVERIFY(blend_pixmap(dst, src, 255, BLEND_NORMAL, 1, nullptr));
    QCOMPARE(pixel(dst, 0, 0), QByteArray("200 100 50 255"));
    QCOMPARE(pixel(dst, 1, 0), QByteArray("10 20 30 255"));
    pixmap_release(src);
    src = filled(colorspace_device_rgb, 0, 0, 2, 1, {255, 255, 255, 255});
    QVERIFY(blend_pixmap(dst, src, 255, BLEND_MULTIPLY, 1, nullptr));
    QCOMPARE(pixel(dst, 0, 0), QByteArray("200 100 50 255"));
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterBlend::isolatedAlphaScalesTheWholeSource()
{
    pixmap* dst = filled(colorspace_device_gray, 0, 0, 1, 1, {0, 255});
    pixmap* src = filled(colorspace_device_gray, 0, 0, 3, 1, {200, 255});
    QVERIFY(blend_pixmap(dst, src, 128, BLEND_NORMAL, 1, nullptr));
    QCOMPARE(pixel(src, 2, 0), QByteArray("100 128")); // outside dst as well
    QCOMPARE(pixel(dst, 0, 0), QByteArray("100 255"));
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterBlend::nonSeparableOnCmykIsNormal()
{
    pixmap* dst = filled(colorspace_device_cmyk, 0, 0, 1, 1, {10, 20, 30, 40, 255});
    pixmap* src = filled(colorspace_device_cmyk, 0, 0, 1, 1, {200, 0, 100, 50, 255});
    QVERIFY(blend_pixmap(dst, src, 255, BLEND_LUMINOSITY, 1, nullptr));
    QCOMPARE(pixel(dst, 0, 0), QByteArray("200 0 100 50 255"));
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterBlend::throughShape()
{
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 3, 1, {40, 80, 120, 255});
    pixmap* src = filled(colorspace_device_rgb, 0, 0, 3, 1, {200, 100, 50, 255});
    pixmap* shape = pixmap_create(nullptr, 2, 1); // the third pixel lies outside it
    shape->samples[0] = 0;
    shape->samples[1] = 255;
    QVERIFY(blend_pixmap(dst, src, 255, BLEND_NORMAL, 0, shape));
    QCOMPARE(pixel(dst, 0, 0), QByteArray("40 80 120 255")); // shape 0: untouched
    QCOMPARE(pixel(dst, 1, 0), QByteArray("200 100 50 255")); // copied
    QCOMPARE(pixel(dst, 2, 0), QByteArray("40 80 120 255"));
    // Opaque layer, full shape: the same as the isolated blend.
    pixmap* iso = filled(colorspace_device_rgb, 0, 0, 1, 1, {40, 80, 120, 255});
    pixmap* shaped = filled(colorspace_device_rgb, 1, 0, 1, 1, {40, 80, 120, 255});
    pixmap* layer = filled(colorspace_device_rgb, 0, 0, 2, 1, {200, 100, 50, 255});
    QVERIFY(blend_pixmap(shaped, layer, 255, BLEND_MULTIPLY, 0, shape));
    QVERIFY(blend_pixmap(iso, layer, 255, BLEND_MULTIPLY, 1, nullptr));
    QCOMPARE(pixel(shaped, 1, 0), pixel(iso, 0, 0));
    pixmap_release(layer);
    pixmap_release(shaped);
    pixmap_release(iso);
    pixmap_release(shape);
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterBlend::throughShapeKeepsAnUnchangedColour_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("Normal") << int(BLEND_NORMAL);
    QTest::newRow("Darken") << int(BLEND_DARKEN);
    QTest::newRow("Luminosity") << int(BLEND_LUMINOSITY);
    QTest::newRow("Color") << int(BLEND_COLOR);
}

void TestRasterBlend::throughShapeKeepsAnUnchangedColour()
{
    QFETCH(int, mode);
    // A layer of the backdrop's own colour, at half alpha, over a
    // translucent backdrop: the colour must stay, only the alpha grows.
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 1, 1, {50, 60, 40, 128}); // (100, 120, 80) at 128
    pixmap* src = filled(colorspace_device_rgb, 0, 0, 1, 1, {100, 120, 80, 255});
    pixmap* shape = filled(nullptr, 0, 0, 1, 1, {255});
    QVERIFY(blend_pixmap(dst, src, 128, mode, 0, shape));
    const int a = dst->samples[3];
    QVERIFY(a > 128);
    const int expected[3] = {100, 120, 80};
    for (int k = 0; k < 3; ++k) {
        const int c = dst->samples[k] * 255 / a;
        QVERIFY2(std::abs(c - expected[k]) <= 3, qPrintable(pixel(dst, 0, 0)));
    }
    pixmap_release(shape);
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterBlend::throughShapeOverNothingKeepsTheSource_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("alpha");
    QTest::newRow("Normal, half") << int(BLEND_NORMAL) << 128;
    QTest::newRow("Multiply, half") << int(BLEND_MULTIPLY) << 128;
    QTest::newRow("Hue, quarter") << int(BLEND_HUE) << 64;
}

void TestRasterBlend::throughShapeOverNothingKeepsTheSource()
{
    QFETCH(int, mode);
    QFETCH(int, alpha);
    // A layer composited at a group alpha onto a transparent canvas: with no
    // backdrop the mode has nothing to mix with, so the result is the
    // layer's colour at that alpha (not the colour darkened by it twice).
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 1, 1, {0, 0, 0, 0});
    pixmap* src = filled(colorspace_device_rgb, 0, 0, 1, 1, {248, 200, 4, 255});
    pixmap* shape = filled(nullptr, 0, 0, 1, 1, {255});
    QVERIFY(blend_pixmap(dst, src, alpha, mode, 0, shape));
    const int a = dst->samples[3];
    QVERIFY2(std::abs(a - alpha) <= 1, qPrintable(pixel(dst, 0, 0)));
    const int expected[3] = {248, 200, 4};
    for (int k = 0; k < 3; ++k) {
        const int c = dst->samples[k] * 255 / a;
        QVERIFY2(std::abs(c - expected[k]) <= 4, qPrintable(pixel(dst, 0, 0)));
    }
    pixmap_release(shape);
    pixmap_release(src);
    pixmap_release(dst);
}

void TestRasterBlend::refusesUnfitPixmaps()
{
    pixmap* dst = filled(colorspace_device_rgb, 0, 0, 1, 1, {1, 2, 3, 255});
    pixmap* gray = filled(colorspace_device_gray, 0, 0, 1, 1, {200, 255});
    pixmap* rgbShape = filled(colorspace_device_rgb, 0, 0, 1, 1, {200, 100, 50, 255});
    QVERIFY(!blend_pixmap(dst, gray, 255, BLEND_NORMAL, 1, nullptr));
    QVERIFY(!blend_pixmap(dst, rgbShape, 255, BLEND_NORMAL, 0, nullptr));
    QVERIFY(!blend_pixmap(dst, rgbShape, 255, BLEND_NORMAL, 0, rgbShape));
    QCOMPARE(pixel(dst, 0, 0), QByteArray("1 2 3 255"));
    pixmap_release(rgbShape);
    pixmap_release(gray);
    pixmap_release(dst);
}

QTEST_APPLESS_MAIN(TestRasterBlend)
#include "tst_raster_blend.moc"
