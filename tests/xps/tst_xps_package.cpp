// Opening XPS packages: the part lookup (plain names, pieces, leading steps),
// the walk from the package relationships to the pages, and the loading of
// one FixedPage with its size.
#include "ZipWriter.h"
#include "input_bounds.h"
#include "xml.h"
#include "xps_package.h"

#include <QMap>
#include <QtTest>

namespace {

const QByteArray kRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"R0\" Target=\"/FixedDocumentSequence.fdseq\" "
                         "Type=\"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation\"/></Relationships>";
// The Source has no leading slash and is resolved from the folder of the sequence, here the root.
const QByteArray kSequence = "<FixedDocumentSequence><DocumentReference Source=\"Documents/1/FixedDocument.fdoc\"/>"
                             "</FixedDocumentSequence>";
// The pages are resolved from /Documents/1/. The third reference repeats the first, and only the
// first carries a size.
const QByteArray kDocument = "<FixedDocument><PageContent Source=\"Pages/1.fpage\" Width=\"816\" Height=\"1056\"/>"
                             "<PageContent Source=\"Pages/2.fpage\"/><PageContent Source=\"Pages/1.fpage\"/>"
                             "</FixedDocument>";

QString packagePath(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// A package of the given parts (entry names without the leading "/").
QString writePackage(const QString& name, const QMap<QString, QByteArray>& parts)
{
    const QString path = packagePath(name);
    ZipWriter writer(path);
    for (auto it = parts.begin(); it != parts.end(); ++it)
        writer.addFile(it.key(), it.value());
    return writer.close() ? path : QString();
}

// The smallest package the walk can follow to its pages. The first page is fixed and the second is
// the caller's, so tests of page markup load page number 1.
QMap<QString, QByteArray> standardParts(const QByteArray& page2)
{
    return {{QStringLiteral("_rels/.rels"), kRels},
            {QStringLiteral("FixedDocumentSequence.fdseq"), kSequence},
            {QStringLiteral("Documents/1/FixedDocument.fdoc"), kDocument},
            {QStringLiteral("Documents/1/Pages/1.fpage"), "<FixedPage Width=\"816\" Height=\"1056\"/>"},
            {QStringLiteral("Documents/1/Pages/2.fpage"), page2}};
}

// Opens a package for one test and closes the document before the zip reader it was read from. Not
// to be copied, since each copy would close both again.
struct Package {
    XpsContext ctx;
    XpsDocument* doc = nullptr;
    explicit Package(const QString& path)
    {
        zipReaderCreate(&ctx.zip, path);
        doc = xps_open_document(&ctx);
    }
    ~Package()
    {
        xps_close_document(&ctx, doc);
        zipReaderDelete(&ctx.zip);
    }
    // Follows the linked list of pages, which is in document order. The document must have been
    // opened.
    QStringList pageNames() const
    {
        QStringList names;
        for (const XpsPageEntry* p = doc->first_page; p; p = p->next)
            names << QString::fromLatin1(p->name);
        return names;
    }
};

} // namespace

// Packages are written to the test folder and opened from there, so the tests go through the zip
// reader as well. Each Package opens its document anew, and no state passes from one test to the
// next.
class TestXpsPackage : public QObject {
    Q_OBJECT
private slots:
    void walksToThePages();
    void loadPage_data();
    void loadPage();
    void partLookup_data();
    void partLookup();
    void otherStartTypeGivesNoPages();
    void deepPartsAreWalked();
};

void TestXpsPackage::walksToThePages()
{
    const QString path = writePackage(QStringLiteral("standard.xps"),
                                      standardParts("<FixedPage Width=\"793.7\" Height=\"1122.5\"><Canvas/></FixedPage>"));
    Package package(path);
    // The checks follow the walk in order: the start part from the package relationships, the
    // fixed document from the sequence, then the pages from the document.
    QCOMPARE(QByteArray(package.doc->start_part), QByteArray("/FixedDocumentSequence.fdseq"));
    QCOMPARE(package.doc->fixed_documents.size(), std::size_t(1));
    QCOMPARE(package.doc->fixed_documents[0], std::string("/Documents/1/FixedDocument.fdoc"));
    // The repeated Source gives one page.
    QCOMPARE(package.pageNames(), QStringList({QStringLiteral("/Documents/1/Pages/1.fpage"),
                                               QStringLiteral("/Documents/1/Pages/2.fpage")}));
    QCOMPARE(xps_count_pages(&package.ctx, package.doc), 2);

    // Set by the load to an entry of the document's own list, so the test never deletes it.
    XpsPageEntry* page = nullptr;
    QCOMPARE(xps_load_page(&package.ctx, &page, package.doc, 0), 0);
    QCOMPARE(page->width, 816.0);
    QCOMPARE(page->height, 1056.0);
    QCOMPARE(xps_load_page(&package.ctx, &page, package.doc, 1), 0);
    QCOMPARE(page->width, 793.7);   // lengths are real numbers: the fraction stays
    QCOMPARE(page->height, 1122.5);
    // The root element has the Canvas as its child, so the content was parsed and not just the
    // size.
    QVERIFY(page->root && page->root->down);
    xps_free_page(&package.ctx, page);
    // Freeing a page drops its element tree but keeps the entry, which is why it can still be read
    // here.
    QVERIFY(!page->root);
    // With two pages the valid numbers are 0 and 1; a number on either side is refused with -1.
    QCOMPARE(xps_load_page(&package.ctx, &page, package.doc, 2), -1);
    QCOMPARE(xps_load_page(&package.ctx, &page, package.doc, -1), -1);
}

void TestXpsPackage::loadPage_data()
{
    // The bound is in points, 72 to the inch, while page sides are in units of 96 to the inch. The
    // product is taken first: in whole numbers 96 / 72 alone would be 1.
    const double kMaxSide = bounds::kMaxPageSide * 96 / 72;
    // Rows with the result -1 carry sizes of 0 that are not compared.
    QTest::addColumn<QByteArray>("markup");   // the second page
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // A plus sign in front and a unit behind the number are both accepted.
    QTest::newRow("sound page") << QByteArray("<FixedPage Width=\"100\" Height=\"+200px\"/>") << 0 << 100.0 << 200.0;
    // What the XPS writer makes of an A4 page (595 x 842 points).
    QTest::newRow("fractional sides")
        << QByteArray("<FixedPage Width=\"793.3333\" Height=\"1122.6667\"/>") << 0 << 793.3333 << 1122.6667;
    QTest::newRow("exponent and bare fraction")
        << QByteArray("<FixedPage Width=\"7.5E2\" Height=\".5\"/>") << 0 << 750.0 << 0.5;
    // A side has to be greater than zero.
    QTest::newRow("zero width") << QByteArray("<FixedPage Width=\"0\" Height=\"10\"/>") << -1 << 0.0 << 0.0;
    QTest::newRow("negative height") << QByteArray("<FixedPage Width=\"10\" Height=\"-5\"/>") << -1 << 0.0 << 0.0;
    QTest::newRow("width no number") << QByteArray("<FixedPage Width=\"wide\" Height=\"5\"/>") << -1 << 0.0 << 0.0;
    // Number readers of the C library take NaN and INF as values, so these words need a refusal of
    // their own.
    QTest::newRow("width not a number") << QByteArray("<FixedPage Width=\"NaN\" Height=\"5\"/>") << -1 << 0.0 << 0.0;
    QTest::newRow("infinite height") << QByteArray("<FixedPage Width=\"5\" Height=\"INF\"/>") << -1 << 0.0 << 0.0;
    // The value is below the smallest double and becomes 0, so it is refused like a zero side.
    QTest::newRow("height too small for a double")
        << QByteArray("<FixedPage Width=\"5\" Height=\"1e-999\"/>") << -1 << 0.0 << 0.0;
    QTest::newRow("no height") << QByteArray("<FixedPage Width=\"10\"/>") << -1 << 0.0 << 0.0;
    // Both sides are fine here; it is the name of the root element that fails the page.
    QTest::newRow("not a FixedPage") << QByteArray("<Canvas Width=\"10\" Height=\"10\"/>") << -1 << 0.0 << 0.0;
    // The start tag is never closed, so reading the size alone has to fail as well.
    QTest::newRow("malformed") << QByteArray("<FixedPage Width=\"10\" Height=\"10\"") << -1 << 0.0 << 0.0;
    QTest::newRow("empty part") << QByteArray() << -1 << 0.0 << 0.0;
    // Sides that are too large are cut, not refused, and the page still loads.
    QTest::newRow("huge sides cut to the bound")
        << QByteArray("<FixedPage Width=\"99999999999\" Height=\"50000\"/>") << 0 << kMaxSide << kMaxSide;
    // These overflow a double, yet they are written as numbers and so are cut to the bound, unlike
    // the word INF above.
    QTest::newRow("sides beyond a double cut to the bound")
        << QByteArray("<FixedPage Width=\"1e999\" Height=\"1e400\"/>") << 0 << kMaxSide << kMaxSide;
}

void TestXpsPackage::loadPage()
{
    QFETCH(QByteArray, markup);
    QFETCH(int, result);
    QFETCH(double, width);
    QFETCH(double, height);
    Package package(writePackage(QStringLiteral("page.xps"), standardParts(markup)));
    QCOMPARE(xps_count_pages(&package.ctx, package.doc), 2);
    XpsPageEntry* page = nullptr;
    // Page number 1 is the second page, the one that holds the markup of the row.
    QCOMPARE(xps_load_page(&package.ctx, &page, package.doc, 1), result);
    if (result == 0) {
        QCOMPARE(page->width, width);
        QCOMPARE(page->height, height);
    }
    // The size read from the start tag alone agrees with the loaded page.
    Package fresh(writePackage(QStringLiteral("page-head.xps"), standardParts(markup)));
    double headWidth = 0, headHeight = 0;
    // Asked of a package in which no page has been loaded, so the size can't come from an earlier
    // load. The other file name leaves the first package, still open, untouched.
    QCOMPARE(xps_read_page_size(&fresh.ctx, fresh.doc, 1, &headWidth, &headHeight), result);
    if (result == 0) {
        QCOMPARE(headWidth, width);
        QCOMPARE(headHeight, height);
    }
}

void TestXpsPackage::partLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QStringLiteral("Documents/1/Pages/1.fpage") << QByteArray("one");
    QTest::newRow("leading slash") << QStringLiteral("/Documents/1/Pages/1.fpage") << QByteArray("one");
    // Parent steps at the start can't lead out of the package and are dropped, which leaves the
    // plain name.
    QTest::newRow("leading parent steps") << QStringLiteral("/../../Documents/1/Pages/1.fpage") << QByteArray("one");
    QTest::newRow("case matters") << QStringLiteral("/documents/1/pages/1.fpage") << QByteArray();
    // Two dots within a name are part of it and not a step to the parent.
    QTest::newRow("dots inside a name stay") << QStringLiteral("/Pages/1..fpage") << QByteArray("dots");
    // A name made of dots alone must end the search for a slash at the end of the text.
    QTest::newRow("dots without a slash end") << QStringLiteral("..") << QByteArray();
    QTest::newRow("dots and no slash in a name") << QStringLiteral("a..b") << QByteArray();
    // Pieces 0 and 1 are followed by the one marked last: "ab" + "cd" + "ef".
    QTest::newRow("pieces joined") << QStringLiteral("/Big.fpage") << QByteArray("abcdef");
    // After piece 0 there is no plain piece 1, so the last piece of that number is taken and the
    // reading ends: "0" + "L1". Piece 2 is never reached, although it is in the package.
    QTest::newRow("a missing piece ends the pieces") << QStringLiteral("Gap.fpage") << QByteArray("0L1");
    QTest::newRow("nothing") << QStringLiteral("/Missing") << QByteArray();
}

void TestXpsPackage::partLookup()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    const QString path = writePackage(QStringLiteral("parts.xps"),
                                      {{QStringLiteral("Documents/1/Pages/1.fpage"), "one"},
                                       {QStringLiteral("Pages/1..fpage"), "dots"},
                                       {QStringLiteral("Big.fpage/[0].piece"), "ab"},
                                       {QStringLiteral("Big.fpage/[1].piece"), "cd"},
                                       {QStringLiteral("Big.fpage/[2].last.piece"), "ef"},
                                       {QStringLiteral("Gap.fpage/[0].piece"), "0"},
                                       {QStringLiteral("Gap.fpage/[2].piece"), "2"},
                                       {QStringLiteral("Gap.fpage/[1].last.piece"), "L1"}});
    // The lookup needs only the zip reader, so no document is opened.
    ZipReaderHandle zip;
    zipReaderCreate(&zip, path);
    // A part that isn't there gives an empty array, the same as the expected value of those rows.
    QCOMPARE(readXpsPart(&zip, name), expected);
    zipReaderDelete(&zip);
}

void TestXpsPackage::otherStartTypeGivesNoPages()
{
    QMap<QString, QByteArray> parts = standardParts("<FixedPage Width=\"1\" Height=\"1\"/>");
    // The replacement works on a copy, as kRels is shared by the other tests.
    parts[QStringLiteral("_rels/.rels")] = QByteArray(kRels).replace(
        "http://schemas.microsoft.com/xps/2005/06/fixedrepresentation",
        "http://schemas.openxps.org/oxps/v1.0/fixedrepresentation");
    Package package(writePackage(QStringLiteral("oxps.xps"), parts));
    // The document itself is still made; it just has no start part, so the count finds nothing to
    // walk.
    QVERIFY(!package.doc->start_part);
    QCOMPARE(xps_count_pages(&package.ctx, package.doc), 0);
}

void TestXpsPackage::deepPartsAreWalked()
{
    // Page references under 100,000 levels of nesting are still found.
    const int depth = 100000;
    // About 700000 bytes of tags. A walk that called itself for each level could run out of stack
    // here, so the depth must not turn into call depth.
    QByteArray document = "<FixedDocument>" + QByteArray("<X>").repeated(depth)
                          + "<PageContent Source=\"Pages/1.fpage\"/>" + QByteArray("</X>").repeated(depth)
                          + "</FixedDocument>";
    QMap<QString, QByteArray> parts = standardParts("<FixedPage Width=\"1\" Height=\"1\"/>");
    // Replaces the standard document with its three references.
    parts[QStringLiteral("Documents/1/FixedDocument.fdoc")] = document;
    Package package(writePackage(QStringLiteral("deep.xps"), parts));
    // The second page is still in the package but nothing refers to it, so it isn't listed.
    QCOMPARE(package.pageNames(), QStringList{QStringLiteral("/Documents/1/Pages/1.fpage")});
}

QTEST_GUILESS_MAIN(TestXpsPackage)
#include "tst_xps_package.moc"
