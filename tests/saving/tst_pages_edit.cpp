// `quillmark-inspect pages-edit` runs the document's page operations on the
// model and saves: on tests/data/pageops/destinations.pdf (an outline with
// explicit, action and named destinations, links, a text field with an
// on-focus GoTo, a file attachment) every target read back by qpdf leads to
// the page it led to before, named by its text; a target on the deleted page
// is gone. Operations naming pages the document does not have change
// nothing and say so. The opening page, the page labels and the GoTo
// actions of fields above the widgets follow their pages too.

#include "pdf_page_settings.h"
#include "pdf_targets.h"
#include "process_run.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/pageops/destinations.pdf");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

Run pagesEdit(const QString& out, const QStringList& operations, const QString& source = kSource)
{
    return run(QStringLiteral(QUILL_INSPECT),
               QStringList{QStringLiteral("pages-edit"), source, out} + operations, 300000);
}

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/pageops/") + name;
}

// Per field name: "trigger:page" for each GoTo action of the field and of
// its widgets ("A" for /A, else the /AA key), sorted; page 0 when the
// destination names no page.
QMap<QString, QStringList> fieldGoTos(const QString& pdf)
{
    const Run q = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), pdf}, 300000);
    const QJsonObject root = QJsonDocument::fromJson(q.out).object();
    const QJsonObject objects = root.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    QStringList pages;
    for (const QJsonValue& p : root.value(QStringLiteral("pages")).toArray())
        pages << p.toObject().value(QStringLiteral("object")).toString();
    auto resolve = [&](const QJsonValue& v) {
        if (v.isString() && v.toString().endsWith(QLatin1String(" R")))
            return objects.value(QStringLiteral("obj:") + v.toString()).toObject().value(QStringLiteral("value"));
        return v;
    };
    auto goTo = [&](const QString& trigger, const QJsonValue& action, QStringList& out) {
        const QJsonObject a = resolve(action).toObject();
        if (a.value(QStringLiteral("/S")).toString() != QLatin1String("/GoTo"))
            return;
        const QString page = resolve(a.value(QStringLiteral("/D"))).toArray().at(0).toString();
        out << trigger + QLatin1Char(':') + QString::number(pages.indexOf(page) + 1);
    };
    auto actionsOf = [&](const QJsonObject& o, QStringList& out) {
        if (o.contains(QStringLiteral("/A")))
            goTo(QStringLiteral("A"), o.value(QStringLiteral("/A")), out);
        const QJsonObject aa = resolve(o.value(QStringLiteral("/AA"))).toObject();
        for (auto it = aa.begin(); it != aa.end(); ++it)
            goTo(it.key().mid(1), it.value(), out);
    };
    QMap<QString, QStringList> fields;
    for (const QJsonValue& v : objects) {
        const QJsonObject o = v.toObject().value(QStringLiteral("value")).toObject();
        if (!o.contains(QStringLiteral("/T")))
            continue;
        QStringList& out = fields[o.value(QStringLiteral("/T")).toString().mid(2)];   // "u:name"
        actionsOf(o, out);
        for (const QJsonValue& kid : resolve(o.value(QStringLiteral("/Kids"))).toArray())
            actionsOf(resolve(kid).toObject(), out);
        std::sort(out.begin(), out.end());
    }
    return fields;
}

// The texts of the pages the targets lead to, sorted ("" for none).
QStringList textsOf(const PdfTargets& t, const QList<int>& pages)
{
    QStringList out;
    for (int p : pages)
        out << t.textOf(p);
    std::sort(out.begin(), out.end());
    return out;
}

int pageWithText(const PdfTargets& t, const QString& text)
{
    return int(t.pageText.indexOf(text)) + 1;
}

} // namespace

class TestPagesEdit : public QObject {
    Q_OBJECT
private slots:
    void targetsFollowTheirPages()
    {
        const QString out = scratch(QStringLiteral("pages-edited.pdf"));
        QFile::remove(out);
        const Run r = pagesEdit(out, {QStringLiteral("--insert-blank"), QStringLiteral("1"), QStringLiteral("--move"),
                                      QStringLiteral("5:2"), QStringLiteral("--delete"), QStringLiteral("7"),
                                      QStringLiteral("--rotate"), QStringLiteral("3:90")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode == 0);
        const PdfTargets t = readTargets(out);
        QVERIFY(t.ok);
        // A blank page first, page 4 moved to the second place, page 6 gone.
        QCOMPARE(t.pageText, (QStringList{QString(), QStringLiteral("Page 4"), QStringLiteral("Page 1"),
                                          QStringLiteral("Page 2"), QStringLiteral("Page 3"), QStringLiteral("Page 5")}));

        QCOMPARE(t.outline.size(), 4);
        QCOMPARE(t.textOf(t.outline.value(QStringLiteral("To one"))), QStringLiteral("Page 1"));
        QCOMPARE(t.textOf(t.outline.value(QStringLiteral("To three"))), QStringLiteral("Page 3"));
        QCOMPARE(t.textOf(t.outline.value(QStringLiteral("To five"))), QStringLiteral("Page 5"));
        QCOMPARE(t.outline.value(QStringLiteral("To six")), 0);   // its page was deleted

        const int first = pageWithText(t, QStringLiteral("Page 1"));
        QCOMPARE(textsOf(t, t.links[first - 1]),
                 (QStringList{QString(), QStringLiteral("Page 2"), QStringLiteral("Page 4")}));
        const int second = pageWithText(t, QStringLiteral("Page 2"));
        QCOMPARE(textsOf(t, t.focusTargets[second - 1]), QStringList{QStringLiteral("Page 5")});
        QCOMPARE(t.attachments[pageWithText(t, QStringLiteral("Page 3")) - 1], 1);
    }

    // A file that opens on its second page opens on that page after the
    // operations, by its own open action, also where the page is now the
    // first; when the page is deleted, on the first (no open action).
    void openingPageFollowsItsPage_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("opening");   // 0: no open action (the first page)
        QTest::newRow("blank page first") << QStringList{"--insert-blank", "1"} << 3;
        QTest::newRow("page 2 moved first") << QStringList{"--move", "2:1"} << 1;
        QTest::newRow("page 1 moved last") << QStringList{"--move", "1:3"} << 1;
        QTest::newRow("page 1 deleted") << QStringList{"--delete", "1"} << 1;
        QTest::newRow("page 2 deleted") << QStringList{"--delete", "2"} << 0;
        QTest::newRow("page 3 moved first, a blank page second")
            << QStringList{"--move", "3:1", "--insert-blank", "2"} << 4;
        QTest::newRow("blank page last") << QStringList{"--insert-blank", "4"} << 2;
    }
    void openingPageFollowsItsPage()
    {
        QFETCH(QStringList, operations);
        QFETCH(int, opening);
        QCOMPARE(openActionPage(fixture(QStringLiteral("opening.pdf"))), 2);
        const QString out = scratch(QStringLiteral("opening-edited.pdf"));
        QFile::remove(out);
        const Run r = pagesEdit(out, operations, fixture(QStringLiteral("opening.pdf")));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(openActionPage(out), opening);
    }

    // Each page keeps its label wherever it goes; a blank page continues
    // the numbering of the page before it (ahead of every old page, it is
    // numbered from 1 in the first page's style).
    void labelsStayWithTheirPages_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("3-6 moved last, then 1 to page 4")
            << QStringList{"--move", "3-6:12", "--move", "1:4"}
            << QStringList{"ii", "3", "4", "i", "5", "6", "A-1", "A-2", "iii", "iv", "1", "2"};
        QTest::newRow("appendix moved first") << QStringList{"--move", "11-12:1"}
                                              << QStringList{"A-1", "A-2", "i", "ii", "iii", "iv", "1", "2", "3",
                                                             "4", "5", "6"};
        QTest::newRow("iii to 1 deleted")
            << QStringList{"--delete", "3-5"} << QStringList{"i", "ii", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("blank page after iv") << QStringList{"--insert-blank", "5"}
                                             << QStringList{"i", "ii", "iii", "iv", "v", "1", "2", "3", "4", "5",
                                                            "6", "A-1", "A-2"};
        QTest::newRow("blank page first") << QStringList{"--insert-blank", "1"}
                                          << QStringList{"i", "i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6",
                                                         "A-1", "A-2"};
        QTest::newRow("three blank pages first")
            << QStringList{"--insert-blank", "1", "--insert-blank", "2", "--insert-blank", "3"}
            << QStringList{"i", "ii", "iii", "i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("blank page first, then page 1 moved first and the blank page deleted")
            << QStringList{"--insert-blank", "1", "--move", "6:1", "--delete", "2"}
            << QStringList{"1", "i", "ii", "iii", "iv", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("page 1 moved first, blank page after it")
            << QStringList{"--move", "5:1", "--insert-blank", "2"}
            << QStringList{"1", "2", "i", "ii", "iii", "iv", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("blank page last") << QStringList{"--insert-blank", "13"}
                                         << QStringList{"i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6",
                                                        "A-1", "A-2", "A-3"};
    }
    void labelsStayWithTheirPages()
    {
        QFETCH(QStringList, operations);
        QFETCH(QStringList, labels);
        QCOMPARE(filePageLabels(fixture(QStringLiteral("labels.pdf"))),
                 (QStringList{"i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6", "A-1", "A-2"}));
        const QString out = scratch(QStringLiteral("labels-edited.pdf"));
        QFile::remove(out);
        const Run r = pagesEdit(out, operations, fixture(QStringLiteral("labels.pdf")));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(filePageLabels(out), labels);
    }

    // The GoTo actions of a field above its widgets (a radio group's /A and
    // /AA, a text field's /AA written onto its one widget) follow their
    // pages as the widgets' own do.
    void parentFieldActionsFollowTheirPages_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("choice");
        QTest::addColumn<QStringList>("name");
        QTest::newRow("as they were") << QStringList{"--rotate", "2:90"} << QStringList{"A:2", "X:3"}
                                      << QStringList{"Fo:3"};
        QTest::newRow("page 3 moved first") << QStringList{"--move", "3:1"} << QStringList{"A:3", "X:1"}
                                            << QStringList{"Fo:1"};
        QTest::newRow("blank page first") << QStringList{"--insert-blank", "1"} << QStringList{"A:3", "X:4"}
                                          << QStringList{"Fo:4"};
        QTest::newRow("page 2 deleted") << QStringList{"--delete", "2"} << QStringList{"X:2"} << QStringList{"Fo:2"};
    }
    void parentFieldActionsFollowTheirPages()
    {
        QFETCH(QStringList, operations);
        QFETCH(QStringList, choice);
        QFETCH(QStringList, name);
        const QString out = scratch(QStringLiteral("parent-fields-edited.pdf"));
        QFile::remove(out);
        const Run r = pagesEdit(out, operations, fixture(QStringLiteral("parent-fields.pdf")));
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QMap<QString, QStringList> fields = fieldGoTos(out);
        QCOMPARE(fields.value(QStringLiteral("choice")), choice);
        QCOMPARE(fields.value(QStringLiteral("name")), name);
    }

    // The operations run in order, each on the pages as the one before left
    // them; one that cannot run leaves no file.
    void refusedOperations_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("delete every page") << QStringList{"--delete", "1-6"} << 3;
        QTest::newRow("delete past the end after a delete") << QStringList{"--delete", "6", "--delete", "6"} << 3;
        QTest::newRow("move past the end") << QStringList{"--move", "7:1"} << 3;
        QTest::newRow("insert past the end") << QStringList{"--insert-blank", "8"} << 3;
        QTest::newRow("rotate by 45") << QStringList{"--rotate", "1:45"} << 4;
        QTest::newRow("unknown operation") << QStringList{"--shuffle", "1"} << 4;
        QTest::newRow("no operation") << QStringList{} << 4;
    }
    void refusedOperations()
    {
        QFETCH(QStringList, operations);
        QFETCH(int, exitCode);
        const QString out = scratch(QStringLiteral("pages-refused.pdf"));
        QFile::remove(out);
        QCOMPARE(pagesEdit(out, operations).exitCode, exitCode);
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestPagesEdit)
#include "tst_pages_edit.moc"
