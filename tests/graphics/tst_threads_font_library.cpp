// Fonts made and dropped on several threads at once share the one FreeType
// library safely: its user count ends exact, and a font held throughout
// keeps a living library (a lost count would free it under that font).
// The fonts come from tests/data/fonts/make_fonts.py.
#include "font.h"
#include "memory.h"

#include <QtTest>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

QByteArray fontBytes()
{
    QFile file(QStringLiteral(QUILL_TEST_DATA "/fonts/quill-test.ttf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates a font owning a copy of the bytes; null on failure.
font* makeFont(const QByteArray& bytes)
{
    auto* data = static_cast<unsigned char*>(mem_alloc(bytes.size()));
    if (!data)
        return nullptr;
    std::memcpy(data, bytes.constData(), std::size_t(bytes.size()));
    font* f = nullptr;
    if (font_create_from_memory(&f, data, std::int32_t(bytes.size()), 0) != 0) {
        std::free(data);
        return nullptr;
    }
    f->ft_data = data;
    f->ft_size = std::int32_t(bytes.size());
    return f;
}

} // namespace

class TestThreadsFontLibrary : public QObject {
    Q_OBJECT
private slots:
    void fontsOnManyThreads()
    {
        const QByteArray bytes = fontBytes();
        QVERIFY(!bytes.isEmpty());
        font* held = makeFont(bytes);
        QVERIFY(held);
        QCOMPARE(font_library_users(), 1);

        constexpr int kThreads = 4;
        constexpr int kRounds = 400;
        std::vector<int> failures(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRounds; ++i) {
                    font* a = makeFont(bytes);
                    font* b = makeFont(bytes);
                    if (!a || !b)
                        ++failures[t];
                    font_release(a);
                    font_release(b);
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (int t = 0; t < kThreads; ++t)
            QCOMPARE(failures[t], 0);
        QCOMPARE(font_library_users(), 1);
        // The held face still reads its glyphs.
        QCOMPARE(FT_Load_Glyph(held->ft_face, 1, FT_LOAD_NO_SCALE), 0);
        font_release(held);
        QCOMPARE(font_library_users(), 0);
    }
};

QTEST_APPLESS_MAIN(TestThreadsFontLibrary)
#include "tst_threads_font_library.moc"
