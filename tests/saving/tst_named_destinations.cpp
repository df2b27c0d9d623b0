// Named destinations survive a save: the names of tests/data/names/names.pdf
// (a /Names /Dests tree under /Kids and the older catalog /Dests) are read
// back by qpdf from the saved file, each on the page it named (the page is
// told by its text) with the view it had; page operations carry them along
// and a name whose page was deleted is gone; the older dictionary's names
// stay in it, where links naming them by name objects look (old-dests.pdf,
// both-dests.pdf). many.pdf's 300 names come back
// through a tree of several levels, with ordered keys and true /Limits, and
// a second save of that file keeps them all.

#include "pdf_names.h"
#include "inspect_save.h"
#include "process_run.h"
#include "qpdf_objects.h"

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

// The destination array `destination` (qpdf's JSON) leads to, looked up
// as the format says and no further: an array is one, a name is a key of
// the catalog's /Dests, a string a key of the /Names /Dests tree; a value
// there may hold its array under /D. Empty for none.
QJsonArray strictDestination(const QpdfObjects& q, const QJsonValue& destination)
{
    const auto arrayOf = [&](const QJsonValue& v) {
        const QJsonValue r = q.resolve(v);
        return r.isObject() ? q.resolve(r.toObject().value("/D")).toArray() : r.toArray();
    };
    const QJsonValue d = q.resolve(destination);
    if (d.isArray())
        return d.toArray();
    const QString key = d.toString();
    if (key.startsWith(QLatin1Char('/'))) {
        const QJsonObject old = q.dict(q.catalog().value("/Dests"));
        return old.contains(key) ? arrayOf(old.value(key)) : QJsonArray();
    }
    // A string: the tree's leaves, through its kids.
    QList<QJsonObject> nodes{q.dict(q.dict(q.catalog().value("/Names")).value("/Dests"))};
    for (int depth = 0; depth < 8 && !nodes.isEmpty(); ++depth) {
        QList<QJsonObject> next;
        for (const QJsonObject& node : std::as_const(nodes)) {
            const QJsonArray pairs = q.resolve(node.value("/Names")).toArray();
            for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
                if (pairs.at(i).toString() == key)
                    return arrayOf(pairs.at(i + 1));
            for (const QJsonValue& kid : q.resolve(node.value("/Kids")).toArray())
                next << q.dict(kid);
        }
        nodes = next;
    }
    return QJsonArray();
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
        // The older dictionary's names stay there, where a link naming them
        // by a name object looks.
        QCOMPARE(saved.catalogNames, QStringList{QStringLiteral("old")});
    }

    // Links and outline items naming a destination by a name object (the
    // catalog's own /Dests) or by a string (the /Names tree) reach their
    // page in the saved file as a reader that keeps the two apart finds it,
    // also with the same bytes in both and after another page is deleted.
    void namesReachTheirPagesFromEitherDictionary_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<NameMap>("targets");   // holder -> its page's text
        const NameMap old{{"link 200", "Page 4"},
                          {"link 150", "Page 2"},
                          {"outline target", "Page 4"},
                          {"outline other", "Page 2"}};
        NameMap both = old;
        both.insert("link 100", "Page 2");
        both.insert("outline tree", "Page 2");
        const QStringList deleteThree{"pages-edit", "--delete", "3"};
        QTest::newRow("old dictionary") << "old-dests.pdf" << QStringList{"save"} << old;
        QTest::newRow("old dictionary, page 3 deleted") << "old-dests.pdf" << deleteThree << old;
        QTest::newRow("both dictionaries") << "both-dests.pdf" << QStringList{"save"} << both;
        QTest::newRow("both dictionaries, page 3 deleted") << "both-dests.pdf" << deleteThree << both;
    }
    void namesReachTheirPagesFromEitherDictionary()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, command);
        QFETCH(NameMap, targets);
        const QString out = scratch(QStringLiteral("names-") + fixture);
        QVERIFY(savedThrough(command, QStringLiteral(QUILL_TEST_DATA "/names/") + fixture, out));
        const PdfTargets pages = readTargets(out);
        QVERIFY(pages.ok);
        const QpdfObjects q(out);
        const QJsonArray kids = q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
        const auto pageText = [&](const QJsonValue& destination) {
            const QJsonArray d = strictDestination(q, destination);
            return pages.textOf(int(kids.toVariantList().indexOf(d.at(0).toString())) + 1);
        };
        const auto target = [&](const QJsonObject& holder) {
            return pageText(holder.contains("/Dest") ? holder.value("/Dest")
                                                     : q.dict(holder.value("/A")).value("/D"));
        };
        NameMap found;
        for (const QJsonValue& ref : q.resolve(q.dict(kids.at(0)).value("/Annots")).toArray()) {
            const QJsonObject link = q.dict(ref);
            const int y = qRound(q.resolve(link.value("/Rect")).toArray().at(1).toDouble());
            found.insert(QStringLiteral("link %1").arg(y), target(link));
        }
        for (QJsonValue item = q.dict(q.catalog().value("/Outlines")).value("/First"); item.isString();) {
            const QJsonObject o = q.dict(item);
            found.insert(QStringLiteral("outline ") + qpdfText(o.value("/Title")), target(o));
            item = o.value("/Next");
        }
        QCOMPARE(found, targets);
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
