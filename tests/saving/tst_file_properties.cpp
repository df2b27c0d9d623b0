// A file keeps what it says of itself through a save: the version of its
// header (a PDF 2.0 file opens, draws and saves), its text strings in any of
// their three encodings, the document properties its XMP packet alone holds
// (and no empty ones where it has none), and a media box that does not
// start at 0 0, which the saved page keeps for every reader. The fixtures
// are tests/data/properties/*.pdf (made by make.py there); qpdf, pdfinfo,
// pdftotext and pdftoppm read the saves.

#include "inspect_save.h"
#include "qpdf_objects.h"
#include "render_compare.h"

#include <QDir>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/properties/") + name;
}

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/properties-") + name;
}

QByteArray inspect(const QStringList& args)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), args, 300000);
    if (r.exitCode != 0)
        qWarning("quillmark-inspect %s: %s", qPrintable(args.join(QLatin1Char(' '))), r.err.constData());
    return r.out;
}

// "Key: value" lines (quillmark-inspect info, pdfinfo) as a map.
QMap<QString, QString> keyLines(const QByteArray& out)
{
    QMap<QString, QString> m;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            m.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return m;
}

QMap<QString, QString> pdfinfo(const QString& pdf, const QStringList& options = {})
{
    return keyLines(run(QStringLiteral("pdfinfo"), QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8")}
                                                       + options + QStringList{pdf})
                        .out);
}

QByteArray streamData(const QString& pdf, const QString& reference)
{
    return run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + reference.section(QLatin1Char(' '), 0, 0),
                                        QStringLiteral("--filtered-stream-data"), pdf})
        .out;
}

QJsonObject infoOf(const QpdfObjects& q)
{
    return q.dict(q.objects.value("trailer").toObject().value("value").toObject().value("/Info"));
}

const QStringList kSave{QStringLiteral("save")};

} // namespace

class TestFileProperties : public QObject {
    Q_OBJECT

private slots:
    void versionTwoFile();
    void textStrings_data();
    void textStrings();
    void propertiesOnlyInXmp();
    void mediaBoxOrigin_data();
    void mediaBoxOrigin();
};

void TestFileProperties::versionTwoFile()
{
    const QString source = fixture(QStringLiteral("version-two.pdf"));
    const QMap<QString, QString> info = keyLines(inspect({QStringLiteral("info"), source}));
    QCOMPARE(info.value("Version"), QStringLiteral("2.0"));
    QCOMPARE(info.value("Pages"), QStringLiteral("1"));
    // Drawn: the words leave dark pixels on the page.
    const QImage page = renderWithInspect(QStringLiteral(QUILL_INSPECT), source, 1, 72, QStringLiteral(QUILL_TEST_TMP));
    QVERIFY(!page.isNull());
    QVERIFY(!darkBox(page, page.rect()).isNull());

    const QString saved = scratch(QStringLiteral("version-two.pdf"));
    QVERIFY(savedThrough(kSave, source, saved));
    const Run text = run(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")});
    QVERIFY2(text.out.simplified().contains("Second edition text"), text.out.constData());
    // Still of its version; the file had no properties and gains no empty ones.
    const QpdfObjects q(saved);
    QCOMPARE(q.catalog().value("/Version").toString(), QStringLiteral("/2.0"));
    const QJsonObject savedInfo = infoOf(q);
    for (const char* key : {"/Title", "/Author", "/Subject", "/Keywords", "/Creator"})
        QVERIFY2(!savedInfo.contains(QLatin1String(key)), key);
    QVERIFY(savedInfo.contains("/Producer"));
}

void TestFileProperties::textStrings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    const QString unicode = QStringLiteral("Caf\u00e9 \u20ac \u65e5\u672c \u2713 ") + QString::fromUcs4(U"\U0001d11e");
    QTest::newRow("UTF-8") << "title-utf8.pdf" << unicode;
    QTest::newRow("UTF-16BE") << "title-utf16.pdf" << unicode;
    QTest::newRow("PDFDocEncoding") << "title-pdfdoc.pdf" << QStringLiteral("Caf\u00e9 \u20ac \u2014 na\u00efve \ufb01");
}

void TestFileProperties::textStrings()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    const QString source = fixture(file);
    // Read as their encoding says: the document title and the outline item.
    QCOMPARE(keyLines(inspect({QStringLiteral("info"), source})).value("Title"), text);
    const QJsonObject outline = QJsonDocument::fromJson(inspect({QStringLiteral("outline"), source})).object();
    QCOMPARE(outline.value("bookmarks").toArray().at(0).toObject().value("title").toString(), text);

    // Saved as the same text, for other readers too.
    const QString saved = scratch(file);
    QVERIFY(savedThrough(kSave, source, saved));
    QCOMPARE(pdfinfo(saved).value("Title"), text);
    const QpdfObjects q(saved);
    const QJsonObject outlines = q.dict(q.catalog().value("/Outlines"));
    QCOMPARE(qpdfText(q.dict(outlines.value("/First")).value("/Title")), text);
    QCOMPARE(qpdfText(infoOf(q).value("/Title")), text);
}

void TestFileProperties::propertiesOnlyInXmp()
{
    const QString source = fixture(QStringLiteral("xmp-only.pdf"));
    const QMap<QString, QString> expected{
        {"Title", "Annual report"},       {"Author", "Ada Lovelace"},    {"Subject", "Figures of the year"},
        {"Keywords", "ledger; figures"},  {"Creator", "Hand Writer 3"},  {"Producer", "Hand Press 2"},
        {"CreationDate", "D:20210304050607+02'00'"}, {"ModDate", "D:20220102030405Z"}};
    const QMap<QString, QString> shown = keyLines(inspect({QStringLiteral("info"), source}));
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(shown.value(it.key()), it.value());

    const QString saved = scratch(QStringLiteral("xmp-only.pdf"));
    QVERIFY(savedThrough(kSave, source, saved));
    // The information dictionary now tells them to every reader.
    const QMap<QString, QString> other = pdfinfo(saved, {QStringLiteral("-isodates")});
    for (const char* key : {"Title", "Author", "Subject", "Keywords", "Creator", "Producer"})
        QCOMPARE(other.value(QLatin1String(key)), expected.value(QLatin1String(key)));
    QVERIFY2(other.value("CreationDate").startsWith(QLatin1String("2021-03-04T05:06:07+02")),
             qPrintable(other.value("CreationDate")));
    const QpdfObjects q(saved);
    QCOMPARE(qpdfText(infoOf(q).value("/CreationDate")), expected.value("CreationDate"));

    // The packet keeps every property as it was: the title's French
    // alternative, the creation date's zone, the tool that made the file,
    // the custom property; nothing is doubled, nothing is ours.
    const QByteArray xmp = streamData(saved, q.catalog().value("/Metadata").toString());
    for (const char* kept :
         {"<rdf:li xml:lang=\"fr\">Rapport annuel</rdf:li>", "<rdf:li xml:lang=\"x-default\">Annual report</rdf:li>",
          "<rdf:li>Ada Lovelace</rdf:li>", "Figures of the year", "ledger; figures", "Hand Press 2",
          "<xmp:CreatorTool>Hand Writer 3</xmp:CreatorTool>", "<xmp:CreateDate>2021-03-04T05:06:07+02:00</xmp:CreateDate>",
          "<quill:Batch>B-17</quill:Batch>"})
        QVERIFY2(xmp.contains(kept), kept);
    for (const char* once : {"<dc:title>", "<dc:creator>", "<dc:description>", "<xmp:CreatorTool>",
                             "<xmp:CreateDate>", "pdf:Keywords", "pdf:Producer"})
        QVERIFY2(xmp.count(once) == 1, once);
    QVERIFY(!xmp.contains("Quillmark"));
    // And our own reader reads the same properties back.
    const QMap<QString, QString> again = keyLines(inspect({QStringLiteral("info"), saved}));
    for (const char* key : {"Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate"})
        QCOMPARE(again.value(QLatin1String(key)), expected.value(QLatin1String(key)));
}

void TestFileProperties::mediaBoxOrigin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("media");   // the saved media box, as pdfinfo -box prints it
    QTest::addColumn<QString>("size");
    QTest::newRow("upright") << "media-offset.pdf" << "100.00 100.00 400.00 300.00" << "300 x 200 pts";
    QTest::newRow("turned 90") << "media-offset-turned.pdf" << "100.00 0.00 300.00 300.00" << "200 x 300 pts";
}

void TestFileProperties::mediaBoxOrigin()
{
    QFETCH(QString, file);
    QFETCH(QString, media);
    QFETCH(QString, size);
    const QString source = fixture(file);
    const QString saved = scratch(file);
    QVERIFY(savedThrough(kSave, source, saved));
    const QMap<QString, QString> boxes = pdfinfo(saved, {QStringLiteral("-box")});
    QCOMPARE(boxes.value("MediaBox").simplified(), media);
    QCOMPARE(boxes.value("CropBox").simplified(), media);
    QCOMPARE(boxes.value("Page size").section(QLatin1Char(' '), 0, 2), size.section(QLatin1Char(' '), 0, 2));

    // Every reader that draws the media box draws the page as before.
    const QString beforeDir = scratch(QStringLiteral("before"));
    const QString afterDir = scratch(QStringLiteral("after"));
    QVERIFY(QDir().mkpath(beforeDir) && QDir().mkpath(afterDir));
    const QImage before = renderWithPdftoppm(source, 1, 72, beforeDir);
    const QImage after = renderWithPdftoppm(saved, 1, 72, afterDir);
    QVERIFY(!before.isNull());
    QCOMPARE(after.size(), before.size());
    const PixelDifference d = compareGray(before, after);
    QVERIFY2(d.compared, qPrintable(d.why));
    // The saved content is written anew: edges may be shaded a step apart.
    QVERIFY2(d.p99 <= 2 && d.mean < 0.5, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    QVERIFY(!darkBox(after, after.rect()).isNull());
}

QTEST_GUILESS_MAIN(TestFileProperties)
#include "tst_file_properties.moc"
