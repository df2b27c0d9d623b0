// What fields and links read from the file's own conventions (fixtures:
// tests/data/interactive/da-order.pdf and links.pdf, see make_kept.py):
// - a default appearance whose colour comes before its font, and one a
//   field takes from the form, give the field that colour and size, and
//   the saved file's face is painted in that colour (pdftoppm);
// - a link's view on a page the file turns (/Rotate 90) lands on the same
//   spot of the saved, upright page, also when the page is turned again,
//   and a name only the catalog's /Dests holds (the catalog has /Names
//   too) is found.

#include "DocPage.h"
#include "Document.h"
#include "OpenedDocument.h"
#include "inspect_save.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QJsonArray>
#include <QtTest>

namespace {

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("interactive-views"), name);
}

// The destination array of a link: its /Dest, else its action's /D.
// A link's view: its own, or the one its named destination names in the
// catalog's name tree (one leaf, as this program writes it) or, as readers
// look there too, in the catalog's own /Dests.
QJsonArray linkDestination(const QpdfObjects& q, const QJsonObject& link)
{
    const QJsonValue d = link.contains("/Dest") ? q.resolve(link.value("/Dest"))
                                                : q.resolve(q.dict(link.value("/A")).value("/D"));
    if (d.isArray())
        return d.toArray();
    const QJsonObject names = q.dict(q.dict(q.catalog().value("/Names")).value("/Dests"));
    const QJsonArray pairs = q.resolve(names.value("/Names")).toArray();
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        if (qpdfText(pairs.at(i)) == qpdfText(d))
            return q.resolve(pairs.at(i + 1)).toArray();
    const QString name = QLatin1Char('/') + qpdfText(d).remove(QRegularExpression(QStringLiteral("^/")));
    return q.resolve(q.dict(q.catalog().value("/Dests")).value(name)).toArray();
}

} // namespace

class InteractiveViewsTest : public QObject {
    Q_OBJECT
private slots:
    void defaultAppearance_data();
    void defaultAppearance();
    void linkViews_data();
    void linkViews();
};

void InteractiveViewsTest::defaultAppearance_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("size");
    QTest::addColumn<QRect>("box");   // the field's rectangle, PDF points, y up
    QTest::newRow("colour first") << "first" << QColor(255, 127, 0) << 11 << QRect(20, 120, 200, 30);
    QTest::newRow("form's") << "inherits" << QColor(0, 153, 0) << 16 << QRect(20, 40, 200, 40);
}

void InteractiveViewsTest::defaultAppearance()
{
    QFETCH(QString, field);
    QFETCH(QColor, colour);
    QFETCH(int, size);
    QFETCH(QRect, box);
    const QString fixture = QStringLiteral(QUILL_TEST_DATA "/interactive/da-order.pdf");
    OpenedDocument o(fixture);
    QCOMPARE(o.result, 0);
    const DocPage* page = o.document.page(0);
    QVERIFY(page && page->model().loaded);
    bool found = false;
    for (const PdfShape& s : page->model().shapes) {
        if (s.type != PdfShape::TextField || s.props->name != field)
            continue;
        found = true;
        QCOMPARE(s.props->textColor.rgb(), colour.rgb());
        QCOMPARE(s.props->fontSize, size);
    }
    QVERIFY(found);

    // The saved face paints the value in that colour inside the field.
    const QString saved = scratch(QStringLiteral("da-order.pdf"));
    QFile::remove(saved);
    const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), fixture, saved}, 300000);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QImage image = renderWithPdftoppm(saved, 1, 72, scratch(QString()));
    QVERIFY(!image.isNull());
    int near = 0;
    for (int y = image.height() - box.bottom(); y < image.height() - box.top(); ++y)
        for (int x = box.left(); x < box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 60)
                ++near;
        }
    QVERIFY2(near >= 5, qPrintable(QStringLiteral("%1 pixels of the colour").arg(near)));
}

void InteractiveViewsTest::linkViews_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QPoint>("xyz");     // the /XYZ link's left and top, saved
    QTest::addColumn<QPoint>("named");   // the named link's left and top, saved
    // Page 2 is 612 x 792 turned 90: the spot (50, 400) of its own space
    // is (400, 562) of the upright page; turned once more, (562, 392).
    QTest::newRow("saved") << QStringList{"save"} << QPoint(400, 562) << QPoint(300, 512);
    QTest::newRow("page 2 turned") << QStringList{"pages-edit", "--rotate", "2:90"} << QPoint(562, 392)
                                   << QPoint(512, 492);
}

void InteractiveViewsTest::linkViews()
{
    QFETCH(QStringList, command);
    QFETCH(QPoint, xyz);
    QFETCH(QPoint, named);
    const QString fixture = QStringLiteral(QUILL_TEST_DATA "/interactive/links.pdf");
    const QString saved = scratch(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".pdf");
    QVERIFY(savedThrough(command, fixture, saved));

    const QpdfObjects q(saved);
    const QJsonArray kids = q.dict(q.catalog().value("/Pages")).value("/Kids").toArray();
    QCOMPARE(kids.size(), 2);
    const QJsonArray annots = q.resolve(q.dict(kids.at(0)).value("/Annots")).toArray();
    QList<QPoint> views;
    for (const QJsonValue& ref : annots) {
        const QJsonObject link = q.dict(ref);
        if (link.value("/Subtype").toString() != QLatin1String("/Link"))
            continue;
        const QJsonArray d = linkDestination(q, link);
        QVERIFY2(d.size() == 5, "a link without its view");
        QCOMPARE(d.at(0).toString(), kids.at(1).toString());
        QCOMPARE(d.at(1).toString(), QStringLiteral("/XYZ"));
        views << QPoint(qRound(d.at(2).toDouble()), qRound(d.at(3).toDouble()));
    }
    QCOMPARE(views.size(), 2);
    // One point of rounding: views are kept in whole page units.
    const auto close = [](QPoint a, QPoint b) { return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1; };
    QVERIFY2(close(views[0], xyz) || close(views[1], xyz),
             qPrintable(QStringLiteral("views %1,%2 and %3,%4").arg(views[0].x()).arg(views[0].y()).arg(views[1].x()).arg(views[1].y())));
    QVERIFY2(close(views[0], named) || close(views[1], named),
             qPrintable(QStringLiteral("views %1,%2 and %3,%4").arg(views[0].x()).arg(views[0].y()).arg(views[1].x()).arg(views[1].y())));
}

QTEST_MAIN(InteractiveViewsTest)
#include "tst_interactive_views.moc"
