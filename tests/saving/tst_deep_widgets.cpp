// Widgets keep the dictionaries they were read from through a save and a
// page operation, however deep their faces nest and whatever those faces
// name (fixture: tests/data/interactive/deep-widgets.pdf, see
// make_deep_widgets.py): a push button whose face nests 25 forms deep keeps
// that face, its icon, page scripts and /Contents; one whose face names an
// object the file does not have keeps its dictionary and gets a face drawn;
// a field in a membership of layers whose face cannot be copied is written
// whole, each object before the next begins; a face or an entry past the
// copy bounds leaves the rest of the dictionary kept; one widget that two pages list stays one
// field, and when one of them is turned it is still one field, whose kids lie where each page
// puts them; a page lists its annotations in the order read.

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedCopySave.h"
#include "inspect_save.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "scratch_file.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

#include <cmath>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/deep-widgets.pdf");

QString scratch(const char* stem)
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    return scratchIn(QStringLiteral("deep-widgets"), QLatin1String(stem) + QLatin1Char('-') + tag + ".pdf");
}

QJsonArray pageKids(const QpdfObjects& q)
{
    return q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
}

// What names an annotation: a widget's /T, another's /NM.
QString labelOf(const QJsonObject& a)
{
    return qpdfText(a.value(a.contains("/T") ? "/T" : "/NM"));
}

// The labels of a page's annotations in its /Annots order (pop-ups left
// out), and their references.
QStringList labelsOf(const QpdfObjects& q, const QJsonValue& page, QStringList* refs = nullptr)
{
    QStringList out;
    for (const QJsonValue& ref : q.resolve(q.dict(page).value("/Annots")).toArray()) {
        const QJsonObject a = q.dict(ref);
        if (a.value("/Subtype").toString() == QLatin1String("/Popup"))
            continue;
        out << labelOf(a);
        if (refs)
            *refs << ref.toString();
    }
    return out;
}

// The annotation labelled `label` on the page that lists it first.
QJsonObject annotNamed(const QpdfObjects& q, const QString& label)
{
    for (const QJsonValue& page : pageKids(q))
        for (const QJsonValue& ref : q.resolve(q.dict(page).value("/Annots")).toArray())
            if (labelOf(q.dict(ref)) == label)
                return q.dict(ref);
    return QJsonObject();
}

// How many forms deep `face` nests, each naming the next as /F.
int formDepth(const QpdfObjects& q, QJsonValue face)
{
    int depth = 0;
    while (q.dict(face).value("/Subtype").toString() == QLatin1String("/Form") && depth < 100) {
        ++depth;
        face = q.dict(q.dict(q.dict(face).value("/Resources")).value("/XObject")).value("/F");
    }
    return depth;
}

bool isScript(const QpdfObjects& q, const QJsonValue& action)
{
    return q.dict(action).value("/S").toString() == QLatin1String("/JavaScript");
}

} // namespace

class DeepWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void keptWhole_data();
    void keptWhole();
    void oneField_data();
    void oneField();
    void turnedPagePlaced();
    void layeredWrittenWhole_data();
    void layeredWrittenWhole();
};

void DeepWidgetsTest::keptWhole_data()
{
    QTest::addColumn<QStringList>("command");   // after the saved file's name
    QTest::addColumn<int>("page");              // the page of the widgets once saved
    QTest::newRow("saved") << QStringList{"save"} << 0;
    QTest::newRow("page 3 deleted") << QStringList{"pages-edit", "--delete", "3"} << 0;
    QTest::newRow("page 3 moved first") << QStringList{"pages-edit", "--move", "3:1"} << 1;
}

void DeepWidgetsTest::keptWhole()
{
    QFETCH(QStringList, command);
    QFETCH(int, page);
    const QString saved = scratch("kept");
    QVERIFY(savedThrough(command, kFixture, saved));
    // Sound to qpdf: no object written inside another.
    const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
    QVERIFY2(!(check.out + check.err).contains("WARNING"), check.out.constData());
    const QpdfObjects q(saved);

    // The order read, fields and markup alike.
    QCOMPARE(labelsOf(q, pageKids(q).at(page)),
             (QStringList{"square", "deep", "note", "lost", "layered", "both", "hostile"}));

    // The deep button: its face as read, 25 forms deep, and its dictionary.
    const QJsonObject deep = annotNamed(q, "deep");
    QCOMPARE(formDepth(q, q.dict(deep.value("/AP")).value("/N")), 25);
    QVERIFY(q.dict(q.dict(deep.value("/MK")).value("/I")).value("/Subtype") == QStringLiteral("/Form"));
    QCOMPARE(q.dict(deep.value("/MK")).value("/TP").toInt(), 1);
    QVERIFY(isScript(q, q.dict(deep.value("/AA")).value("/PO")));
    QVERIFY(isScript(q, q.dict(deep.value("/AA")).value("/PC")));
    QCOMPARE(qpdfText(deep.value("/Contents")), QStringLiteral("Deep button"));
    QVERIFY2(!deep.contains("/DA") && !deep.contains("/BS") && !deep.contains("/H"), qPrintable(deep.keys().join(' ')));

    // The button whose face names a missing object: its dictionary, the
    // missing script still naming nothing, and a face drawn.
    const QJsonObject lost = annotNamed(q, "lost");
    QVERIFY(q.dict(q.dict(lost.value("/MK")).value("/I")).value("/Subtype") == QStringLiteral("/Form"));
    QVERIFY(isScript(q, q.dict(lost.value("/AA")).value("/PO")));
    const QJsonValue missing = q.dict(lost.value("/AA")).value("/PC");   // null: qpdf leaves it out
    QVERIFY(missing.isNull() || missing.isUndefined());
    QCOMPARE(qpdfText(lost.value("/Contents")), QStringLiteral("Lost face"));
    QVERIFY(q.dict(q.dict(lost.value("/AP")).value("/N")).value("/Subtype") == QStringLiteral("/Form"));

    // The layered field: in the membership, which names the document's group.
    const QJsonObject layered = annotNamed(q, "layered");
    const QJsonObject membership = q.dict(layered.value("/OC"));
    QCOMPARE(membership.value("/Type").toString(), QStringLiteral("/OCMD"));
    const QJsonArray groups = q.resolve(q.dict(q.catalog().value("/OCProperties")).value("/OCGs")).toArray();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(q.resolve(membership.value("/OCGs")).toArray(), groups);
    QCOMPARE(qpdfText(layered.value("/V")), QStringLiteral("in layer"));

    // A face and an icon past the copy bounds take nothing else with them:
    // the /MK the icon was in comes from the record.
    const QJsonObject hostile = annotNamed(q, "hostile");
    QCOMPARE(qpdfText(hostile.value("/Contents")), QStringLiteral("Hostile"));
    QVERIFY(isScript(q, q.dict(hostile.value("/AA")).value("/PO")));
    QCOMPARE(qpdfText(q.dict(hostile.value("/MK")).value("/CA")), QStringLiteral("Boom"));
}

void DeepWidgetsTest::oneField_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QList<int>>("pages");   // the saved pages that list the widget
    QTest::newRow("saved") << QStringList{"save"} << QList<int>{0, 1};
    QTest::newRow("page 3 deleted") << QStringList{"pages-edit", "--delete", "3"} << QList<int>{0, 1};
    QTest::newRow("page 1 deleted") << QStringList{"pages-edit", "--delete", "1"} << QList<int>{0};
}

void DeepWidgetsTest::oneField()
{
    QFETCH(QStringList, command);
    QFETCH(QList<int>, pages);
    const QString saved = scratch("one");
    QVERIFY(savedThrough(command, kFixture, saved));
    const QpdfObjects q(saved);

    // One object named "both", the one field the form lists by that name.
    int named = 0;
    for (const QJsonObject& d : q.dictionaries())
        named += qpdfText(d.value("/T")) == QStringLiteral("both");
    QCOMPARE(named, 1);
    QStringList listed;
    const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
    for (const QJsonValue& f : q.resolve(form.value("/Fields")).toArray())
        if (qpdfText(q.dict(f).value("/T")) == QStringLiteral("both"))
            listed << f.toString();
    QCOMPARE(listed.size(), 1);

    // Each page that lists it names that object.
    const QJsonArray kids = pageKids(q);
    QList<int> listing;
    for (qsizetype i = 0; i < kids.size(); ++i) {
        QStringList refs;
        const qsizetype at = labelsOf(q, kids.at(i), &refs).indexOf(QStringLiteral("both"));
        if (at < 0)
            continue;
        listing << int(i);
        QCOMPARE(refs.at(at), listed.first());
    }
    QCOMPARE(listing, pages);
}

// The widget two pages list, one of them turned: still one field, the
// form's only "both", whose kids are a widget for each page, each lying
// where its page puts it (page 2 turned a quarter clockwise: 612 x 792
// becomes 792 x 612, x y becomes y 612-x) and none a field of its own.
void DeepWidgetsTest::turnedPagePlaced()
{
    const QString saved = scratch("turned");
    QVERIFY(savedThrough({"pages-edit", "--rotate", "2:90"}, kFixture, saved));
    const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
    QVERIFY2(!(check.out + check.err).contains("WARNING"), check.out.constData());
    const QpdfObjects q(saved);
    QStringList fields;
    const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
    for (const QJsonValue& f : q.resolve(form.value("/Fields")).toArray())
        if (qpdfText(q.dict(f).value("/T")) == QStringLiteral("both"))
            fields << f.toString();
    QCOMPARE(fields.size(), 1);
    const QJsonObject field = q.dict(fields.first());
    QCOMPARE(field.value("/FT").toString(), QStringLiteral("/Tx"));
    const QJsonArray widgets = q.resolve(field.value("/Kids")).toArray();
    QCOMPARE(widgets.size(), 2);

    const QJsonArray kids = pageKids(q);
    const QList<QList<double>> expected{{50, 400, 250, 420}, {400, 362, 420, 562}};
    for (qsizetype i = 0; i < 2; ++i) {
        // The page lists the kid that lies on it.
        QString onPage;
        for (const QJsonValue& ref : q.resolve(q.dict(kids.at(i)).value("/Annots")).toArray())
            if (widgets.contains(ref))
                onPage = ref.toString();
        QVERIFY2(!onPage.isEmpty(), qPrintable(QStringLiteral("page %1 lists no kid of both").arg(i + 1)));
        const QJsonObject widget = q.dict(onPage);
        QCOMPARE(widget.value("/Parent").toString(), fields.first());
        QVERIFY2(!widget.contains("/T") && !widget.contains("/FT") && !widget.contains("/V"),
                 qPrintable(widget.keys().join(' ')));
        QCOMPARE(widget.value("/P").toString(), kids.at(i).toString());
        QVERIFY(q.dict(q.dict(widget.value("/AP")).value("/N")).value("/Subtype") == QStringLiteral("/Form"));
        const QJsonArray rect = q.resolve(widget.value("/Rect")).toArray();
        QCOMPARE(rect.size(), 4);
        for (int k = 0; k < 4; ++k)
            QVERIFY2(std::abs(q.resolve(rect.at(k)).toDouble() - expected[i][k]) < 0.01,
                     qPrintable(QStringLiteral("page %1 /Rect[%2] = %3").arg(i + 1).arg(k).arg(rect.at(k).toDouble())));
    }
}

// The field in a membership of layers, written from its record once the
// file changed on disk (its kept dictionary names a stream that cannot be
// read again): the membership is written before the widget that names it.
void DeepWidgetsTest::layeredWrittenWhole_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("unchanged") << false;
    QTest::newRow("changed on disk") << true;
}

void DeepWidgetsTest::layeredWrittenWhole()
{
    QFETCH(bool, changed);
    const QString source = scratch("layered-source");
    const QString saved = scratch("layered");
    const std::optional<PdfSaveResult> result = saveOpenedCopy(kFixture, source, saved, changed);
    QVERIFY(result);
    QVERIFY(result->saved);
    const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(!(check.out + check.err).contains("WARNING"), check.out.constData());
    const QpdfObjects q(saved);
    const QJsonObject layered = annotNamed(q, "layered");
    QCOMPARE(q.dict(layered.value("/OC")).value("/Type").toString(), QStringLiteral("/OCMD"));
    QCOMPARE(qpdfText(layered.value("/V")), QStringLiteral("in layer"));
    // Only as read does it keep the icon the changed file cannot give.
    QCOMPARE(q.dict(layered.value("/MK")).contains("/I"), !changed);
}

QTEST_MAIN(DeepWidgetsTest)
#include "tst_deep_widgets.moc"
