// Hostile and broken files: each one opens to a clear failure or to partial
// data, quickly, without crashing, hanging or allocating without bound. Every
// object of every file is loaded and every stream decoded. Runs in the
// AddressSanitizer tree too.

#include "PdfObject.h"
#include "PdfParser.h"
#include "PdfTokenizer.h"
#include "input_bounds.h"

#include <QtTest>

#include <memory>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/reader/") + name;
}

// The reading work on a file, counted in the bytes the parser took from it:
// a few passes over the file at most (opening reads the table and trailer,
// each object is read again when it is loaded), never a pass per object,
// section or loop turn.
constexpr std::int64_t kPassesOverTheFile = 16;
std::int64_t bytesRead(const PdfParser& parser)
{
    return parser.GetTokenizer()->GetDevice()->BytesRead();
}

using ObjectPtr = std::unique_ptr<PdfObject>;

// The reader's diagnostics, collected instead of printed.
QStringList g_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log.append(message);
}

QByteArray streamData(PdfObject* obj)
{
    QByteArray data;
    if (obj && obj->GetTag() == PdfTypeStream) static_cast<PdfStream*>(obj)->GetData(data);
    return data;
}

} // namespace

class TestHostileReader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyObjectLoads_data();
    void everyObjectLoads();
    void nestingAndLongTokens();
    void selfReferencingLength();
    void objectStreamsThatPointAstray();
    void flateBombIsCut();
    void badPredictorParametersLeaveData();
    void tablesThatClaimTooMuch();
    void brokenStartxrefIsRepaired();
};

void TestHostileReader::init()
{
    g_log.clear();
    qInstallMessageHandler(collect);
}

void TestHostileReader::cleanup()
{
    qInstallMessageHandler(nullptr);
}

void TestHostileReader::everyObjectLoads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opens");
    QTest::newRow("nesting and long tokens") << "hostile_nesting_and_tokens.pdf" << true;
    QTest::newRow("self-referencing length") << "hostile_self_length.pdf" << true;
    QTest::newRow("prev loop") << "hostile_prev_loop.pdf" << true;
    QTest::newRow("xref stream prev loop") << "hostile_xrefstm_loop.pdf" << true;
    QTest::newRow("huge size") << "hostile_huge_size.pdf" << true;
    QTest::newRow("huge index") << "hostile_xrefstm_huge_index.pdf" << true;
    // A table that cannot be read is rebuilt by scanning for objects: these
    // two open with what the scan finds.
    QTest::newRow("wide W") << "hostile_wide_w.pdf" << true;
    QTest::newRow("object streams astray") << "hostile_objstm.pdf" << true;
    QTest::newRow("flate bomb") << "hostile_flate_bomb.pdf" << true;
    QTest::newRow("predictor parameters") << "hostile_predictor.pdf" << true;
    QTest::newRow("truncated") << "truncated.pdf" << true;
    QTest::newRow("broken startxref") << "broken_startxref.pdf" << true;
}

void TestHostileReader::everyObjectLoads()
{
    QFETCH(QString, file);
    QFETCH(bool, opens);
    PdfParser parser(fixture(file), QString());
    QCOMPARE(parser.IsOk(), opens);
    if (!opens) QVERIFY(!g_log.isEmpty());   // a failure always says why
    const int size = int(parser.GetXRef().size());
    QVERIFY(size <= bounds::kMaxXrefEntries);
    for (int n = 0; n < size; ++n) {
        ObjectPtr obj(parser.GetObject(n));
        if (obj) QVERIFY(obj->IsCallerOwned());
        streamData(obj.get());
    }
    QVERIFY2(bytesRead(parser) <= kPassesOverTheFile * parser.GetFileSize(),
             qPrintable(QString("%1 bytes read of %2").arg(bytesRead(parser)).arg(parser.GetFileSize())));
}

void TestHostileReader::nestingAndLongTokens()
{
    PdfParser parser(fixture("hostile_nesting_and_tokens.pdf"), QString());
    QVERIFY(parser.IsOk());

    ObjectPtr arrays(parser.GetObject(10));
    int depth = 0;
    for (PdfObject* at = arrays.get(); PdfObject::IsArray(at); at = PdfObject::GetArrayItem(at, 0)) ++depth;
    QCOMPARE(depth, bounds::kMaxObjectNesting + 1);

    ObjectPtr longName(parser.GetObject(11));   // the name is refused; the dictionary ends there
    QVERIFY(longName && longName->GetTag() == PdfTypeDictionary);
    QVERIFY(!GetDictValue(longName.get(), "After"));

    ObjectPtr longNumber(parser.GetObject(12));
    QVERIFY(!longNumber);

    ObjectPtr dicts(parser.GetObject(13));
    depth = 0;
    for (PdfObject* at = dicts.get(); at && at->GetTag() == PdfTypeDictionary; at = GetDictValue(at, "A")) ++depth;
    QCOMPARE(depth, bounds::kMaxObjectNesting + 1);

    // Parsing goes on normally afterwards.
    ObjectPtr fine(parser.GetObject(14));
    QCOMPARE(PdfObject::GetText(fine.get()), QString("fine"));
}

void TestHostileReader::selfReferencingLength()
{
    PdfParser parser(fixture("hostile_self_length.pdf"), QString());
    QVERIFY(parser.IsOk());
    ObjectPtr stream(parser.GetObject(4));
    QVERIFY(g_log.contains("PdfParser::ParseSingleObject: Object refers back to itself while loading: 4"));
    QVERIFY(stream && stream->GetTag() == PdfTypeStream);
    QCOMPARE(streamData(stream.get()), QByteArray());
}

void TestHostileReader::objectStreamsThatPointAstray()
{
    PdfParser parser(fixture("hostile_objstm.pdf"), QString());
    QVERIFY(parser.IsOk());
    ObjectPtr good(parser.GetObject(20));
    QCOMPARE(PdfObject::GetText(good.get()), QString("inside 4"));
    for (int n : {5, 7, 21, 22, 23}) {
        ObjectPtr obj(parser.GetObject(n));
        QVERIFY2(!obj, qPrintable(QString("object %1 loaded").arg(n)));
    }
}

void TestHostileReader::flateBombIsCut()
{
    PdfParser parser(fixture("hostile_flate_bomb.pdf"), QString());
    QVERIFY(parser.IsOk());
    ObjectPtr bomb(parser.GetObject(5));
    QVERIFY(g_log.contains("PdfParser::FlateDecode: Decoded data too large, stopped."));
    const QByteArray data = streamData(bomb.get());
    QVERIFY(data.size() >= bounds::kBombFloorBytes);
    QVERIFY(data.size() <= bounds::kBombFloorBytes + 64 * 1024);
    QVERIFY(data.count('\0') == data.size());
}

void TestHostileReader::badPredictorParametersLeaveData()
{
    PdfParser parser(fixture("hostile_predictor.pdf"), QString());
    QVERIFY(parser.IsOk());
    QByteArray expected;
    for (int i = 0; i < 64; ++i) expected.append(char(i));
    for (int n = 5; n <= 9; ++n) {
        ObjectPtr obj(parser.GetObject(n));
        QCOMPARE(streamData(obj.get()), expected);
    }
    QCOMPARE(g_log.filter("PdfParser::DecodePredictor: ").size(), 5);
}

void TestHostileReader::tablesThatClaimTooMuch()
{
    PdfParser classic(fixture("hostile_huge_size.pdf"), QString());
    QVERIFY(classic.IsOk());
    QVERIFY(classic.GetXRef().size() <= classic.GetFileSize());
    QVERIFY(!g_log.filter("/Size larger than the file").isEmpty());
    QVERIFY(!ObjectPtr(classic.GetObject(5)));
    PdfParser stream(fixture("hostile_xrefstm_huge_index.pdf"), QString());
    QVERIFY(stream.IsOk());
    // /Index claims two billion records: only the four in the data are read.
    QVERIFY(stream.GetXRef().size() <= stream.GetFileSize());
    QCOMPARE(stream.GetXRef().at(3).GetType(), 1);
    QCOMPARE(stream.GetXRef().at(4).GetType(), -1);
    ObjectPtr catalog(stream.GetObject(1));
    QVERIFY(catalog && catalog->GetTag() == PdfTypeDictionary);
    PdfParser loop(fixture("hostile_prev_loop.pdf"), QString());
    QVERIFY(loop.IsOk());
    QVERIFY(!g_log.filter("/Prev chain comes back").isEmpty());
    ObjectPtr content(loop.GetObject(4));
    QVERIFY(streamData(content.get()).contains("Hello"));
}

void TestHostileReader::brokenStartxrefIsRepaired()
{
    PdfParser parser(fixture("broken_startxref.pdf"), QString());
    QVERIFY(parser.IsOk());
    QVERIFY2(!g_log.filter("at the startxref offset, repairing").isEmpty(), qPrintable(g_log.join('|')));
    QVERIFY(parser.GetTrailer());
    ObjectPtr content(parser.GetObject(4));
    QVERIFY(streamData(content.get()).contains("(Hello)"));
}

QTEST_APPLESS_MAIN(TestHostileReader)
#include "tst_hostile_reader.moc"
