// Bounded strings, UTF-8, the number parser and the hash table of the
// graphics core.
#include "hash_table.h"
#include "string_util.h"

#include <QtTest>

#include <charconv>
#include <cstdlib>
#include <cstring>

// Pins the exact results of the graphics core's small helpers, including what they do with input
// that is cut short, malformed or out of range. The string, UTF-8 and number tests are mostly
// tables of input and expected result, read by a method that makes a single call per row. Number
// parsing is also compared with the C++ library on generated text, where bits and end position
// must agree. The hash table test is one sequence: its later checks depend on the size and load
// left by the earlier inserts.
class TestCoreUtils : public QObject {
    Q_OBJECT
private slots:
    void copyBounded();
    void appendBounded_data();
    void appendBounded();
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void parseFloat_data();
    void parseFloat();
    void parseFloatAgreesWithLibrary();
    void hashGrowth();
};

void TestCoreUtils::copyBounded()
{
    char buf[8];
    // Filling the buffer makes a missing terminator show up as stray x characters.
    std::memset(buf, 'x', sizeof buf);
    // The result is the length of the source, not of what was copied: 6 with a size of 4 tells the
    // caller that the text was cut to three characters and a terminator.
    QCOMPARE(str_copy_bounded(buf, "abcdef", 4), std::size_t(6));
    QCOMPARE(QByteArray(buf), QByteArray("abc"));
    // With size 0 there is no room even for a terminator, so the buffer must keep its earlier
    // content.
    QCOMPARE(str_copy_bounded(buf, "abcdef", 0), std::size_t(6));
    QCOMPARE(QByteArray(buf), QByteArray("abc"));
    QCOMPARE(str_copy_bounded(buf, "abcdef", 8), std::size_t(6));
    QCOMPARE(QByteArray(buf), QByteArray("abcdef"));

    char* dup = str_duplicate("quill");
    QCOMPARE(QByteArray(dup), QByteArray("quill"));
    // The copy is released with std::free, so str_duplicate has to allocate it with malloc or its
    // kin, not with new.
    std::free(dup);
}

void TestCoreUtils::appendBounded_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("result");
    QTest::newRow("fits") << 8 << QByteArray("abcdef") << 6;
    // The size counts the whole buffer, including the text already there: 5 leaves room for "d"
    // and the terminator. The result is still the full length wanted, 3 + 3 = 6.
    QTest::newRow("cut") << 5 << QByteArray("abcd") << 6;
    QTest::newRow("only the terminator fits") << 4 << QByteArray("abc") << 6;
    // dest holds no terminator within 3 bytes: nothing is written.
    QTest::newRow("dest longer than size") << 3 << QByteArray("abc") << 6;
}

void TestCoreUtils::appendBounded()
{
    QFETCH(int, size);
    QFETCH(QByteArray, expected);
    QFETCH(int, result);
    char buf[16] = "abc";
    QCOMPARE(str_append_bounded(buf, "def", std::size_t(size)), std::size_t(result));
    QCOMPARE(QByteArray(buf), expected);
}

void TestCoreUtils::decode_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("used");
    QTest::newRow("ascii") << QByteArray("A") << 0x41 << 1;
    QTest::newRow("two bytes") << QByteArray("\xc3\xa9") << 0xE9 << 2;
    // The payload bits are joined: 2 << 12, 2 << 6 and 0x2C give 0x20AC.
    QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac") << 0x20AC << 3;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << 0x1F600 << 4;
    // A malformed sequence yields U+FFFD and uses up one byte whatever its lead byte promised, so
    // a caller picks up again at the very next byte.
    QTest::newRow("overlong two") << QByteArray("\xc0\x80", 2) << 0xFFFD << 1;
    QTest::newRow("overlong three") << QByteArray("\xe0\x80\xaf") << 0xFFFD << 1;
    QTest::newRow("overlong four") << QByteArray("\xf0\x8f\xbf\xbf") << 0xFFFD << 1;
    QTest::newRow("lone continuation") << QByteArray("\x80") << 0xFFFD << 1;
    QTest::newRow("lead f8") << QByteArray("\xf8\x88\x80\x80\x80") << 0xFFFD << 1;
    // QByteArray's data ends in a zero byte, which is no continuation byte, so the decoder stops
    // there and does not read past the end.
    QTest::newRow("cut short by the end") << QByteArray("\xe2\x82") << 0xFFFD << 1;
    QTest::newRow("ascii where a continuation belongs") << QByteArray("\xc3\x41") << 0xFFFD << 1;
    QTest::newRow("surrogate kept") << QByteArray("\xed\xa0\x80") << 0xD800 << 3;
    // The decoder passes this value on, while the encoder below replaces the same 0x110000 with
    // U+FFFD.
    QTest::newRow("above 10FFFF kept") << QByteArray("\xf4\x90\x80\x80") << 0x110000 << 4;
}

void TestCoreUtils::decode()
{
    QFETCH(QByteArray, in);
    QFETCH(int, code);
    QFETCH(int, used);
    int cp = -1;
    QCOMPARE(utf8_decode(&cp, in.constData()), used);
    QCOMPARE(cp, code);
}

void TestCoreUtils::encode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ascii") << 0x41 << QByteArray("A");
    QTest::newRow("two bytes") << 0xE9 << QByteArray("\xc3\xa9");
    QTest::newRow("euro") << 0x20AC << QByteArray("\xe2\x82\xac");
    QTest::newRow("four bytes") << 0x1F600 << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("last") << 0x10FFFF << QByteArray("\xf4\x8f\xbf\xbf");
    QTest::newRow("too large") << 0x110000 << QByteArray("\xef\xbf\xbd");
    QTest::newRow("negative") << -1 << QByteArray("\xef\xbf\xbd");
}

void TestCoreUtils::encode()
{
    QFETCH(int, code);
    QFETCH(QByteArray, expected);
    // Four bytes fit the longest sequence but no terminator after it, so the text is built from
    // the returned length.
    char out[4];
    const int n = utf8_encode(out, code);
    QCOMPARE(QByteArray(out, n), expected);
}

void TestCoreUtils::parseFloat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<float>("expected");
    // Out-of-range numbers become 1, whatever their sign and also when they are too small. Text
    // without a number gives 0 instead.
    QTest::newRow("overflow") << QByteArray("1e39") << 1.0f;
    QTest::newRow("negative overflow") << QByteArray("-1e39") << 1.0f;
    QTest::newRow("underflow") << QByteArray("1e-400") << 1.0f;
    QTest::newRow("beyond double") << QByteArray("1e400") << 1.0f;
    QTest::newRow("trailing letters") << QByteArray("3.5abc") << 3.5f;
    QTest::newRow("no number") << QByteArray("abc") << 0.0f;
    QTest::newRow("empty") << QByteArray("") << 0.0f;
    QTest::newRow("negative") << QByteArray("-2.25") << -2.25f;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5f;
    QTest::newRow("plus sign") << QByteArray("+1.5") << 1.5f;
    QTest::newRow("trailing point") << QByteArray("-2.") << -2.0f;
    QTest::newRow("infinity") << QByteArray("inf") << 1.0f;
    QTest::newRow("not a number") << QByteArray("nan") << 1.0f;
    QTest::newRow("largest float") << QByteArray("3.4e38") << 3.4e38f;
}

void TestCoreUtils::parseFloat()
{
    QFETCH(QByteArray, text);
    QFETCH(float, expected);
    QCOMPARE(parse_float(text.constData()), expected);
}

// Plain decimals of every length around the 15 digits read without the
// library: the value and the end are the library's, to the bit.
void TestCoreUtils::parseFloatAgreesWithLibrary()
{
    // A fixed seed gives the same texts on every run, so a failure can be repeated. It must not be
    // zero: shifts and xors would then yield zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        if (next() % 3 == 0)
            text += '-';
        const int digits = 1 + int(next() % 18);
        // With 3 digits this ranges from 0 to 4: 0 puts the point first, 1 and 2 inside, 3 after
        // the last digit, and 4 leaves it out.
        const int point = int(next() % (digits + 2));   // past the digits: none
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                text += '.';
            text += char('0' + next() % 10);
        }
        if (point == digits)
            text += '.';
        // Some tails end the number and some may extend it: "e5" is read as an exponent, and ".7"
        // belongs to the number if no point came before.
        const char* tails[] = {"", " ", "]", "e5", ".7", "Td"};
        text += tails[next() % 6];
        double reference = 0.0;
        const char* begin = text.constData();
        const auto [stop, error] = std::from_chars(begin, begin + text.size(), reference);
        QVERIFY2(error == std::errc(), text.constData());
        const char* end = nullptr;
        const float value = parse_float_end(begin, &end);
        const float expected = float(reference);
        // Comparing bytes also tells -0.0 from 0.0, which == would not.
        QVERIFY2(std::memcmp(&value, &expected, sizeof value) == 0, text.constData());
        QVERIFY2(end == stop, text.constData());
    }
}

void TestCoreUtils::hashGrowth()
{
    QVERIFY(!hash_table_create(4, 49));
    hash_table* t = hash_table_create(4, 4);
    QVERIFY(t);
    static int values[6];
    const char* keys[] = {"k001", "k002", "k003", "k004", "k005", "k006"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(hash_table_insert(t, keys[i], &values[i]), 0);
    // 4 * 8 / 10 is 3 in integers and the load has to exceed it. The fourth insert found a load of
    // 3, so the table filled up without growing.
    QCOMPARE(t->size, 4);
    QCOMPARE(t->load, 4);
    // The insert that finds load 4 > 4 * 8 / 10 doubles the slots first.
    QCOMPARE(hash_table_insert(t, keys[4], &values[4]), 0);
    QCOMPARE(t->size, 8);
    QCOMPARE(t->load, 5);
    // Growing changes the number of slots, so the earlier entries must still be found in the
    // larger table.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(hash_table_lookup(t, keys[i]), static_cast<void*>(&values[i]));
    QVERIFY(!hash_table_lookup(t, keys[5]));
    // Only keylen bytes count.
    QCOMPARE(hash_table_lookup(t, "k001-and-more"), static_cast<void*>(&values[0]));
    // A key inserted again takes a second slot; lookups find the first.
    QCOMPARE(hash_table_insert(t, keys[0], &values[5]), 0);
    QCOMPARE(t->load, 6);
    QCOMPARE(hash_table_lookup(t, keys[0]), static_cast<void*>(&values[0]));
    // A null value is refused, since a lookup returns null for a missing key and the two could not
    // be told apart.
    QCOMPARE(hash_table_insert(t, keys[5], nullptr), -1);
    hash_table_release(t);
    hash_table_release(nullptr);
}

QTEST_APPLESS_MAIN(TestCoreUtils)
#include "tst_core_utils.moc"
