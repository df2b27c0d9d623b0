// Sizes and values from files that must not crash, hang or allocate without
// limit in the graphics core. Runs in the sanitizer tree as well.
#include "font.h"
#include "geometry.h"
#include "hash_table.h"
#include "memory.h"
#include "pixmap.h"
#include "string_util.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

class TestHostileGraphics : public QObject {
    Q_OBJECT
private slots:
    void allocationRefusals();
    void hugePixmapsAreRefused();
    void utf8StopsAtTheEnd();
    void oddGeometryValues();
    void fullHashTableEndsLookup();
    void truncatedFontData();
};

void TestHostileGraphics::allocationRefusals()
{
    QVERIFY(!mem_alloc(0));
    QVERIFY(!mem_alloc_array(0, 8));
    QVERIFY(!mem_alloc_array(8, 0));
    // Past 2^31 - 1 bytes, or negative: refused like exhausted memory.
    QVERIFY(!mem_alloc(std::int64_t(1) << 31));
    QVERIFY(!mem_alloc_array(std::int64_t(1) << 20, std::int64_t(1) << 12));
    QVERIFY(!mem_alloc_array(-1, 8));
    QVERIFY(!mem_alloc_array(INT64_MAX, INT64_MAX));

    void* block = mem_alloc_array(4, 4);
    QVERIFY(block);
    std::memset(block, 0x5a, 16);
    // A refused resize leaves the block with its owner.
    QVERIFY(!mem_realloc_array(block, std::int64_t(1) << 40, 1));
    QCOMPARE(static_cast<unsigned char*>(block)[15], static_cast<unsigned char>(0x5a));
    block = mem_realloc_array(block, 8, 4);
    QVERIFY(block);
    QCOMPARE(static_cast<unsigned char*>(block)[15], static_cast<unsigned char>(0x5a));
    QVERIFY(!mem_realloc_array(block, 0, 4));   // freed
}

void TestHostileGraphics::hugePixmapsAreRefused()
{
    QVERIFY(!pixmap_create(colorspace_device_rgb, 100000, 100000));
    QVERIFY(!pixmap_create(colorspace_device_rgb, 2000000, 1));
    QVERIFY(!pixmap_create(colorspace_device_rgb, -1, 4));
    QVERIFY(!pixmap_create_in_bbox(colorspace_device_rgb, bbox_infinite));
    QVERIFY(!pixmap_create_in_bbox(colorspace_device_rgb, {INT32_MIN, 0, INT32_MAX, 1}));
    colorspace* wide = colorspace_create("DeviceN", 200);
    QVERIFY(!pixmap_create(wide, 2, 2));
    colorspace_release(wide);
}

void TestHostileGraphics::utf8StopsAtTheEnd()
{
    // Each sequence cut short sits at the very end of its own heap block.
    const char* cut[] = {"\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xf7"};
    for (const char* s : cut) {
        const std::size_t len = std::strlen(s) + 1;
        char* block = static_cast<char*>(std::malloc(len));
        std::memcpy(block, s, len);
        int cp = 0;
        QCOMPARE(utf8_decode(&cp, block), 1);
        QCOMPARE(cp, 0xFFFD);
        std::free(block);
    }
}

void TestHostileGraphics::oddGeometryValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Angles that would never settle by adding or subtracting 360.
    for (float a : {inf, -inf, nan, 1e30f, -1e30f}) {
        const matrix m = matrix_rotation(a);
        QVERIFY(std::isfinite(m.a) && std::isfinite(m.b));
    }
    // Coordinates no int can hold round out without undefined conversions.
    const bbox b = rect_round_out({nan, -inf, inf, 3e9f});
    QCOMPARE(b.x0, 0);
    QCOMPARE(b.y0, INT32_MIN);
    QCOMPARE(b.y1, 2147483520);
}

void TestHostileGraphics::fullHashTableEndsLookup()
{
    // Growth waits for the next insert, so a table can be full; looking up an
    // absent key must still end.
    hash_table* t = hash_table_create(2, 1);
    static int v;
    QCOMPARE(hash_table_insert(t, "a", &v), 0);
    QCOMPARE(hash_table_insert(t, "b", &v), 0);
    QCOMPARE(t->load, t->size);
    QVERIFY(!hash_table_lookup(t, "c"));
    hash_table_release(t);
}

void TestHostileGraphics::truncatedFontData()
{
    QFile file(QStringLiteral(QUILL_TEST_DATA "/fonts/quill-test.ttf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // Every cut of the file either opens or fails cleanly, and a failure
    // leaves no user on the FreeType library.
    for (int len = 1; len < whole.size(); len += 7) {
        unsigned char* data = static_cast<unsigned char*>(std::malloc(std::size_t(len)));
        std::memcpy(data, whole.constData(), std::size_t(len));
        font* f = nullptr;
        if (font_create_from_memory(&f, data, len, 0) == 0) {
            f->ft_data = data;
            f->ft_size = len;
            font_release(f);
        } else {
            std::free(data);
        }
        QCOMPARE(font_library_users(), 0);
    }
    font* f = nullptr;
    QCOMPARE(font_create_from_memory(&f, nullptr, 10, 0), -1);
    QCOMPARE(font_create_from_memory(&f, reinterpret_cast<const unsigned char*>("x"), -4, 0), -1);
}

QTEST_APPLESS_MAIN(TestHostileGraphics)
#include "tst_hostile_graphics.moc"
