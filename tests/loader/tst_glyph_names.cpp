// Glyph names and encodings: glyph-list lookups with their fallbacks, the
// duplicate list, the built-in encodings, /Differences with codes out of
// range, and the choice of substitute files.
#include "FontLoad.h"
#include "FontSubstitute.h"
#include "font_record.h"
#include "glyph_names.h"
#include "glyph_text.h"

#include "PdfObject.h"

#include <QtTest>

// Checks the tables and functions that turn glyph names, encodings and font names into characters,
// codes and file names. Qt Test calls a slot once for each row that its partner ending in _data
// adds, and the slot fetches the columns by name; duplicatesAndEncodings has no partner and runs
// once. The tests go from single lookups to whole encodings, then to a /Differences array laid
// over an encoding, and end with the choice of a substitute file. The class holds no members, so
// the tests share no fixture and can run alone or in any order.
class TstGlyphNames : public QObject {
    Q_OBJECT

private slots:
    void lookups_data()
    {
        // Each streamed value must have exactly the type of its column, or Qt Test aborts the run.
        // Hence the explicit QByteArray around the names and the u suffix on the numbers.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<uint>("unicode");
        QTest::newRow("list") << QByteArray("A") << 0x41u;
        QTest::newRow("list, last name") << QByteArray("zukatakana") << 0x30BAu;
        // A suffix is dropped before the lookup, so Euro.alt and Euro_1 both give the value of
        // Euro, 0x20AC.
        QTest::newRow("suffix after dot") << QByteArray("Euro.alt") << 0x20ACu;
        QTest::newRow("suffix after underscore") << QByteArray("Euro_1") << 0x20ACu;
        QTest::newRow("uniXXXX") << QByteArray("uni0041") << 0x41u;
        QTest::newRow("uXXXXX") << QByteArray("u1F600") << 0x1F600u;
        QTest::newRow("uXXXXX, math italic") << QByteArray("u1D400") << 0x1D400u;
        QTest::newRow("TeX name") << QByteArray("visiblespace") << 0x2423u;
        QTest::newRow("TeX name, first standard value") << QByteArray("angbracketleft") << 0x27E8u;
        QTest::newRow("both lists: the Adobe value") << QByteArray("Delta") << 0x2206u;
        // Zero is the answer for "no character", so a name known only with a private value reads
        // the same as an unknown one.
        QTest::newRow("TeX name of private value only") << QByteArray("FFsmall") << 0u;
        // The letter a followed by decimal digits is read as the number itself: a65 gives 65. A
        // single digit is not enough, so a7 gives 0.
        QTest::newRow("a and decimal") << QByteArray("a65") << 65u;
        QTest::newRow("a too short") << QByteArray("a7") << 0u;
        QTest::newRow("unknown") << QByteArray("notaglyph") << 0u;
        QTest::newRow("empty") << QByteArray("") << 0u;
    }
    void lookups()
    {
        QFETCH(QByteArray, name);
        QFETCH(uint, unicode);
        QCOMPARE(uint(agl_lookup(name.constData())), unicode);
    }

    // The names of the ZapfDingbats font are its own; any other name reads
    // as the glyph list says.
    void dingbatsLookups_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<uint>("unicode");
        QTest::newRow("first") << QByteArray("a1") << 0x2701u;
        QTest::newRow("check mark, not a number") << QByteArray("a19") << 0x2713u;
        // The same name has two answers: dingbats_lookup gives 0x2746 here, while agl_lookup gives
        // 65 in the rows above. The font's own names therefore have to be tried before the glyph
        // list.
        QTest::newRow("a name that is a letter's number elsewhere") << QByteArray("a65") << 0x2746u;
        QTest::newRow("ornament with a character of its own") << QByteArray("a89") << 0x2768u;
        QTest::newRow("last") << QByteArray("a191") << 0x27BEu;
        QTest::newRow("space from the glyph list") << QByteArray("space") << 0x20u;
        // Not one of the font's names, so it falls through to the glyph-list lookup, whose rule
        // for a and decimal digits turns it into 207.
        QTest::newRow("past the font's names") << QByteArray("a207") << 207u;
        QTest::newRow("unknown") << QByteArray("notaglyph") << 0u;
    }
    void dingbatsLookups()
    {
        QFETCH(QByteArray, name);
        QFETCH(uint, unicode);
        QCOMPARE(uint(dingbats_lookup(name.constData())), unicode);
    }

    void duplicatesAndEncodings()
    {
        const char* const* names = nullptr;
        // The count is the return value and the names come back through the pointer. QCOMPARE
        // leaves the test when the count is wrong, so names[0] and names[1] are read only when
        // both exist.
        QCOMPARE(agl_duplicates(0x20, &names), 2);
        QCOMPARE(QByteArray(names[0]), QByteArray("space"));
        QCOMPARE(QByteArray(names[1]), QByteArray("spacehackarabic"));
        QCOMPARE(agl_duplicates(0xA0, &names), 2);   // nbspace, nonbreakingspace
        QCOMPARE(agl_duplicates(0x41, &names), 0);
        // The size pins the whole list: adding or dropping one duplicate changes it, and this
        // number has to move along.
        QCOMPARE(kDuplicateListSize, 447);   // with the TeX names
        // WinAnsi fills these codes with bullet instead of leaving them null. The standard
        // encoding does leave gaps, as the null at 0x80 below shows, so code that reads these
        // tables must test the pointer.
        for (int code : {127, 129, 141, 143, 144, 157})
            QCOMPARE(QByteArray(kWinAnsiEncoding[code]), QByteArray("bullet"));
        QCOMPARE(QByteArray(kWinAnsiEncoding[0x80]), QByteArray("Euro"));
        QCOMPARE(QByteArray(kStandardEncoding[0x27]), QByteArray("quoteright"));
        QVERIFY(!kStandardEncoding[0x80]);
        // The reverse direction, from name to code. A name outside the encoding gives -1, which no
        // real code can be.
        QCOMPARE(mac_roman_code("Adieresis"), 0x80);
        QCOMPARE(mac_roman_code("nosuchname"), -1);
    }

    // The text of one glyph from its ToUnicode value: pairs joined, Latin
    // ligatures as their letters, nothing for what names no character.
    void glyphText_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<uint>>("text");
        QTest::newRow("one value") << QList<int>{0x41} << QList<uint>{0x41};
        // A pair joins as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00). Here that is 0x10000
        // + 0x35 * 0x400 + 0 = 0x1D400.
        QTest::newRow("surrogate pair") << QList<int>{0xD835, 0xDC00} << QList<uint>{0x1D400};
        QTest::newRow("pair after a letter") << QList<int>{0x61, 0xD83D, 0xDE00} << QList<uint>{0x61, 0x1F600};
        QTest::newRow("lone high surrogate") << QList<int>{0xD835} << QList<uint>{};
        // Only the unpaired half is dropped; the value after it is still read.
        QTest::newRow("lone low surrogate") << QList<int>{0xDC00, 0x62} << QList<uint>{0x62};
        QTest::newRow("fi") << QList<int>{0xFB01} << QList<uint>{0x66, 0x69};
        QTest::newRow("ffl") << QList<int>{0xFB04} << QList<uint>{0x66, 0x66, 0x6C};
        QTest::newRow("st") << QList<int>{0xFB06} << QList<uint>{0x73, 0x74};
        QTest::newRow("ff") << QList<int>{0xFB00} << QList<uint>{0x66, 0x66};
        QTest::newRow("ffi") << QList<int>{0xFB03} << QList<uint>{0x66, 0x66, 0x69};
        // This value stays whole although its neighbours 0xFB04 and 0xFB06 are split into letters.
        // The next two rows pin both ends of the ligature range.
        QTest::newRow("long s t stays") << QList<int>{0xFB05} << QList<uint>{0xFB05};
        QTest::newRow("just past st") << QList<int>{0xFB07} << QList<uint>{0xFB07};
        QTest::newRow("just before ff") << QList<int>{0xFAFF} << QList<uint>{0xFAFF};
        QTest::newRow("zero") << QList<int>{0} << QList<uint>{};
        // One past the last code point, 0x10FFFF. Like zero, it leaves the text empty.
        QTest::newRow("past Unicode") << QList<int>{0x110000} << QList<uint>{};
    }
    void glyphText()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<uint>, text);
        // The call below passes no size, so the buffer must have room for GLYPH_TEXT_MAX values.
        std::uint32_t out[GLYPH_TEXT_MAX];
        const int n = glyph_text_from_values(values.constData(), int(values.size()), out);
        // Only the first n values of out are meaningful. Copying them to a list lets one
        // comparison check both the length and the contents.
        QList<uint> got;
        for (int i = 0; i < n; ++i)
            got << uint(out[i]);
        QCOMPARE(got, text);
    }

    // MacExpertEncoding comes from its table: the assigned codes carry their
    // names through the built-in encoding road, the others stay empty.
    void macExpertEncoding_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("space") << 32 << QByteArray("space");
        QTest::newRow("old style figure") << 48 << QByteArray("zerooldstyle");
        QTest::newRow("ligature") << 86 << QByteArray("ff");
        QTest::newRow("small capital") << 97 << QByteArray("Asmall");
        QTest::newRow("superior") << 218 << QByteArray("onesuperior");
        QTest::newRow("last") << 251 << QByteArray("Ringsmall");
        QTest::newRow("unassigned") << 60 << QByteArray();
        QTest::newRow("unassigned high") << 255 << QByteArray();
    }
    void macExpertEncoding()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, name);
        const char* const* table = builtin_encoding("MacExpertEncoding");
        QVERIFY(table);
        // An unassigned code holds a null pointer, which makes an empty QByteArray and so equals
        // the empty name of the last two rows.
        QCOMPARE(QByteArray(table[code]), name);
        // The rows sample a few codes only; the count over all 256 also catches a stray or lost
        // entry elsewhere in the table.
        int assigned = 0;
        for (int i = 0; i < 256; ++i)
            assigned += table[i] ? 1 : 0;
        QCOMPARE(assigned, 165);
        GlyphNames names;
        // The same name has to come through the filled GlyphNames table as through the raw pointer
        // table.
        builtin_encoding_table(names, "MacExpertEncoding");
        QCOMPARE(QByteArray(names.names[code]), name);
    }

    void differences_data()
    {
        QTest::addColumn<QList<QVariant>>("items");   // int codes, QByteArray names
        QTest::addColumn<QList<QVariant>>("expect");  // code, name pairs
        // An integer sets the current code, and each name takes that code and moves it on by one.
        // From 250, a to f land on 250 to 255; the code then stays at 255, so g replaces f.
        QTest::newRow("past 255 piles on 255")
            << QList<QVariant>{250, "a", "b", "c", "d", "e", "f", "g"}
            << QList<QVariant>{250, "a", 254, "e", 255, "g"};
        QTest::newRow("negative start is 0") << QList<QVariant>{-5, "x"} << QList<QVariant>{0, "x"};
        QTest::newRow("huge start is 255") << QList<QVariant>{100000, "y"} << QList<QVariant>{255, "y"};
        // Code 66 is not named by the items and keeps the B of the base encoding, which shows that
        // the differences change only the codes they reach.
        QTest::newRow("restart") << QList<QVariant>{65, "B", 97, "b", "c"}
                                 << QList<QVariant>{65, "B", 97, "b", 98, "c", 66, "B"};
    }
    void differences()
    {
        QFETCH(QList<QVariant>, items);
        QFETCH(QList<QVariant>, expect);
        PdfArray array;
        for (const QVariant& v : items) {
            // The string literals of the rows are stored in the QVariant as strings, so whatever
            // is not an int is a name.
            if (v.typeId() == QMetaType::Int)
                array.Append(new PdfNumber(v.toInt()));
            else
                array.Append(new PdfName(v.toString()));
        }
        GlyphNames names;
        // The base encoding goes in first and the differences are laid over it; the restart row
        // relies on this for code 66.
        builtin_encoding_table(names, "WinAnsiEncoding");
        apply_differences(names, &array);
        for (int i = 0; i < expect.size(); i += 2)
            QCOMPARE(names.names[expect[i].toInt()], expect[i + 1].toByteArray());
    }

    void substitutes_data()
    {
        QTest::addColumn<QByteArray>("fontName");
        QTest::addColumn<QByteArray>("collection");
        // The enum flags are cast in the rows because the column is a plain int.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("file");
        QTest::newRow("table") << QByteArray("Arial,BoldItalic") << QByteArray() << 0 << "NimbusSanL-BoldItal";
        // An exact entry in the name table decides alone: the force-bold flag does not turn the
        // regular face into a bold one.
        QTest::newRow("table wins over flags") << QByteArray("Times-Roman") << QByteArray() << int(FontForceBold)
                                               << "NimbusRomNo9L-Regu";
        QTest::newRow("keyword, lower case") << QByteArray("arial") << QByteArray() << 0 << "NimbusSanL-Regu";
        QTest::newRow("no keyword") << QByteArray("helvetica") << QByteArray() << 0 << "droid/DroidSansFallback.ttf";
        QTest::newRow("subset prefix") << QByteArray("ABCDEF+Arial-BoldMT") << QByteArray() << 0
                                       << "NimbusSanL-Bold";
        // The word Narrow takes the font away from the Nimbus face that Arial alone would get,
        // while Bold still picks the weight.
        QTest::newRow("narrow bold") << QByteArray("Arial Narrow Bold") << QByteArray() << 0
                                     << "droid/DroidSans-Bold.ttf";
        QTest::newRow("black is bold") << QByteArray("Arial Black") << QByteArray() << 0 << "NimbusSanL-Bold";
        QTest::newRow("console is mono") << QByteArray("Lucida Console") << QByteArray() << int(FontItalic)
                                         << "NimbusMonL-ReguObli";
        // A serif face without a table entry takes the serif substitute.
        QTest::newRow("serif flag") << QByteArray("Georgia") << QByteArray() << int(FontSerif)
                                    << "NimbusRomNo9L-Regu";
        QTest::newRow("serif name, bold") << QByteArray("DejaVuSerif-Bold") << QByteArray() << 0
                                          << "NimbusRomNo9L-Medi";
        QTest::newRow("force bold") << QByteArray("Foo") << QByteArray() << int(FontForceBold)
                                    << "droid/DroidSans-Bold.ttf";
        // For a CJK collection the collection decides, and the Bold in the name has no effect. The
        // next row shows that Adobe-Identity does not count as CJK, so there the name picks the
        // bold file.
        QTest::newRow("CJK collection") << QByteArray("MS-Gothic-Bold") << QByteArray("Adobe-Japan1") << 0
                                        << "droid/DroidSansFallback.ttf";
        QTest::newRow("identity collection, bold") << QByteArray("Foo-Bold") << QByteArray("Adobe-Identity") << 0
                                                   << "droid/DroidSans-Bold.ttf";
        QTest::newRow("other registry") << QByteArray("Arial") << QByteArray("Foo-Bar") << 0 << "NimbusSanL-Regu";
    }
    void substitutes()
    {
        QFETCH(QByteArray, fontName);
        QFETCH(QByteArray, collection);
        QFETCH(int, flags);
        QFETCH(QString, file);
        // Both name parameters get the same value, so these rows do not tell which of the two
        // decided.
        QCOMPARE(choose_substitute_file(fontName, fontName, collection, flags), file);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below, after
// the definition.
QTEST_MAIN(TstGlyphNames)
#include "tst_glyph_names.moc"
