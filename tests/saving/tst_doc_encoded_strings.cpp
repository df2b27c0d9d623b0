// Single-byte text strings are PDFDocEncoding wherever they stand (outline
// titles, document information, a text field's name and value, a note's text
// and author, an embedded file's name and description): the bookmark panel
// and the other views show the characters of that encoding, and a save keeps
// them, for us and for another reader (qpdf), instead of control characters.

#include "process_run.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/roundtrip/doc-encoding.pdf");
const QString kSaved = QStringLiteral(QUILL_TEST_TMP "/doc-encoding-saved.pdf");

QByteArray inspect(const QString& command, const QString& file)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {command, file}, 300000);
    if (r.exitCode != 0)
        qWarning("quillmark-inspect %s: %s", qPrintable(command), r.err.constData());
    return r.out;
}

// What our own reader shows of the fixture's texts, by place.
QMap<QString, QString> ourTexts(const QString& file)
{
    QMap<QString, QString> t;
    const QJsonObject outline = QJsonDocument::fromJson(inspect(QStringLiteral("outline"), file)).object();
    const QJsonObject top = outline.value("bookmarks").toArray().at(0).toObject();
    t["outline title"] = top.value("title").toString();
    t["nested title"] = top.value("children").toArray().at(0).toObject().value("title").toString();
    const QJsonObject attachment = outline.value("attachments").toArray().at(0).toObject();
    t["file name"] = attachment.value("name").toString();
    t["file description"] = attachment.value("description").toString();

    for (const QString& line : QString::fromUtf8(inspect(QStringLiteral("info"), file)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Title: ")))
            t["info title"] = line.mid(7);
        else if (line.startsWith(QLatin1String("Author: ")))
            t["info author"] = line.mid(8);
    }

    const QJsonObject objects = QJsonDocument::fromJson(inspect(QStringLiteral("objects"), file)).object();
    for (const QJsonValue& page : objects.value("pages").toArray()) {
        for (const QJsonValue& v : page.toObject().value("objects").toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value("kind").toString() == QLatin1String("TextField")) {
                t["field name"] = o.value("name").toString();
                t["field value"] = o.value("value").toString();
            } else if (o.value("subtype").toString() == QLatin1String("Text")) {
                t["note author"] = o.value("author").toString();
                t["note text"] = o.value("contents").toString();
            }
        }
    }
    return t;
}

// Every text string qpdf decodes from a file, as "/Key=text".
void collectQpdfStrings(const QJsonValue& v, QSet<QString>& out)
{
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            collectQpdfStrings(e, out);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString s = it.value().toString();
            if (it.value().isString() && s.startsWith(QLatin1String("u:")))
                out.insert(it.key() + QLatin1Char('=') + s.mid(2));
            else
                collectQpdfStrings(it.value(), out);
        }
    }
}

QSet<QString> qpdfTexts(const QString& file)
{
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), file});
    QSet<QString> out;
    collectQpdfStrings(QJsonDocument::fromJson(r.out).object(), out);
    return out;
}

} // namespace

class DocEncodedStringsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textsReadAndSaved_data();
    void textsReadAndSaved();

private:
    QMap<QString, QString> m_source, m_saved;
    QSet<QString> m_sourceQpdf, m_savedQpdf;
};

void DocEncodedStringsTest::initTestCase()
{
    QVERIFY(QFile::exists(kSource));
    QFile::remove(kSaved);
    const Run s = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kSource, kSaved}, 300000);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    m_source = ourTexts(kSource);
    m_saved = ourTexts(kSaved);
    m_sourceQpdf = qpdfTexts(kSource);
    m_savedQpdf = qpdfTexts(kSaved);
    QVERIFY(!m_sourceQpdf.isEmpty());
}

void DocEncodedStringsTest::textsReadAndSaved_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("keys");   // the dictionary keys the text stands under
    QTest::addColumn<QString>("text");
    // The fixture's bytes: 0x85 en dash, 0x84 em dash, 0x8D/0x8E curly double
    // quotes, 0x93 fi ligature, 0x95 L with stroke, 0xA0 euro, 0x18 breve.
    QTest::newRow("outline title") << "outline title" << QStringList{"/Title"}
                                   << QString::fromUtf8("Football ducks \u2013 contributed by Ann");
    QTest::newRow("nested title") << "nested title" << QStringList{"/Title"}
                                  << QString::fromUtf8("Caf\u00e9 prices in \u20ac \u02d8");
    QTest::newRow("info title") << "info title" << QStringList{"/Title"}
                                << QString::fromUtf8("Football ducks \u2013 contributed by Ann");
    QTest::newRow("info author") << "info author" << QStringList{"/Author"} << QString::fromUtf8("\u0141ukasz");
    QTest::newRow("field name") << "field name" << QStringList{"/T"} << QString::fromUtf8("Score \u2013 home");
    QTest::newRow("field value") << "field value" << QStringList{"/V"}
                                 << QString::fromUtf8("Ducks \u201c3\u201d \u2013 Geese 1");
    QTest::newRow("note author") << "note author" << QStringList{"/T"} << QString::fromUtf8("\u0141ukasz");
    QTest::newRow("note text") << "note text" << QStringList{"/Contents"}
                               << QString::fromUtf8("Check the \ufb01gures \u2013 5\u20ac");
    // The attachment is left alone, so its file dictionary is saved as
    // the fixture holds it: /F only.
    QTest::newRow("file name") << "file name" << QStringList{"/F"}
                               << QString::fromUtf8("scores \u2013 2024.csv");
    QTest::newRow("file description") << "file description" << QStringList{"/Desc"}
                                      << QString::fromUtf8("Results \u2014 final");
}

void DocEncodedStringsTest::textsReadAndSaved()
{
    QFETCH(QString, place);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    // qpdf reads the fixture so: the expected texts are the file's own.
    QVERIFY2(m_sourceQpdf.contains(keys.first() + QLatin1Char('=') + text), qPrintable(place));
    QCOMPARE(m_source.value(place), text);
    QCOMPARE(m_saved.value(place), text);
    for (const QString& key : keys)
        QVERIFY2(m_savedQpdf.contains(key + QLatin1Char('=') + text),
                 qPrintable(QStringLiteral("saved %1 under %2").arg(place, key)));
}

QTEST_GUILESS_MAIN(DocEncodedStringsTest)
#include "tst_doc_encoded_strings.moc"
