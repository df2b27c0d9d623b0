// Actions kept as read that go to pages (fixture: tests/data/interactive/
// page-actions.pdf, see make_page_actions.py): the opening action, document
// JavaScript's /Next, a field's keystroke script's /Next, a kept
// annotation's /A and /AA and a page's own /AA. Each goes to the same page
// (the same spot of a turned page) after a save, pages moved, turned or
// saved in part; an action going to a page that is not written is left
// out, the rest of its holder kept, and the opening action then gives way
// to the open page of the settings.

#include "inspect_save.h"
#include "qpdf_objects.h"

#include <QJsonArray>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/page-actions.pdf");

// The saved page a reference names, from 1 (0 for none).
int pageNumber(const QJsonArray& kids, const QJsonValue& reference)
{
    for (qsizetype i = 0; i < kids.size(); ++i)
        if (kids.at(i) == reference)
            return int(i) + 1;
    return 0;
}

// "page fit numbers" of a destination on the saved pages `kids`.
QString destinationText(const QpdfObjects& q, const QJsonArray& kids, const QJsonValue& value)
{
    const QJsonArray d = q.resolve(value).toArray();
    if (d.isEmpty())
        return QStringLiteral("no destination");
    QStringList words;
    words << QString::number(pageNumber(kids, d.at(0)));
    for (int i = 1; i < d.size(); ++i)
        words << (d.at(i).isString() ? d.at(i).toString() : QString::number(qRound(d.at(i).toDouble() * 100) / 100.0));
    return words.join(' ');
}

// The destination of a GoTo action; "" for none, the script's type for
// another action.
QString actionText(const QpdfObjects& q, const QJsonArray& kids, const QJsonValue& value)
{
    const QJsonObject a = q.dict(value);
    if (a.isEmpty())
        return QString();
    if (a.value("/S").toString() != QLatin1String("/GoTo"))
        return a.value("/S").toString();
    return destinationText(q, kids, a.value("/D"));
}

// What each holder of the saved file goes to.
QMap<QString, QString> savedTargets(const QString& saved)
{
    const QpdfObjects q(saved);
    const QJsonObject catalog = q.catalog();
    const QJsonArray kids = q.resolve(q.dict(catalog.value("/Pages")).value("/Kids")).toArray();
    QMap<QString, QString> out;
    const QJsonValue open = catalog.value("/OpenAction");
    out.insert("open", q.resolve(open).isArray() ? destinationText(q, kids, open) : actionText(q, kids, open));
    const QJsonArray scripts = q.resolve(q.dict(q.dict(catalog.value("/Names")).value("/JavaScript")).value("/Names"))
                                   .toArray();
    QStringList names;
    for (qsizetype i = 0; i < scripts.size(); i += 2)
        names << qpdfText(scripts.at(i));
    out.insert("scripts", names.join(' '));
    out.insert("script", scripts.size() >= 2 ? actionText(q, kids, scripts.at(1)) : QStringLiteral("gone"));
    out.insert("script next", scripts.size() >= 2 ? actionText(q, kids, q.dict(scripts.at(1)).value("/Next"))
                                                   : QStringLiteral("gone"));
    out.insert("jump", scripts.size() >= 4 ? actionText(q, kids, scripts.at(3)) : QStringLiteral("gone"));
    for (const QJsonValue& page : kids) {
        const QJsonObject p = q.dict(page);
        if (!p.contains("/AA"))
            continue;
        out.insert("page", QString::number(pageNumber(kids, page)));
        out.insert("page O", actionText(q, kids, q.dict(p.value("/AA")).value("/O")));
        out.insert("page C", actionText(q, kids, q.dict(p.value("/AA")).value("/C")));
        for (const QJsonValue& ref : q.resolve(p.value("/Annots")).toArray()) {
            const QJsonObject a = q.dict(ref);
            if (a.value("/Subtype").toString() == QLatin1String("/Square")) {
                out.insert("square A", actionText(q, kids, a.value("/A")));
                out.insert("square E", actionText(q, kids, q.dict(a.value("/AA")).value("/E")));
            } else if (qpdfText(a.value("/T")) == QLatin1String("total")) {
                const QJsonObject keystroke = q.dict(q.dict(a.value("/AA")).value("/K"));
                QStringList next;
                const QJsonValue n = q.resolve(keystroke.value("/Next"));
                for (const QJsonValue& action : n.isArray() ? n.toArray() : QJsonArray{n})
                    next << actionText(q, kids, action);
                out.insert("field K", keystroke.value("/S").toString());
                out.insert("field next", next.join("; "));
            }
        }
    }
    return out;
}

} // namespace

class TestKeptPageActions : public QObject {
    Q_OBJECT
private slots:
    void actionsFollowTheirPages_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("save") << QStringList{"save"} << QStringList();
        // A tree's value going to the page goes with its key.
        const QStringList withoutThree{"scripts=init", "jump=gone",  "script next=", "page O=", "square A=",
                                       "field next=2 /Fit"};
        QTest::newRow("delete page 3") << QStringList{"pages-edit", "--delete", "3"} << withoutThree;
        QTest::newRow("save pages 1-2") << QStringList{"save", "--pages", "1-2"} << withoutThree;
        // The opening page is gone: the first page opens, with no action.
        QTest::newRow("delete page 2") << QStringList{"pages-edit", "--delete", "2"}
                                       << QStringList{"open=", "script next=2 /Fit", "jump=2 /Fit", "page O=2 /Fit",
                                                      "square A=2 /XYZ 10 20 0", "square E=",
                                                      "field next=2 /FitH 500"};
        QTest::newRow("move page 3 first")
            << QStringList{"pages-edit", "--move", "3:1"}
            << QStringList{"open=3 /XYZ 400 562 0", "script next=1 /Fit", "jump=1 /Fit", "page=2", "page O=1 /Fit",
                           "square A=1 /XYZ 10 20 0", "square E=3 /Fit", "field next=3 /Fit; 1 /FitH 500"};
        // Turned a half turn in all: the spot lies at (562, 392).
        QTest::newRow("turn page 2") << QStringList{"pages-edit", "--rotate", "2:90"}
                                     << QStringList{"open=2 /XYZ 562 392 0"};
    }
    void actionsFollowTheirPages()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, changed);
        // As saved with no edit: page 2 is turned by 90 degrees, its
        // (50, 400) saved upright at (400, 562).
        QMap<QString, QString> expected{
            {"open", "2 /XYZ 400 562 0"}, {"scripts", "init jump"},         {"script", "/JavaScript"},
            {"script next", "3 /Fit"},    {"jump", "3 /Fit"},
            {"page", "1"},                {"page O", "3 /Fit"},              {"page C", "/JavaScript"},
            {"square A", "3 /XYZ 10 20 0"}, {"square E", "2 /Fit"},          {"field K", "/JavaScript"},
            {"field next", "2 /Fit; 3 /FitH 500"}};
        for (const QString& row : changed)
            expected.insert(row.section('=', 0, 0), row.section('=', 1));
        const QString saved =
            QStringLiteral(QUILL_TEST_TMP "/page-actions-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-');
        QVERIFY(savedThrough(command, kFixture, saved));
        const QMap<QString, QString> got = savedTargets(saved);
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + got.value(it.key()) + ", not " + it.value()));
    }

    // An open action that names no page (a script) opened the document at
    // its first page: it stays while the document opens where that page
    // went, and when that page is deleted.
    void scriptOpenActionStays_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("save") << QStringList{"save"};
        QTest::newRow("page 1 moved last") << QStringList{"pages-edit", "--move", "1:2"};
        QTest::newRow("delete page 1") << QStringList{"pages-edit", "--delete", "1"};
        QTest::newRow("save page 2") << QStringList{"save", "--pages", "2-2"};
    }
    void scriptOpenActionStays()
    {
        QFETCH(QStringList, command);
        const QString saved = QStringLiteral(QUILL_TEST_TMP "/page-actions-script-%1.pdf")
                                  .arg(QTest::currentDataTag())
                                  .replace(' ', '-');
        QVERIFY(savedThrough(command, QStringLiteral(QUILL_TEST_DATA "/interactive/page-actions-script.pdf"), saved));
        const QpdfObjects q(saved);
        const QJsonObject open = q.dict(q.catalog().value("/OpenAction"));
        QCOMPARE(open.value("/S").toString(), QStringLiteral("/JavaScript"));
    }
};

QTEST_GUILESS_MAIN(TestKeptPageActions)
#include "tst_kept_page_actions.moc"
