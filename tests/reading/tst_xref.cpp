// Cross-reference reading through PdfParser over small files written here:
// classic sections (misnumbered first subsection, newest wins, free entries
// hide older ones, undescribed numbers hold nothing), cross-reference streams
// (/W without /Index, type-2 records, a zero type width), hybrid files, and
// the startxref checks.

#include "PdfObject.h"
#include "PdfParser.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

using ObjectPtr = std::unique_ptr<PdfObject>;

// Lays out "N 0 obj ... endobj" bodies and remembers their offsets.
struct FileBuilder {
    // The nine header bytes come first, so the first object added starts at offset 9 and no object
    // ever sits at offset 0.
    QByteArray bytes = "%PDF-1.5\n";
    QMap<int, qint64> offsets;
    void add(int n, const QByteArray& body)
    {
        // Recorded before the append, so it points at the first digit of "N 0 obj", which is where
        // a cross-reference entry has to lead. Adding a number twice keeps the later offset.
        offsets[n] = bytes.size();
        bytes += QByteArray::number(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    // /Length counts the data alone; the newline written before endstream is not part of it.
    static QByteArray stream(const QByteArray& dict, const QByteArray& data)
    {
        return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    }
    // The file is closed and flushed when f goes out of scope on return, so a parser given the
    // returned path finds all the bytes on disk.
    QString write(const QString& name) const
    {
        const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
};

// Builds one classic entry of exactly 20 bytes: entry(9, 0, 'n') gives "0000000009 00000 n"
// followed by a space and a newline. That two-byte ending keeps the fixed width, by which a reader
// can find an entry by counting.
QByteArray entry(qint64 offset, int generation, char kind)
{
    return QByteArray::number(offset).rightJustified(10, '0') + ' ' +
           QByteArray::number(generation).rightJustified(5, '0') + ' ' + kind + " \n";
}

// Packs one cross-reference stream record, high byte first: record(2, 5, 2, 0, 1) gives 02 00 05
// 00. With w0 zero the type is not written at all, whatever was passed. The fields are 32-bit, so
// a width above 4 would shift too far; offsetsBeyondFourGiB writes its records as hex for that
// reason.
QByteArray record(int type, quint32 f1, int w1, quint32 f2, int w2, int w0 = 1)
{
    QByteArray r;
    if (w0) r.append(char(type));
    for (int i = w1 - 1; i >= 0; --i) r.append(char((f1 >> (8 * i)) & 0xFF));
    for (int i = w2 - 1; i >= 0; --i) r.append(char((f2 >> (8 * i)) & 0xFF));
    return r;
}

// Puts the entry's type, second and third values in one string, so that a failed comparison shows
// all three. For a compressed object the second is the index and the third the containing stream.
QString entryText(const PdfParser& p, int n)
{
    const PdfXRefEntry& e = p.GetXRef().at(n);
    return QString("%1 %2 %3").arg(e.GetType()).arg(e.Second()).arg(e.Third());
}

} // namespace

class TestXRef : public QObject {
    Q_OBJECT
private slots:
    void misnumberedFirstSubsection();
    void newestSectionWins();
    void undescribedNumbersHoldNothing();
    void streamWithoutIndex();
    void zeroTypeWidthMeansInUse();
    void offsetsBeyondFourGiB();
    void hybridFile();
    void startxrefChecks_data();
    void startxrefChecks();
    void updateChainsMixKinds_data();
    void updateChainsMixKinds();
    void startxrefLeadingNowhereIsRepaired_data();
    void startxrefLeadingNowhereIsRepaired();
    void sparseSubsectionStoresItsEntriesOnly();
};

void TestXRef::misnumberedFirstSubsection()
{
    FileBuilder b;
    for (int n = 1; n <= 5; ++n) b.add(n, "(object " + QByteArray::number(n) + ")");
    const qint64 at = b.bytes.size();
    // The heading claims numbers 1 to 6, but the first entry is the free one with generation 65535
    // that belongs to object 0. Taken literally, the offset of object 1 would be filed under 2,
    // and so on up; the parser has to shift the subsection down by one.
    b.bytes += "xref\n1 6\n" + entry(0, 65535, 'f');
    for (int n = 1; n <= 5; ++n) b.bytes += entry(b.offsets[n], 0, 'n');
    b.bytes += "trailer\n<< /Size 6 >>\nstartxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    PdfParser p(b.write("misnumbered.pdf"), QString());
    QVERIFY(p.GetTrailer());   // read; without a page tree the document itself is not ok
    QCOMPARE(p.GetXRef().size(), 6);
    QCOMPARE(entryText(p, 0), QString("0 -1 0"));
    for (int n = 1; n <= 5; ++n) {
        // GetObject hands over ownership, so its results are held in an ObjectPtr throughout these
        // tests.
        ObjectPtr o(p.GetObject(n));
        QCOMPARE(PdfObject::GetText(o.get()), QString("object %1").arg(n));
    }
}

void TestXRef::newestSectionWins()
{
    PdfParser p(QUILL_TEST_DATA "/reader/incremental.pdf", QString());
    QVERIFY(p.IsOk());
    ObjectPtr content(p.GetObject(4));
    QByteArray data;
    static_cast<PdfStream*>(content.get())->GetData(data);
    QVERIFY(data.contains("(new revision)"));
    ObjectPtr info(p.Resolve(GetDictValue(p.GetTrailer(), "Info")));
    QCOMPARE(GetDictLatin1(info.get(), "Title"), QByteArray("new title"));
    // Only the base revision describes object 3; the update freed object 7.
    ObjectPtr page(p.GetObject(3));
    QVERIFY(page && page->GetTag() == PdfTypeDictionary);
    QCOMPARE(p.GetXRef().at(7).GetType(), 0);
    // A freed number must load as nothing, not fall back to the object an older section still
    // describes.
    QVERIFY(!ObjectPtr(p.GetObject(7)));
    ObjectPtr added(p.GetObject(8));
    QCOMPARE(PdfObject::GetText(added.get()), QString("added in the update"));
}

void TestXRef::undescribedNumbersHoldNothing()
{
    PdfParser p(QUILL_TEST_DATA "/reader/gaps.pdf", QString());
    QVERIFY(p.IsOk());
    QCOMPARE(p.GetXRef().size(), 9);
    // Type -1 marks a number that no section describes, as distinct from type 0, a number
    // explicitly freed.
    QCOMPARE(p.GetXRef().at(5).GetType(), -1);
    // Not the first object of the file, which lies at offset 0's first token.
    QVERIFY(!ObjectPtr(p.GetObject(5)));
    QVERIFY(!ObjectPtr(p.GetObject(6)));
    ObjectPtr seven(p.GetObject(7));
    QCOMPARE(PdfObject::GetText(seven.get()), QString("seven"));
}

void TestXRef::streamWithoutIndex()
{
    FileBuilder b;
    b.add(1, "<< /Type /Catalog >>");
    // /First 5 is the length of the "12 0 " header: object 12 starts at offset 0 after it.
    b.add(3, FileBuilder::stream("/Type /ObjStm /N 1 /First 5", "12 0 (in three)"));
    // Taken before the stream is added, because the stream holds a record for itself (object 4)
    // and its data must be complete when add writes it.
    const qint64 at = b.bytes.size();
    // Without /Index the records number the objects from 0 up to /Size, so their order matters:
    // five here for 0 to 4, seven free ones for 5 to 11, then 12 and 13. That makes 14 records of
    // four bytes, matching /Size 14.
    QByteArray data = record(0, 0, 2, 255, 1) + record(1, quint32(b.offsets[1]), 2, 0, 1) +
                      record(0, 0, 2, 0, 1) + record(1, quint32(b.offsets[3]), 2, 0, 1) +
                      record(1, quint32(at), 2, 0, 1);
    for (int n = 5; n < 12; ++n) data += record(0, 0, 2, 0, 1);
    data += record(2, 3, 2, 0, 1);   // object 12: stream 3, index 0
    data += record(7, 9, 2, 9, 1);   // an unknown type is consumed and ignored
    b.add(4, FileBuilder::stream("/Type /XRef /Size 14 /W [1 2 1] /Root 1 0 R", data));
    b.bytes += "startxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    PdfParser p(b.write("stream-no-index.pdf"), QString());
    QVERIFY(p.GetTrailer());   // read; without a page tree the document itself is not ok
    QCOMPARE(p.GetXRef().size(), 14);
    // The record stores stream 3 before index 0; the entry gives them back the other way round.
    QCOMPARE(entryText(p, 12), QString("2 0 3"));
    // The unknown type leaves 13 as if undescribed, yet its four bytes still had to be read as a
    // record.
    QCOMPARE(entryText(p, 13), QString("-1 0 0"));
    QCOMPARE(p.GetTrailer()->GetName("Type"), QString("XRef"));
    ObjectPtr twelve(p.GetObject(12));
    QCOMPARE(PdfObject::GetText(twelve.get()), QString("in three"));
    // The object carries its own number, not that of stream 3 which holds it.
    QCOMPARE(twelve->GetObjectNumber(), 12);
}

void TestXRef::zeroTypeWidthMeansInUse()
{
    FileBuilder b;
    b.add(1, "(one)");
    const qint64 at = b.bytes.size();
    // The last argument drops the type byte, so these records are three bytes long, as /W [0 2 1]
    // says.
    const QByteArray data = record(1, 0, 2, 0, 1, 0) + record(1, quint32(b.offsets[1]), 2, 0, 1, 0);
    b.add(2, FileBuilder::stream("/Type /XRef /Size 2 /W [0 2 1]", data));
    b.bytes += "startxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    PdfParser p(b.write("zero-type-width.pdf"), QString());
    QVERIFY(p.GetTrailer());   // read; without a page tree the document itself is not ok
    QCOMPARE(p.GetXRef().at(1).GetType(), 1);
    ObjectPtr one(p.GetObject(1));
    QCOMPARE(PdfObject::GetText(one.get()), QString("one"));
}

void TestXRef::offsetsBeyondFourGiB()
{
    // Offsets are 64-bit: a five-byte field keeps 0x100000010 whole. The
    // object is not in this small file, so it loads as nothing.
    FileBuilder b;
    b.add(1, "(one)");
    const qint64 at = b.bytes.size();
    const QByteArray records = QByteArray::fromHex("00" "0000000000" "00") +
                               QByteArray::fromHex("01" + QByteArray::number(b.offsets[1], 16).rightJustified(10, '0') + "00") +
                               QByteArray::fromHex("01" "0100000010" "00");
    b.add(3, FileBuilder::stream("/Type /XRef /Size 3 /W [1 5 1]", records));
    b.bytes += "startxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    PdfParser p(b.write("wide-offsets.pdf"), QString());
    QVERIFY(p.GetTrailer());   // read; without a page tree the document itself is not ok
    // Cut to 32 bits this would be 0x10, an offset inside the file.
    QCOMPARE(p.GetXRef().at(2).GetOffset(), std::int64_t(0x100000010LL));
    ObjectPtr one(p.GetObject(1));
    QCOMPARE(PdfObject::GetText(one.get()), QString("one"));
    // Must be set before the call that logs it; QtTest also fails the test if the message never
    // comes.
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::ParseSingleObject: Invalid object number.");
    QVERIFY(!ObjectPtr(p.GetObject(2)));
}

void TestXRef::hybridFile()
{
    // A classic section whose trailer names a cross-reference stream: the
    // classic entries win, the stream adds the compressed object 6.
    FileBuilder b;
    b.add(1, "(classic one)");
    // The stream below gives this object's offset for number 1, so a parser that let the stream
    // win would not return "classic one".
    b.add(2, "(stream's idea of one)");
    b.add(5, FileBuilder::stream("/Type /ObjStm /N 1 /First 4", "6 0 (compressed six)"));
    const qint64 streamAt = b.bytes.size();
    // Two records for the two /Index pairs: one object from 1, then one from 6.
    const QByteArray data = record(1, quint32(b.offsets[2]), 2, 0, 1) + record(2, 5, 2, 0, 1);
    b.add(7, FileBuilder::stream("/Type /XRef /Size 8 /Index [1 1 6 1] /W [1 2 1]", data));
    const qint64 at = b.bytes.size();
    b.bytes += "xref\n0 2\n" + entry(0, 65535, 'f') + entry(b.offsets[1], 0, 'n');
    // The classic table has to describe object 5, since the stream that adds object 6 only names 5
    // as its container.
    b.bytes += "5 1\n" + entry(b.offsets[5], 0, 'n');
    b.bytes += "trailer\n<< /Size 8 /XRefStm " + QByteArray::number(streamAt) + " >>\nstartxref\n" +
               QByteArray::number(at) + "\n%%EOF\n";
    PdfParser p(b.write("hybrid.pdf"), QString());
    QVERIFY(p.GetTrailer());   // read; without a page tree the document itself is not ok
    ObjectPtr one(p.GetObject(1));
    QCOMPARE(PdfObject::GetText(one.get()), QString("classic one"));
    ObjectPtr six(p.GetObject(6));
    QCOMPARE(PdfObject::GetText(six.get()), QString("compressed six"));
    QVERIFY(!p.GetTrailer()->Get("Type"));   // the classic trailer, not the stream's dictionary
}

void TestXRef::startxrefChecks_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no number") << QByteArray("startxref\nabc\n%%EOF\n")
                               << QStringList{"PdfParser::ParseXRef:'startxref' is not followed by a number."};
    // Two messages are expected, since the tokenizer reports the missing keyword and then the
    // parser does.
    QTest::newRow("no keyword") << QByteArray("%%EOF\n")
                                << QStringList{"PdfTokenizer::GetStartXRef: PDF startxref not found.",
                                               "PdfParser::ParseXRef: 'startxref' not found."};
}

void TestXRef::startxrefChecks()
{
    QFETCH(QByteArray, tail);
    QFETCH(QStringList, messages);
    FileBuilder b;
    b.add(1, "(one)");
    b.bytes += tail;
    // Registered before the parser is built, because its constructor already reads the file and
    // logs.
    for (const QString& m : messages) QTest::ignoreMessage(QtDebugMsg, qPrintable(m));
    PdfParser p(b.write("startxref.pdf"), QString());
    QVERIFY(!p.IsOk());
}

void TestXRef::updateChainsMixKinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("classic table over a stream") << QStringLiteral("chain_classic_over_stream.pdf");
    QTest::newRow("stream over a classic table") << QStringLiteral("chain_stream_over_classic.pdf");
}

void TestXRef::updateChainsMixKinds()
{
    // The update rewrites object 4 and adds 8; object 10 is only in the
    // older section, of the other kind.
    QFETCH(QString, file);
    PdfParser p(QStringLiteral(QUILL_TEST_DATA "/reader/") + file, QString());
    QVERIFY(p.IsOk());
    QCOMPARE(p.GetPageCount(), 1);
    ObjectPtr content(p.GetObject(4));
    QByteArray data;
    QVERIFY(content && content->GetTag() == PdfTypeStream);
    static_cast<PdfStream*>(content.get())->GetData(data);
    QVERIFY2(data.contains("(new revision)"), data.constData());
    // The temporary ObjectPtr lives until the whole comparison ends, so GetText reads an object
    // that still exists.
    QCOMPARE(PdfObject::GetText(ObjectPtr(p.GetObject(8)).get()), QString("added in the update"));
    QCOMPARE(PdfObject::GetText(ObjectPtr(p.GetObject(10)).get()), QString("only in the old revision"));
}

void TestXRef::startxrefLeadingNowhereIsRepaired_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("negative") << QStringLiteral("startxref_negative.pdf");
    QTest::newRow("past the end") << QStringLiteral("startxref_past_end.pdf");
    QTest::newRow("middle of a line") << QStringLiteral("broken_startxref.pdf");
}

void TestXRef::startxrefLeadingNowhereIsRepaired()
{
    QFETCH(QString, file);
    PdfParser p(QStringLiteral(QUILL_TEST_DATA "/reader/") + file, QString());
    QVERIFY(p.IsOk());
    // The offset is useless in all three files, so a usable trailer with /Root has to be found
    // some other way than by following it.
    QVERIFY(p.GetTrailer() && p.GetTrailer()->Get("Root"));
    QCOMPARE(p.GetPageCount(), 1);
    QCOMPARE(p.GetXRef().size(), 5);
}

void TestXRef::sparseSubsectionStoresItsEntriesOnly()
{
    // A 363-byte file whose catalog is object 7999999.
    PdfParser p(QUILL_TEST_DATA "/reader/sparse_subsection.pdf", QString());
    QVERIFY(p.IsOk());
    QCOMPARE(p.GetPageCount(), 1);
    // size() is the highest number plus one, not a count of what is kept: 7999999 gives 8000000.
    QCOMPARE(p.GetXRef().size(), 8000000);
    QCOMPARE(p.GetXRef().at(7999999).GetType(), 1);
    QCOMPARE(p.GetXRef().at(7999998).GetType(), -1);
    // The bound is what proves the table sparse; one slot for each number would store 8000000
    // entries for this tiny file.
    QVERIFY2(p.GetXRef().storedEntries() <= 4096 + 1, qPrintable(QString::number(p.GetXRef().storedEntries())));
}

// No application object is created, so what these tests call must work without one.
QTEST_APPLESS_MAIN(TestXRef)
#include "tst_xref.moc"
