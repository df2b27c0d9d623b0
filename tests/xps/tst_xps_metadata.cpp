// Core properties, link targets and the outline of an XPS package.
#include "ZipWriter.h"
#include "xps_metadata.h"

#include <QMap>
#include <QtTest>

namespace {

// The first target starts with a slash and the second doesn't; both are to be found from the
// package root.
const QByteArray kRels =
    "<Relationships><Relationship Target=\"/FixedDocumentSequence.fdseq\" "
    "Type=\"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation\"/>"
    "<Relationship Target=\"docProps/core.xml\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\"/>"
    "</Relationships>";

// Gives an empty path when the package can't be finished. A second package of the same name takes
// the place of the first.
QString writePackage(const QString& name, const QMap<QString, QByteArray>& parts)
{
    const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
    ZipWriter writer(path);
    for (auto it = parts.begin(); it != parts.end(); ++it)
        writer.addFile(it.key(), it.value());
    return writer.close() ? path : QString();
}

// A package of three pages in which the first and third carry a link target and the second none.
// The caller chooses the core properties, which need not be well-formed, and how the document's
// relationship points to the structure part.
QMap<QString, QByteArray> parts(const QByteArray& core, const QByteArray& structureTarget)
{
    return {
        {QStringLiteral("_rels/.rels"), kRels},
        {QStringLiteral("docProps/core.xml"), core},
        {QStringLiteral("FixedDocumentSequence.fdseq"),
         "<FixedDocumentSequence><DocumentReference Source=\"/Documents/1/FixedDocument.fdoc\"/>"
         "</FixedDocumentSequence>"},
        {QStringLiteral("Documents/1/FixedDocument.fdoc"),
         "<FixedDocument><PageContent Source=\"Pages/1.fpage\"><PageContent.LinkTargets>"
         "<LinkTarget Name=\"Intro\"/><Other Name=\"Skipped\"/></PageContent.LinkTargets></PageContent>"
         "<PageContent Source=\"Pages/2.fpage\"/><PageContent Source=\"Pages/3.fpage\"><PageContent.LinkTargets>"
         "<LinkTarget Name=\"End\"/></PageContent.LinkTargets></PageContent></FixedDocument>"},
        {QStringLiteral("Documents/1/_rels/FixedDocument.fdoc.rels"),
         "<Relationships><Relationship Target=\"" + structureTarget
             + "\" Type=\"http://schemas.microsoft.com/xps/2005/06/documentstructure\"/></Relationships>"},
        {QStringLiteral("Documents/1/Structure/DocStructure.struct"),
         "<DocumentStructure><DocumentStructure.Outline><DocumentOutline>"
         "<OutlineEntry OutlineLevel=\"1\" Description=\"One &amp; only\" OutlineTarget=\"../FixedDocument.fdoc#Intro\"/>"
         "<OutlineEntry OutlineLevel=\"2\" Description=\"Two\" OutlineTarget=\"End\"/>"
         "<OutlineEntry Description=\"No level\" OutlineTarget=\"#Nowhere\"/>"
         "</DocumentOutline></DocumentStructure.Outline></DocumentStructure>"},
    };
}

// Keeps a package open while a test reads it. It must not be copied, as both copies would close
// the same document.
struct Opened {
    XpsContext ctx;
    XpsDocument* doc;
    explicit Opened(const QString& path)
    {
        // The document is read through the zip reader, so the reader comes first here and goes
        // last in the destructor.
        zipReaderCreate(&ctx.zip, path);
        doc = xps_open_document(&ctx);
    }
    ~Opened()
    {
        xps_close_document(&ctx, doc);
        zipReaderDelete(&ctx.zip);
    }
};

} // namespace

class TestXpsMetadata : public QObject {
    Q_OBJECT
private slots:
    void coreProperties_data();
    void coreProperties();
    void linkTargetsAndOutline();
    void relativeStructureTargetIsNotFound();
};

// Rows give raw bytes for the core part. An empty QString stands for a property that isn't found.
void TestXpsMetadata::coreProperties_data()
{
    QTest::addColumn<QByteArray>("core");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::newRow("plain") << QByteArray("<cp:coreProperties><dc:title>A title</dc:title>"
                                         "<dc:creator>Ann</dc:creator></cp:coreProperties>")
                           << QStringLiteral("A title") << QStringLiteral("Ann");
    // There is no root element around the title, so the reader can't depend on a complete
    // document. Named and numeric entities both turn into their characters.
    QTest::newRow("entities decoded") << QByteArray("<dc:title>Fish &amp; chips &#233;</dc:title>")
                                      << QStringLiteral("Fish & chips \u00e9") << QString();
    // The closing tag in front must not be taken as the end of the later title: the search for the
    // end starts behind the opening tag.
    QTest::newRow("closing tag before the opening tag")
        << QByteArray("</dc:title><dc:creator>Bo</dc:creator><dc:title>Late</dc:title> trailing")
        << QStringLiteral("Late") << QStringLiteral("Bo");
    // The only closing tag comes before the opening one, so the title has no end and stays empty.
    QTest::newRow("no closing tag after the opening") << QByteArray("</dc:title><dc:title>Open") << QString()
                                                      << QString();
    // The opening tag is matched as a whole, with its final bracket; an attribute breaks the
    // match.
    QTest::newRow("attributes hide the tag") << QByteArray("<dc:title xml:lang=\"en\">T</dc:title>") << QString()
                                             << QString();
}

void TestXpsMetadata::coreProperties()
{
    QFETCH(QByteArray, core);
    QFETCH(QString, title);
    QFETCH(QString, author);
    Opened opened(writePackage(QStringLiteral("core.xps"), parts(core, "/Documents/1/Structure/DocStructure.struct")));
    const XpsCoreProperties props = xps_read_core_properties(&opened.ctx);
    QCOMPARE(props.title, title);
    QCOMPARE(props.author, author);
}

void TestXpsMetadata::linkTargetsAndOutline()
{
    Opened opened(writePackage(QStringLiteral("outline.xps"),
                               parts("<dc:title>x</dc:title>", "/Documents/1/Structure/DocStructure.struct")));
    const QMap<QString, int> targets = xps_read_link_targets(&opened.ctx, opened.doc);
    // Pages count from 1, so "End" on the third PageContent gives 3. The Name of the Other element
    // is left out, since only LinkTarget elements count.
    QCOMPARE(targets, (QMap<QString, int>{{QStringLiteral("Intro"), 1}, {QStringLiteral("End"), 3}}));
    // The outline finds its pages through this map, so the targets have to be read first.
    const QList<XpsOutlineEntry> outline = xps_read_outline(&opened.ctx, opened.doc, targets);
    QCOMPARE(outline.size(), 3);
    // Levels count from 0 here and from 1 in the markup: OutlineLevel 1 gives 0 and 2 gives 1. An
    // entry with no level ends up at -1, as the third one shows.
    QCOMPARE(outline[0].level, 0);
    QCOMPARE(outline[0].title, QStringLiteral("One & only"));
    // Only the text behind the # is looked up, so the path in front doesn't matter. The second
    // entry has no # and its whole target is the name.
    QCOMPARE(outline[0].page, 1);
    QCOMPARE(outline[1].level, 1);
    QCOMPARE(outline[1].page, 3);
    QCOMPARE(outline[2].level, -1);
    // 0 means that the name is in no page's targets; it can't be mistaken for a page, as they
    // begin at 1.
    QCOMPARE(outline[2].page, 0);
}

void TestXpsMetadata::relativeStructureTargetIsNotFound()
{
    // The structure part is in the package just as before, so the empty outline comes from the
    // relative target alone. The core properties, in contrast, are found by a relative target.
    Opened opened(writePackage(QStringLiteral("relative.xps"), parts("", "Structure/DocStructure.struct")));
    QVERIFY(xps_read_outline(&opened.ctx, opened.doc, xps_read_link_targets(&opened.ctx, opened.doc)).isEmpty());
}

QTEST_GUILESS_MAIN(TestXpsMetadata)
#include "tst_xps_metadata.moc"
