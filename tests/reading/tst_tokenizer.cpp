// The byte device and the tokenizer: raw tokens, strings and names with
// their escapes, reference folding, and the header / startxref / xref
// searches (the newest startxref, a standalone xref for repair).

#include "PdfDevice.h"
#include "PdfTokenizer.h"
#include "input_bounds.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns a device that holds `bytes` and stands at the start, ready to read. The caller owns it.
// The length is passed along, so zero bytes in the middle are written too, which headerVersion
// needs.
PdfDevice* memoryDevice(const QByteArray& bytes)
{
    PdfDevice* d = new PdfDevice;
    int n = int(bytes.size());
    d->Write(bytes.constData(), n);
    // Closing takes the position back from the end of the written data to the start; memoryDevice_
    // checks this.
    d->Close();
    return d;
}

} // namespace

// Qt runs the slots in the order declared here, so the two device tests, on which the tokenizer
// tests rest, report first.
class TestTokenizer : public QObject {
    Q_OBJECT
private slots:
    void memoryDevice_();
    void fileDevice();
    void rawTokens_data();
    void rawTokens();
    void malformed_data();
    void malformed();
    void referenceFolding();
    void numberReprint();
    void numberReprintOfPlainTokens_data();
    void numberReprintOfPlainTokens();
    void numberReprintSweep();
    void longTokens();
    void headerVersion_data();
    void headerVersion();
    void startXRefTakesLast();
    void startXRefMissing();
    void readXRefSkipsStartxref();
};

void TestTokenizer::memoryDevice_()
{
    PdfDevice d;
    QCOMPARE(d.Size(), 0);
    QCOMPARE(d.Pos(), 0);
    // -1 means that nothing has been read yet.
    QCOMPARE(d.GetLastCount(), -1);
    d.GetChar();
    // A read from an empty device leaves a count below 1, which is how the end of the data shows.
    QVERIFY(d.GetLastCount() < 1);
    int five = 5;
    d.Write("hello", five);
    d.Close();
    char buf[10];
    // Asking for more than there is gives a short read and no error.
    QCOMPARE(d.Read(buf, 10), 5);
    QCOMPARE(d.GetLastCount(), 5);
    // Closing a memory device rewinds it and keeps its content, so the same five bytes can be read
    // again.
    d.Close();
    QCOMPARE(d.Read(buf, 10), 5);
    QCOMPARE(QByteArray(buf, 5), QByteArray("hello"));
    d.Seek(1);
    QCOMPARE(d.GetChar(), int('e'));
}

void TestTokenizer::fileDevice()
{
    QTemporaryDir dir(QUILL_TEST_TMP "/dev-XXXXXX");
    const QString path = dir.filePath("out.bin");
    PdfDevice d;
    // The result is false because the file does not exist yet, but the name is kept: Open below
    // creates the file under it.
    QVERIFY(!d.SetFileName(path));
    QCOMPARE(d.Size(), 0);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
    QVERIFY(d.Open(mode));
    QVERIFY(d.IsFileMode());
    QCOMPARE(d.WriteString("%PDF-1.4 x"), 10);
    // Closed before the second device looks at the file, so that all ten bytes are on disk.
    d.Close();
    PdfDevice r;
    QVERIFY(r.SetFileName(path));
    QCOMPARE(r.Size(), 10);
    r.Seek(5);
    QCOMPARE(r.GetChar(), int('1'));
    char buf[16];
    // Seek(5) and one GetChar leave the position at 6, so 4 of the 10 bytes remain.
    QCOMPARE(r.Read(buf, 16), 4);
    QCOMPARE(QByteArray(buf, 4), QByteArray(".4 x"));
}

// Each row gives the first token of its input. The hex column matters only for strings; elsewhere
// it is a filler.
void TestTokenizer::rawTokens_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("hex");
    QTest::newRow("nested parens") << QByteArray("(a(b)c)") << int(PdfTokenString) << QByteArray("a(b)c") << false;
    QTest::newRow("escaped paren") << QByteArray("(a\\)b)") << int(PdfTokenString) << QByteArray("a)b") << false;
    // \101 is octal for 65, the letter A; \7 ends at the x, since an octal escape may have fewer
    // than three digits.
    QTest::newRow("octal") << QByteArray("(\\101\\7x)") << int(PdfTokenString) << QByteArray("A\x07x") << false;
    // An escape takes three digits at most, so \005 is one byte and the 3 after it an ordinary
    // character.
    QTest::newRow("octal three digits") << QByteArray("(\\0053)") << int(PdfTokenString) << QByteArray("\x05" "3") << false;
    // A backslash before a line end removes both, and CR LF counts as one line end.
    QTest::newRow("line continuation") << QByteArray("(a\\\r\nb)") << int(PdfTokenString) << QByteArray("ab") << false;
    // Line ends inside a string become a single LF, whether written as CR LF or as CR alone.
    QTest::newRow("crlf becomes lf") << QByteArray("(a\r\nb\rc)") << int(PdfTokenString) << QByteArray("a\nb\nc") << false;
    // A backslash before a character with no special meaning is dropped and the character stays.
    QTest::newRow("escapes") << QByteArray("(\\n\\t\\q)") << int(PdfTokenString) << QByteArray("\n\tq") << false;
    QTest::newRow("hex") << QByteArray("<48 65 6C6C 6F>") << int(PdfTokenString) << QByteArray("Hello") << true;
    // A missing last digit counts as 0: 414 is read as 41 40, which is "A@".
    QTest::newRow("hex odd") << QByteArray("<414>") << int(PdfTokenString) << QByteArray("A@") << true;
    QTest::newRow("hex empty") << QByteArray("<>") << int(PdfTokenString) << QByteArray() << true;
    QTest::newRow("name escape") << QByteArray("/A#20B") << int(PdfTokenName) << QByteArray("A B") << false;
    QTest::newRow("name stops at slash") << QByteArray("/Name/Other") << int(PdfTokenName) << QByteArray("Name") << false;
    QTest::newRow("empty name") << QByteArray("/ x") << int(PdfTokenName) << QByteArray() << false;
    // A # without two hex digits after it is no escape and stays in the name.
    QTest::newRow("bad name escape kept") << QByteArray("/A#zz") << int(PdfTokenName) << QByteArray("A#zz") << false;
    QTest::newRow("dict open") << QByteArray("<<") << int(PdfTokenDictOpen) << QByteArray() << false;
    QTest::newRow("dict close") << QByteArray(">>") << int(PdfTokenDictClose) << QByteArray() << false;
    QTest::newRow("number as written") << QByteArray("1.2.3") << int(PdfTokenNumber) << QByteArray("1.2.3") << false;
    QTest::newRow("number stops at sign") << QByteArray("1-2") << int(PdfTokenNumber) << QByteArray("1") << false;
    QTest::newRow("boolean") << QByteArray("true") << int(PdfTokenBoolean) << QByteArray("true") << false;
    QTest::newRow("keyword not boolean") << QByteArray("trueX") << int(PdfTokenKeyword) << QByteArray("trueX") << false;
    // A comment is a token of its own here, with its text left out; NextValidToken passes over it,
    // as referenceFolding shows.
    QTest::newRow("comment") << QByteArray("% hi\n1") << int(PdfTokenComment) << QByteArray() << false;
    QTest::newRow("brace keyword") << QByteArray("{x") << int(PdfTokenKeyword) << QByteArray("{x") << false;
}

void TestTokenizer::rawTokens()
{
    QFETCH(QByteArray, input);
    QFETCH(int, kind);
    QFETCH(QByteArray, text);
    QFETCH(bool, hex);
    std::unique_ptr<PdfDevice> d(memoryDevice(input));
    PdfTokenizer t(d.get());
    QVERIFY(t.NextToken());
    QCOMPARE(t.Kind(), kind);
    QCOMPARE(t.Bytes(), text);
    // The count is one more than the number of bytes, but 0 for an empty token: "Hello" gives 6.
    QCOMPARE(t.Count(), text.isEmpty() ? 0 : int(text.size()) + 1);
    if (kind == PdfTokenString) QCOMPARE(t.IsHex(), hex);
}

void TestTokenizer::malformed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad hex digit") << QByteArray("<4G>") << "PdfTokenizer::NextToken: Error reading string.";
    QTest::newRow("unterminated string") << QByteArray("(abc") << "PdfTokenizer::NextToken: Error reading string.";
    QTest::newRow("unterminated hex") << QByteArray("<41") << "PdfTokenizer::NextToken: Error reading string.";
    QTest::newRow("single >") << QByteArray(">x") << "PdfTokenizer::NextToken: '>' not expected.";
}

void TestTokenizer::malformed()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    std::unique_ptr<PdfDevice> d(memoryDevice(input));
    PdfTokenizer t(d.get());
    // Has to be set up before the call that logs. Qt fails the test if the announced message never
    // comes, so this checks the text as well.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    QVERIFY(!t.NextToken());
}

// NextValidToken joins "n g R" into one reference token and must read ahead to do so. The input
// has a reference, then the same two numbers without the R, then a reference broken up by
// comments.
void TestTokenizer::referenceFolding()
{
    std::unique_ptr<PdfDevice> d(memoryDevice("12 0 R 12 0 obj 7 %c\n 3 % d\n R"));
    PdfTokenizer t(d.get());
    QVERIFY(t.NextValidToken());
    QCOMPARE(t.Kind(), int(PdfTokenReference));
    QCOMPARE(t.RefNumber(), 12);
    QCOMPARE(t.RefGeneration(), 0);
    QVERIFY(t.NextValidToken());
    QCOMPARE(t.Kind(), int(PdfTokenNumber));
    QCOMPARE(QByteArray(t.Text()), QByteArray("12.000000"));
    // "12 0 R " takes up 7 bytes, so the second 12 ends at 9. The position shows that the tokens
    // read in search of an R were given back.
    QCOMPARE(t.Pos(), 9);   // just after "12"
    QVERIFY(t.NextValidToken());
    QCOMPARE(QByteArray(t.Text()), QByteArray("0.000000"));
    QVERIFY(t.NextValidToken());
    QVERIFY(t.IsKeyword("obj"));
    QVERIFY(t.NextValidToken());   // comments between the parts do not matter
    QCOMPARE(t.Kind(), int(PdfTokenReference));
    QCOMPARE(t.RefNumber(), 7);
    QCOMPARE(t.RefGeneration(), 3);
    // Reaching the end is logged and reported as false.
    QTest::ignoreMessage(QtDebugMsg, "PdfTokenizer::NextValidToken: Unexpected end of file.");
    QVERIFY(!t.NextValidToken());
}

void TestTokenizer::numberReprint()
{
    std::unique_ptr<PdfDevice> d(memoryDevice("0.1234567 +. -.5 99999999999999999999"));
    PdfTokenizer t(d.get());
    QVERIFY(t.NextValidToken());
    // The seventh decimal is rounded, not cut off: 0.1234567 gives 0.123457.
    QCOMPARE(QByteArray(t.Text()), QByteArray("0.123457"));
    QVERIFY(t.NextValidToken());
    // A sign and a point without digits still count as a number, with the value 0.
    QCOMPARE(QByteArray(t.Text()), QByteArray("0.000000"));
    QVERIFY(t.NextValidToken());
    QCOMPARE(QByteArray(t.Text()), QByteArray("-0.500000"));
    QVERIFY(t.NextValidToken());
    QCOMPARE(t.TokenToReal(), 1e20);
    // The value is too large for an int and stops at the upper limit instead of wrapping round.
    QCOMPARE(t.TokenToInt(), INT_MAX);
}

// A number is reprinted as its value with six decimals, however it was
// written: tokens whose digits are copied and tokens that go through the
// value alike.
void TestTokenizer::numberReprintOfPlainTokens_data()
{
    QTest::addColumn<QByteArray>("token");
    for (const char* token :
         {"7", "007", "5.", ".5", "-.5", "-12.25", "0.000001", "0.0000005", "0.1000000", "-0", "-0.0", "0",
          "123456789.123456", "999999999.999999", "1234567890.5", "-999999999.5", "123456789012345",
          "1234567890123456", "9007199254740993", "-100", "3.14159265"})
        QTest::newRow(token) << QByteArray(token);
}

void TestTokenizer::numberReprintOfPlainTokens()
{
    QFETCH(QByteArray, token);
    // The blank ends the number, and the x, which is neither number nor R, keeps it from becoming
    // part of a reference.
    std::unique_ptr<PdfDevice> d(memoryDevice(token + " x"));
    PdfTokenizer t(d.get());
    QVERIFY(t.NextValidToken());
    QCOMPARE(t.Kind(), int(PdfTokenNumber));
    // The expected text goes through a double, so digits beyond its precision are lost on both
    // sides: 9007199254740993 is 2^53 + 1 and comes out as 9007199254740992.000000.
    QCOMPARE(QByteArray(t.Text()), QByteArray::number(token.toDouble(), 'f', 6));
    // The count follows the reprinted text, not the token in the file: "7" becomes "7.000000" and
    // counts 9.
    QCOMPARE(t.Count(), int(qstrlen(t.Text())) + 1);
}

void TestTokenizer::numberReprintSweep()
{
    // Plain tokens of every length the copied form takes and just past it.
    QRandomGenerator random(79);
    QByteArray text;
    QList<QByteArray> tokens;
    for (int i = 0; i < 20000; ++i) {
        QByteArray token = random.bounded(2) ? "-" : "";
        // The upper bound is exclusive: 0 to 16 digits before the point, and a fraction of -1 to
        // 7, where -1 means no point at all.
        const int whole = random.bounded(17);
        const int fraction = random.bounded(-1, 8);
        // The first of several digits is never 0, so there are no leading zeros here; a single
        // digit may be 0.
        for (int k = 0; k < whole; ++k)
            token += char('0' + random.bounded(k == 0 && whole > 1 ? 1 : 0, 10));
        if (fraction >= 0) {
            token += '.';
            for (int k = 0; k < fraction; ++k)
                token += char('0' + random.bounded(10));
        }
        // Without this, a token could be empty, a bare sign or a bare point. The added digit turns
        // "-" into "-1" and "." into ".1".
        if (whole == 0 && fraction <= 0)
            token += '1';
        tokens.append(token);
        text += token + ' ';
    }
    // All tokens share one device, so each number is followed by more numbers. The reader looks
    // for a reference each time, finds no R and has to go back to the right place.
    std::unique_ptr<PdfDevice> d(memoryDevice(text));
    PdfTokenizer t(d.get());
    for (const QByteArray& token : std::as_const(tokens)) {
        QVERIFY(t.NextValidToken());
        QCOMPARE(QByteArray(t.Text()), QByteArray::number(token.toDouble(), 'f', 6));
    }
}

void TestTokenizer::longTokens()
{
    // A name longer than the token bound is an error, not an overrun.
    QByteArray name = "/" + QByteArray(bounds::kMaxTokenBytes + 10, 'a');
    std::unique_ptr<PdfDevice> d(memoryDevice(name));
    PdfTokenizer t(d.get());
    // The message must come from the length check, so the name is refused rather than cut to the
    // bound.
    QTest::ignoreMessage(QtDebugMsg, "PdfTokenizer::NextToken: Token too long.");
    QVERIFY(!t.NextToken());

    // A string may be longer than a name: 100 000 bytes come back whole.
    QByteArray str = "(" + QByteArray(100000, 'x') + ")";
    std::unique_ptr<PdfDevice> d2(memoryDevice(str));
    PdfTokenizer t2(d2.get());
    QVERIFY(t2.NextToken());
    QCOMPARE(t2.Bytes().size(), 100000);
}

void TestTokenizer::headerVersion_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("version");   // empty: no header found
    QTest::addColumn<int>("pos");           // where the reader stands after
    // The 300 blanks come before the signature, and the position is left on its % sign.
    QTest::newRow("after blanks") << QByteArray(300, ' ') + "%PDF-1.6\n1 0 obj" << "1.6" << 300;
    QTest::newRow("second edition") << QByteArray("%PDF-2.0\n1 0 obj") << "2.0" << 0;
    // Neither the signature without a number nor the unknown version 3.0 ends the search. "%PDF-x
    // " is 7 bytes and "%PDF-3.0 " is 9, so the accepted one starts at 16.
    QTest::newRow("after a false start") << QByteArray("%PDF-x %PDF-3.0 %PDF-2.0\n") << "2.0" << 16;
    QTest::newRow("unknown edition") << QByteArray("%PDF-3.0\n1 0 obj") << "" << 0;
    // A zero byte ends the search, so the valid header behind it is not found. The length 5 is
    // given because the literal would otherwise stop at that byte.
    QTest::newRow("behind a zero byte") << QByteArray("ab\0cd", 5) + "%PDF-1.4" << "" << 0;
}

void TestTokenizer::headerVersion()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, version);
    QFETCH(int, pos);
    std::unique_ptr<PdfDevice> d(memoryDevice(file));
    PdfTokenizer t(d.get());
    // The message is announced only for rows that fail, since an announced message that never
    // comes is itself a failure.
    if (version.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, "PdfTokenizer::GetStartXref: PDF header signature not found.");
    QCOMPARE(t.GetHeaderVersion(), version);
    QCOMPARE(int(t.Pos()), pos);
}

void TestTokenizer::startXRefTakesLast()
{
    const QByteArray file = "%PDF-1.4\nstuff\nstartxref\n10\n%%EOF\nmore\nstartxref\n20\n%%EOF\n";
    std::unique_ptr<PdfDevice> d(memoryDevice(file));
    PdfTokenizer t(d.get());
    // The result is the offset of the keyword, not the number written after it. The later of the
    // two belongs to the newest update of the file.
    QCOMPARE(t.GetStartXRef(), std::int64_t(file.lastIndexOf("startxref")));
}

void TestTokenizer::startXRefMissing()
{
    std::unique_ptr<PdfDevice> d(memoryDevice(QByteArray(600, 'x')));
    PdfTokenizer t(d.get());
    QTest::ignoreMessage(QtDebugMsg, "PdfTokenizer::GetStartXRef: PDF startxref not found.");
    // -1 cannot be mistaken for an offset, since 0 would be a valid one.
    QCOMPARE(t.GetStartXRef(), std::int64_t(-1));
}

void TestTokenizer::readXRefSkipsStartxref()
{
    // The only "xref" in the last KiB is the tail of "startxref": the repair
    // must look further back and find the standalone keyword.
    QByteArray file = "%PDF-1.4\n";
    const int xrefAt = int(file.size());
    file += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\n";
    // 2000 blanks push the table out of the last 1024 bytes, so a search of that part alone would
    // see only "startxref".
    file += QByteArray(2000, ' ');
    file += "startxref\n9999\n%%EOF\n";
    std::unique_ptr<PdfDevice> d(memoryDevice(file));
    PdfTokenizer t(d.get());
    t.ReadXRef();
    // The position is left on the x of the keyword, ready for the table to be read from there.
    QCOMPARE(t.Pos(), std::int64_t(xrefAt));

    // Of two standalone keywords the later one wins.
    QByteArray two = "%PDF-1.4\nxref\n0 1\nxref\n0 1\nstartxref\n1\n";
    std::unique_ptr<PdfDevice> d2(memoryDevice(two));
    PdfTokenizer t2(d2.get());
    t2.ReadXRef();
    // The newline in the search text rules out the tail of "startxref", where a t comes before the
    // x; adding 1 steps over that newline to the keyword.
    QCOMPARE(t2.Pos(), std::int64_t(two.lastIndexOf("\nxref") + 1));
}

// These tests use neither events nor processes, so they run without an application object.
QTEST_APPLESS_MAIN(TestTokenizer)
#include "tst_tokenizer.moc"
