// Text whose words are parted only by their places (TJ gaps, one run per
// word) saved as XPS through quillmark-inspect as File > Save does: the
// glyph runs of the package carry the blanks in their character strings,
// our XPS reader gives each object back with the source object's text and
// glyph origins, the page paints as the source does, and the window's
// search finds a phrase across a word space in the opened package.
//
// Fixtures: tests/data/export/word-gaps.pdf (make_word_gaps.sh: words of an
// embedded TrueType font set apart by TJ numbers, no space character) and
// tests/data/text/texstyle.pdf (make_textflow_fixtures.py: TeX-like lines,
// ligatures, a character past U+FFFF, runs of other fonts between words).

#include "../loader/XpsLoad.h"
#include "process_run.h"
#include "render_compare.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

namespace {

const QString kInspect = QStringLiteral(QUILL_INSPECT);
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

// A text object as `objects` prints it: its text and one origin per unit.
struct TextObject {
    QString text;
    QList<QPointF> origins;
};

QList<TextObject> textObjects(const QString& file)
{
    const Run r = run(kInspect, {QStringLiteral("objects"), file}, 300000);
    QList<TextObject> out;
    const QJsonArray pages = QJsonDocument::fromJson(r.out).object().value(QLatin1String("pages")).toArray();
    for (const QJsonValue& page : pages)
        for (const QJsonValue& v : page.toObject().value(QLatin1String("objects")).toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value(QLatin1String("kind")).toString() != QLatin1String("Text"))
                continue;
            TextObject t;
            t.text = o.value(QLatin1String("text")).toString();
            for (const QJsonValue& p : o.value(QLatin1String("origins")).toArray())
                t.origins << QPointF(p.toArray()[0].toDouble(), p.toArray()[1].toDouble());
            out << t;
        }
    return out;
}

// The UnicodeString of every Glyphs element of the page markup.
QStringList glyphStrings(const QByteArray& markup)
{
    QStringList strings;
    QXmlStreamReader reader(markup);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Glyphs"))
            strings << reader.attributes().value(QLatin1String("UnicodeString")).toString();
    return strings;
}

} // namespace

class TstXpsWordSpaces : public QObject {
    Q_OBJECT
private slots:
    void savedTextReadsAsTheSource_data();
    void savedTextReadsAsTheSource();
};

void TstXpsWordSpaces::savedTextReadsAsTheSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("runs");      // some glyph runs the page must hold
    QTest::addColumn<QStringList>("phrases");   // searched for in the opened package
    QTest::newRow("TJ gaps") << QStringLiteral(QUILL_TEST_DATA "/export/word-gaps.pdf")
                             << QStringList{QStringLiteral("Issue 24, February 2016"),
                                            QStringLiteral("This release refines the LuaTeX engine."),
                                            QStringLiteral("Changes are made to the font loader.")}
                             << QStringList{QStringLiteral("are made to"), QStringLiteral("the LuaTeX engine")};
    QTest::newRow("TeX-like page") << QStringLiteral(QUILL_TEST_DATA "/text/texstyle.pdf")
                                   << QStringList{QStringLiteral("Zlings are a collection of little animals."),
                                                  QStringLiteral("A file and a flower in the field."),
                                                  QStringLiteral("TEX places words")}
                                   << QStringList{QStringLiteral("collection of little"), QStringLiteral("a file and"),
                                                  QStringLiteral("TeX places words")};
}

void TstXpsWordSpaces::savedTextReadsAsTheSource()
{
    QFETCH(QString, source);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, phrases);
    const QString xps = kScratch + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QStringLiteral(".xps");
    QFile::remove(xps);
    const Run saved = run(kInspect, {QStringLiteral("save"), source, xps}, 300000);
    QVERIFY2(saved.exitCode == 0, saved.err.constData());

    // The glyph runs as other XPS readers take their text.
    const Run page = run(kInspect, {QStringLiteral("zip"), QStringLiteral("extract"), xps,
                                    QStringLiteral("Documents/1/Pages/1.fpage")});
    QCOMPARE(page.exitCode, 0);
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty());
    const QString markup = kScratch + QStringLiteral("/page.xml");
    QFile f(markup);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(page.out);
    f.close();
    const Run lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), markup});
    QVERIFY2(lint.exitCode == 0, lint.err.constData());
    const QStringList strings = glyphStrings(page.out);
    for (const QString& r : runs)
        QVERIFY2(strings.contains(r), qPrintable(strings.join(QLatin1Char('|'))));

    // Object by object the same text at the same places. A glyph the source
    // gives no character is left out of the source's text and origins; the
    // package holds it as U+FFFD.
    const QList<TextObject> before = textObjects(source);
    const QList<TextObject> after = textObjects(xps);
    QCOMPARE(after.size(), before.size());
    QVERIFY(!before.isEmpty());
    for (qsizetype i = 0; i < before.size(); ++i) {
        TextObject back;
        for (qsizetype k = 0; k < after[i].text.size(); ++k) {
            if (after[i].text[k] == QChar(QChar::ReplacementCharacter))
                continue;
            back.text += after[i].text[k];
            if (k < after[i].origins.size())
                back.origins << after[i].origins[k];
        }
        QCOMPARE(back.text, before[i].text);
        QCOMPARE(back.origins.size(), before[i].origins.size());
        for (qsizetype k = 0; k < back.origins.size(); ++k) {
            const QPointF d = back.origins[k] - before[i].origins[k];
            QVERIFY2(std::abs(d.x()) <= 0.02 && std::abs(d.y()) <= 0.02,
                     qPrintable(QStringLiteral("object %1 unit %2 moved by %3, %4").arg(i).arg(k).arg(d.x()).arg(d.y())));
        }
    }

    // Painted by the page painter, the package looks as the source.
    const QImage pdfPage = renderWithInspect(kInspect, source, 1, 144, kScratch);
    const QImage xpsPage = renderWithInspect(kInspect, xps, 1, 144, kScratch);
    const PixelDifference d = compareGray(xpsPage, pdfPage);
    QVERIFY2(d.compared, qPrintable(d.why));
    qInfo("mean gray difference %.3f, 99th percentile %d", d.mean, d.p99);
    QVERIFY2(d.mean <= 0.5 && d.p99 <= 16, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));

    // The window's search over the package opened as the window opens it.
    XpsLoad x;
    QVERIFY(x.load(xps));
    DocPage* first = x.document->page(0);
    QVERIFY(first);
    for (const QString& phrase : phrases) {
        // Find marks the hit; the search panel's list then names it once.
        QVERIFY2(first->findText(phrase) >= 0, qPrintable(phrase));
        QCOMPARE(first->selectedTextRects().size(), 1);
        const QList<search_st_t> hits = first->search(phrase, false);
        QVERIFY2(hits.size() == 1, qPrintable(phrase + QStringLiteral(": %1 hits").arg(hits.size())));
    }
}

QTEST_MAIN(TstXpsWordSpaces)
#include "tst_xps_word_spaces.moc"
