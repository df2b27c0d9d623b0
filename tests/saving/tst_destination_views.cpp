// Destinations keep their whole view and land on the same spot of their
// page through a save (fixture: tests/data/interactive/views.pdf, see
// make_views.py): /FitR rectangles, /FitH /FitBH tops and /FitV /FitBV lefts
// of links, a push button's action, outline items, named destinations and
// the actions of an annotation kept as read (/A and /AA), on a page the
// file turns (/Rotate 90 and 270) or whose box does not start at 0, after
// Rotate Pages, and after pages move or go. Each saved view is compared
// with where the original spot lies on the saved, upright page; a view
// across the page becomes one down it after a quarter turn. An edit through
// the action record is saved as the XYZ view it sets, and a change of page
// alone keeps the view.

#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "GoToView.h"
#include "OpenedDocument.h"
#include "OutlineRecords.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "scratch_file.h"

#include <QJsonArray>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/views.pdf");
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("destination-views"), name);
}

// The fixture's pages: width and height of the box as the file gives it.
const QSizeF kPageSize[5] = {QSizeF(595, 842), QSizeF(612, 792), QSizeF(400, 500), QSizeF(300, 700),
                             QSizeF(400, 500)};
// Where each box starts: a saved page starts at 0, its box moved there.
const QPointF kBoxOrigin[5] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-100, -50}};

// A view as a file writes it: fit and numbers (PDF space, y up).
struct View {
    QString fit;
    QVector<double> numbers;
};

// The fixture's destinations, by holder: the page (from 1) and the view.
struct Target {
    const char* holder;
    int page;
    View view;
};
const Target kTargets[] = {
    {"link 50", 2, {"FitR", {100, 200, 300, 400}}},  {"link 150", 2, {"FitH", {500}}},
    {"link 250", 3, {"FitV", {150}}},                {"link 350", 2, {"XYZ", {50, 400, 2}}},
    {"field go", 3, {"FitBH", {300}}},               {"outline rect", 2, {"FitR", {100, 200, 300, 400}}},
    {"outline line", 3, {"FitBV", {120}}},           {"name tree", 2, {"FitR", {100, 200, 300, 400}}},
    {"name old", 2, {"FitH", {500}}},                {"name low", 3, {"XYZ", {40, 60, 0}}},
    {"square A", 2, {"XYZ", {50, 400, 0}}},          {"square E", 3, {"FitH", {450}}},
    {"link 450", 4, {"FitR", {100, 200, 150, 260}}}, {"name turned", 4, {"FitH", {600}}},
    {"link 550", 5, {"XYZ", {0, 0, 0}}},
};

// Where a spot (x, y) of a w x h page lies once the page is shown turned
// `turn` degrees clockwise and saved upright; a null stays null where it
// decides the number.
QPointF turnedSpot(double x, double y, int turn, QSizeF size)
{
    const double w = size.width(), h = size.height();
    switch (turn) {
    case 90:
        return {y, w - x};
    case 180:
        return {w - x, h - y};
    case 270:
        return {h - y, x};
    default:
        return {x, y};
    }
}

View expectedView(View v, int turn, QSizeF size, QPointF origin)
{
    const bool quarter = turn == 90 || turn == 270;
    // From the box's origin.
    auto& n = v.numbers;
    const bool xFirst = v.fit == QLatin1String("XYZ") || v.fit == QLatin1String("FitR") || v.fit.contains('V');
    for (int i = 0; i < n.size() && !(v.fit == QLatin1String("XYZ") && i == 2); ++i)
        n[i] -= (i % 2 == 0) == xFirst ? origin.x() : origin.y();
    if (v.fit == QLatin1String("XYZ")) {
        const QPointF p = turnedSpot(n[0], n[1], turn, size);
        return {v.fit, {p.x(), p.y(), n[2]}};
    }
    if (v.fit == QLatin1String("FitH") || v.fit == QLatin1String("FitBH")) {
        const QPointF p = turnedSpot(kNull, n[0], turn, size);
        if (!quarter)
            return {v.fit, {p.y()}};
        return {v.fit == QLatin1String("FitH") ? QStringLiteral("FitV") : QStringLiteral("FitBV"), {p.x()}};
    }
    if (v.fit == QLatin1String("FitV") || v.fit == QLatin1String("FitBV")) {
        const QPointF p = turnedSpot(n[0], kNull, turn, size);
        if (!quarter)
            return {v.fit, {p.x()}};
        return {v.fit == QLatin1String("FitV") ? QStringLiteral("FitH") : QStringLiteral("FitBH"), {p.y()}};
    }
    const QPointF a = turnedSpot(n[0], n[1], turn, size), b = turnedSpot(n[2], n[3], turn, size);
    return {v.fit, {qMin(a.x(), b.x()), qMin(a.y(), b.y()), qMax(a.x(), b.x()), qMax(a.y(), b.y())}};
}

// Every destination array of the saved file by holder (kTargets' names).
QHash<QString, QJsonArray> savedDestinations(const QpdfObjects& q)
{
    QHash<QString, QJsonArray> out;
    const auto destinationOf = [&](const QJsonObject& holder) {
        if (holder.contains("/Dest"))
            return q.resolve(holder.value("/Dest")).toArray();
        return q.resolve(q.dict(holder.value("/A")).value("/D")).toArray();
    };
    const QJsonArray kids = q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
    for (const QJsonValue& page : kids) {
        for (const QJsonValue& ref : q.resolve(q.dict(page).value("/Annots")).toArray()) {
            const QJsonObject a = q.dict(ref);
            const QString subtype = a.value("/Subtype").toString();
            if (subtype == QLatin1String("/Link")) {
                const int left = qRound(q.resolve(a.value("/Rect")).toArray().at(0).toDouble());
                out.insert(QStringLiteral("link %1").arg(left), destinationOf(a));
            } else if (subtype == QLatin1String("/Widget")) {
                out.insert(QStringLiteral("field ") + qpdfText(a.value("/T")), destinationOf(a));
            } else if (subtype == QLatin1String("/Square")) {
                out.insert(QStringLiteral("square A"), destinationOf(a));
                const QJsonObject e = q.dict(q.dict(a.value("/AA")).value("/E"));
                out.insert(QStringLiteral("square E"), q.resolve(e.value("/D")).toArray());
            }
        }
    }
    const QJsonObject outlines = q.dict(q.catalog().value("/Outlines"));
    for (QJsonValue item = outlines.value("/First"); item.isString();) {
        const QJsonObject o = q.dict(item);
        out.insert(QStringLiteral("outline ") + qpdfText(o.value("/Title")), destinationOf(o));
        item = o.value("/Next");
    }
    const QJsonObject tree = q.dict(q.dict(q.catalog().value("/Names")).value("/Dests"));
    const QJsonArray names = q.resolve(tree.value("/Names")).toArray();
    for (int i = 0; i + 1 < names.size(); i += 2)
        out.insert(QStringLiteral("name ") + qpdfText(names.at(i)), q.resolve(names.at(i + 1)).toArray());
    // The catalog's own /Dests keeps the names read from it.
    const QJsonObject old = q.dict(q.catalog().value("/Dests"));
    for (auto it = old.begin(); it != old.end(); ++it)
        out.insert(QStringLiteral("name ") + it.key().mid(1), q.resolve(it.value()).toArray());
    return out;
}

// "" when the saved array is the expected view on page `page` of the saved
// file, else what differs.
QString compareDestination(const QJsonArray& d, const QJsonArray& kids, int page, const View& want)
{
    if (d.isEmpty())
        return QStringLiteral("no destination");
    if (d.at(0).toString() != kids.at(page - 1).toString())
        return QStringLiteral("page %1, not %2").arg(d.at(0).toString(), kids.at(page - 1).toString());
    QStringList got;
    for (int i = 1; i < d.size(); ++i)
        got << (d.at(i).isString() ? d.at(i).toString() : QString::number(d.at(i).toDouble()));
    QStringList wanted{QLatin1Char('/') + want.fit};
    for (double x : want.numbers)
        wanted << QString::number(x);
    if (d.size() != want.numbers.size() + 2 || d.at(1).toString() != wanted.first())
        return QStringLiteral("%1, not %2").arg(got.join(' '), wanted.join(' '));
    for (int i = 0; i < want.numbers.size(); ++i)
        if (std::fabs(d.at(i + 2).toDouble() - want.numbers[i]) > 0.01)
            return QStringLiteral("%1, not %2").arg(got.join(' '), wanted.join(' '));
    return QString();
}

// The fixture opened as the window opens it, its outline and named
// destinations handed to the model as well.
void handOverOutline(OpenedDocument& o)
{
    DocumentModel& model = *o.document.model();
    model.setOutline(outlineFromRows(o.loader.outline));
    model.setNamedDestinations(namedDestinationsOnPages(o.loader.namedDestinationRows, model.pageIds()));
}

QString saveDocument(OpenedDocument& o, const QString& name)
{
    const QString saved = scratch(name);
    QFile::remove(saved);
    const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
    if (!r.saved)
        return QString();
    return saved;
}

} // namespace

class DestinationViewsTest : public QObject {
    Q_OBJECT
private slots:
    void viewsLandOnTheirSpot_data();
    void viewsLandOnTheirSpot();
    void editedViews();
};

void DestinationViewsTest::viewsLandOnTheirSpot_data()
{
    QTest::addColumn<QString>("operation");   // rotate, move or delete
    QTest::addColumn<int>("first");           // pages from 1
    QTest::addColumn<int>("value");           // rotate: 0 90, 2 270; move: the page it goes before
    QTest::addColumn<QVector<int>>("pageAfter");  // each page's number in the saved file, 0 gone
    QTest::addColumn<QVector<int>>("turn");       // each page's turn of its own space, degrees
    QTest::newRow("saved") << QString() << 0 << 0 << QVector<int>{1, 2, 3, 4, 5} << QVector<int>{0, 90, 0, 270, 0};
    QTest::newRow("page 2 turned") << "rotate" << 2 << 0 << QVector<int>{1, 2, 3, 4, 5} << QVector<int>{0, 180, 0, 270, 0};
    QTest::newRow("page 3 turned 270") << "rotate" << 3 << 2 << QVector<int>{1, 2, 3, 4, 5}
                                       << QVector<int>{0, 90, 270, 270, 0};
    QTest::newRow("page 4 turned 90") << "rotate" << 4 << 0 << QVector<int>{1, 2, 3, 4, 5} << QVector<int>{0, 90, 0, 0, 0};
    QTest::newRow("page 3 moved first") << "move" << 3 << 1 << QVector<int>{2, 3, 1, 4, 5} << QVector<int>{0, 90, 0, 270, 0};
    QTest::newRow("page 3 deleted") << "delete" << 3 << 0 << QVector<int>{1, 2, 0, 3, 4} << QVector<int>{0, 90, 0, 270, 0};
}

void DestinationViewsTest::viewsLandOnTheirSpot()
{
    QFETCH(QString, operation);
    QFETCH(int, first);
    QFETCH(int, value);
    QFETCH(QVector<int>, pageAfter);
    QFETCH(QVector<int>, turn);
    OpenedDocument o(kFixture);
    QCOMPARE(o.result, 0);
    handOverOutline(o);
    DocumentModel& model = *o.document.model();
    if (operation == QLatin1String("rotate"))
        model.rotatePages(first - 1, first - 1, value);
    else if (operation == QLatin1String("move"))
        QCOMPARE(model.movePageRange(first, first, value), 0);
    else if (operation == QLatin1String("delete"))
        model.deletePageRange(first - 1, first - 1);
    const QString saved = saveDocument(o, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".pdf");
    QVERIFY(!saved.isEmpty());
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

    const QpdfObjects q(saved);
    const QJsonArray kids = q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
    const QHash<QString, QJsonArray> found = savedDestinations(q);
    for (const Target& t : kTargets) {
        const QString holder = QString::fromLatin1(t.holder);
        const int page = pageAfter[t.page - 1];
        if (page == 0) {
            // A view on a page that is gone is not written, or (in a
            // kept annotation's action) names no page.
            const QJsonArray d = found.value(holder);
            QVERIFY2(d.isEmpty() || d.at(0).isNull(), qPrintable(holder));
            continue;
        }
        const View want = expectedView(t.view, turn[t.page - 1], kPageSize[t.page - 1], kBoxOrigin[t.page - 1]);
        const QString diff = compareDestination(found.value(holder), kids, page, want);
        QVERIFY2(diff.isEmpty(), qPrintable(holder + QStringLiteral(": ") + diff));
    }
}

// The record edited as a dialog edits it: a new top makes the view the XYZ
// of the record's left, top and zoom; a new page alone keeps the view.
void DestinationViewsTest::editedViews()
{
    OpenedDocument o(kFixture);
    QCOMPARE(o.result, 0);
    DocPage* page = o.document.page(0);
    QVERIFY(page && page->model().loaded);
    int edited = 0;
    for (PdfShape& s : page->model().shapes) {
        if (s.type != PdfShape::Link)
            continue;
        for (pdf_action_t& a : s.props->actions) {
            if (a.kind != QLatin1String("GoTo"))
                continue;
            if (a.view == QLatin1String("FitR") && a.page == 2) {
                // Page 2 shown 792 x 612: the rectangle's top left at
                // (200, 100), now the top moved to 150.
                QCOMPARE(a.left, 200);
                QCOMPARE(a.top, 100);
                a.top = 150;
                ++edited;
            } else if (a.view == QLatin1String("FitV") && a.page == 2) {
                a.page = 3;
                ++edited;
            }
        }
    }
    QCOMPARE(edited, 2);
    const QString saved = saveDocument(o, QStringLiteral("edited.pdf"));
    QVERIFY(!saved.isEmpty());
    const QpdfObjects q(saved);
    const QJsonArray kids = q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
    const QHash<QString, QJsonArray> found = savedDestinations(q);
    QString diff = compareDestination(found.value("link 50"), kids, 2, View{"XYZ", {200, 612 - 150, 0}});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = compareDestination(found.value("link 150"), kids, 3, View{"FitV", {500}});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(DestinationViewsTest)
#include "tst_destination_views.moc"
