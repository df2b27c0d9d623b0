// Named destinations survive a save: the names of tests/data/names/names.pdf
// (a /Names /Dests tree under /Kids and the older catalog /Dests) are read
// back by qpdf from the saved file, each on the page it named (the page is
// told by its text) with the view it had; page operations carry them along
// and a name whose page was deleted is gone. many.pdf's 300 names come back
// through a tree of several levels, with ordered keys and true /Limits, and
// a second save of that file keeps them all.

#include "pdf_names.h"
#include "inspect_save.h"
#include "process_run.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kNames = QStringLiteral(QUILL_TEST_DATA "/names/names.pdf");
const QString kMany = QStringLiteral(QUILL_TEST_DATA "/names/many.pdf");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

using NameMap = QMap<QString, QString>;

NameMap sourceNames()
{
    return NameMap{
        {QStringLiteral("alpha"), QStringLiteral("Page 1 /XYZ 10 250 2")},
        {QStringLiteral("beta"), QStringLiteral("Page 2 /Fit")},
        {QStringLiteral("delta"), QStringLiteral("Page 4 /FitR 10 20 110 220")},
        {QStringLiteral("epsilon"), QStringLiteral("Page 3 /XYZ null null null")},
        {QStringLiteral("gamma"), QStringLiteral("Page 3 /FitH 200")},
        {QStringLiteral("old"), QStringLiteral("Page 4 /FitV 50")},
        {QStringLiteral("zeta"), QStringLiteral("Page 3 /XYZ null null null")},
    };
}

} // namespace

class TestNamedDestinations : public QObject {
    Q_OBJECT
private slots:
    // Each row saves names.pdf through the inspect road (plain save or page
    // operations) and reads the names back.
    void namesFollowTheirPages_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("pageTexts");
        QTest::addColumn<NameMap>("names");
        const QStringList all{"Page 1", "Page 2", "Page 3", "Page 4"};
        NameMap withoutThree = sourceNames();
        withoutThree.remove(QStringLiteral("epsilon"));
        withoutThree.remove(QStringLiteral("gamma"));
        withoutThree.remove(QStringLiteral("zeta"));
        QTest::newRow("save") << QStringList{"save"} << all << sourceNames();
        QTest::newRow("delete page 3") << QStringList{"pages-edit", "--delete", "3"}
                                       << QStringList{"Page 1", "Page 2", "Page 4"} << withoutThree;
        QTest::newRow("move page 4 first") << QStringList{"pages-edit", "--move", "4:1"}
                                           << QStringList{"Page 4", "Page 1", "Page 2", "Page 3"} << sourceNames();
        QTest::newRow("move pages 1-2 last") << QStringList{"pages-edit", "--move", "1-2:4"}
                                             << QStringList{"Page 3", "Page 4", "Page 1", "Page 2"} << sourceNames();
        QTest::newRow("insert a blank page") << QStringList{"pages-edit", "--insert-blank", "1"}
                                             << QStringList{"", "Page 1", "Page 2", "Page 3", "Page 4"}
                                             << sourceNames();
    }
    void namesFollowTheirPages()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, pageTexts);
        QFETCH(NameMap, names);
        const QString out = scratch(QStringLiteral("names-saved.pdf"));
        QVERIFY(savedThrough(command, kNames, out));
        QCOMPARE(readTargets(out).pageText, pageTexts);
        const SavedNames saved = readNames(out);
        QVERIFY(saved.ok);
        QCOMPARE(saved.names, names);
        QVERIFY(saved.ordered);
        // The older dictionary's names went into the tree.
        QVERIFY(!saved.catalogDests);
    }

    void manyNamesMakeATreeOfLevels()
    {
        NameMap expected;
        for (int k = 0; k < 300; ++k)
            expected.insert(QString::asprintf("n%03d", k), QStringLiteral("Page %1 /XYZ 0 %2 null").arg(k % 3 + 1).arg(k));
        const QString once = scratch(QStringLiteral("names-many-1.pdf"));
        const QString twice = scratch(QStringLiteral("names-many-2.pdf"));
        QFile::remove(once);
        QFile::remove(twice);
        QString from = kMany;
        for (const QString& out : {once, twice}) {
            const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), from, out}, 300000);
            QVERIFY2(r.exitCode == 0, r.err.constData());
            const SavedNames saved = readNames(out);
            QVERIFY(saved.ok);
            QCOMPARE(saved.names.size(), 300);
            QCOMPARE(saved.names, expected);
            QVERIFY(saved.levels >= 2);
            QVERIFY(saved.ordered);
            QVERIFY(saved.limitsTrue);
            QVERIFY(!saved.rootLimits);
            from = out;
        }
    }

    // What the editor holds, as the inspect tool shows it: every name on its
    // page, the view in page space (y down from the top of a 300-point page).
    void inspectShowsTheNames()
    {
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("outline"), kNames}, 300000);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QJsonArray list = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("destinations")).toArray();
        QMap<QString, QString> shown;
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            QStringList text{QString::number(o.value(QStringLiteral("page")).toInt()),
                             o.value(QStringLiteral("fit")).toString()};
            for (const QJsonValue& x : o.value(QStringLiteral("values")).toArray())
                text << (x.isNull() ? QStringLiteral("null") : QString::number(x.toDouble()));
            shown.insert(o.value(QStringLiteral("name")).toString(), text.join(QLatin1Char(' ')));
        }
        QCOMPARE(shown, (NameMap{
                            {QStringLiteral("alpha"), QStringLiteral("1 XYZ 10 50 2")},
                            {QStringLiteral("beta"), QStringLiteral("2 Fit")},
                            {QStringLiteral("delta"), QStringLiteral("4 FitR 10 280 110 80")},
                            {QStringLiteral("epsilon"), QStringLiteral("3 XYZ null null null")},
                            {QStringLiteral("gamma"), QStringLiteral("3 FitH 100")},
                            {QStringLiteral("old"), QStringLiteral("4 FitV 50")},
                            {QStringLiteral("zeta"), QStringLiteral("3 XYZ null null null")},
                        }));
    }
};

QTEST_GUILESS_MAIN(TestNamedDestinations)
#include "tst_named_destinations.moc"
