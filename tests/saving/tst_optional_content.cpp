// Content in an optional-content group that the document turns off
// (tests/data/kept/layers.pdf) is not drawn by our page painter and is kept:
// its objects carry the group, and a save (as it is, after a page is deleted,
// after the page is turned) writes them back inside their marks with the
// document's /OCProperties, so that other readers keep hiding them.

#include "process_run.h"
#include "qpdf_objects.h"
#include "render_compare.h"

#include <QFile>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/kept/layers.pdf");
const QString kInspect = QStringLiteral(QUILL_INSPECT);
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

// Pixels of each colour the hidden content paints: red (the page-wide
// rectangle), blue (the membership's square), green (the form), magenta
// (the annotation); and black (the text that is shown).
struct Colours {
    int red = 0, green = 0, blue = 0, magenta = 0, dark = 0;
};

Colours countColours(const QImage& image)
{
    Colours c;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor p = QColor::fromRgb(rgb.pixel(x, y));
            const bool r = p.red() > 180, g = p.green() > 180, b = p.blue() > 180;
            const bool lr = p.red() < 90, lg = p.green() < 90, lb = p.blue() < 90;
            c.red += r && lg && lb;
            c.green += lr && g && lb;
            c.blue += lr && lg && b;
            c.magenta += r && lg && b;
            c.dark += lr && lg && lb;
        }
    }
    return c;
}

void verifyHiddenNotDrawn(const QImage& image, const char* who)
{
    QVERIFY2(!image.isNull(), who);
    const Colours c = countColours(image);
    QVERIFY2(c.red == 0 && c.green == 0 && c.blue == 0 && c.magenta == 0,
             qPrintable(QStringLiteral("%1: red %2 green %3 blue %4 magenta %5")
                            .arg(QLatin1String(who)).arg(c.red).arg(c.green).arg(c.blue).arg(c.magenta)));
    QVERIFY2(c.dark > 0, who);   // SHOWNTEXT and PLAIN are drawn
}

} // namespace

class TestOptionalContent : public QObject {
    Q_OBJECT
private slots:
    void offGroupNotDrawn();
    void savedInsideMarks_data();
    void savedInsideMarks();
    void exportLeavesItOut();
};

void TestOptionalContent::offGroupNotDrawn()
{
    verifyHiddenNotDrawn(renderWithInspect(kInspect, kSource, 1, 36, kScratch), "our render");
    // The objects are there, in their group.
    const Run objects = run(kInspect, {QStringLiteral("objects"), kSource, QStringLiteral("--page"), QStringLiteral("1")});
    QCOMPARE(objects.exitCode, 0);
    const QJsonArray pages = QJsonDocument::fromJson(objects.out).object().value("pages").toArray();
    QVERIFY(!pages.isEmpty());
    int hidden = 0, shown = 0;
    for (const QJsonValue& o : pages.at(0).toObject().value("objects").toArray())
        (o.toObject().value("hidden").toBool() ? hidden : shown) += 1;
    // Red rectangle, hidden word, blue square, green square, the annotation
    // and its appearance; SHOWNTEXT and PLAIN.
    QVERIFY2(hidden >= 5, qPrintable(QString::number(hidden)));
    QVERIFY(shown >= 2);
}

void TestOptionalContent::savedInsideMarks_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::newRow("saved") << QStringList();
    QTest::newRow("other page deleted") << QStringList{QStringLiteral("--delete"), QStringLiteral("2")};
    QTest::newRow("page turned") << QStringList{QStringLiteral("--rotate"), QStringLiteral("1:90")};
}

void TestOptionalContent::savedInsideMarks()
{
    QFETCH(QStringList, operations);
    const QString out = kScratch + QStringLiteral("/layers-saved.pdf");
    QFile::remove(out);
    const Run saved = operations.isEmpty() ? run(kInspect, {QStringLiteral("save"), kSource, out})
                                           : run(kInspect, QStringList{QStringLiteral("pages-edit"), kSource, out}
                                                               + operations);
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);

    // Other readers hide it too, and do not extract its text.
    verifyHiddenNotDrawn(renderWithPdftoppm(out, 1, 36, kScratch), "pdftoppm of the save");
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), out, QStringLiteral("-")}).out);
    QVERIFY2(!text.contains(QLatin1String("HIDDENTEXT")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("SHOWNTEXT")) && text.contains(QLatin1String("PLAIN")), qPrintable(text));
    // And so do we, on opening the save.
    verifyHiddenNotDrawn(renderWithInspect(kInspect, out, 1, 36, kScratch), "our render of the save");

    // The configuration as read, and the marks naming its groups.
    const QpdfObjects q(out);
    const QJsonObject properties = q.dict(q.catalog().value("/OCProperties"));
    const QString off = q.dict(properties.value("/D")).value("/OFF").toArray().at(0).toString();
    QCOMPARE(q.dict(off).value("/Name").toString(), QStringLiteral("u:Hidden"));
    const QJsonObject page = q.dict(q.dict(q.catalog().value("/Pages")).value("/Kids").toArray().at(0));
    const QJsonObject marks = q.dict(q.dict(page.value("/Resources")).value("/Properties"));
    QStringList named;
    for (const QJsonValue& v : marks)
        named << v.toString();
    QVERIFY2(named.contains(off), qPrintable(named.join(QLatin1Char(','))));
}

// A package export shows what the window shows: the hidden word is not in
// the HTML page, the shown ones are.
void TestOptionalContent::exportLeavesItOut()
{
    const QString out = kScratch + QStringLiteral("/layers.html");
    QFile::remove(out);
    QCOMPARE(run(kInspect, {QStringLiteral("export"), kSource, out, QStringLiteral("--format"), QStringLiteral("html")})
                 .exitCode,
             0);
    QFile page(out);
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The page places letters one by one: its text is what the elements hold.
    QString text = QString::fromUtf8(page.readAll());
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>|\\s")));
    QVERIFY2(!text.contains(QLatin1String("HIDDEN")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("SHOWNTEXT")) && text.contains(QLatin1String("PLAIN")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestOptionalContent)
#include "tst_optional_content.moc"
