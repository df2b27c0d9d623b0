// The object model: typed getters, rectangles and matrices, dictionary
// insertion and ownership, string text from PDFDocEncoding and UTF-16BE
// bytes (and PDFDocEncoding back to bytes), and the shared text helpers
// (dates, UTF-16BE, document ID).

#include "PdfDocEncoding.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfText.h"
#include "log_capture.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Counts destructions, to check ownership.
int g_destroyed = 0;
// Lets a test see when an object dies through a base pointer. The counter is shared by the whole
// file, so a test that reads it sets it to zero first.
class CountedNull : public PdfNull {
public:
    ~CountedNull() override { ++g_destroyed; }
};

// Returns a new array holding one new number for each value. The tests pass it on to a
// dictionary's Set and do not delete it themselves.
PdfArray* numbers(std::initializer_list<double> values)
{
    PdfArray* a = new PdfArray;
    for (double v : values) a->Append(new PdfNumber(v));
    return a;
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data supplies the rows for
// the slot named before that ending, so the two names must change together. The objects are built
// in memory, without a parser.
class TestObjectModel : public QObject {
    Q_OBJECT
private slots:
    void rect_data();
    void rect();
    void matrixNeedsSixElements();
    void alternativeKey();
    void getterDefaults();
    void nullKeywordIsLiteral();
    void insertReplacesAndDestroysOld();
    void releaseResolved_data();
    void releaseResolved();
    void stringText_data();
    void stringText();
    void docEncodingBytes_data();
    void docEncodingBytes();
    void docEncodingKeepsEveryByte();
    void longUtf16StringKeepsEveryCharacter();
    void utf16beToUtf8_data();
    void utf16beToUtf8();
    void currentDateIsUtcWithZone();
    void logEscapesUnprintableBytes_data();
    void logEscapesUnprintableBytes();
    void documentIdText();
    void truncation();
};

// The number in "which" picks the case in rect() that builds the value, so a new row needs a
// matching case there; without one a null value would be set.
void TestObjectModel::rect_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QList<float>>("expected");
    // One element short gives an all-zero rectangle, not the three numbers that were there.
    QTest::newRow("three elements") << 0 << QList<float>{0, 0, 0, 0};
    // The array is 612 792 0 0, with the corners swapped; the getter sorts each pair, giving 0 0
    // 612 792.
    QTest::newRow("normalised") << 1 << QList<float>{0, 0, 612, 792};
    QTest::newRow("boolean reads as 1") << 2 << QList<float>{1, 0, 2, 1};
    // The array is 0 0 612 /A. The name counts as a number of value 0, so the rectangle has no
    // height but is not rejected.
    QTest::newRow("name reads as 0") << 3 << QList<float>{0, 0, 612, 0};
    QTest::newRow("reference is not followed") << 4 << QList<float>{0, 0, 0, 0};
}

// Runs the member getter and the free function on the same dictionary, since both must give the
// same rectangle for each kind of value.
void TestObjectModel::rect()
{
    QFETCH(int, which);
    QFETCH(QList<float>, expected);
    PdfDictionary d;
    PdfObject* value = nullptr;
    switch (which) {
    case 0: value = numbers({0, 0, 612}); break;
    case 1: value = numbers({612, 792, 0, 0}); break;
    case 2: {
        PdfArray* a = new PdfArray;
        a->Append(new PdfBoolean(true));
        a->AppendInt(0);
        a->AppendInt(2);
        a->AppendInt(1);
        value = a;
        break;
    }
    case 3: {
        PdfArray* a = numbers({0, 0, 612});
        a->Append(new PdfName("A"));
        value = a;
        break;
    }
    case 4: value = new PdfIndirectReference(4, 0); break;
    }
    d.Set("MediaBox", value);
    // Left uninitialised, so GetDictRect's counterpart here, GetRect, has to fill all four
    // elements even when the entry is unusable.
    float r[4];
    d.GetRect("MediaBox", r);
    QCOMPARE(QList<float>({r[0], r[1], r[2], r[3]}), expected);
    GetDictRect(r, &d, "MediaBox");
    QCOMPARE(QList<float>({r[0], r[1], r[2], r[3]}), expected);
}

// An array of five numbers is not used in part: the result is the identity matrix. With the sixth
// number present the values come through unchanged.
void TestObjectModel::matrixNeedsSixElements()
{
    PdfDictionary d;
    d.Set("Matrix", numbers({2, 0, 0, 2, 5}));
    float m[6];
    d.GetMatrix("Matrix", m);
    QCOMPARE(QList<float>({m[0], m[1], m[2], m[3], m[4], m[5]}), QList<float>({1, 0, 0, 1, 0, 0}));
    d.Set("Matrix", numbers({2, 0, 0, 2, 5, 6}));
    d.GetMatrix("Matrix", m);
    QCOMPARE(QList<float>({m[0], m[1], m[2], m[3], m[4], m[5]}), QList<float>({2, 0, 0, 2, 5, 6}));
}

// A lookup with two keys tries the first and falls back to the second. The pointers are kept so
// that the checks can compare identity, not just equal content.
void TestObjectModel::alternativeKey()
{
    PdfDictionary d;
    PdfName* f = new PdfName("FlateDecode");
    d.Set("F", f);
    QCOMPARE(d.Get("Filter", "F"), static_cast<PdfObject*>(f));
    QCOMPARE(d.Get("F"), static_cast<PdfObject*>(f));
    QCOMPARE(d.Get("DP"), static_cast<PdfObject*>(nullptr));
    PdfName* filter = new PdfName("LZWDecode");
    d.Set("Filter", filter);
    // Both keys are present now, and the first argument wins over the second.
    QCOMPARE(d.Get("Filter", "F"), static_cast<PdfObject*>(filter));

    PdfStream s;
    // A stream that has no dictionary yet answers a lookup with null.
    QCOMPARE(s.DictGet("Filter"), static_cast<PdfObject*>(nullptr));
    PdfDictionary* sd = new PdfDictionary;
    sd->Set("Width", new PdfNumber(12.9));
    s.SetDictionary(sd);
    // Only /Width exists, so the value is found through the second key; 12.9 is cut to 12. The
    // real getter below keeps the fraction.
    QCOMPARE(s.GetInt("W", "Width"), 12);
    QCOMPARE(GetDictReal(&s, "Width"), 12.9);
}

// A getter asked for the wrong type, a missing key or an index out of range returns a fixed
// default, so callers can read entries without checking their type first.
void TestObjectModel::getterDefaults()
{
    PdfNumber n(3.7);
    int len = 3;
    PdfString s("abc", len);
    PdfDictionary d;
    QCOMPARE(PdfObject::GetText(&n), QString());
    QCOMPARE(PdfObject::GetInt(&s), 0);
    QCOMPARE(PdfObject::GetInt(&n), 3);
    PdfNumber neg(-3.7);
    // Truncation goes toward zero: -3.7 gives -3, where rounding down would give -4.
    QCOMPARE(PdfObject::GetInt(&neg), -3);
    QCOMPARE(PdfObject::GetArraySize(&d), 0);
    PdfArray a;
    a.AppendInt(1);
    QCOMPARE(PdfObject::GetArrayItem(&a, -1), static_cast<PdfObject*>(nullptr));
    // The array has one element, so index 1 is the first one past the end.
    QCOMPARE(PdfObject::GetArrayItem(&a, 1), static_cast<PdfObject*>(nullptr));
    // -1 means that there is no boolean here, which keeps the case apart from a real false.
    QCOMPARE(PdfObject::GetArrayBool(&a, 0), -1);
    QCOMPARE(PdfObject::GetText(nullptr), QString());
    QCOMPARE(GetDictValue(&n, "A"), static_cast<PdfObject*>(nullptr));
    QCOMPARE(GetDictBool(&d, "A"), -1);
}

// The keyword is stored and found like other objects, so a lookup gives the literal, not a null
// pointer. The typed getters still return their empty values for it.
void TestObjectModel::nullKeywordIsLiteral()
{
    PdfDictionary d;
    PdfLiteral* null = new PdfLiteral(-13, "null");
    d.Set("A", null);
    QCOMPARE(GetDictValue(&d, "A"), static_cast<PdfObject*>(null));
    QCOMPARE(d.GetName("A"), QString());
    QCOMPARE(d.GetReal("A"), 0.0);
    // The member getter returns plain false here; it has no -1 for a missing boolean as
    // GetDictBool does.
    QCOMPARE(d.GetBool("A"), false);
    QCOMPARE(GetDictLatin1(&d, "A"), QByteArray());
}

void TestObjectModel::insertReplacesAndDestroysOld()
{
    g_destroyed = 0;
    {
        PdfDictionary d;
        // The key is on the stack and serves three inserts, so Insert must not take ownership of
        // it.
        PdfName key("A");
        CountedNull* first = new CountedNull;
        d.Insert(&key, first);
        // Destroying the old value without comparing pointers first would leave the dictionary
        // holding a deleted object.
        d.Insert(&key, first);   // the same object again: kept alive
        QCOMPARE(g_destroyed, 0);
        d.Insert(&key, new CountedNull);
        QCOMPARE(g_destroyed, 1);   // the replaced value is gone, not leaked
        QCOMPARE(d.GetSize(), 1);
    }
    // Leaving the scope destroys the dictionary and with it the second value, so the count goes
    // from 1 to 2.
    QCOMPARE(g_destroyed, 2);
}

// What resolving gave is deleted only when it is another object that the
// lookup loaded for the caller; the original and borrowed objects stay.
void TestObjectModel::releaseResolved_data()
{
    QTest::addColumn<bool>("same");        // resolving gave the original back
    QTest::addColumn<bool>("callerOwned"); // the caller-owns flag of the result
    QTest::addColumn<bool>("deleted");
    QTest::newRow("loaded for the caller") << false << true << true;
    QTest::newRow("borrowed from a container") << false << false << false;
    QTest::newRow("the original, caller-owned") << true << true << false;
    QTest::newRow("the original, borrowed") << true << false << false;
}

// Checks the predicate and the release together, as they must agree on who owns the result. The
// original is on the stack, so deleting it would be an error whatever its flag says.
void TestObjectModel::releaseResolved()
{
    QFETCH(bool, same);
    QFETCH(bool, callerOwned);
    QFETCH(bool, deleted);
    g_destroyed = 0;
    PdfNull original;
    CountedNull* other = new CountedNull;
    PdfObject* resolved = same ? static_cast<PdfObject*>(&original) : other;
    resolved->SetCallerOwned(callerOwned);
    // Asked before the release, because afterwards the resolved object may be gone.
    QCOMPARE(pdfOwnsResolved(resolved, &original), deleted);
    pdfReleaseResolved(resolved, &original);
    QCOMPARE(g_destroyed, deleted ? 1 : 0);
    // The counted object is allocated in each row, also where the original stands in for the
    // result, so the test frees it when the release did not.
    if (!deleted)
        delete other;
    pdfReleaseResolved(nullptr, &original);   // nothing resolved: nothing to do
}

// The first bytes choose the decoding: FE FF means UTF-16BE, EF BB BF means UTF-8, and anything
// else is read one byte per character.
void TestObjectModel::stringText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The explicit length is needed: built from the literal alone, the byte array would already
    // end at the zero and the decoder would never see it.
    QTest::newRow("latin1 stops at zero") << QByteArray("A\0B", 3) << QString("A");
    QTest::newRow("latin1 high byte") << QByteArray("caf\xe9") << QString::fromLatin1("caf\xe9");
    // Single-byte text strings are PDFDocEncoding: Latin-1 but for the
    // characters below (values from the PDF Reference's table).
    QTest::newRow("en dash") << QByteArray("Football ducks \x85 contributed by")
                             << QString::fromUtf8("Football ducks \u2013 contributed by");
    QTest::newRow("accents 18..1F") << QByteArray("\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f")
                                    << QString::fromUtf8("\u02d8\u02c7\u02c6\u02d9\u02dd\u02db\u02da\u02dc");
    QTest::newRow("punctuation 80..8F")
        << QByteArray("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f")
        << QString::fromUtf8("\u2022\u2020\u2021\u2026\u2014\u2013\u0192\u2044\u2039\u203a\u2212\u2030"
                             "\u201e\u201c\u201d\u2018");
    QTest::newRow("punctuation and letters 90..9E")
        << QByteArray("\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e")
        << QString::fromUtf8("\u2019\u201a\u2122\ufb01\ufb02\u0141\u0152\u0160\u0178\u017d\u0131\u0142"
                             "\u0153\u0161\u017e");
    QTest::newRow("euro at A0") << QByteArray("5 \xa0") << QString::fromUtf8("5 \u20ac");
    // Codes the encoding leaves undefined keep their byte's value.
    QTest::newRow("undefined codes") << QByteArray("\x7f\x9f\xad\x01") << QString::fromUtf8("\u007f\u009f\u00ad\u0001");
    // The literal is split because a hex escape takes in the hex digits that follow it: \x00A
    // would be read as one escape, not as a zero byte and an A.
    QTest::newRow("utf16be") << QByteArray("\xfe\xff\x00" "A\x00" "B", 6) << QString("AB");
    // D83D DE00 joins to one character: 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600.
    QTest::newRow("utf16be surrogate pair") << QByteArray("\xfe\xff\xd8\x3d\xde\x00", 6) << QString::fromUtf8("\xf0\x9f\x98\x80");
    // The high surrogate has no partner, so it becomes U+FFFD; the unit after it is not swallowed
    // and still gives A.
    QTest::newRow("utf16be lone surrogate") << QByteArray("\xfe\xff\xd8\x3d\x00" "A", 6) << QString::fromUtf8("\xef\xbf\xbd" "A");
    // A zero unit is dropped and reading goes on, whereas a zero byte in a single-byte string ends
    // the text.
    QTest::newRow("utf16be zero unit") << QByteArray("\xfe\xff\x00" "A\x00\x00\x00" "B", 8) << QString("AB");
    QTest::newRow("marker only") << QByteArray("\xfe\xff") << QString();
    // UTF-8 after its mark; without the mark the same bytes are PDFDocEncoding.
    QTest::newRow("utf8") << QByteArray("\xef\xbb\xbf" "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")
                          << QString::fromUtf8("Caf\u00e9 \u20ac \xf0\x9f\x98\x80");
    // C3 announces a second byte, but 00 cannot be one, so C3 becomes U+FFFD. The zero is then
    // dropped and B is kept.
    QTest::newRow("utf8 malformed and zero") << QByteArray("\xef\xbb\xbf" "A\xc3\x00" "B", 7)
                                             << QString::fromUtf8("A\ufffdB");
    QTest::newRow("utf8 without its mark") << QByteArray("Caf\xc3\xa9") << QString::fromUtf8("Caf\u00c3\u00a9");
    QTest::newRow("utf8 mark only") << QByteArray("\xef\xbb\xbf") << QString();
}

void TestObjectModel::stringText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    int len = int(bytes.size());
    PdfString s(bytes.constData(), len);
    QCOMPARE(s.GetText(), text);
    // Starts at an impossible length, so the comparison depends on GetData storing the real one.
    // Decoding must leave the raw bytes, zeros and marks included, as they were.
    int got = -1;
    const char* data = s.GetData(got);
    QCOMPARE(QByteArray(data, got), bytes);
}

// A character without a code becomes one question mark, and "complete" is then false so that the
// caller can tell the result lost something.
void TestObjectModel::docEncodingBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");
    QTest::newRow("ascii") << QStringLiteral("report.txt") << QByteArray("report.txt") << true;
    QTest::newRow("latin1 shared") << QString::fromUtf8("caf\u00e9") << QByteArray("caf\xe9") << true;
    QTest::newRow("en dash, euro, fi") << QString::fromUtf8("a \u2013 \u20ac \ufb01") << QByteArray("a \x85 \xa0 \x93")
                                       << true;
    // U+0085 and U+00A0 are Latin-1 but have no code here.
    QTest::newRow("latin1 the encoding lacks") << QString::fromUtf8("\u0085\u00a0") << QByteArray("??") << false;
    QTest::newRow("cjk") << QString::fromUtf8("\u4e2d.txt") << QByteArray("?.txt") << false;
    // The character takes two UTF-16 units in the string, yet must give a single question mark.
    QTest::newRow("surrogate pair is one character")
        << QString::fromUtf8("\xf0\x9f\x98\x80!") << QByteArray("?!") << false;
}

void TestObjectModel::docEncodingBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    // Starts as the opposite of the expected value, so the function has to write the flag both on
    // success and on loss.
    bool all = !complete;
    QCOMPARE(pdfDocEncodingFromText(text, &all), bytes);
    QCOMPARE(all, complete);
}

void TestObjectModel::docEncodingKeepsEveryByte()
{
    // Whatever single-byte string was read writes back to its own bytes.
    QByteArray every;
    // Zero is left out because it would end the text. As the run begins with 01 02, no encoding
    // mark stands at its front and it is read as single bytes.
    for (int b = 1; b < 256; ++b)
        every += char(b);
    int len = int(every.size());
    const PdfString s(every.constData(), len);
    QCOMPARE(s.GetText().size(), every.size());
    bool all = false;
    QCOMPARE(pdfDocEncodingFromText(s.GetText(), &all), every);
    QVERIFY(all);
}

// The units run from U+4E00 to U+5057, with no surrogates among them. Some, such as 4E 00, have a
// zero low byte, which must not be taken for an end of the string.
void TestObjectModel::longUtf16StringKeepsEveryCharacter()
{
    QByteArray bytes("\xfe\xff");
    QString expected;
    for (int i = 0; i < 600; ++i) {
        const ushort u = ushort(0x4E00 + i);
        bytes.append(char(u >> 8));
        bytes.append(char(u & 0xFF));
        expected.append(QChar(u));
    }
    int len = int(bytes.size());
    PdfString s(bytes.constData(), len);
    QCOMPARE(s.GetText().size(), 600);
    QCOMPARE(s.GetText(), expected);
    // The length counts raw bytes with the mark: 2 + 600 * 2 = 1202.
    QCOMPARE(s.GetLength(), 1202);
}

void TestObjectModel::utf16beToUtf8_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("ascii") << QByteArray("\x00" "A", 2) << QByteArray("A");
    // U+0000 is dropped: an overlong C0 80 would read back as two U+FFFD.
    QTest::newRow("zero unit dropped") << QByteArray("\x00\x00\x00" "A", 4) << QByteArray("A");
    QTest::newRow("three bytes") << QByteArray("\x4e\x2d") << QByteArray("\xe4\xb8\xad");
    QTest::newRow("pair") << QByteArray("\xd8\x3d\xde\x00", 4) << QByteArray("\xf0\x9f\x98\x80");
    // Three bytes hold one whole unit, 00 41; the left-over B is half a unit and gives no output.
    QTest::newRow("odd byte ignored") << QByteArray("\x00" "AB", 3) << QByteArray("A");
    // This function gives the mark no special meaning: FE FF is converted as the character U+FEFF,
    // unlike in PdfString, where it only selects the encoding.
    QTest::newRow("marker converted") << QByteArray("\xfe\xff") << QByteArray("\xef\xbb\xbf");
}

// The leading :: in the call is needed, since inside the class the plain name means this slot and
// hides the free function.
void TestObjectModel::utf16beToUtf8()
{
    QFETCH(QByteArray, in);
    // The buffer is filled with 7F, not zeros, so the text read back ends correctly only if the
    // function writes its own terminator.
    QFETCH(QByteArray, out);
    QByteArray buffer(utf16beToUtf8Capacity(int(in.size())), '\x7f');
    ::utf16beToUtf8(buffer.data(), reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()));
    QCOMPARE(QByteArray(buffer.constData()), out);
}

void TestObjectModel::currentDateIsUtcWithZone()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QString date = pdfCurrentDate();
    QVERIFY2(QRegularExpression("^D:\\d{14}Z$").match(date).hasMatch(), qPrintable(date));
    QDateTime parsed = QDateTime::fromString(date.mid(2, 14), "yyyyMMddHHmmss");
    // The parsed time is taken as local by default; without this the difference would include the
    // machine's offset from UTC.
    parsed.setTimeSpec(Qt::UTC);
    // The text holds whole seconds and the clock may tick between the two calls, so a small
    // difference is allowed.
    QVERIFY(qAbs(parsed.secsTo(before)) <= 2);
}

void TestObjectModel::documentIdText()
{
    const QString id = makeDocumentIdText();
    QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(id).hasMatch());
    // The whole digest is kept: a zero byte in it does not blank the bytes
    // after it. Cut there, one text in 256 would be all zeros, so among 4096
    // texts some would repeat (and with them the file key).
    QSet<QString> texts;
    for (int i = 0; i < 4096; ++i)
        texts.insert(makeDocumentIdText());
    // A set drops duplicates, so the full count proves that no two of the texts were equal.
    QCOMPARE(texts.size(), 4096);
    QCOMPARE(md5OfText("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

// Values outside the range stop at the nearest limit and NaN gives 0; a plain cast of such a
// double to int is undefined in C++.
void TestObjectModel::truncation()
{
    QCOMPARE(pdfTruncToInt(1e300), INT_MAX);
    QCOMPARE(pdfTruncToInt(-1e300), INT_MIN);
    QCOMPARE(pdfTruncToInt(std::nan("")), 0);
    QCOMPARE(pdfTruncToInt(-2.9), -2);
    // Five thousand million does not fit in 32 bits, so this checks that the wider function does
    // not pass through int.
    QCOMPARE(pdfTruncToInt64(5e9), std::int64_t(5000000000LL));
}

// Bytes outside printable ASCII are written as \x and two upper-case hex digits, so a tab becomes
// \x09.
void TestObjectModel::logEscapesUnprintableBytes_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("printable kept") << QByteArray("Filter /X~ not supported") << QString("Filter /X~ not supported");
    QTest::newRow("controls") << QByteArray("a\tb\nc\rd\x1b") << QString("a\\x09b\\x0Ac\\x0Dd\\x1B");
    QTest::newRow("DEL and high bytes") << QByteArray("\x7f\xe9\xff") << QString("\\x7F\\xE9\\xFF");
}

void TestObjectModel::logEscapesUnprintableBytes()
{
    // Names and strings from a file reach the log; control bytes must not
    // reach the terminal or the log file as they are.
    QFETCH(QByteArray, message);
    QFETCH(QString, line);
    captureLog();
    pdfLog(message.constData());
    // A null message must add no entry: the list compared below holds exactly one line.
    pdfLog(nullptr);
    // Released before the comparison, because a failing QCOMPARE returns at once and would leave
    // the capture in place for later tests.
    releaseLog();
    QCOMPARE(g_log, QStringList{line});
}

QTEST_APPLESS_MAIN(TestObjectModel)
#include "tst_object_model.moc"
