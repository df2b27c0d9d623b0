// The document structure read by PdfParser: page tree walk with inherited
// boxes and rotation, page lookups, catalog entries and /Info, and the
// encrypted flag (fixtures in tests/data/security, made by make.sh there).
#include "PdfInfo.h"
#include "PdfParser.h"
#include "XmpInfo.h"

#include <QtTest>

namespace {

// Opens small fixture PDFs with PdfParser and compares what its getters report with values written
// out in the tests. Each slot ending in _data fills a table, and the slot of the same name runs
// once per row with a parser of its own. Small helpers turn out-parameters and stream objects into
// values that QCOMPARE can handle. Returned objects may belong to the caller or stay part of the
// parser's own tree, so several tests ask IsCallerOwned() and delete what was handed over.
QString fixture(const char* name) { return QStringLiteral(QUILL_TEST_DATA "/security/") + QLatin1String(name); }

QList<float> mediaBox(const PdfParser& p, int i)
{
    // The array starts without values, so the getter has to write all four floats even for a page
    // that only inherits its box.
    float b[4];
    p.GetPageMediaBox(i, b);
    return {b[0], b[1], b[2], b[3]};
}

QList<float> cropBox(const PdfParser& p, int i)
{
    float b[4];
    p.GetPageCropBox(i, b);
    return {b[0], b[1], b[2], b[3]};
}

QByteArray streamData(PdfObject* obj)
{
    // Null, an object that is no stream and an empty stream all give an empty array. The tag test
    // is what makes the cast valid.
    QByteArray out;
    if (obj && obj->GetTag() == PdfTypeStream) static_cast<PdfStream*>(obj)->GetData(out);
    return out;
}

} // namespace

class TestDocumentStructure : public QObject {
    Q_OBJECT
private slots:
    void pageTree_data()
    {
        // Rows stream their values in the order the columns are added here, and QFETCH finds them
        // by name and type, so a new column needs a value in each row.
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<float>>("media");
        QTest::addColumn<QList<float>>("crop");
        QTest::addColumn<int>("rotation");
        // Root: /MediaBox by reference, /Rotate 270; middle node: /CropBox by reference.
        QTest::newRow("all inherited") << 0 << QList<float>{0, 0, 612, 792} << QList<float>{10, 20, 600, 780} << 270;
        // A stored 0 has to count as present: a lookup that took 0 for "missing" would climb to
        // the root and answer 270.
        QTest::newRow("own /Rotate 0 wins") << 1 << QList<float>{0, 0, 612, 792} << QList<float>{10, 20, 600, 780} << 0;
        // The angle comes back as stored, not folded to 270, so a caller that needs 0 to 359 must
        // do that itself.
        QTest::newRow("own box normalised, -90 kept") << 2 << QList<float>{0, 0, 700, 800} << QList<float>{10, 20, 600, 780} << -90;
        // Four zeros are expected for the crop box, neither the inherited 10 20 600 780 nor the
        // page's media box.
        QTest::newRow("own box by reference, zero crop") << 3 << QList<float>{0, 0, 200, 300} << QList<float>{0, 0, 0, 0} << 270;
    }
    void pageTree()
    {
        QFETCH(int, page);
        QFETCH(QList<float>, media);
        QFETCH(QList<float>, crop);
        QFETCH(int, rotation);
        // The file is opened afresh for each row, so page 3 must be found without pages 0 to 2
        // having been asked for first.
        PdfParser parser(fixture("pagetree.pdf"), QString());
        QVERIFY(parser.IsOk());
        QCOMPARE(parser.GetPageCount(), 4);
        QCOMPARE(mediaBox(parser, page), media);
        QCOMPARE(cropBox(parser, page), crop);
        QCOMPARE(parser.GetPageRotate(page), rotation);
    }

    // A /Pages node without /Kids is passed over; its sibling's page counts.
    void pagesNodeWithoutKids()
    {
        PdfParser parser(QStringLiteral(QUILL_TEST_DATA "/reader/pages_without_kids.pdf"), QString());
        QVERIFY(parser.IsOk());
        QCOMPARE(parser.GetPageCount(), 1);
        // The argument is the page's object number, here 5, not a position in the document.
        QCOMPARE(parser.FindPageIndex(5), 1);
    }

    // Leaves in depth-first order; FindPageIndex is 1-based.
    void findPageIndex()
    {
        PdfParser parser(fixture("pagetree.pdf"), QString());
        // The box and rotation getters count pages from 0, so an answer from here must be checked
        // for -1 and lowered by 1 before it is passed to them.
        QCOMPARE(parser.FindPageIndex(4), 1);
        QCOMPARE(parser.FindPageIndex(6), 3);
        QCOMPARE(parser.FindPageIndex(10), 4);
        QCOMPARE(parser.FindPageIndex(3), -1);   // an intermediate node
    }

    void contents()
    {
        PdfParser parser(fixture("catalog.pdf"), QString());
        QVERIFY(parser.IsOk());
        for (int page : {0, 1}) {   // a reference to an array, and a direct array
            QList<PdfObject*> list;
            parser.GetPageContents(page, list);
            QCOMPARE(list.size(), 2);
            // The pieces come back as separate streams in array order. Order matters, since the q
            // in the first is closed by a Q in the second.
            QCOMPARE(streamData(list[0]), QByteArray("q 1 0 0 1 0 0 cm\n"));
            QCOMPARE(streamData(list[1]), QByteArray("Q Q"));
            for (PdfObject* o : list) {
                // The list holds plain pointers and frees nothing when it goes, so each stream
                // must be deleted by the code that asked for it.
                QVERIFY(o->IsCallerOwned());
                delete o;
            }
        }
        QList<PdfObject*> none;
        // Both failing lookups must add nothing to the list, so one list serves for the two calls.
        parser.GetPageContents(2, none);   // a reference beyond the table
        parser.GetPageContents(7, none);   // no such page
        QVERIFY(none.isEmpty());

        // The base fixture: a page of four streams under ASCII85, ASCIIHex,
        // RunLength and ASCII85 + Flate.
        PdfParser base(fixture("base.pdf"), QString());
        QList<PdfObject*> list;
        base.GetPageContents(1, list);
        QCOMPARE(list.size(), 4);
        QVERIFY(streamData(list[0]).contains("(ASCII85 part)"));
        QVERIFY(streamData(list[1]).contains("(ASCIIHex part)"));
        QVERIFY(streamData(list[2]).contains("(RunLength)"));
        QVERIFY(streamData(list[3]).contains("(two filters)"));
        qDeleteAll(list);
    }

    void resources()
    {
        PdfParser parser(fixture("catalog.pdf"), QString());
        // Inherited from the root, which the lookup loads: handed over.
        PdfObject* inherited = parser.GetPageResources(0);
        QVERIFY(inherited && inherited->GetTag() == PdfTypeDictionary);
        QVERIFY(inherited->IsCallerOwned());
        // Get() returns a pointer into the dictionary, which is why only the dictionary itself is
        // deleted.
        QVERIFY(static_cast<PdfDictionary*>(inherited)->Get("Font"));
        delete inherited;
        // The page's own, by reference.
        PdfObject* own = parser.GetPageResources(1);
        QVERIFY(own && static_cast<PdfDictionary*>(own)->Get("ProcSet"));
        QVERIFY(own->IsCallerOwned());
        delete own;
        QVERIFY(!parser.GetPageResources(5));

        // Ownership depends on how the value is stored. An array written inside the page stays
        // part of the page object, so it is not deleted here.
        PdfObject* annots = parser.GetPageAnnots(1);
        QVERIFY(PdfObject::IsArray(annots));
        QVERIFY(!annots->IsCallerOwned());   // direct inside the page
        QVERIFY(!parser.GetPageAnnots(0));
    }

    void catalogEntries()
    {
        PdfParser parser(fixture("catalog.pdf"), QString());
        QCOMPARE(parser.GetPageMode(), QStringLiteral("UseOutlines"));
        PdfObject* dests = parser.GetDests();
        QVERIFY(dests && dests->GetTag() == PdfTypeDictionary);
        QVERIFY(dests->IsCallerOwned());   // taken out of the loaded /Names
        QVERIFY(PdfObject::IsArray(static_cast<PdfDictionary*>(dests)->Get("Names")));
        delete dests;
        PdfObject* action = parser.GetOpenAction();
        QCOMPARE(PdfObject::GetArraySize(action), 2);
        PdfObject* outlines = parser.GetOutlines();
        QVERIFY(outlines && outlines->IsCallerOwned());
        delete outlines;
        QVERIFY(!parser.GetAcroForm());

        PdfParser plain(fixture("pagetree.pdf"), QString());
        // A missing /PageMode gives an empty string, not the PDF default UseNone.
        QCOMPARE(plain.GetPageMode(), QStringLiteral(""));
        QVERIFY(!plain.GetDests());
    }

    void info()
    {
        PdfInfo info;
        // The preset title shows the difference between a field left alone and one that was
        // cleared.
        info.Title = QStringLiteral("kept");
        PdfParser catalog(fixture("catalog.pdf"), QString());
        // True does not mean that each field was filled: the unusable /Title is skipped and
        // /Author is still read.
        QVERIFY(catalog.ReadInfo(info));
        QCOMPARE(info.Title, QStringLiteral("kept"));   // a name is not a string
        QCOMPARE(info.Author, QStringLiteral("Someone"));

        PdfInfo full;
        PdfParser base(fixture("aes-128.pdf"), QStringLiteral("user"));
        QVERIFY(base.IsOk());
        QVERIFY(base.ReadInfo(full));
        QCOMPARE(full.Title, QStringLiteral("Security fixture"));
        QCOMPARE(full.Author, QString::fromUtf8("Zoë"));   // UTF-16BE, decrypted
        // Dates are passed on as the PDF text, without being parsed or moved to another zone.
        QCOMPARE(full.CreationDate, QStringLiteral("D:20240102030405Z"));
        QCOMPARE(full.ModDate, QStringLiteral("D:20240607080910Z"));

        PdfInfo none;
        PdfParser tree(fixture("pagetree.pdf"), QString());
        QVERIFY(!tree.ReadInfo(none));
    }

    // A metadata packet's dates as PDF date texts: their zone kept as read,
    // none invented for a date without one.
    void xmpDates_data()
    {
        QTest::addColumn<QString>("xmp");
        QTest::addColumn<QString>("pdf");
        // The clock time is not shifted to UTC; only the notation changes, so +02:00 becomes
        // +02'00'.
        QTest::newRow("zone east") << "2021-03-04T05:06:07+02:00" << "D:20210304050607+02'00'";
        QTest::newRow("zone west") << "2021-03-04T05:06:07-05:30" << "D:20210304050607-05'30'";
        QTest::newRow("UTC") << "2022-01-02T03:04:05Z" << "D:20220102030405Z";
        QTest::newRow("no zone") << "2022-01-02T03:04:05" << "D:20220102030405";
        QTest::newRow("fraction dropped") << "2022-01-02T03:04:05.25Z" << "D:20220102030405Z";
        // Seconds are filled in as 00, because in a PDF date the zone comes after them.
        QTest::newRow("to the minute") << "2022-01-02T03:04+01:00" << "D:20220102030400+01'00'";
        QTest::newRow("date only") << "2022-01-02" << "D:20220102";
        QTest::newRow("year only") << "2022" << "D:2022";
        QTest::newRow("not a date") << "yesterday" << "";
        // The whole text is refused, rather than being cut back to D:20220102.
        QTest::newRow("hour without minutes") << "2022-01-02T03" << "";
    }

    void xmpDates()
    {
        QFETCH(QString, xmp);
        QFETCH(QString, pdf);
        QCOMPARE(xmpDateToPdfDate(xmp), pdf);
    }

    void encryptedFlag_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("plain") << fixture("base.pdf") << QString() << true << false;
        // A password given for a file that needs none must do no harm.
        QTest::newRow("/Encrypt null") << fixture("catalog.pdf") << QStringLiteral("any") << true << false;
        QTest::newRow("user") << fixture("rc4-128.pdf") << QStringLiteral("user") << true << true;
        QTest::newRow("owner") << fixture("rc4-40.pdf") << QStringLiteral("owner") << true << true;
        QTest::newRow("empty user password") << fixture("rc4-128-empty-user.pdf") << QString() << true << true;
        // IsEncrypted() stays true after a failed open, so a caller can tell a wrong password from
        // a file that is no PDF, where both flags are false.
        QTest::newRow("wrong") << fixture("aes-128.pdf") << QStringLiteral("nope") << false << true;
        // The ë takes two bytes in UTF-8 but one in Latin-1, so this row depends on how the
        // password is turned into bytes.
        QTest::newRow("AES-256, non-ASCII user password") << fixture("aes-256-r5-utf8.pdf") << QString::fromUtf8("Zoë-user") << true << true;
        QTest::newRow("AES-256, non-ASCII owner password") << fixture("aes-256-r5-utf8.pdf") << QString::fromUtf8("Zoë-owner") << true << true;
        QTest::newRow("not a pdf") << fixture("make.sh") << QString() << false << false;
        QTest::newRow("missing file") << fixture("no-such.pdf") << QString() << false << false;
    }
    void encryptedFlag()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(bool, encrypted);
        // This must come before the parser is built, since the constructor checks the password.
        // QtTest fails a test whose announced message never arrives, hence the condition.
        if (!ok && encrypted) QTest::ignoreMessage(QtDebugMsg, "PdfParser::SetupDecryptor: Bad password.");
        PdfParser parser(file, password);
        QCOMPARE(parser.IsOk(), ok);
        QCOMPARE(parser.IsEncrypted(), encrypted);
    }
};

QTEST_GUILESS_MAIN(TestDocumentStructure)
#include "tst_document_structure.moc"
