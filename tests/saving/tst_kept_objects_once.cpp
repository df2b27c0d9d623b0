// Objects of the file that several dictionaries name, saved once and named
// by one number (fixtures: tests/data/interactive/make_shared_objects.py):
// an annotation several pages list, with its own copy only where a page
// places it differently; Hide and ResetForm actions of a page, of the
// opening action and of an annotation naming the annotation and field the
// save writes; a page's /AF naming the document's attachment; embedded
// files keeping the keys a portfolio names them by; kept objects that name
// each other in rings saved as rings; names whose bytes lie above 0x7E
// written as they were read; thread actions naming the threads and beads
// the save writes.

#include "inspect_save.h"
#include "qpdf_objects.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(QUILL_TEST_DATA "/interactive/") + QLatin1String(name);
}

QString savedName(const char* stem)
{
    return QStringLiteral(QUILL_TEST_TMP "/%1-%2.pdf")
        .arg(QLatin1String(stem), QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-'));
}

// The object numbers whose "N 0 obj" header the file holds more than once.
QStringList numbersWrittenTwice(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    const QByteArray bytes = f.readAll();
    static const QRegularExpression header(QStringLiteral("(?:^|[\\r\\n])(\\d+) 0 obj\\b"));
    QSet<QString> seen;
    QStringList twice;
    for (auto it = header.globalMatch(QString::fromLatin1(bytes)); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (seen.contains(n))
            twice << n;
        seen.insert(n);
    }
    return twice;
}

// The pages of the saved file (their references).
QJsonArray pageKids(const QpdfObjects& q)
{
    return q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
}

// The reference of the first annotation of `subtype` a page lists.
QString annotationOf(const QpdfObjects& q, const QJsonValue& page, const char* subtype)
{
    for (const QJsonValue& ref : q.resolve(q.dict(page).value("/Annots")).toArray())
        if (q.dict(ref).value("/Subtype").toString() == QLatin1String(subtype))
            return ref.toString();
    return QString();
}

// "x0 y0 x1 y1" of a rectangle, to two decimals.
QString rectText(const QJsonValue& v)
{
    QStringList words;
    for (const QJsonValue& n : v.toArray())
        words << QString::number(qRound(n.toDouble() * 100) / 100.0);
    return words.join(' ');
}

// How many objects of the file are streams or dictionaries whose `key` is
// `value`.
int objectsWith(const QpdfObjects& q, const char* key, const char* value)
{
    int count = 0;
    for (auto it = q.objects.begin(); it != q.objects.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const QJsonObject d = o.contains("stream") ? o.value("stream").toObject().value("dict").toObject()
                                                   : o.value("value").toObject();
        count += d.value(QLatin1String(key)).toString() == QLatin1String(value);
    }
    return count;
}

} // namespace

class TestKeptObjectsOnce : public QObject {
    Q_OBJECT
private slots:
    // One Square listed by three pages (the third turned): each page shows
    // it where it was, pages placing it alike share one object, and no
    // number is written twice.
    void sharedAnnotation_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("rects");
        QTest::addColumn<QList<int>>("sameAsPage1");
        const QString upright = QStringLiteral("400 100 500 150");
        const QString turned = QStringLiteral("100 112 150 212");
        QTest::newRow("save") << QStringList{"save"} << QStringList{upright, upright, turned} << QList<int>{1, 1, 0};
        QTest::newRow("turn page 2") << QStringList{"pages-edit", "--rotate", "2:90"}
                                     << QStringList{upright, turned, turned} << QList<int>{1, 0, 0};
        QTest::newRow("delete page 1") << QStringList{"pages-edit", "--delete", "1"}
                                       << QStringList{upright, turned} << QList<int>{1, 0};
    }
    void sharedAnnotation()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, rects);
        QFETCH(QList<int>, sameAsPage1);
        const QString saved = savedName("shared-square");
        QVERIFY(savedThrough(command, fixture("shared-square.pdf"), saved));
        QCOMPARE(numbersWrittenTwice(saved), QStringList());
        const QpdfObjects q(saved);
        const QJsonArray kids = pageKids(q);
        QCOMPARE(kids.size(), rects.size());
        const QString first = annotationOf(q, kids.at(0), "/Square");
        QSet<QString> objects;
        for (qsizetype i = 0; i < kids.size(); ++i) {
            const QString square = annotationOf(q, kids.at(i), "/Square");
            QVERIFY2(!square.isEmpty(), qPrintable(QStringLiteral("page %1 lists no square").arg(i + 1)));
            QCOMPARE(rectText(q.dict(square).value("/Rect")), rects.at(i));
            QCOMPARE(square == first, sameAsPage1.at(int(i)) == 1);
            objects.insert(square);
        }
        // Each copy of the square has an appearance of its own place.
        for (const QString& square : objects)
            QVERIFY(!q.dict(q.dict(square).value("/AP")).value("/N").toString().isEmpty());
    }

    // Actions kept as read name the objects the save writes: the Hide of
    // the page's /AA and of the opening action's /Next the Square the page
    // lists, the Square's ResetForm the field the form lists; the page's /AF
    // the file dictionary of the attachment, written once, and gone with
    // its bytes once the attachment is deleted (and with it from the page's
    // /AF).
    void namedTargets_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("attached");
        QTest::newRow("save") << QStringList{"save"} << true;
        QTest::newRow("delete attachment") << QStringList{"pages-edit", "--delete-attachment", "note.txt"} << false;
    }
    void namedTargets()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, attached);
        const QString saved = savedName("named-targets");
        QVERIFY(savedThrough(command, fixture("named-targets.pdf"), saved));
        QCOMPARE(numbersWrittenTwice(saved), QStringList());
        const QpdfObjects q(saved);
        const QJsonObject catalog = q.catalog();
        const QJsonValue page = pageKids(q).at(0);
        const QString square = annotationOf(q, page, "/Square");
        const QString widget = annotationOf(q, page, "/Widget");
        QVERIFY(!square.isEmpty() && !widget.isEmpty());
        QCOMPARE(objectsWith(q, "/Subtype", "/Square"), 1);
        QCOMPARE(objectsWith(q, "/Subtype", "/Widget"), 1);

        const QJsonObject pageHide = q.dict(q.dict(q.dict(page).value("/AA")).value("/O"));
        QCOMPARE(pageHide.value("/S").toString(), QStringLiteral("/Hide"));
        QCOMPARE(pageHide.value("/T").toString(), square);
        const QJsonObject openNext = q.dict(q.dict(catalog.value("/OpenAction")).value("/Next"));
        QCOMPARE(openNext.value("/S").toString(), QStringLiteral("/Hide"));
        QCOMPARE(openNext.value("/T").toString(), square);
        const QJsonObject reset = q.dict(q.dict(square).value("/A"));
        QCOMPARE(reset.value("/S").toString(), QStringLiteral("/ResetForm"));
        QCOMPARE(q.resolve(reset.value("/Fields")).toArray(), QJsonArray{widget});
        QVERIFY(q.resolve(q.dict(catalog.value("/AcroForm")).value("/Fields")).toArray().contains(widget));

        const QJsonArray tree =
            q.resolve(q.dict(q.dict(catalog.value("/Names")).value("/EmbeddedFiles")).value("/Names")).toArray();
        const QJsonArray pageFiles = q.resolve(q.dict(page).value("/AF")).toArray();
        QCOMPARE(objectsWith(q, "/Type", "/EmbeddedFile"), attached ? 1 : 0);
        QCOMPARE(objectsWith(q, "/Type", "/Filespec"), attached ? 1 : 0);
        if (attached) {
            QCOMPARE(tree.size(), 2);
            QCOMPARE(pageFiles, QJsonArray{tree.at(1)});
        } else {
            // The page's /AF leaves the deleted file out, never naming null.
            QVERIFY(tree.isEmpty());
            QCOMPARE(pageFiles, QJsonArray());
        }
    }

    // Embedded files keep the keys they were read under, so that the
    // portfolio's first file and a GoToE target still name them; once the
    // file /Collection /D names is deleted, /D goes with it and its bytes
    // with the file.
    void portfolioKeys_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("initial");   // /Collection /D, empty for none
        QTest::newRow("save") << QStringList{"save"} << QStringList{"Intro", "Report"} << QStringLiteral("Report");
        QTest::newRow("delete first") << QStringList{"pages-edit", "--delete-attachment", "a.txt"}
                                      << QStringList{"Report"} << QStringLiteral("Report");
        QTest::newRow("delete shown first") << QStringList{"pages-edit", "--delete-attachment", "b.txt"}
                                            << QStringList{"Intro"} << QString();
    }
    void portfolioKeys()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, keys);
        QFETCH(QString, initial);
        const QString saved = savedName("portfolio");
        QVERIFY(savedThrough(command, fixture("portfolio.pdf"), saved));
        const QpdfObjects q(saved);
        const QJsonObject catalog = q.catalog();
        const QJsonArray tree =
            q.resolve(q.dict(q.dict(catalog.value("/Names")).value("/EmbeddedFiles")).value("/Names")).toArray();
        QStringList got;
        for (qsizetype i = 0; i + 1 < tree.size(); i += 2)
            got << qpdfText(tree.at(i));
        QCOMPARE(got, keys);
        QCOMPARE(objectsWith(q, "/Type", "/EmbeddedFile"), keys.size());
        const QJsonObject collection = q.dict(catalog.value("/Collection"));
        QCOMPARE(collection.value("/View").toString(), QStringLiteral("/D"));
        QCOMPARE(qpdfText(collection.value("/D")), initial);
        const QJsonObject target = q.dict(q.dict(catalog.value("/OpenAction")).value("/T"));
        QCOMPARE(qpdfText(target.value("/N")), QStringLiteral("Report"));
    }

    // Kept objects that name each other in a ring are saved as a ring, each
    // once, whichever dictionary names them: the opening action's /Next
    // chain comes back to it, and the page's /AA, the Square's /A and the
    // field's /AA name that same object; the page's private data keeps its
    // /Prev and /Next ring. Fields that list each other as kids end the
    // walk without ending the save.
    void rings_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("save") << QStringList{"save"};
        QTest::newRow("turn page") << QStringList{"pages-edit", "--rotate", "1:90"};
    }
    void rings()
    {
        QFETCH(QStringList, command);
        const QString saved = savedName("cycles");
        QVERIFY(savedThrough(command, fixture("cycles.pdf"), saved));
        QCOMPARE(numbersWrittenTwice(saved), QStringList());
        const QpdfObjects q(saved);
        const QJsonObject catalog = q.catalog();
        const QString first = catalog.value("/OpenAction").toString();
        const QString second = q.dict(first).value("/Next").toString();
        QCOMPARE(qpdfText(q.dict(first).value("/JS")), QStringLiteral("first()"));
        QCOMPARE(qpdfText(q.dict(second).value("/JS")), QStringLiteral("second()"));
        QCOMPARE(q.dict(second).value("/Next").toString(), first);

        const QJsonValue page = pageKids(q).at(0);
        QCOMPARE(q.dict(q.dict(page).value("/AA")).value("/O").toString(), first);
        const QString square = annotationOf(q, page, "/Square");
        QVERIFY(!square.isEmpty());
        QCOMPARE(q.dict(square).value("/A").toString(), first);
        QString group;
        for (const QJsonValue& field : q.resolve(q.dict(catalog.value("/AcroForm")).value("/Fields")).toArray())
            if (qpdfText(q.dict(field).value("/T")) == QLatin1String("group"))
                group = field.toString();
        QVERIFY(!group.isEmpty());
        QCOMPARE(q.dict(q.dict(group).value("/AA")).value("/K").toString(), first);
        for (const QJsonValue& kid : q.resolve(q.dict(group).value("/Kids")).toArray())
            QCOMPARE(q.dict(kid).value("/Parent").toString(), group);

        const QString one = q.dict(q.dict(q.dict(page).value("/PieceInfo")).value("/Quill")).value("/Private").toString();
        const QJsonObject two = q.dict(q.dict(one).value("/Next"));
        QCOMPARE(qpdfText(two.value("/Name")), QStringLiteral("two"));
        QCOMPARE(two.value("/Prev").toString(), one);
        QCOMPARE(two.value("/Next").toString(), one);
    }

    // Names holding bytes above 0x7E go out as read: the kept appearance
    // still finds its XObject and its colorant (drawn by another reader),
    // and no dictionary holds the name encoded twice.
    void namesKeepTheirBytes()
    {
        const QString saved = QStringLiteral(QUILL_TEST_TMP "/utf8-names-saved.pdf");
        QVERIFY(savedThrough({"save"}, fixture("utf8-names.pdf"), saved));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("#C3#83"));
        const QpdfObjects q(saved);
        const QJsonObject page = q.dict(pageKids(q).at(0));
        QVERIFY(q.dict(page.value("/PieceInfo")).contains(QString::fromUtf8("/Gr\u00fcn")));
        const QJsonObject info = q.dict(q.objects.value("trailer").toObject().value("value").toObject().value("/Info"));
        QVERIFY(info.contains(QString::fromUtf8("/Gr\u00fcn")));

        const QString prefix = QStringLiteral(QUILL_TEST_TMP "/utf8-names-drawn");
        const Run r = run(QStringLiteral("pdftoppm"), {"-r", "20", "-png", "-singlefile", saved, prefix});
        QCOMPARE(r.exitCode, 0);
        const QImage drawn(prefix + QStringLiteral(".png"));
        QVERIFY(!drawn.isNull());
        const int y = drawn.height() / 2;
        QCOMPARE(QColor(drawn.pixel(drawn.width() / 4, y)).name(), QStringLiteral("#00ff00"));
        QCOMPARE(QColor(drawn.pixel(drawn.width() * 3 / 4, y)).name(), QStringLiteral("#0000ff"));
    }

    // An article thread's beads form a ring: kept after a save with each
    // bead on its page (named by that page's /B), and with a page deleted
    // the bead left closes the ring on itself.
    void threadBeads_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("beads");   // "page: rect" in reading order
        QTest::newRow("save") << QStringList{"save"}
                              << QStringList{"1: 50 50 300 700", "2: 310 50 560 700"};
        QTest::newRow("delete page 1") << QStringList{"pages-edit", "--delete", "1"}
                                       << QStringList{"1: 310 50 560 700"};
        // A quarter turn of a 612 x 792 page: (x, y) goes to (y, 612 - x).
        QTest::newRow("turn page 1") << QStringList{"pages-edit", "--rotate", "1:90"}
                                     << QStringList{"1: 50 312 700 562", "2: 310 50 560 700"};
        QTest::newRow("move page 2 first") << QStringList{"pages-edit", "--move", "2:1"}
                                           << QStringList{"2: 50 50 300 700", "1: 310 50 560 700"};
    }
    void threadBeads()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, beads);
        const QString saved = savedName("threads");
        QVERIFY(savedThrough(command, fixture("threads.pdf"), saved));
        QCOMPARE(numbersWrittenTwice(saved), QStringList());
        const QpdfObjects q(saved);
        const QJsonArray kids = pageKids(q);
        const QJsonArray threads = q.resolve(q.catalog().value("/Threads")).toArray();
        QCOMPARE(threads.size(), 1);
        const QJsonObject thread = q.dict(threads.at(0));
        QCOMPARE(qpdfText(q.dict(thread.value("/I")).value("/Title")), QStringLiteral("Story"));
        QStringList got;
        QString bead = thread.value("/F").toString();
        for (int i = 0; i < beads.size(); ++i) {
            const QJsonObject b = q.dict(bead);
            QCOMPARE(b.value("/T").toString(), threads.at(0).toString());
            const QJsonValue page = b.value("/P");
            const int index = int(kids.toVariantList().indexOf(page.toString()));
            got << QStringLiteral("%1: %2").arg(index + 1).arg(rectText(b.value("/R")));
            QVERIFY(q.resolve(q.dict(page).value("/B")).toArray().contains(bead));
            // The ring: the next bead's /V comes back here.
            const QString next = b.value("/N").toString();
            QCOMPARE(q.dict(next).value("/V").toString(), bead);
            bead = next;
        }
        QCOMPARE(bead, thread.value("/F").toString());
        QCOMPARE(got, beads);
    }

    // Thread actions kept as read (a link's, one through an action object,
    // the page's /AA) name the threads and beads the save writes: no second
    // thread, every bead on a page of the file. A bead on a deleted page
    // goes from the action naming it; a thread with no bead left goes, and
    // the link's action naming it with it.
    void threadActions_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("threads");   // titles in /Threads order
        QTest::addColumn<int>("startBeadPage");      // the y 700 link's /B page, 0 for no /B
        QTest::addColumn<bool>("asideLink");         // the y 600 link still starts Aside
        QTest::newRow("save") << QStringList{"save"} << QStringList{"Story", "Aside"} << 2 << true;
        QTest::newRow("delete page 2") << QStringList{"pages-edit", "--delete", "2"}
                                       << QStringList{"Story", "Aside"} << 0 << true;
        QTest::newRow("delete page 3") << QStringList{"pages-edit", "--delete", "3"} << QStringList{"Story"} << 2
                                       << false;
    }
    void threadActions()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, threads);
        QFETCH(int, startBeadPage);
        QFETCH(bool, asideLink);
        const QString saved = savedName("thread-actions");
        QVERIFY(savedThrough(command, fixture("thread-actions.pdf"), saved));
        QCOMPARE(numbersWrittenTwice(saved), QStringList());
        const QpdfObjects q(saved);
        const QJsonArray kids = pageKids(q);
        const QJsonArray listed = q.resolve(q.catalog().value("/Threads")).toArray();
        QHash<QString, QString> threadOf;   // title -> reference
        for (const QJsonValue& t : listed)
            threadOf.insert(qpdfText(q.dict(q.dict(t).value("/I")).value("/Title")), t.toString());
        QCOMPARE(listed.size(), threads.size());
        for (qsizetype i = 0; i < threads.size(); ++i)
            QCOMPARE(listed.at(i).toString(), threadOf.value(threads.at(i)));
        // Every thread and bead of the file is one the threads list holds,
        // each bead on a page of the file.
        QCOMPARE(objectsWith(q, "/Type", "/Thread"), int(threads.size()));
        int beads = 0;
        for (const QJsonObject& d : q.dictionaries()) {
            if (d.value("/Type").toString() != QLatin1String("/Bead"))
                continue;
            ++beads;
            QVERIFY2(kids.contains(d.value("/P")), "a bead on no page");
            QVERIFY(listed.contains(d.value("/T")));
        }
        QCOMPARE(beads, int(kids.size()));

        const QJsonValue page = kids.at(0);
        QJsonObject start, aside;
        for (const QJsonValue& ref : q.resolve(q.dict(page).value("/Annots")).toArray()) {
            const QJsonObject link = q.dict(ref);
            const int y = qRound(q.resolve(link.value("/Rect")).toArray().at(1).toDouble());
            (y == 700 ? start : aside) = link;
        }
        const QJsonObject startAction = q.dict(start.value("/A"));
        QCOMPARE(startAction.value("/S").toString(), QStringLiteral("/Thread"));
        QCOMPARE(startAction.value("/D").toString(), threadOf.value("Story"));
        if (startBeadPage > 0)
            QCOMPARE(q.dict(startAction.value("/B")).value("/P").toString(), kids.at(startBeadPage - 1).toString());
        else
            QVERIFY(!startAction.contains("/B"));
        const QJsonObject opened = q.dict(q.dict(q.dict(page).value("/AA")).value("/O"));
        QCOMPARE(opened.value("/D").toString(), threadOf.value("Story"));
        QCOMPARE(aside.contains("/A"), asideLink);
        if (asideLink)
            QCOMPARE(q.dict(aside.value("/A")).value("/D").toString(), threadOf.value("Aside"));
    }
};

QTEST_GUILESS_MAIN(TestKeptObjectsOnce)
#include "tst_kept_objects_once.moc"
