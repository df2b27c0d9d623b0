// What the catalog's /Names and /AF hold beyond the destinations and the
// attachments the program models is written back as read:
// tests/data/kept/associated.pdf saved as it is, after a page is deleted,
// after an attachment is deleted and after one is added, and encrypted with
// AES (its strings and streams encrypted again), read back by qpdf.
// The associated file that is also an attachment stays one object, and goes
// from /AF with the attachment; the one listed only in /AF keeps its
// dictionary and its stream's bytes; the document JavaScript keeps its tree,
// its strings and streams and its /Next chain.

#include "process_run.h"
#include "qpdf_objects.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/kept/associated.pdf");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

const QByteArray kAdded = "a file added before the save\n";

// The source saved by quillmark-inspect as it is, or after the operations
// given (pages-edit options); a protected one is saved with its password
// and its protection, then decrypted by qpdf for reading.
bool saveWith(const QStringList& operations, const QString& out, bool isProtected)
{
    QFile::remove(out);
    const QString saved = isProtected ? out + QStringLiteral(".aes.pdf") : out;
    const QString source = isProtected ? scratch(QStringLiteral("associated-aes.pdf")) : kSource;
    QStringList args = operations.isEmpty() ? QStringList{QStringLiteral("save"), source, saved}
                                            : QStringList{QStringLiteral("pages-edit"), source, saved} + operations;
    if (isProtected)
        args << QStringLiteral("--password") << QStringLiteral("u");
    if (run(QStringLiteral(QUILL_INSPECT), args).exitCode != 0)
        return false;
    if (isProtected
        && (run(QStringLiteral("qpdf"), {QStringLiteral("--is-encrypted"), saved}).exitCode != 0
            || run(QStringLiteral("qpdf"), {QStringLiteral("--password=u"), QStringLiteral("--decrypt"), saved, out})
                       .exitCode != 0))
        return false;
    return QFile::exists(out);
}

QByteArray streamData(const QString& pdf, const QString& reference)
{
    const QString number = reference.section(QLatin1Char(' '), 0, 0);
    return run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + number,
                                        QStringLiteral("--filtered-stream-data"), pdf})
        .out;
}

// The file dictionaries of an array of references, by their /UF, each the
// reference itself.
QMap<QString, QString> byFileName(const QpdfObjects& q, const QJsonArray& references)
{
    QMap<QString, QString> files;
    for (const QJsonValue& v : references)
        files.insert(qpdfText(q.dict(v).value("/UF")), v.toString());
    return files;
}

// The (key, value) pairs of a one-level name tree node's /Names.
QList<QPair<QString, QJsonValue>> leafPairs(const QJsonObject& node)
{
    QList<QPair<QString, QJsonValue>> pairs;
    const QJsonArray names = node.value("/Names").toArray();
    for (int i = 0; i + 1 < names.size(); i += 2)
        pairs.append({qpdfText(names.at(i)), names.at(i + 1)});
    return pairs;
}

} // namespace

class TestKeptNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void namesAndAssociatedFiles_data();
    void namesAndAssociatedFiles();
};

void TestKeptNames::initTestCase()
{
    QFile added(scratch(QStringLiteral("added.txt")));
    QVERIFY(added.open(QIODevice::WriteOnly));
    added.write(kAdded);
    const QString aes = scratch(QStringLiteral("associated-aes.pdf"));
    QFile::remove(aes);
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("u"), QStringLiteral("o"),
                                          QStringLiteral("128"), QStringLiteral("--use-aes=y"), QStringLiteral("--"),
                                          kSource, aes})
                 .exitCode,
             0);
}

void TestKeptNames::namesAndAssociatedFiles_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("attachments");   // the embedded files' names, in order
    QTest::addColumn<bool>("bothListed");           // both.txt is still an associated file
    QTest::addColumn<bool>("isProtected");          // the AES copy of the source
    const QStringList all{QStringLiteral("both.txt"), QStringLiteral("tree.txt")};
    QTest::newRow("saved") << QStringList() << all << true << false;
    QTest::newRow("page deleted") << QStringList{QStringLiteral("--delete"), QStringLiteral("2")} << all << true
                                  << false;
    QTest::newRow("associated attachment deleted")
        << QStringList{QStringLiteral("--delete-attachment"), QStringLiteral("both.txt")}
        << QStringList{QStringLiteral("tree.txt")} << false << false;
    QTest::newRow("other attachment deleted")
        << QStringList{QStringLiteral("--delete-attachment"), QStringLiteral("tree.txt")}
        << QStringList{QStringLiteral("both.txt")} << true << false;
    QTest::newRow("attachment added") << QStringList{QStringLiteral("--attach"), scratch(QStringLiteral("added.txt"))}
                                      << (all + QStringList{QStringLiteral("added.txt")}) << true << false;
    QTest::newRow("protected") << QStringList() << all << true << true;
}

void TestKeptNames::namesAndAssociatedFiles()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, attachments);
    QFETCH(bool, bothListed);
    QFETCH(bool, isProtected);
    const QString out = scratch(QStringLiteral("kept-names.pdf"));
    QVERIFY(saveWith(operations, out, isProtected));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);
    const QpdfObjects q(out);
    const QJsonObject catalog = q.catalog();
    const QJsonObject names = q.dict(catalog.value("/Names"));

    // The embedded files the panel holds, each with its bytes.
    QStringList listed;
    QMap<QString, QString> embedded;
    for (const auto& pair : leafPairs(q.dict(names.value("/EmbeddedFiles")))) {
        const QString name = qpdfText(q.dict(pair.second).value("/UF"));
        listed << name;
        embedded.insert(name, pair.second.toString());
    }
    QCOMPARE(listed, attachments);
    const auto bytesOf = [&](const QString& fileSpec) {
        return streamData(out, q.dict(q.dict(fileSpec).value("/EF")).value("/F").toString());
    };
    if (embedded.contains(QStringLiteral("added.txt")))
        QCOMPARE(bytesOf(embedded.value(QStringLiteral("added.txt"))), kAdded);

    // /AF: both.txt is the attachment's own object while the attachment is
    // there; only.xml is kept whole, and page 1's /AF names the same object.
    const QMap<QString, QString> associated = byFileName(q, q.resolve(catalog.value("/AF")).toArray());
    QCOMPARE(associated.keys(), bothListed ? (QStringList{QStringLiteral("both.txt"), QStringLiteral("only.xml")})
                                           : QStringList{QStringLiteral("only.xml")});
    if (bothListed) {
        const QString both = associated.value(QStringLiteral("both.txt"));
        QCOMPARE(both, embedded.value(QStringLiteral("both.txt")));
        QCOMPARE(q.dict(both).value("/AFRelationship").toString(), QStringLiteral("/Supplement"));
        QCOMPARE(bytesOf(both), QByteArray("listed in both places"));
    }
    const QString only = associated.value(QStringLiteral("only.xml"));
    const QJsonObject onlySpec = q.dict(only);
    QCOMPARE(onlySpec.value("/AFRelationship").toString(), QStringLiteral("/Data"));
    QCOMPARE(qpdfText(onlySpec.value("/Desc")), QStringLiteral("Only in AF"));
    const QJsonObject ef = q.dict(onlySpec.value("/EF"));
    QCOMPARE(ef.value("/UF").toString(), ef.value("/F").toString());
    const QJsonObject stream = q.dict(ef.value("/F"));
    QCOMPARE(stream.value("/Subtype").toString(), QStringLiteral("/application/xml"));
    const QJsonObject params = q.dict(stream.value("/Params"));
    QCOMPARE(params.value("/Size").toInt(), 75);
    QCOMPARE(params.value("/CheckSum").toString(), QStringLiteral("b:00112233445566778899aabbccddeeff"));
    QCOMPARE(qpdfText(params.value("/ModDate")), QStringLiteral("D:20240101120000Z"));
    QCOMPARE(bytesOf(only), QByteArray("<data>only in /AF</data>\n").repeated(3));
    const QJsonArray kids = q.dict(catalog.value("/Pages")).value("/Kids").toArray();
    QCOMPARE(q.dict(kids.at(0)).value("/AF").toArray().at(0).toString(), only);

    // The document JavaScript: its tree, the string and stream scripts and
    // the chained action, never run.
    const QJsonObject javaScript = q.dict(names.value("/JavaScript"));
    const QJsonObject leaf = q.dict(javaScript.value("/Kids").toArray().at(0));
    QCOMPARE(leaf.value("/Limits").toArray().size(), 2);
    const auto scripts = leafPairs(leaf);
    QCOMPARE(scripts.size(), 2);
    QCOMPARE(scripts.at(0).first, QStringLiteral("Init"));
    const QJsonObject init = q.dict(scripts.at(0).second);
    QCOMPARE(init.value("/S").toString(), QStringLiteral("/JavaScript"));
    QCOMPARE(qpdfText(init.value("/JS")), QStringLiteral("var greeting = 'hello';"));
    QCOMPARE(qpdfText(q.dict(init.value("/Next")).value("/JS")), QStringLiteral("var chained = 1;"));
    QCOMPARE(scripts.at(1).first, QStringLiteral("Later"));
    QCOMPARE(streamData(out, q.dict(scripts.at(1).second).value("/JS").toString()),
             QByteArray("this.dirty = false; // a script kept as stored\n"));

    // Another tree the program does not model, by the same road.
    const auto faces = leafPairs(q.dict(names.value("/AP")));
    QCOMPARE(faces.size(), 1);
    QCOMPARE(faces.at(0).first, QStringLiteral("Face"));
    QCOMPARE(streamData(out, faces.at(0).second.toString()), QByteArray("0 0 1 rg 0 0 10 10 re f"));
}

QTEST_GUILESS_MAIN(TestKeptNames)
#include "tst_kept_names.moc"
