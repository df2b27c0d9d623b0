// Core fonts over FreeType faces, and the one FreeType library they share.
// The fonts come from tests/data/fonts/make_fonts.py.
#include "font.h"
#include "memory.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>

namespace {

// The whole file in a malloc'ed block, as the font loader hands it over.
unsigned char* read_font(const char* name, std::int32_t* size)
{
    QFile file(QStringLiteral(QUILL_TEST_DATA "/fonts/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    unsigned char* data = static_cast<unsigned char*>(mem_alloc(bytes.size()));
    std::memcpy(data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    *size = static_cast<std::int32_t>(bytes.size());
    return data;
}

// Creates a font and hands it the data; null on failure (data freed).
font* open_font(const char* name)
{
    std::int32_t size = 0;
    unsigned char* data = read_font(name, &size);
    if (!data)
        return nullptr;
    font* f = nullptr;
    if (font_create_from_memory(&f, data, size, 0) != 0) {
        std::free(data);
        return nullptr;
    }
    f->ft_data = data;
    f->ft_size = size;
    return f;
}

} // namespace

class TestFont : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void boxInThousandths();
    void libraryLivesWithTheLastFont();
    void failureGivesBackTheLibrary();
};

void TestFont::names_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("family") << QByteArray("quill-test.ttf") << QByteArray("Quill Test");
    QTest::newRow("no family") << QByteArray("quill-noname.ttf") << QByteArray("NULL");
    QTest::newRow("40 characters cut to 31") << QByteArray("quill-longname.ttf")
                                             << QByteArray("Quill Long Family Name For Cut ");
}

void TestFont::names()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    font* f = open_font(file.constData());
    QVERIFY(f);
    QCOMPARE(QByteArray(f->name), expected);
    QCOMPARE(f->refs, 1);
    QCOMPARE(f->resource_name[0], '\0');
    QCOMPARE(f->object_number, 0);
    QCOMPARE(f->ft_substitute, 0);
    font_release(f);
}

void TestFont::boxInThousandths()
{
    // head box -50, -200, 1100, 900 at 2048 units per em, each times 1000
    // divided in integers (toward zero: -97.6 is -97, not -98).
    font* f = open_font("quill-test.ttf");
    QVERIFY(f);
    QCOMPARE(f->bbox.x0, -24.0f);
    QCOMPARE(f->bbox.y0, -97.0f);
    QCOMPARE(f->bbox.x1, 537.0f);
    QCOMPARE(f->bbox.y1, 439.0f);
    font_release(f);
}

void TestFont::libraryLivesWithTheLastFont()
{
    QCOMPARE(font_library_users(), 0);
    font* one = open_font("quill-test.ttf");
    font* two = open_font("quill-noname.ttf");
    QVERIFY(one && two);
    QCOMPARE(font_library_users(), 2);

    // Extra references keep the face; only the last release counts.
    font_retain(one);
    font_release(one);
    QCOMPARE(font_library_users(), 2);
    QVERIFY(one->ft_face);

    font_release(one);
    QCOMPARE(font_library_users(), 1);
    font_release(two);
    QCOMPARE(font_library_users(), 0);

    // A later font brings a new library up.
    font* again = open_font("quill-test.ttf");
    QVERIFY(again);
    QCOMPARE(font_library_users(), 1);
    font_release(again);
    QCOMPARE(font_library_users(), 0);
    font_release(nullptr);
}

void TestFont::failureGivesBackTheLibrary()
{
    static const unsigned char junk[64] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    font* f = reinterpret_cast<font*>(0x1);

    QCOMPARE(font_create_from_memory(&f, junk, sizeof junk, 0), -1);
    QCOMPARE(font_library_users(), 0);
    QCOMPARE(f, reinterpret_cast<font*>(0x1));

    font* held = open_font("quill-test.ttf");
    QVERIFY(held);
    QCOMPARE(font_create_from_memory(&f, junk, sizeof junk, 0), -1);
    // A face index the file does not have fails too.
    std::int32_t size = 0;
    unsigned char* data = read_font("quill-test.ttf", &size);
    QCOMPARE(font_create_from_memory(&f, data, size, 5), -1);
    std::free(data);
    QCOMPARE(font_library_users(), 1);
    font_release(held);
    QCOMPARE(font_library_users(), 0);
}

QTEST_APPLESS_MAIN(TestFont)
#include "tst_font.moc"
