// Loading objects by number: caller-owned results, one level of reference
// following, stream data by direct and indirect /Length (and a stream cut by
// the end of the file), compressed objects, and GetInt through references.

#include "PdfObject.h"
#include "PdfParser.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

using ObjectPtr = std::unique_ptr<PdfObject>;

// Writes objects and a classic table; returns the file's path.
QString writeFile(const QString& name, const QList<QByteArray>& bodies, const QByteArray& tailAfterLast = "")
{
    QByteArray bytes = "%PDF-1.4\n";
    QList<qint64> offsets;
    for (int i = 0; i < bodies.size(); ++i) {
        offsets << bytes.size();
        bytes += QByteArray::number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const qint64 at = bytes.size();
    bytes += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 o : offsets) bytes += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    bytes += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " >>\nstartxref\n" +
             QByteArray::number(at) + "\n%%EOF\n" + tailAfterLast;
    const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

QByteArray dataOf(PdfObject* obj)
{
    QByteArray data;
    if (obj && obj->GetTag() == PdfTypeStream) static_cast<PdfStream*>(obj)->GetData(data);
    return data;
}

} // namespace

class TestObjectLoading : public QObject {
    Q_OBJECT
private slots:
    void resolveHandsOutNewObjects();
    void referenceToReferenceFollowsOneLevel();
    void streamLengths();
    void streamCutByEndOfFile();
    void compressedObjectsCarryTheirOwnNumbers();
    void objectStreamWithIndirectCounts();
    void indirectFilterAndParmsElements();
};

void TestObjectLoading::resolveHandsOutNewObjects()
{
    PdfParser p(writeFile("resolve.pdf", {"<< /Count 3 /Kids 2 0 R >>", "[1 2 3]"}), QString());
    QVERIFY(p.GetTrailer());   // read; without a page tree the document itself is not ok
    ObjectPtr dict(p.GetObject(1));
    QVERIFY(dict->IsCallerOwned());
    QCOMPARE(dict->GetObjectNumber(), 1);
    QCOMPARE(dict->GetGeneration(), 0);
    PdfObject* ref = GetDictValue(dict.get(), "Kids");
    ObjectPtr a(p.Resolve(ref));
    ObjectPtr b(p.Resolve(ref));
    QVERIFY(a && b && a.get() != b.get());
    QVERIFY(a->IsCallerOwned() && b->IsCallerOwned());
    QCOMPARE(PdfObject::GetArraySize(a.get()), 3);
    QCOMPARE(p.Resolve(dict.get()), dict.get());
    QCOMPARE(p.GetInt(dict.get(), "Count"), 3);
    QVERIFY(!p.GetObject(-1));
    QVERIFY(!p.GetObject(int(p.GetXRef().size())));
    QVERIFY(!p.GetObject(0));   // the free head of the list
}

void TestObjectLoading::referenceToReferenceFollowsOneLevel()
{
    PdfParser p(writeFile("refref.pdf", {"2 0 R", "42"}), QString());
    PdfIndirectReference ref(1, 0);
    ObjectPtr once(p.Resolve(&ref));
    QVERIFY(once && once->IsReference());
    QCOMPARE(once->GetObjectNumber(), 2);
    QVERIFY(once->IsCallerOwned());
    // GetInt takes a number through one reference.
    PdfDictionary d;
    d.Set("N", new PdfIndirectReference(2, 0));
    QCOMPARE(p.GetInt(&d, "N"), 42);
    d.Set("M", new PdfIndirectReference(1, 0));
    QCOMPARE(p.GetInt(&d, "M"), 0);
}

void TestObjectLoading::streamLengths()
{
    PdfParser p(writeFile("lengths.pdf", {"<< /Length 3 >>\r\nstream\r\nabc\r\nendstream",
                                         "<< /Length 3 0 R >>\nstream\nxyz\nendstream", "3",
                                         "<< /Length (3) >>\nstream\nabc\nendstream"}),
                QString());
    QVERIFY(p.GetTrailer());   // read; without a page tree the document itself is not ok
    ObjectPtr direct(p.GetObject(1));
    QCOMPARE(dataOf(direct.get()), QByteArray("abc"));
    ObjectPtr indirect(p.GetObject(2));
    QCOMPARE(dataOf(indirect.get()), QByteArray("xyz"));
    ObjectPtr notANumber(p.GetObject(4));
    QCOMPARE(dataOf(notANumber.get()), QByteArray());
}

void TestObjectLoading::streamCutByEndOfFile()
{
    // The last object's stream claims more bytes than the file holds.
    QByteArray bytes = "%PDF-1.4\n1 0 obj\n<< /Length 10 >>\nstream\nabcd";
    PdfParser p(bytes.constData(), int(bytes.size()));
    p.GetTokenizer();
    std::unique_ptr<PdfObject> skip1(p.ParseObject());   // 1
    std::unique_ptr<PdfObject> skip2(p.ParseObject());   // 0
    std::unique_ptr<PdfObject> skip3(p.ParseObject());   // obj
    ObjectPtr stream(p.ParseObject());
    QVERIFY(stream && stream->GetTag() == PdfTypeStream);
    p.ReadStreamData(static_cast<PdfStream*>(stream.get()));
    QCOMPARE(dataOf(stream.get()), QByteArray());
}

void TestObjectLoading::compressedObjectsCarryTheirOwnNumbers()
{
    PdfParser p(QUILL_TEST_DATA "/reader/objstm.pdf", QString());
    QVERIFY(p.IsOk());
    const PdfXRefTable& table = p.GetXRef();
    int compressed = 0;
    for (int n = 0; n < table.size(); ++n) {
        if (table[n].GetType() != 2) continue;
        ObjectPtr obj(p.GetObject(n));
        QVERIFY2(obj, qPrintable(QString("object %1").arg(n)));
        QCOMPARE(obj->GetObjectNumber(), n);
        QCOMPARE(obj->GetGeneration(), 0);
        ++compressed;
    }
    QVERIFY(compressed >= 5);
}

void TestObjectLoading::objectStreamWithIndirectCounts()
{
    // /N and /First of the stream holding the page are references: loading
    // them must not hand their numbers to the objects of the stream.
    PdfParser p(QUILL_TEST_DATA "/reader/objstm_indirect_counts.pdf", QString());
    QVERIFY(p.IsOk());
    QCOMPARE(p.GetPageCount(), 1);
    ObjectPtr page(p.GetObject(3));
    QVERIFY(page);
    QCOMPARE(page->GetObjectNumber(), 3);
    QCOMPARE(p.FindPageIndex(3), 1);
    ObjectPtr seven(p.GetObject(7));
    QCOMPARE(seven ? seven->GetObjectNumber() : -1, 7);
    QCOMPARE(PdfObject::GetText(seven.get()), QString("seven"));
}

void TestObjectLoading::indirectFilterAndParmsElements()
{
    // Object 5: PNG-predicted rows under /DecodeParms [6 0 R]; object 7: the
    // same rows under /Filter [8 0 R]. Both decode to the 10 rows of 15 bytes.
    PdfParser p(QUILL_TEST_DATA "/reader/indirect_filter_elements.pdf", QString());
    QVERIFY(p.IsOk());
    ObjectPtr predicted(p.GetObject(5));
    ObjectPtr plain(p.GetObject(7));
    QCOMPARE(dataOf(plain.get()).size(), 150);
    QCOMPARE(dataOf(predicted.get()), dataOf(plain.get()));
}

QTEST_APPLESS_MAIN(TestObjectLoading)
#include "tst_object_loading.moc"
