// CMaps: decoding codes by codespace ranges, the lookups after ranges are
// merged and split, the CMap language (bfchar, bfrange with strings and
// arrays, cidrange, usecmap, WMode) and the refusal of CMap names that are
// not plain file names.
#include "CMapLoad.h"
#include "ContentCursor.h"
#include "QPDFParser.h"
#include "cmap_table.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <vector>

namespace {

// Any non-zero result of parse_cmap comes back as null, so a test can check success and failure
// with one QVERIFY. The cursor only points into `text`, which has to live until the call returns.
// A table that is returned is released by the test with drop_cmap.
cmap_table* parse(const QByteArray& text)
{
    ContentCursor c;
    c.data = text.constData();
    c.length = int(text.size());
    cmap_table* cmap = nullptr;
    return parse_cmap(nullptr, &cmap, c) == 0 ? cmap : nullptr;
}

// cmap_lookup_full writes the values into `v` and returns how many there are. That count marks the
// end of the copy, so it may not exceed CMAP_MAX_MULTI.
std::vector<int> full(const cmap_table* c, unsigned code)
{
    int v[CMAP_MAX_MULTI];
    const int n = cmap_lookup_full(c, code, v);
    return std::vector<int>(v, v + n);
}

} // namespace

// Tables come from three places here: identity_cmap, hand-built ranges, and CMap text read from
// memory or from files. Hand-built tables go through cmap_sort before any lookup. Qt Test calls a
// slot once for each row that its `_data` partner adds.
class TstCmapTable : public QObject {
    Q_OBJECT

private slots:
    void identityDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("codes");   // code, length pairs
        // The explicit length keeps the zero byte, at which a plain C string would end.
        QTest::newRow("two codes") << QByteArray("\x12\x34\x00\x41", 4) << QList<int>{0x1234, 2, 0x41, 2};
        // The odd last byte matches no 1-byte range and has no partner.
        QTest::newRow("odd tail") << QByteArray("\x12\x34\x56", 3) << QList<int>{0x1234, 2, 0, 1};
    }
    void identityDecodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, codes);
        cmap_table* c = identity_cmap(nullptr, 0, 2);
        QCOMPARE(c->range_count, 5);   // 0..FFFF cut into pieces of 16384 codes
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        const auto* end = p + bytes.size();
        QList<int> got;
        while (p < end) {
            int n = 0;
            const unsigned code = cmap_decode_code(c, p, end, &n);
            got << int(code) << n;
            // The decoder reports how many bytes it used, and that moves the loop on. For the odd
            // tail it takes 2 bytes, then 1, and so lands exactly on `end`.
            p += n;
        }
        QCOMPARE(got, codes);
        // The codes lie at both ends of 0..65535 and near places where pieces may meet, so a code
        // lost at a seam would show.
        for (unsigned code : {0u, 1u, 16383u, 16384u, 32767u, 49150u, 65532u, 65535u})
            QCOMPARE(cmap_lookup(c, code), int(code));
        drop_cmap(c);
    }

    void mergesNeighbours_data()
    {
        QTest::addColumn<QList<int>>("singles");   // code, value pairs
        QTest::addColumn<int>("ranges");
        QTest::addColumn<int>("kind");
        // Each value rises by one with its code (0x41 to 5, 0x42 to 6, 0x43 to 7), so a start and
        // an offset describe all three.
        QTest::newRow("values continue: one range") << QList<int>{0x41, 5, 0x42, 6, 0x43, 7} << 1 << int(CmapRange);
        // The codes are adjacent but 5, 9, 2 follow no step, so the one merged range has to keep a
        // value for each code.
        QTest::newRow("values jump: one table") << QList<int>{0x41, 5, 0x42, 9, 0x43, 2} << 1 << int(CmapTable);
        // Code 0x42 is missing. Although the values 5 and 6 continue, joining the two would map a
        // code that nobody added.
        QTest::newRow("codes jump: apart") << QList<int>{0x41, 5, 0x43, 6} << 2 << int(CmapSingle);
    }
    void mergesNeighbours()
    {
        QFETCH(QList<int>, singles);
        QFETCH(int, ranges);
        QFETCH(int, kind);
        cmap_table* c = cmap_create();
        // Added out of order: sorting comes first.
        for (int i = singles.size() - 2; i >= 0; i -= 2)
            cmap_map_range(c, unsigned(singles[i]), unsigned(singles[i]), unsigned(singles[i + 1]));
        cmap_sort(c);
        QCOMPARE(c->range_count, ranges);
        QCOMPARE(cmap_range_kind(c->ranges[0]), kind);
        for (int i = 0; i < singles.size(); i += 2)
            QCOMPARE(cmap_lookup(c, unsigned(singles[i])), singles[i + 1]);
        // One below the first mapped code, where an error in the search at the lower edge would
        // show; -1 means unmapped.
        QCOMPARE(cmap_lookup(c, 0x40), -1);
        drop_cmap(c);
    }

    void multiValuesStayApart()
    {
        cmap_table* c = cmap_create();
        const int two[] = {0x66, 0x69};
        const int pair[] = {0xD83D, 0xDE00};
        const int ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        cmap_map_one_to_many(c, 1, two, 2);
        // A single value placed between codes with several values: sorting may not merge it with
        // its neighbours.
        cmap_map_range(c, 2, 2, 0x41);
        cmap_map_one_to_many(c, 3, pair, 2);   // a surrogate pair: both units kept
        cmap_map_one_to_many(c, 4, ten, 10);   // kept to eight values
        cmap_sort(c);
        QCOMPARE(full(c, 1), (std::vector<int>{0x66, 0x69}));
        // The plain lookup can return one value only, so it answers -1 for a code with two;
        // cmap_lookup_full has to be asked instead.
        QCOMPARE(cmap_lookup(c, 1), -1);
        QCOMPARE(cmap_lookup(c, 2), 0x41);
        QCOMPARE(full(c, 3), (std::vector<int>{0xD83D, 0xDE00}));
        QCOMPARE(full(c, 4), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        drop_cmap(c);
    }

    void parsesCMapText()
    {
        cmap_table* c = parse("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                              "/CMapName /Test-H def /WMode 1 def\n"
                              "1 begincodespacerange <00> <80> <8140> <FFFF> endcodespacerange\n"
                              "2 beginbfrange <20> <7E> <0020> <0000> <0002> <00410042> endbfrange\n"
                              "1 beginbfrange <90> <92> [<0061> <00620063> <0064>] endbfrange\n"
                              "1 beginbfchar <8141> <4E00> endbfchar\n"
                              "1 begincidrange <8150> <8152> 100 endcidrange\n"
                              "endcmap CMapName currentdict /CMap defineresource pop end end\n"
                              "1 beginbfchar <8142> <0041> endbfchar\n");
        QVERIFY(c);
        QCOMPARE(QByteArray(c->cmap_name), QByteArray("Test-H"));
        QCOMPARE(c->wmode, 1);
        QCOMPARE(c->codespace_count, 2);
        QCOMPARE(cmap_lookup(c, 0x20), 0x20);
        QCOMPARE(cmap_lookup(c, 0x7E), 0x7E);
        QCOMPARE(full(c, 0), (std::vector<int>{0x41, 0x42}));
        // In a bfrange with a string target the last unit counts up with the code: 0 gives 41 42,
        // 1 gives 41 43, 2 gives 41 44.
        QCOMPARE(full(c, 2), (std::vector<int>{0x41, 0x44}));
        QCOMPARE(full(c, 0x90), (std::vector<int>{0x61}));
        // With an array target each code takes its own string, and the strings may differ in
        // length.
        QCOMPARE(full(c, 0x91), (std::vector<int>{0x62, 0x63}));
        QCOMPARE(full(c, 0x92), (std::vector<int>{0x64}));
        QCOMPARE(cmap_lookup(c, 0x8141), 0x4E00);
        // The range starts at 0x8150 with 100, so 0x8151 is 100 + 1.
        QCOMPARE(cmap_lookup(c, 0x8151), 101);
        QCOMPARE(cmap_lookup(c, 0x8142), -1);   // after endcmap: ignored
        const unsigned char two[] = {0x81, 0x41};
        int n = 0;
        // 0x81 lies above the one-byte range 00..80, so the decoder must take the second byte and
        // match 8140..FFFF.
        QCOMPARE(cmap_decode_code(c, two, two + 2, &n), 0x8141u);
        QCOMPARE(n, 2);
        drop_cmap(c);
    }

    void brokenBfrangeFails()
    {
        // The target is the integer 5, neither a string nor an array, and that fails the whole
        // parse.
        QVERIFY(!parse("1 beginbfrange <00> <01> 5 endbfrange"));
    }

    void systemFilesAndUsecmap()
    {
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_TEST_TMP "/");
        QDir().mkpath(loader.programDir + "cmaps");
        // The lambda returns nothing, as QVERIFY leaves it with a bare return. The file is closed
        // when `f` goes out of scope, so its text is on disk before a load reads it.
        auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(loader.programDir + "cmaps/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("Base-H", "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                        "1 begincidrange <0000> <00FF> 0 endcidrange endcmap");
        // It has no codespace range of its own and maps one code again, so the checks below tell
        // inherited entries from overriding ones: 0x41 gives 900, while 0x42 still follows the
        // base.
        write("Top-H", "/Base-H usecmap 1 begincidchar <0041> 900 endcidchar endcmap");
        // A CMap that names itself as its base: loading must end in an error, not recurse without
        // end.
        write("Loop-H", "/Loop-H usecmap endcmap");
        cmap_table* c = nullptr;
        QCOMPARE(load_system_cmap(&loader, &c, "Top-H"), 0);
        QCOMPARE(c->codespace_count, 1);   // taken from the base
        QCOMPARE(cmap_lookup(c, 0x41), 900);
        QCOMPARE(cmap_lookup(c, 0x42), 0x42);
        drop_cmap(c);
        QCOMPARE(load_system_cmap(&loader, &c, "Loop-H"), -1);
        QCOMPARE(load_system_cmap(&loader, &c, "Missing-H"), -1);
        QVERIFY(!c);
    }

    void unsafeNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "UniJIS-UCS2-H" << true;
        QTest::newRow("dots and plus") << "Adobe-Japan1.UCS2+x_y" << true;
        QTest::newRow("parent") << "../secret" << false;
        // Single dots are allowed, as the row above shows; two in a row are refused anywhere in
        // the name.
        QTest::newRow("double dot inside") << "a..b" << false;
        QTest::newRow("slash") << "dir/name" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too long") << QString(65, 'A') << false;
        // Together with the row before it this pins the limit: 64 characters pass, 65 do not.
        QTest::newRow("longest") << QString(64, 'A') << true;
    }
    void unsafeNamesRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(cmap_name_is_safe(name), safe);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code compiled in the same file.
QTEST_MAIN(TstCmapTable)
#include "tst_cmap_table.moc"
