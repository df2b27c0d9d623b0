// Pixmaps, colour spaces and colour conversion.
#include "colorspace.h"
#include "pixmap.h"

#include <QtTest>

#include <cstring>

Q_DECLARE_METATYPE(colorspace*)

namespace {

int g_to_rgb_calls = 0;
int g_freed = 0;

// A one-component space that is neither device space: ink 0..1 to a red ramp.
void ink_to_rgb(const colorspace*, const float* src, float* rgb)
{
    ++g_to_rgb_calls;
    rgb[0] = src[0];
    rgb[1] = 0;
    rgb[2] = 0;
}

// Three components passed through unchanged, counted.
void counted_copy(const colorspace*, const float* src, float* rgb)
{
    ++g_to_rgb_calls;
    std::memcpy(rgb, src, 3 * sizeof(float));
}

void count_free(colorspace*)
{
    ++g_freed;
}

QByteArray bytes(const pixmap* p)
{
    return QByteArray(reinterpret_cast<const char*>(p->samples), p->w * p->h * p->n);
}

colorspace* space(int index)
{
    return colorspace_static[index];
}

} // namespace

class TestPixmap : public QObject {
    Q_OBJECT
private slots:
    void create();
    void fillAndAreas();
    void premultiply();
    void integerConversion_data();
    void integerConversion();
    void colorConversion_data();
    void colorConversion();
    void oneComponentTable();
    void colourCache();
    void labPixmap();
    void counting();
};

void TestPixmap::create()
{
    pixmap* a = pixmap_create(nullptr, 4, 4);
    QCOMPARE(a->n, 1);
    pixmap* c = pixmap_create(colorspace_device_cmyk, 4, 4);
    QCOMPARE(c->n, 5);
    QCOMPARE(c->free_samples, 1);
    QCOMPARE(c->interpolate, 1);
    QCOMPARE(c->xres, 96);
    QCOMPARE(c->yres, 96);
    pixmap_clear(c);
    QCOMPARE(bytes(c), QByteArray(80, '\0'));

    pixmap* z = pixmap_create(colorspace_device_rgb, 0, 7);
    QVERIFY(z);
    QVERIFY(!z->samples);
    pixmap_fill(z, 3);

    pixmap* placed = pixmap_create_in_bbox(colorspace_device_gray, {-2, 3, 8, 5});
    QCOMPARE(placed->x, -2);
    QCOMPARE(placed->y, 3);
    QCOMPARE(placed->w, 10);
    QCOMPARE(placed->h, 2);
    const rect r = pixmap_bounds(placed);
    QCOMPARE(r.x1, 8.0f);
    QCOMPARE(pixmap_int_bounds(placed).y1, 5);

    unsigned char lent[2 * 2 * 4] = {};
    pixmap* l = pixmap_create_with_data(colorspace_device_rgb, 2, 2, lent);
    QCOMPARE(l->free_samples, 0);
    pixmap_fill(l, 9);
    QCOMPARE(int(lent[4]), 9);
    QCOMPARE(int(lent[7]), 255);

    for (pixmap* p : {a, c, z, placed, l})
        pixmap_release(p);
    pixmap_release(nullptr);
}

void TestPixmap::fillAndAreas()
{
    pixmap* p = pixmap_create(colorspace_device_rgb, 3, 2);
    pixmap_fill(p, 128);
    QCOMPARE(bytes(p).left(8), QByteArray("\x80\x80\x80\xff\x80\x80\x80\xff", 8));
    pixmap_fill(p, 255);
    QCOMPARE(bytes(p), QByteArray(24, '\xff'));

    // Fill only the right column, given a box reaching past the pixmap.
    pixmap_clear(p);
    pixmap_fill_area(p, 7, {2, -5, 10, 10});
    QCOMPARE(bytes(p).mid(0, 8), QByteArray(8, '\0'));
    QCOMPARE(bytes(p).mid(8, 4), QByteArray("\x07\x07\x07\xff", 4));
    QCOMPARE(bytes(p).mid(20, 4), QByteArray("\x07\x07\x07\xff", 4));
    pixmap_fill_area(p, 9, {1, 0, 1, 2});   // no width: nothing
    QCOMPARE(bytes(p).mid(4, 4), QByteArray(4, '\0'));

    // Copy from a pixmap placed one pixel to the right: only the overlap.
    pixmap* src = pixmap_create_in_bbox(colorspace_device_rgb, {1, 0, 4, 2});
    pixmap_fill(src, 50);
    pixmap_copy_area(p, src, bbox_infinite);
    QCOMPARE(bytes(p).mid(0, 4), QByteArray(4, '\0'));
    QCOMPARE(bytes(p).mid(4, 8), QByteArray("\x32\x32\x32\xff\x32\x32\x32\xff", 8));
    QCOMPARE(bytes(p).mid(16, 8), QByteArray("\x32\x32\x32\xff\x32\x32\x32\xff", 8));

    // Different n: nothing copied.
    pixmap* gray = pixmap_create(colorspace_device_gray, 3, 2);
    pixmap_fill(gray, 1);
    pixmap_copy_area(p, gray, bbox_infinite);
    QCOMPARE(int(p->samples[4]), 50);
    pixmap_release(gray);
    pixmap_release(src);
    pixmap_release(p);
}

void TestPixmap::premultiply()
{
    unsigned char px[] = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255};
    pixmap* p = pixmap_create_with_data(colorspace_device_rgb, 3, 1, px);
    pixmap_premultiply(p);
    QCOMPARE(bytes(p), QByteArray("\x64\x32\x19\x80\0\0\0\0\x0a\x14\x1e\xff", 12));
    pixmap_release(p);
}

void TestPixmap::integerConversion_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("pixel");
    QTest::addColumn<QByteArray>("expected");
    const int gray = 0, rgb = 1, cmyk = 2;
    QTest::newRow("rgb white to gray") << rgb << gray << QByteArray("\xff\xff\xff\xc8") << QByteArray("\xff\xc8");
    QTest::newRow("rgb black to gray") << rgb << gray << QByteArray("\0\0\0\xc8", 4) << QByteArray("\0\xc8", 2);
    QTest::newRow("rgb red to gray") << rgb << gray << QByteArray("\xff\0\0\xc8", 4) << QByteArray("\x4d\xc8");
    QTest::newRow("gray to rgb") << gray << rgb << QByteArray("\x4d\x10") << QByteArray("\x4d\x4d\x4d\x10");
    QTest::newRow("gray white to cmyk") << gray << cmyk << QByteArray("\xff\x11") << QByteArray("\0\0\0\0\x11", 5);
    QTest::newRow("gray black to cmyk") << gray << cmyk << QByteArray("\0\x11", 2) << QByteArray("\0\0\0\xff\x11", 5);
    QTest::newRow("rgb to cmyk") << rgb << cmyk << QByteArray("\xff\x40\0\x22", 4)
                                 << QByteArray("\0\xbf\xff\0\x22", 5);
    QTest::newRow("cmyk black to gray") << cmyk << gray << QByteArray("\0\0\0\xff\x33", 5) << QByteArray("\0\x33", 2);
    QTest::newRow("cmyk ink sum clamps") << cmyk << gray << QByteArray("\xff\xff\xff\x80\x33", 5)
                                         << QByteArray("\0\x33", 2);
    QTest::newRow("cmyk cyan to gray") << cmyk << gray << QByteArray("\xff\0\0\0\x33", 5) << QByteArray("\xb2\x33");
    QTest::newRow("cmyk black to rgb") << cmyk << rgb << QByteArray("\0\0\0\xff\x44", 5)
                                       << QByteArray("\x23\x1f\x20\x44");
    QTest::newRow("cmyk white to rgb") << cmyk << rgb << QByteArray("\0\0\0\0\x44", 5)
                                       << QByteArray("\xff\xff\xff\x44");
}

void TestPixmap::integerConversion()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, pixel);
    QFETCH(QByteArray, expected);
    pixmap* src = pixmap_create_with_data(space(from), 1, 1, reinterpret_cast<unsigned char*>(pixel.data()));
    pixmap* dst = pixmap_create(space(to), 1, 1);
    QCOMPARE(pixmap_convert(src, dst), 0);
    QCOMPARE(bytes(dst), expected);
    pixmap_release(src);
    pixmap_release(dst);
}

void TestPixmap::colorConversion_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<float>>("in");
    QTest::addColumn<QList<float>>("expected");
    const int gray = 0, rgb = 1, cmyk = 2, lab = 3;
    QTest::newRow("gray 1 to cmyk") << gray << cmyk << QList<float>{1} << QList<float>{0, 0, 0, 0};
    QTest::newRow("gray 0 to cmyk") << gray << cmyk << QList<float>{0} << QList<float>{0, 0, 0, 1};
    QTest::newRow("gray to rgb") << gray << rgb << QList<float>{0.25f} << QList<float>{0.25f, 0.25f, 0.25f};
    QTest::newRow("rgb to gray") << rgb << gray << QList<float>{1, 0.5f, 0} << QList<float>{0.595f};
    QTest::newRow("rgb to cmyk") << rgb << cmyk << QList<float>{0.2f, 0.4f, 0.6f} << QList<float>{0.4f, 0.2f, 0, 0.4f};
    QTest::newRow("cmyk k to rgb") << cmyk << rgb << QList<float>{0, 0, 0, 1}
                                   << QList<float>{0.1373f, 0.1216f, 0.1255f};
    QTest::newRow("cmyk all to rgb") << cmyk << rgb << QList<float>{1, 1, 1, 1} << QList<float>{0, 0, 0};
    QTest::newRow("cmyk mixed to rgb") << cmyk << rgb << QList<float>{0.5f, 0, 0, 0}
                                       << QList<float>{0.5f, 0.8392f, 0.96865f};
    QTest::newRow("cmyk half k to gray") << cmyk << gray << QList<float>{0, 0, 0, 0.5f} << QList<float>{0.5f};
    QTest::newRow("cmyk over 1 to gray") << cmyk << gray << QList<float>{1, 1, 0, 0} << QList<float>{0.11f};
    QTest::newRow("cmyk full to gray") << cmyk << gray << QList<float>{0, 0, 1, 1} << QList<float>{0};
    QTest::newRow("lab white") << lab << rgb << QList<float>{100, 0, 0} << QList<float>{1, 1, 1};
    QTest::newRow("lab mid gray") << lab << rgb << QList<float>{50, 0, 0} << QList<float>{0.4292f, 0.4292f, 0.4292f};
    QTest::newRow("lab black") << lab << rgb << QList<float>{0, 0, 0} << QList<float>{0, 0, 0};
    QTest::newRow("lab to gray via rgb") << lab << gray << QList<float>{100, 0, 0} << QList<float>{1};
    QTest::newRow("same space copies") << lab << lab << QList<float>{50, -20, 30} << QList<float>{50, -20, 30};
    QTest::newRow("rgb to lab copies") << rgb << lab << QList<float>{0.1f, 0.2f, 0.3f}
                                       << QList<float>{0.1f, 0.2f, 0.3f};
}

void TestPixmap::colorConversion()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<float>, in);
    QFETCH(QList<float>, expected);
    float out[4] = {-9, -9, -9, -9};
    color_convert(space(from), in.constData(), space(to), out);
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(qAbs(out[i] - expected[i]) < 2e-4f,
                 qPrintable(QStringLiteral("component %1: %2").arg(i).arg(double(out[i]))));
}

void TestPixmap::oneComponentTable()
{
    colorspace* ink = colorspace_create("Separation", 1);
    ink->to_rgb = ink_to_rgb;
    // 256 pixels: the 256 table entries are converted, not the pixels.
    pixmap* big = pixmap_create(ink, 16, 16);
    for (int i = 0; i < 256; ++i) {
        big->samples[2 * i] = static_cast<unsigned char>(i % 3 == 0 ? 255 : 51);
        big->samples[2 * i + 1] = 255;
    }
    pixmap* big_out = pixmap_create(colorspace_device_rgb, 16, 16);
    g_to_rgb_calls = 0;
    QCOMPARE(pixmap_convert(big, big_out), 0);
    QCOMPARE(g_to_rgb_calls, 256);
    QCOMPARE(bytes(big_out).left(8), QByteArray("\xff\0\0\xff\x33\0\0\xff", 8));

    // 255 pixels: each pixel is converted.
    pixmap* small = pixmap_create(ink, 15, 17);
    pixmap_fill(small, 51);
    pixmap* small_out = pixmap_create(colorspace_device_rgb, 15, 17);
    g_to_rgb_calls = 0;
    QCOMPARE(pixmap_convert(small, small_out), 0);
    QCOMPARE(g_to_rgb_calls, 255);
    QCOMPARE(bytes(small_out).right(4), QByteArray("\x33\0\0\xff", 4));

    // Mismatched sizes are refused.
    QCOMPARE(pixmap_convert(small, big_out), -1);
    for (pixmap* p : {big, big_out, small, small_out})
        pixmap_release(p);
    colorspace_release(ink);
}

void TestPixmap::colourCache()
{
    colorspace* cal = colorspace_create("CalRGB", 3);
    cal->to_rgb = counted_copy;
    pixmap* src = pixmap_create(cal, 20, 20);
    for (int i = 0; i < 400; ++i) {
        unsigned char* px = src->samples + 4 * i;
        px[0] = i % 2 ? 10 : 200;
        px[1] = 20;
        px[2] = i % 2 ? 30 : 0;
        px[3] = static_cast<unsigned char>(i);
    }
    pixmap* mask = pixmap_create(nullptr, 20, 20);
    src->mask = mask;
    src->interpolate = 0;
    pixmap* dst = pixmap_create(colorspace_device_gray, 20, 20);
    g_to_rgb_calls = 0;
    QCOMPARE(pixmap_convert(src, dst), 0);
    QCOMPARE(g_to_rgb_calls, 2);   // two distinct colours
    // 0.3*200/255 + 0.59*20/255 = 0.2816 -> 71; 0.3*10/255 + 0.59*20/255 + 0.11*30/255 = 0.0710 -> 18.
    QCOMPARE(int(dst->samples[0]), 71);
    QCOMPARE(int(dst->samples[2]), 18);
    QCOMPARE(int(dst->samples[796]), 71);
    QCOMPARE(int(dst->samples[798]), 18);
    QCOMPARE(int(dst->samples[799]), 143);   // alpha of pixel 399
    QCOMPARE(dst->mask, mask);
    QCOMPARE(mask->refs, 2);
    QCOMPARE(dst->interpolate, 0);
    pixmap_release(src);
    QCOMPARE(mask->refs, 1);
    pixmap_release(dst);
    colorspace_release(cal);
}

void TestPixmap::labPixmap()
{
    unsigned char px[] = {255, 128, 128, 77, 0, 128, 128, 66};
    pixmap* src = pixmap_create_with_data(colorspace_lab, 2, 1, px);
    pixmap* dst = pixmap_create(colorspace_device_rgb, 2, 1);
    QCOMPARE(pixmap_convert(src, dst), 0);
    QCOMPARE(bytes(dst), QByteArray("\xff\xff\xff\x4d\0\0\0\x42", 8));
    pixmap_release(src);
    pixmap_release(dst);
}

void TestPixmap::counting()
{
    QCOMPARE(colorspace_find_device("DeviceGray"), colorspace_device_gray);
    QCOMPARE(colorspace_find_device("DeviceRGB"), colorspace_device_rgb);
    QCOMPARE(colorspace_find_device("DeviceCMYK"), colorspace_device_cmyk);
    QVERIFY(!colorspace_find_device("Lab"));
    QVERIFY(!colorspace_find_device("DeviceRGBX"));
    QCOMPARE(QByteArray(colorspace_lab->name), QByteArray("Lab"));

    colorspace_retain(colorspace_device_rgb);
    colorspace_release(colorspace_device_rgb);
    QCOMPARE(colorspace_device_rgb->refs, -1);

    colorspace* cs = colorspace_create("AVeryLongColourSpaceName", 2);
    QCOMPARE(QByteArray(cs->name), QByteArray("AVeryLongColour"));
    cs->free_data = count_free;
    cs->data = &g_freed;
    g_freed = 0;
    // A pixmap and its mask each hold the space; the last release frees it.
    pixmap* p = pixmap_create(cs, 2, 2);
    p->mask = pixmap_create(cs, 2, 2);
    QCOMPARE(cs->refs, 3);
    colorspace_release(cs);
    pixmap_release(p);
    QCOMPARE(g_freed, 1);
}

QTEST_APPLESS_MAIN(TestPixmap)
#include "tst_pixmap.moc"
