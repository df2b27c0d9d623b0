// Fonts of XPS glyph runs: de-obfuscation, the font cache, and the layout of
// UnicodeString and Indices into glyph items. The font is the tiny
// tests/data/fonts/quill-test.ttf: 2048 units per em, glyph 1 ('A') 1100
// units wide, glyph 0 500.
#include "ZipWriter.h"
#include "memory.h"
#include "package_part.h"
#include "xps_fonts.h"
#include "xps_package.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>
#include <QtTest>

#include <cstring>

namespace {

// Gives an empty array when the file can't be opened; the tests then fail on their own checks.
QByteArray fontBytes()
{
    QFile f(QStringLiteral(QUILL_TEST_DATA "/fonts/quill-test.ttf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Owns one test font for the length of a test. When the font can't be made f stays unset, so a
// test checks it before use.
struct Face {
    font* f = nullptr;
    Face()
    {
        const QByteArray bytes = fontBytes();
        // The font goes on reading this buffer through ft_data, so it needs a copy that outlives
        // the local array.
        auto* data = static_cast<unsigned char*>(mem_alloc(bytes.size()));
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        // Zero means success. From then on the font carries the buffer and its size; on failure
        // nobody else holds the buffer and it is freed here.
        if (font_create_from_memory(&f, data, bytes.size(), 0) == 0) {
            f->ft_data = data;
            f->ft_size = bytes.size();
            xps_select_charmap(f);
        } else {
            std::free(data);
        }
    }
    ~Face() { font_release(f); }
};

// A font collection (TrueType "ttcf") of the given single fonts: each font
// is copied whole after the header, its table offsets moved by where it lands.
QByteArray collectionOf(const QList<QByteArray>& fonts)
{
    // Font files store their numbers with the high byte first, whatever the order of the machine.
    auto be32 = [](QByteArray& out, quint32 v) {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    // The quint8 casts matter where char is signed: a byte of 0xF0 would otherwise widen to a
    // negative number and spoil the sum.
    auto read16 = [](const QByteArray& b, int at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); };
    auto read32 = [&](const QByteArray& b, int at) { return (quint32(read16(b, at)) << 16) | read16(b, at + 2); };
    QByteArray out("ttcf");
    be32(out, 0x00010000);
    be32(out, quint32(fonts.size()));
    // The tag, version and count take 12 bytes and each font adds a 4-byte offset, so two fonts
    // give 12 + 8 = 20. It has to be worked out before the offsets are appended, as it uses the
    // present size of out.
    const int header = int(out.size()) + 4 * int(fonts.size());
    QList<int> bases;
    int at = header;
    for (const QByteArray& f : fonts) {
        bases << at;
        // Rounds the size up to a multiple of four, so 1001 counts as 1004. The padding added to
        // each font below must come to the same figure, or the later offsets would miss their
        // fonts.
        at += (int(f.size()) + 3) & ~3;
    }
    for (int base : bases)
        be32(out, quint32(base));
    for (int i = 0; i < fonts.size(); ++i) {
        QByteArray f = fonts[i];
        // The number of tables is the 16-bit value at byte 4 of the font.
        const int tables = read16(f, 4);
        for (int t = 0; t < tables; ++t) {
            // Table records follow the 12-byte font header, 16 bytes each, with the table's offset
            // at byte 8 of the record: byte 20 for the first table, 36 for the second.
            const int record = 12 + 16 * t + 8;
            QByteArray moved;
            // Offsets inside a collection count from the start of the whole file, so each one
            // grows by the place where its font begins.
            be32(moved, read32(f, record) + quint32(bases[i]));
            f.replace(record, 4, moved);
        }
        // The outer remainder turns a padding of 4 into 0 for sizes that already fit: 1001 bytes
        // get 3 zeros, 1000 get none.
        f.append(QByteArray((4 - f.size() % 4) % 4, '\0'));
        out.append(f);
    }
    return out;
}

// About 53.71, the step from an 'A' to the next glyph; kMissing is about 24.41.
constexpr float kA = 1100.0f / 2048.0f * 100.0f;    // advance of 'A' at size 100
constexpr float kMissing = 500.0f / 2048.0f * 100.0f;

} // namespace

// The layout rows give the text, the Indices and the items expected from them. The two tests that
// open a package also check that no user of the font library is left once everything is released.
class TstXpsFonts : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<QString>("indices");   // "-" for none
        QTest::addColumn<int>("bidi");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<QList<int>>("glyphs");
        QTest::addColumn<QList<float>>("xs");
        // The font has no 'B', so it falls to glyph 0, placed where the advance of 'A' ends.
        QTest::newRow("text only") << "AB" << "-" << 0 << "AB" << QList<int>{1, 0} << QList<float>{0, kA};
        // One glyph stands for both characters. The second character still gets an item, with -1
        // for its glyph and the position of the first, so the text stays complete.
        QTest::newRow("cluster of two characters") << "fi" << "(2:1)" << 0 << "fi" << QList<int>{0, -1}
                                                   << QList<float>{0, 0};
        // A blank opening a cluster of more characters than glyphs is a word
        // space no glyph draws, where the glyph after it stands.
        QTest::newRow("word space opens a cluster") << "A B" << "1;(2:1)0,30;1" << 0 << "A B?"
                                                    << QList<int>{1, -2, 0, 1} << QList<float>{0, kA, kA, kA + 30};
        // With as many glyphs as characters the blank has a glyph of its own, so it keeps glyph 0
        // and its advance instead of becoming a -2 item.
        QTest::newRow("blank drawn by its glyph") << " A" << "(2:2)0;1" << 0 << " A" << QList<int>{0, 1}
                                                  << QList<float>{0, kMissing};
        // The first character takes two UTF-16 units, so a cluster of 2 covers it alone and the
        // next entry belongs to 'A'. No -1 item appears.
        QTest::newRow("code units past U+FFFF count two") << QString::fromUtf8("\xF0\x9F\x98\x80" "A") << "(2:1)1;1"
                                                          << 0 << QString::fromUtf8("\xF0\x9F\x98\x80" "A")
                                                          << QList<int>{1, 1} << QList<float>{0, kA};
        // Two semicolons part three empty entries; each takes the glyph of its character and that
        // glyph's own advance.
        QTest::newRow("empty entries take defaults") << "AAA" << ";;" << 0 << "AAA" << QList<int>{1, 1, 1}
                                                     << QList<float>{0, kA, 2 * kA};
        // Advances are in hundredths of the font size, so at size 100 the 50 moves the next glyph
        // by 50 units. The second entry has no character left and shows as '?'.
        QTest::newRow("glyph id and advance") << "A" << "12,50;1" << 0 << "A?" << QList<int>{12, 1}
                                              << QList<float>{0, 50};
        // The offsets shift only their own glyph: the first moves to x 10, and the second still
        // stands at kA as if nothing had moved.
        QTest::newRow("offsets") << "AA" << ",,10,20;" << 0 << "AA" << QList<int>{1, 1} << QList<float>{10, kA};
        // A right-to-left glyph is placed one advance to the left of the pen, so the first is
        // already at -kA.
        QTest::newRow("right to left") << "AA" << "-" << 1 << "AA" << QList<int>{1, 1}
                                       << QList<float>{-kA, -2 * kA};
        // The second glyph of the cluster repeats the character of the first.
        QTest::newRow("one character, two glyphs") << "A" << "(1:2)1;0" << 0 << "AA" << QList<int>{1, 0}
                                                   << QList<float>{0, kA};
        QTest::newRow("indices beyond the text") << "" << "1;1" << 0 << "??" << QList<int>{1, 1}
                                                 << QList<float>{0, kA};
        QTest::newRow("characters no rule takes") << "A" << "x!(1)" << 0 << "A" << QList<int>{1}
                                                  << QList<float>{0};
        // The middle entry can't be read but still uses up 'B', which gets glyph 0 by default. The
        // third entry thus starts at kA + kMissing and has no character.
        QTest::newRow("an entry of no rule") << "AB" << "1;x;1" << 0 << "AB?" << QList<int>{1, 0, 1}
                                             << QList<float>{0, kA, kA + kMissing};
        // A leading {} marks the rest as plain text and is not laid out itself.
        QTest::newRow("escape braces") << "{}A" << "-" << 0 << "A" << QList<int>{1} << QList<float>{0};
        QTest::newRow("missing glyph advance") << "BA" << "-" << 0 << "BA" << QList<int>{0, 1}
                                               << QList<float>{0, kMissing};
    }
    void layout()
    {
        QFETCH(QString, unicode);
        QFETCH(QString, indices);
        QFETCH(int, bidi);
        QFETCH(QString, characters);
        QFETCH(QList<int>, glyphs);
        QFETCH(QList<float>, xs);
        Face face;
        QVERIFY(face.f);
        const QByteArray u = unicode.toUtf8(), ix = indices.toUtf8();
        // A "-" becomes a null pointer, which is a different input from an empty Indices string.
        // The run starts at 0, 50 with size 100.
        text_span* span = xps_layout_glyphs(face.f, 100, 0, 50, 0, bidi, indices == "-" ? nullptr : ix.constData(),
                                            u.constData());
        QVERIFY(span);
        QString seen;
        QList<int> ids;
        for (int i = 0; i < span->len; ++i) {
            const char32_t u = char32_t(span->items[i].unicode);
            seen += QString::fromUcs4(&u, 1);
            ids << span->items[i].glyph_id;
            // value(i) gives 0 past the end of the list instead of stopping the test, so a span
            // with too many items is still reported by the glyph comparison below.
            QVERIFY2(qAbs(span->items[i].x - xs.value(i)) < 0.01f,
                     qPrintable(QStringLiteral("item %1 at %2").arg(i).arg(span->items[i].x)));
            // Only the "offsets" row moves a glyph off the baseline (v 20).
            QCOMPARE(span->items[i].y, i == 0 && indices.startsWith(",,") ? 30.0f : 50.0f);
        }
        QCOMPARE(seen, characters);
        QCOMPARE(ids, glyphs);
        // Upright runs: the em square grows down the page.
        QCOMPARE(span->text_matrix.a, 100.0f);
        QCOMPARE(span->text_matrix.d, -100.0f);
        text_span_release(span);
    }

    void clusterAndRunBounds()
    {
        Face face;
        // The entry asks for a billion glyphs for 'A' alone; the 'B' behind it must still get its
        // item.
        text_span* span = xps_layout_glyphs(face.f, 10, 0, 0, 0, 0, "(1:1000000000)", "AB");
        QVERIFY(span);
        // The cluster is cut to its bound; the rest of the text still comes.
        QCOMPARE(span->len, 64 + 1);
        text_span_release(span);
    }

    void deobfuscation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("changed");
        QTest::newRow("GUID name") << "/Resources/0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0.odttf" << true;
        // All 32 digits are in the folder here, and the file name by itself has too few for a key.
        QTest::newRow("digits in the folder do not count") << "/0B1C2D3E4F5061728394A5B6C7D8E9F0/font.odttf"
                                                          << false;
        // There are 30 hex digits before the dot and the f of "font" makes 31, one short of the 32
        // that give a 16-byte key.
        QTest::newRow("31 digits") << "/Resources/0B1C2D3E-4F50-6172-8394-A5B6C7D8E9.font" << false;
    }
    void deobfuscation()
    {
        QFETCH(QString, name);
        QFETCH(bool, changed);
        const QByteArray original = fontBytes();
        QByteArray obfuscated = original;
        if (changed) {
            // The bytes of the GUID in the order they are written in the name above. They are
            // applied from the last to the first, so byte 0 of the font is combined with 0xF0 and
            // byte 15 with 0x0B.
            const unsigned char key[16] = {0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x50, 0x61, 0x72,
                                           0x83, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xF0};
            for (int i = 0; i < 16; ++i) {
                obfuscated[i] = char(obfuscated[i] ^ key[15 - i]);
                // The same key covers bytes 16 to 31 as well; the rest of the font stays as it is.
                // As XOR undoes itself, a second pass with this key gives the original back.
                obfuscated[i + 16] = char(obfuscated[i + 16] ^ key[15 - i]);
            }
        }
        // The name goes in with the data because the key is read from it.
        part_buffer* part = part_buffer_create(name.toUtf8().constData(), obfuscated.size());
        std::memcpy(part->data, obfuscated.constData(), size_t(obfuscated.size()));
        xps_deobfuscate_font(part);
        // Copies the bytes out, since the part is released before they are compared.
        const QByteArray out(part->data, part->size);
        part_buffer_release(part);
        if (changed)
            QCOMPARE(out, original);
        else
            QCOMPARE(out, obfuscated);
    }

    // The faces of one collection part are told apart: a run naming face 1
    // gets face 1, not the cached face 0, and each face is cached once.
    void collectionFaces()
    {
        QFile other(QStringLiteral(QUILL_TEST_DATA "/fonts/quill-noname.ttf"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        const QString path = QStringLiteral(QUILL_TEST_TMP "/collection.xps");
        {
            // The block ends the writer before the package is opened for reading.
            ZipWriter writer(path);
            writer.addFile(QStringLiteral("Fonts/Pair.ttc"), collectionOf({fontBytes(), other.readAll()}));
            QVERIFY(writer.close());
        }
        XpsContext ctx;
        zipReaderCreate(&ctx.zip, path);
        XpsDocument* doc = xps_open_document(&ctx);
        font* first = xps_load_font(&ctx, doc, "/Fonts/Pair.ttc", 0);
        font* second = xps_load_font(&ctx, doc, "/Fonts/Pair.ttc", 1);
        font* secondAgain = xps_load_font(&ctx, doc, "/Fonts/Pair.ttc", 1);
        QVERIFY(first && second);
        QCOMPARE(QByteArray(first->name), QByteArray("Quill Test"));
        // The second font has no name of its own and reports the text "NULL", which tells the two
        // faces apart.
        QCOMPARE(QByteArray(second->name), QByteArray("NULL"));
        QCOMPARE(second->ft_face->face_index, 1L);
        // The same pointer, so the second request for face 1 came from the cache.
        QCOMPARE(secondAgain, second);
        QVERIFY(QByteArray(first->resource_name) != QByteArray(second->resource_name));
        font_release(first);
        font_release(second);
        // Each load hands out a reference of its own, so this one is released too although it is
        // the same font as second.
        font_release(secondAgain);
        xps_close_document(&ctx, doc);
        zipReaderDelete(&ctx.zip);
        QCOMPARE(font_library_users(), 0);
    }

    // One cached font per part, whatever the letter case of its name; a
    // part that is no font gives none.
    void cache()
    {
        const QString path = QStringLiteral(QUILL_TEST_TMP "/fonts.xps");
        {
            ZipWriter writer(path);
            writer.addFile(QStringLiteral("Fonts/Quill.ttf"), fontBytes());
            writer.addFile(QStringLiteral("Fonts/bad.ttf"), QByteArray("not a font"));
            QVERIFY(writer.close());
        }
        XpsContext ctx;
        zipReaderCreate(&ctx.zip, path);
        XpsDocument* doc = xps_open_document(&ctx);
        font* a = xps_load_font(&ctx, doc, "/Fonts/Quill.ttf", 0);
        QVERIFY(a);
        QCOMPARE(QByteArray(a->name), QByteArray("Quill Test"));
        QCOMPARE(QByteArray(a->resource_name), QByteArray("/Fonts/Quill.ttf"));
        // A lookup also counts as a reference and is paired with its own release below.
        font* b = xps_lookup_font(doc, "/fonts/QUILL.TTF");
        QCOMPARE(b, a);
        QVERIFY(!xps_load_font(&ctx, doc, "/Fonts/bad.ttf", 0));
        QVERIFY(!xps_load_font(&ctx, doc, "/Fonts/missing.ttf", 0));
        font_release(a);
        font_release(b);
        xps_close_document(&ctx, doc);
        zipReaderDelete(&ctx.zip);
        // Checked last, after the references are released and the document with its cache is
        // closed.
        QCOMPARE(font_library_users(), 0);
    }
};

QTEST_MAIN(TstXpsFonts)
#include "tst_xps_fonts.moc"
