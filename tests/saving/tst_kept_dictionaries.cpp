// What the document's and the pages' own dictionaries hold beyond what the
// program models is written back as read: tests/data/kept/dictionaries.pdf
// saved as it is, after a page is deleted and after a page is turned, and
// read back by qpdf and pdfinfo. The structure tree is left out, and the
// file no longer claims to be tagged; every save has a file identifier.

#include "process_run.h"
#include "qpdf_objects.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/kept/dictionaries.pdf");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// The source saved by quillmark-inspect: as it is, or after the page
// operations given (pages-edit options).
bool saveWith(const QStringList& operations, const QString& out, const QString& source = kSource)
{
    QFile::remove(out);
    const Run r = operations.isEmpty()
                      ? run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), source, out})
                      : run(QStringLiteral(QUILL_INSPECT), QStringList{QStringLiteral("pages-edit"), source, out}
                                                               + operations);
    return r.exitCode == 0 && QFile::exists(out);
}

// "Page N BoxName" -> "x0 y0 x1 y1" as pdfinfo -box prints them.
QMap<QString, QString> pdfinfoBoxes(const QString& pdf)
{
    const Run r = run(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"),
                                                  QStringLiteral("-l"), QStringLiteral("9"), pdf});
    QMap<QString, QString> boxes;
    static const QRegularExpression line(QStringLiteral("^Page\\s+(\\d+) (\\w+Box):\\s+(.*)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromLatin1(r.out)); it.hasNext();) {
        const auto m = it.next();
        boxes.insert(m.captured(1) + QLatin1Char(' ') + m.captured(2),
                     m.captured(3).simplified());
    }
    return boxes;
}

QByteArray streamData(const QString& pdf, const QString& reference)
{
    const QString number = reference.section(QLatin1Char(' '), 0, 0);
    return run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + number,
                                        QStringLiteral("--filtered-stream-data"), pdf})
        .out;
}

QJsonObject pageDict(const QpdfObjects& q, int page)
{
    const QJsonArray kids = q.dict(q.catalog().value("/Pages")).value("/Kids").toArray();
    return q.dict(kids.at(page - 1));
}

QJsonArray trailerId(const QpdfObjects& q)
{
    return q.objects.value("trailer").toObject().value("value").toObject().value("/ID").toArray();
}

} // namespace

class TestKeptDictionaries : public QObject {
    Q_OBJECT
private slots:
    void documentEntries_data();
    void documentEntries();
    void pageEntries_data();
    void pageEntries();
    void identifierOfNewFile();
};

void TestKeptDictionaries::documentEntries_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::newRow("saved") << QStringList();
    QTest::newRow("page deleted") << QStringList{QStringLiteral("--delete"), QStringLiteral("2")};
    QTest::newRow("page turned") << QStringList{QStringLiteral("--rotate"), QStringLiteral("1:90")};
}

void TestKeptDictionaries::documentEntries()
{
    QFETCH(QStringList, operations);
    const QString out = scratch(QStringLiteral("kept-document.pdf"));
    QVERIFY(saveWith(operations, out));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);
    const QpdfObjects q(out);
    const QJsonObject catalog = q.catalog();

    QCOMPARE(catalog.value("/Lang").toString(), QStringLiteral("u:de-CH"));
    QCOMPARE(catalog.value("/PageLayout").toString(), QStringLiteral("/TwoColumnLeft"));
    const QJsonObject preferences = q.dict(catalog.value("/ViewerPreferences"));
    QCOMPARE(preferences.value("/Direction").toString(), QStringLiteral("/R2L"));
    QCOMPARE(preferences.value("/HideToolbar").toBool(), true);
    QCOMPARE(q.dict(catalog.value("/Collection")).value("/View").toString(), QStringLiteral("/T"));
    // The output intent with its profile, stored as it came.
    const QJsonObject intent = q.dict(q.resolve(catalog.value("/OutputIntents")).toArray().at(0));
    QCOMPARE(intent.value("/S").toString(), QStringLiteral("/GTS_PDFA1"));
    QCOMPARE(streamData(out, intent.value("/DestOutputProfile").toString()),
             QByteArray("not a real profile, bytes kept as stored").repeated(4));
    // One group object, named by both the list and the order.
    const QJsonObject properties = q.dict(catalog.value("/OCProperties"));
    const QString group = properties.value("/OCGs").toArray().at(0).toString();
    QCOMPARE(q.dict(group).value("/Type").toString(), QStringLiteral("/OCG"));
    QCOMPARE(q.dict(properties.value("/D")).value("/Order").toArray().at(0).toString(), group);
    // The structure tree cannot follow rewritten content: it is gone, and so
    // is the claim that the file is tagged.
    QVERIFY(!catalog.contains("/StructTreeRoot"));
    QVERIFY(!q.dict(catalog.value("/MarkInfo")).value("/Marked").toBool());

    const QJsonObject info = q.dict(q.objects.value("trailer").toObject().value("value").toObject().value("/Info"));
    QCOMPARE(info.value("/Company").toString(), QStringLiteral("u:Acme Print"));
    QCOMPARE(info.value("/Trapped").toString(), QStringLiteral("/True"));
    QCOMPARE(info.value("/Title").toString(), QStringLiteral("u:Kept"));

    // The identifier keeps its first part; the second is this save's own.
    const QJsonArray id = trailerId(q);
    QCOMPARE(id.size(), 2);
    QCOMPARE(id.at(0).toString(), QStringLiteral("b:00112233445566778899aabbccddeeff"));
    QVERIFY(id.at(1).toString() != id.at(0).toString());

    // The packet: the title is the document's, the other properties the file's.
    const QByteArray xmp = streamData(out, catalog.value("/Metadata").toString());
    QVERIFY(xmp.contains("pdfaid:part=\"2\""));
    QVERIFY(xmp.contains("<quill:Batch>B-4711</quill:Batch>"));
    QVERIFY(xmp.contains(">Kept</rdf:li>"));
    QVERIFY(!xmp.contains("Old title"));
}

void TestKeptDictionaries::pageEntries_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");      // the page's words, to know it
    QTest::addColumn<QString>("trim");
    QTest::addColumn<QString>("bleed");     // empty: none of its own (the crop box)
    QTest::addColumn<QString>("art");
    QTest::addColumn<bool>("ownEntries");   // the first page's /UserUnit and the rest

    const QStringList none;
    const QStringList deleted{QStringLiteral("--delete"), QStringLiteral("1")};
    const QStringList turned{QStringLiteral("--rotate"), QStringLiteral("1:90")};
    QTest::newRow("saved, first page") << none << 1 << "Alpha" << "10.00 20.00 280.00 170.00"
                                       << "5.00 5.00 295.00 195.00" << "30.00 40.00 200.00 150.00" << true;
    // Page 2: a MediaBox from (-50, -50) turned by /Rotate 90: its trim
    // box moves and turns with the content.
    QTest::newRow("saved, offset turned page") << none << 2 << "Beta" << "30.00 50.00 170.00 280.00" << ""
                                               << "" << false;
    QTest::newRow("first deleted") << deleted << 1 << "Beta" << "30.00 50.00 170.00 280.00" << "" << "" << false;
    QTest::newRow("first turned") << turned << 1 << "Alpha" << "20.00 20.00 170.00 290.00"
                                  << "5.00 5.00 195.00 295.00" << "40.00 100.00 150.00 270.00" << true;
}

void TestKeptDictionaries::pageEntries()
{
    QFETCH(QStringList, operations);
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(QString, trim);
    QFETCH(QString, bleed);
    QFETCH(QString, art);
    QFETCH(bool, ownEntries);
    const QString out = scratch(QStringLiteral("kept-page.pdf"));
    QVERIFY(saveWith(operations, out));
    const QString n = QString::number(page);
    const Run words = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, out,
                                                         QStringLiteral("-")});
    QCOMPARE(QString::fromUtf8(words.out).simplified(), text);

    const QMap<QString, QString> boxes = pdfinfoBoxes(out);
    const QString crop = boxes.value(QStringLiteral("%1 CropBox").arg(page));
    QCOMPARE(boxes.value(QStringLiteral("%1 TrimBox").arg(page)), trim);
    QCOMPARE(boxes.value(QStringLiteral("%1 BleedBox").arg(page)), bleed.isEmpty() ? crop : bleed);
    QCOMPARE(boxes.value(QStringLiteral("%1 ArtBox").arg(page)), art.isEmpty() ? crop : art);

    const QpdfObjects q(out);
    const QJsonObject d = pageDict(q, page);
    QCOMPARE(d.contains("/UserUnit"), ownEntries);
    QVERIFY(!d.contains("/StructParents"));
    if (!ownEntries)
        return;
    QCOMPARE(d.value("/UserUnit").toDouble(), 2.0);
    QCOMPARE(q.dict(d.value("/Group")).value("/S").toString(), QStringLiteral("/Transparency"));
    QCOMPARE(d.value("/Tabs").toString(), QStringLiteral("/S"));
    QCOMPARE(q.dict(d.value("/Trans")).value("/S").toString(), QStringLiteral("/Dissolve"));
    QCOMPARE(d.value("/Dur").toInt(), 5);
    const QJsonObject piece = q.dict(q.dict(d.value("/PieceInfo")).value("/Quill"));
    QCOMPARE(q.dict(piece.value("/Private")).value("/Note").toString(), QStringLiteral("u:private data"));
    QCOMPARE(streamData(out, d.value("/Metadata").toString()), QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
}

void TestKeptDictionaries::identifierOfNewFile()
{
    // A file that came without an identifier gets one of two equal parts.
    const QString out = scratch(QStringLiteral("kept-id.pdf"));
    QVERIFY(saveWith({}, out, QStringLiteral(QUILL_TEST_DATA "/pageops/opening.pdf")));
    const QJsonArray id = trailerId(QpdfObjects(out));
    QCOMPARE(id.size(), 2);
    QVERIFY(!id.at(0).toString().isEmpty());
    QCOMPARE(id.at(1).toString(), id.at(0).toString());
}

QTEST_GUILESS_MAIN(TestKeptDictionaries)
#include "tst_kept_dictionaries.moc"
