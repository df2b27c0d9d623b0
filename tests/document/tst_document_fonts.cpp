// The document font list: embedded, memory, file and system fonts; lookups
// and accessors; release; and the list shared between a thread that appends
// and threads that look fonts up.

#include "DocFont.h"
#include "Document.h"

#include <QAtomicInt>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Reads the whole fixture on each call and returns an empty array when it cannot be opened.
// initTestCase() turns that case into a failure, so the tests can use the bytes unchecked.
QByteArray fontBytes()
{
    QFile f(QStringLiteral(QUILL_TEST_DATA "/fonts/quill-test.ttf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture with its one character map rewritten: platform and encoding
// ids, or no map at all when tables is 0.
QByteArray withCharmap(quint16 platform, quint16 encoding, quint16 tables)
{
    QByteArray font = fontBytes();
    // sfnt numbers are big-endian. The uchar casts matter because char may be signed: a byte such
    // as 0xFF would widen to -1 and spoil the other half of the number.
    auto u16 = [&](int at) { return quint16((uchar(font[at]) << 8) | uchar(font[at + 1])); };
    auto u32 = [&](int at) { return (quint32(u16(at)) << 16) | u16(at + 2); };
    auto put16 = [&](int at, quint16 v) { font[at] = char(v >> 8); font[at + 1] = char(v & 0xFF); };
    for (int i = 0; i < u16(4); ++i) {
        // The file header takes 12 bytes, with the table count at offset 4, and table records of
        // 16 bytes follow. The second record therefore starts at 28.
        const int record = 12 + 16 * i;
        if (font.mid(record, 4) != "cmap")
            continue;
        // A table record holds tag, checksum, offset and length, four bytes apiece, so the table's
        // place in the file is at record + 8.
        const int cmap = int(u32(record + 8));
        // The map count is at offset 2 of the table and the first map's ids at 4 and 6. The map's
        // own data is left alone, so its characters still lead to the same glyphs. With a count of
        // 0 the ids are written too but describe nothing.
        put16(cmap + 2, tables);
        put16(cmap + 4, platform);
        put16(cmap + 6, encoding);
        return font;
    }
    return QByteArray();
}

// The document has no parent, so the caller owns it; the tests hand it straight to a unique_ptr.
Document* newDocument()
{
    return new Document(nullptr, 600, 800, QString());
}

} // namespace

// Each test builds its own document, so the expected font indices start again from 0. Indices
// follow the order of adding, and a rejected font takes none, which is why the order of calls
// inside a test matters.
class TestDocumentFonts : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs none of the test functions if this one fails, so a missing fixture shows up
    // once, here.
    void initTestCase()
    {
        QVERIFY(!fontBytes().isEmpty());
    }

    void embeddedFontFromMemory()
    {
        std::unique_ptr<Document> doc(newDocument());
        QByteArray bytes = fontBytes();
        const int i = doc->model()->addEmbeddedFont(bytes.constData(), int(bytes.size()), QStringLiteral("ABCDEF+Quill"),
                                           QStringLiteral("Quill"), true, 17);
        QCOMPARE(i, 0);
        // The entry owns a copy: the caller's buffer may go at once.
        bytes.fill('\0');
        bytes.clear();
        doc_font_t entry;
        QVERIFY(fontListEntry(doc->fontList(), 0, &entry));
        QVERIFY(entry.library && entry.face);
        QVERIFY(entry.data);
        // The length is compared with a fresh read of the fixture because bytes is empty by now.
        QCOMPARE(entry.dataLength, int(fontBytes().size()));
        QCOMPARE(entry.key, 17);
        QVERIFY(entry.used);
        QCOMPARE(entry.name, QStringLiteral("ABCDEF+Quill"));
        QCOMPARE(entry.familyName, QStringLiteral("Quill"));
        // 1000 in 26.6 units at 72 dpi: 15.625 pixels per em, kept rounded.
        QCOMPARE(entry.face->size->metrics.x_ppem, FT_UShort(16));
        // FreeType reads glyph data from the memory block when a glyph is asked for, so this load
        // works only if the face was opened on the entry's own copy.
        QCOMPARE(FT_Load_Char(entry.face, 'A', FT_LOAD_NO_BITMAP), FT_Error(0));
        QCOMPARE(entry.face->glyph->outline.n_points, short(4));
        QCOMPARE(doc->model()->fontName(0), QStringLiteral("ABCDEF+Quill"));
        // This name comes out of the font program itself, unlike the name above, which is the one
        // passed by the caller.
        QCOMPARE(doc->model()->fontPostscriptName(0), QStringLiteral("QuillTest"));
    }

    void rejectedInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length");
        // The text has 39 characters; a length of 40 also takes in the terminating zero that
        // QByteArray keeps after its data.
        QTest::newRow("not a font") << QByteArray("%PDF-1.4 this is no font program at all") << 40;
        // Forty bytes hold the 12-byte header, one full table record and part of a second, so the
        // start looks like a font but no table can be read.
        QTest::newRow("truncated TrueType") << fontBytes().left(40) << 40;
        // The bytes are a valid font here, so the length alone has to cause the rejection.
        QTest::newRow("negative length") << fontBytes() << -5;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void rejectedInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, length);
        std::unique_ptr<Document> doc(newDocument());
        // constData() of an empty array is not null, so the null pointer is passed explicitly.
        const char* data = bytes.isEmpty() ? nullptr : bytes.constData();
        QCOMPARE(doc->model()->addEmbeddedFont(data, length, QStringLiteral("X"), QStringLiteral("X"), true, 1), -1);
        QCOMPARE(doc->model()->addMemoryFont(data, length, QStringLiteral("X"), QString(), true), -1);
        // A rejected font must leave no half-filled entry behind; the accessors below then answer
        // index 0 like any other index out of range, with an empty string.
        QCOMPARE(doc->fontList()->size(), 0);
        QCOMPARE(doc->model()->fontName(-1), QString());
        QCOMPARE(doc->model()->fontName(0), QString());
        QCOMPARE(doc->model()->fontPostscriptName(0), QString());
    }

    void lookups()
    {
        std::unique_ptr<Document> doc(newDocument());
        const QByteArray bytes = fontBytes();
        const int n = int(bytes.size());
        // Two entries share name and family and differ in the key alone. The keyed lookup tells
        // them apart, while the lookups without a key return the first match, index 0.
        QCOMPARE(doc->model()->addEmbeddedFont(bytes.constData(), n, "Quill", "Fam", true, 4), 0);
        QCOMPARE(doc->model()->addEmbeddedFont(bytes.constData(), n, "Quill", "Fam", true, 9), 1);
        QCOMPARE(doc->model()->findFontWithKey("Quill", "Fam", 9), 1);
        QCOMPARE(doc->model()->findFontWithKey("Quill", "Fam", 4), 0);
        QCOMPARE(doc->model()->findFontWithKey("Quill", "Fam", 5), -1);
        QCOMPARE(doc->model()->findFont("Quill", "Fam"), 0);
        QCOMPARE(doc->model()->findFont("quill", "Fam"), -1);  // exact, case-sensitive
        QCOMPARE(doc->model()->findFontByName("Quill"), 0);
        QCOMPARE(doc->model()->fontName(2), QString());

        // Memory fonts: the face's family when none is given, format from
        // the face, key -1.
        QCOMPARE(doc->model()->addMemoryFont(bytes.constData(), n, "Mem", QString(), false), 2);
        QCOMPARE(doc->model()->addMemoryFont(bytes.constData(), n, "Mem2", "Arial", false), 3);
        doc_font_t entry;
        QVERIFY(fontListEntry(doc->fontList(), 2, &entry));
        QCOMPARE(entry.familyName, QStringLiteral("Quill Test"));
        QCOMPARE(entry.format, 2);
        QCOMPARE(entry.key, -1);
        QVERIFY(entry.face->charmap);
        QVERIFY(fontListEntry(doc->fontList(), 3, &entry));
        QCOMPARE(entry.familyName, QStringLiteral("Arial"));

        // Font files.
        const QString path = QStringLiteral(QUILL_TEST_DATA "/fonts/quill-test.ttf");
        // The name given for a font file also becomes its family. The entry remembers the path, by
        // which it can be found again, and holds no font bytes.
        QCOMPARE(doc->model()->addFontFile("Quill-File", path), 4);
        QCOMPARE(fontListFindByPath(doc->fontList(), path), 4);
        QVERIFY(fontListEntry(doc->fontList(), 4, &entry));
        QCOMPARE(entry.familyName, QStringLiteral("Quill-File"));
        QVERIFY(!entry.data);
        QCOMPARE(doc->model()->addFontFile("Missing", QStringLiteral(QUILL_TEST_TMP "/none.ttf")), -1);
        // Indices 0 to 4 are taken; the missing file added nothing.
        QCOMPARE(doc->fontList()->size(), 5);

        doc->model()->freeFonts();
        QCOMPARE(doc->fontList()->size(), 0);
        QCOMPARE(doc->model()->findFontByName("Quill"), -1);
    }

    // A face FreeType opens without a character map gets one chosen: the
    // last map that suits the format, else the first; a font file must
    // have one.
    void characterMaps()
    {
        std::unique_ptr<Document> doc(newDocument());
        // Platform 1, encoding 0 is Macintosh Roman. FreeType selects a Unicode map by itself when
        // it opens a face, so a font with just this map arrives with none selected.
        const QByteArray mac = withCharmap(1, 0, 1);
        QVERIFY(!mac.isEmpty());
        QCOMPARE(doc->model()->addMemoryFont(mac.constData(), int(mac.size()), "Mac", QString(), false), 0);
        FT_Face face = fontListFace(doc->fontList(), 0);
        QVERIFY(face->charmap);
        QCOMPARE(face->charmap->platform_id, FT_UShort(1));
        // Glyph index 0 stands for a missing character, so any other value shows that the chosen
        // map really works.
        QVERIFY(FT_Get_Char_Index(face, 'A') != 0);

        const QByteArray none = withCharmap(3, 1, 0);
        const QString path = QStringLiteral(QUILL_TEST_TMP "/no-charmap.ttf");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(none);
        // Closing writes out what is still buffered, before the font is opened again through its
        // path.
        out.close();
        QCOMPARE(doc->model()->addFontFile("None", path), -1);
        // The same bytes are accepted from memory, at index 1 because the refused file took no
        // place. Code that uses such a face must expect a null charmap.
        QCOMPARE(doc->model()->addMemoryFont(none.constData(), int(none.size()), "None", QString(), false), 1);
        QVERIFY(!fontListFace(doc->fontList(), 1)->charmap);
    }

    void systemFonts()
    {
        std::unique_ptr<Document> doc(newDocument());
        QFont bold(QStringLiteral("DejaVu Sans"));
        bold.setBold(true);
        int faceIndex = -1;
        const QString file = systemFontFile(bold, &faceIndex);
        if (file.isEmpty())
            QSKIP("fontconfig knows no scalable font on this system");
        QCOMPARE(faceIndex, 0);

        const int i = doc->model()->addQtFont(QStringLiteral("Sans Bold"), bold);
        QCOMPARE(i, 0);
        doc_font_t entry;
        QVERIFY(fontListEntry(doc->fontList(), i, &entry));
        QVERIFY(entry.library && entry.face);  // owned, released with the list
        QVERIFY(entry.face->style_flags & FT_STYLE_FLAG_BOLD);
        QCOMPARE(entry.name, QStringLiteral("Sans Bold"));
        QVERIFY(entry.path.isEmpty());

        // Looked up by PostScript name: the second call finds the first's entry.
        const int first = fontListIdForQFont(bold, doc->fontList());
        QCOMPARE(first, 1);
        QCOMPARE(fontListIdForQFont(bold, doc->fontList()), first);
        QCOMPARE(doc->model()->fontName(first), doc->model()->fontPostscriptName(first));
        QFont regular(QStringLiteral("DejaVu Sans"));
        QVERIFY(fontListIdForQFont(regular, doc->fontList()) != first);
    }

    void clearKeepsFontsForClipboard()
    {
        std::unique_ptr<Document> doc(newDocument());
        const QByteArray bytes = fontBytes();
        doc->addPage(100, 100, 0, 0, 100, 100);
        doc->model()->addEmbeddedFont(bytes.constData(), int(bytes.size()), "Quill", "Fam", true, 1);
        // A text shape on the clipboard makes clear() leave the font list in place. Once the
        // clipboard is emptied, the next clear() releases the fonts.
        doc->setClipboard({PdfShape(PdfShape::Text, Qt::black, "a", QRectF(0, 0, 5, 5))});
        doc->clear();
        QCOMPARE(doc->fontList()->size(), 1);
        doc->setClipboard({});
        doc->clear();
        QCOMPARE(doc->fontList()->size(), 0);
    }

    // A loader thread appends fonts while two threads keep looking them up.
    // Every index a reader can see must name a complete entry.
    void sharedBetweenThreads()
    {
        std::unique_ptr<Document> doc(newDocument());
        const QByteArray bytes = fontBytes();
        const int count = 300;
        std::atomic<bool> done {false};
        // Readers count their failures in atomics. A failing QCOMPARE would just return from the
        // lambda, and the thread would end without stopping the test.
        QAtomicInt badReads {0};
        QAtomicInt reads {0};

        auto reader = [&] {
            while (!done.load()) {
                // The list grows but never shrinks during this test, so the indices below this
                // size stay valid while the writer goes on appending.
                const int size = fontListSize(doc->fontList());
                for (int i = 0; i < size; i += 7) {
                    if (doc->model()->fontName(i) != QStringLiteral("F%1").arg(i))
                        badReads.ref();
                    if (doc->model()->fontPostscriptName(i) != QStringLiteral("QuillTest"))
                        badReads.ref();
                    if (!fontListFace(doc->fontList(), i))
                        badReads.ref();
                    reads.ref();
                }
                // The newest entry of the snapshot is the likeliest to be incomplete. With size 0
                // the lookup still runs, but its result is not judged, since the writer may add F0
                // in between.
                const int probe = size > 0 ? size - 1 : 0;
                const int found = doc->model()->findFontWithKey(QStringLiteral("F%1").arg(probe), "Fam", probe);
                if (size > 0 && found != probe)
                    badReads.ref();
            }
        };
        // Standard threads, whose joins a thread checker understands.
        std::thread r1(reader);
        std::thread r2(reader);
        std::thread writer([&] {
            for (int i = 0; i < count; ++i) {
                // Looking up and adding are two separate steps. They cannot produce duplicates
                // here because a single thread writes, which also keeps number, key and index
                // equal.
                if (doc->model()->findFontWithKey(QStringLiteral("F%1").arg(i), "Fam", i) < 0)
                    doc->model()->addEmbeddedFont(bytes.constData(), int(bytes.size()), QStringLiteral("F%1").arg(i),
                                         "Fam", true, i);
            }
        });
        writer.join();
        // The flag is set after the writer has finished, so the readers run alongside the appends,
        // and before their joins, which would otherwise wait forever.
        done = true;
        r1.join();
        r2.join();
        QCOMPARE(badReads.loadRelaxed(), 0);
        // Without this check the test would also pass if the readers had never looked at an entry.
        QVERIFY(reads.loadRelaxed() > 0);
        QCOMPARE(fontListSize(doc->fontList()), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(doc->model()->findFontWithKey(QStringLiteral("F%1").arg(i), "Fam", i), i);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestDocumentFonts)
#include "tst_document_fonts.moc"
