// A page whose size has fractions of a point (A4, 595.28 x 841.89), turned
// by the file (/Rotate) or by Rotate Pages, is saved upright with its
// content, links and destinations on the exact spot the turn gives them
// (fixture: tests/data/interactive/turned-a4.pdf, see make_turned_a4.py).
// A turn that took the page's size in whole points moved them all by the
// fraction (0.89 pt on A4).

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "scratch_file.h"

#include <QtTest>

#include <cmath>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/turned-a4.pdf");
constexpr double kWidth = 595.28, kHeight = 841.89;
constexpr double kTolerance = 0.005;

// Where a spot (x, y, PDF space) of the upright A4 page lies once the page
// is turned `turn` degrees clockwise and saved upright.
QPointF turned(double x, double y, int turn)
{
    switch (turn) {
    case 90:
        return {y, kWidth - x};
    case 180:
        return {kWidth - x, kHeight - y};
    case 270:
        return {kHeight - y, x};
    default:
        return {x, y};
    }
}

// The rectangle [x0 y0 x1 y1] turned, as [left bottom right top].
QVector<double> turnedRect(double x0, double y0, double x1, double y1, int turn)
{
    const QPointF a = turned(x0, y0, turn), b = turned(x1, y1, turn);
    return {qMin(a.x(), b.x()), qMin(a.y(), b.y()), qMax(a.x(), b.x()), qMax(a.y(), b.y())};
}

QVector<double> numbers(const QJsonArray& a, int from)
{
    QVector<double> out;
    for (int i = from; i < a.size(); ++i)
        out << a.at(i).toDouble();
    return out;
}

// "" when got holds want's numbers within the tolerance.
QString differs(const QVector<double>& got, const QVector<double>& want)
{
    bool same = got.size() == want.size();
    for (int i = 0; same && i < got.size(); ++i)
        same = std::fabs(got[i] - want[i]) <= kTolerance;
    if (same)
        return QString();
    QStringList g, w;
    for (double x : got)
        g << QString::number(x, 'f', 3);
    for (double x : want)
        w << QString::number(x, 'f', 3);
    return g.join(' ') + QStringLiteral(", not ") + w.join(' ');
}

} // namespace

class TurnedPagePlacesTest : public QObject {
    Q_OBJECT
private slots:
    void placesOnTheTurnedPage_data();
    void placesOnTheTurnedPage();
};

void TurnedPagePlacesTest::placesOnTheTurnedPage_data()
{
    QTest::addColumn<int>("page");        // from 1: the page's /Rotate is 90 x (page - 1)
    QTest::addColumn<int>("direction");   // Rotate Pages: -1 none, 0 90, 1 180, 2 270
    QTest::addColumn<int>("turn");        // the page's whole turn, degrees clockwise
    QTest::newRow("/Rotate 90") << 2 << -1 << 90;
    QTest::newRow("/Rotate 180") << 3 << -1 << 180;
    QTest::newRow("/Rotate 270") << 4 << -1 << 270;
    QTest::newRow("Rotate Pages 90") << 1 << 0 << 90;
    QTest::newRow("Rotate Pages 180") << 1 << 1 << 180;
    QTest::newRow("Rotate Pages 270") << 1 << 2 << 270;
    QTest::newRow("/Rotate 90 turned back") << 2 << 2 << 0;
}

void TurnedPagePlacesTest::placesOnTheTurnedPage()
{
    QFETCH(int, page);
    QFETCH(int, direction);
    QFETCH(int, turn);
    const QString saved =
        scratchIn(QStringLiteral("turned-page-places"),
                  QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                      .remove(QLatin1Char('/')) + QStringLiteral(".pdf"));
    QFile::remove(saved);
    {
        OpenedDocument o(kFixture);
        QCOMPARE(o.result, 0);
        DocumentModel& model = *o.document.model();
        if (direction >= 0)
            model.rotatePages(page - 1, page - 1, direction);
        QVERIFY(savePdf(model, saved, file_settings_t(), page - 1, page).saved);
    }
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

    const QpdfObjects q(saved);
    const QJsonArray kids = q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
    QCOMPARE(kids.size(), 1);
    const QJsonObject p = q.dict(kids.at(0));
    const bool quarter = turn == 90 || turn == 270;
    QString diff = differs(numbers(q.resolve(p.value("/MediaBox")).toArray(), 0),
                           {0, 0, quarter ? kHeight : kWidth, quarter ? kWidth : kHeight});
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("page box: ") + diff));
    QVERIFY(p.value("/Rotate").toInt() == 0);

    int links = 0;
    for (const QJsonValue& ref : q.resolve(p.value("/Annots")).toArray()) {
        const QJsonObject a = q.dict(ref);
        if (a.value("/Subtype").toString() != QLatin1String("/Link"))
            continue;
        ++links;
        const QVector<double> rect = numbers(q.resolve(a.value("/Rect")).toArray(), 0);
        // Told apart by their views: the links may be saved with /Dest or /A.
        const QJsonArray d = a.contains("/Dest") ? q.resolve(a.value("/Dest")).toArray()
                                                 : q.resolve(q.dict(a.value("/A")).value("/D")).toArray();
        QCOMPARE(d.at(0).toString(), kids.at(0).toString());
        if (d.at(1).toString() != QLatin1String("/FitR")) {
            diff = differs(rect, turnedRect(572.4, 120, 583.34, 140, turn));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("FitH link: ") + diff));
            // A top across the page becomes a left after a quarter turn.
            const QPointF spot = turned(0, 747.98, turn);
            QCOMPARE(d.at(1).toString(), quarter ? QStringLiteral("/FitV") : QStringLiteral("/FitH"));
            diff = differs(numbers(d, 2), {quarter ? spot.x() : spot.y()});
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("FitH view: ") + diff));
        } else {
            diff = differs(rect, turnedRect(60.5, 200.25, 90.75, 230, turn));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("FitR link: ") + diff));
            diff = differs(numbers(d, 2), turnedRect(60.25, 100.5, 300.75, 400.25, turn));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("FitR view: ") + diff));
        }
    }
    QCOMPARE(links, 2);

    // The square where the turn puts it, read back from the saved page
    // (page units, y down).
    OpenedDocument back(saved);
    QCOMPARE(back.result, 0);
    const PageModel& upright = back.document.page(0)->model();
    const QVector<double> square = turnedRect(500, 700, 530, 720, turn);
    const double height = quarter ? kWidth : kHeight;
    int found = 0;
    for (const PdfShape& s : upright.shapes) {
        if (s.type != PdfShape::Path)
            continue;
        ++found;
        const QRectF r = s.unzoomedPath.boundingRect();
        diff = differs({r.left(), height - r.bottom(), r.right(), height - r.top()}, square);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("square: ") + diff));
    }
    QCOMPARE(found, 1);
}

QTEST_MAIN(TurnedPagePlacesTest)
#include "tst_turned_page_places.moc"
