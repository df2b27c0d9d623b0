// Copies and subsets of a document's pages (fixture:
// tests/data/pageops/page-copies.pdf, see make_page_copies.py). A file
// inserted into itself, or twice, gives each copy's pages annotations and
// widgets of their own (an object two pages list is listed by pages of one
// copy only, as the file had it, and names one of them as its page) and
// fields apart from the other copies' (renamed "#2", "#3"), so that filling
// one copy leaves the other's values. A subset of the pages written (the
// inspect tool's save --pages, and the window's Extract Pages through the
// save road) holds no link naming a destination the file does not define.
// An untouched note's rectangles are written as read.

#include "DocumentModel.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "NamedDestination.h"
#include "OpenedDocument.h"
#include "PageModel.h"
#include "QPDFParser.h"
#include "inspect_save.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "scratch_file.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <climits>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/pageops/page-copies.pdf");
constexpr int kPagesPerCopy = 3;

QString scratch(const char* stem)
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    return scratchIn(QStringLiteral("page-copies"), QLatin1String(stem) + QLatin1Char('-') + tag + ".pdf");
}

QJsonArray pageKids(const QpdfObjects& q)
{
    return q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
}

// The form's top-level fields by name, and their references.
QMultiMap<QString, QString> topFields(const QpdfObjects& q)
{
    QMultiMap<QString, QString> out;
    const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
    for (const QJsonValue& f : q.resolve(form.value("/Fields")).toArray())
        out.insert(qpdfText(q.dict(f).value("/T")), f.toString());
    return out;
}

// Every name the file defines as a destination: its /Dests name tree
// (leaves and kids) and the catalog's own /Dests.
QSet<QString> definedNames(const QpdfObjects& q)
{
    QSet<QString> out;
    QList<QJsonValue> nodes{q.dict(q.catalog().value("/Names")).value("/Dests")};
    for (int guard = 0; !nodes.isEmpty() && guard < 1000; ++guard) {
        const QJsonObject node = q.dict(nodes.takeFirst());
        const QJsonArray names = q.resolve(node.value("/Names")).toArray();
        for (qsizetype i = 0; i + 1 < names.size(); i += 2)
            out.insert(qpdfText(names.at(i)));
        for (const QJsonValue& kid : q.resolve(node.value("/Kids")).toArray())
            nodes.append(kid);
    }
    const QJsonObject dests = q.dict(q.catalog().value("/Dests"));
    for (auto it = dests.begin(); it != dests.end(); ++it)
        out.insert(it.key().mid(1));
    return out;
}

// The names the links of the file go to (a GoTo action's or a /Dest's
// string or name; an explicit destination is no name).
QStringList linkNames(const QpdfObjects& q)
{
    QStringList out;
    for (const QJsonValue& page : pageKids(q))
        for (const QJsonValue& ref : q.resolve(q.dict(page).value("/Annots")).toArray()) {
            const QJsonObject a = q.dict(ref);
            if (a.value("/Subtype").toString() != QLatin1String("/Link"))
                continue;
            QJsonValue d = q.resolve(a.value("/Dest"));
            const QJsonObject action = q.dict(a.value("/A"));
            if (action.value("/S").toString() == QLatin1String("/GoTo"))
                d = q.resolve(action.value("/D"));
            if (d.isString())
                out << (d.toString().startsWith('/') ? d.toString().mid(1) : qpdfText(d));
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The document of the fixture with the fixture's pages inserted after its
// own `inserted` times, as Insert Page(s) from PDF inserts them.
bool insertCopies(DocumentModel& document, int inserted)
{
    for (int k = 0; k < inserted; ++k) {
        QPDFParser importer(nullptr, 0);
        importer.setDocument(&document);
        importer.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        const int before = document.pageCount();
        if (importer.importPages(kFixture, QString(), 0, INT_MAX, before - 1) != 0)
            return false;
        for (int i = before; i < document.pageCount(); ++i)
            document.updatePage(i);
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

class PageCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void copiesKeepTheirOwn_data();
    void copiesKeepTheirOwn();
    void fillingOneCopy();
    void subsetsNameNoMissingDestination_data();
    void subsetsNameNoMissingDestination();
    void keptRectanglesAsRead();
};

void PageCopiesTest::copiesKeepTheirOwn_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<int>("copies");
    QTest::newRow("into itself") << QStringList{"--insert-file", kFixture} << 2;
    QTest::newRow("inserted twice") << QStringList{"--insert-file", kFixture, "--insert-file", kFixture} << 3;
}

void PageCopiesTest::copiesKeepTheirOwn()
{
    QFETCH(QStringList, operations);
    QFETCH(int, copies);
    const QString saved = scratch("copies");
    QVERIFY(savedThrough(QStringList{"pages-edit"} + operations, kFixture, saved));
    const QpdfObjects q(saved);
    const QJsonArray pages = pageKids(q);
    QCOMPARE(pages.size(), copies * kPagesPerCopy);

    // Each annotation by the pages that list it: pages of one copy only, and
    // every copy lists as many as the file had (eight, the shared widget
    // and the pop-up counted once).
    QHash<QString, QList<int>> listedBy;
    for (qsizetype i = 0; i < pages.size(); ++i)
        for (const QJsonValue& ref : q.resolve(q.dict(pages.at(i)).value("/Annots")).toArray())
            listedBy[ref.toString()] << int(i);
    QCOMPARE(listedBy.size(), copies * 8);
    int shared = 0;
    for (auto it = listedBy.cbegin(); it != listedBy.cend(); ++it) {
        const QList<int>& by = it.value();
        for (const int page : by)
            QVERIFY2(page / kPagesPerCopy == by.first() / kPagesPerCopy,
                     qPrintable(it.key() + QStringLiteral(" listed by pages of two copies")));
        shared += by.size() > 1;
        // A widget's page is one that lists it.
        const QJsonObject a = q.dict(it.key());
        if (a.value("/Subtype").toString() == QLatin1String("/Widget")) {
            const int page = int(pages.toVariantList().indexOf(a.value("/P").toVariant()));
            QVERIFY2(by.contains(page), qPrintable(it.key() + QStringLiteral(" names a page that lists it not")));
        }
    }
    QCOMPARE(shared, copies);   // "both" in each copy

    // Fields apart: each copy's own, by names of their own.
    QStringList expected;
    for (int c = 1; c <= copies; ++c)
        for (const char* name : {"name", "city", "both"})
            expected << QLatin1String(name) + (c == 1 ? QString() : QStringLiteral("#%1").arg(c));
    std::sort(expected.begin(), expected.end());
    const QMultiMap<QString, QString> fields = topFields(q);
    QCOMPARE(fields.keys(), expected);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QJsonObject f = q.dict(it.value());
        if (it.key().startsWith(QLatin1String("city")))
            QCOMPARE(q.resolve(f.value("/Kids")).toArray().size(), 2);
        if (it.key().startsWith(QLatin1String("name")))
            QCOMPARE(qpdfText(f.value("/V")), QStringLiteral("Ann"));
    }
}

// Through the model, as the window inserts and fills: the copy's field
// keeps its value when the document's own is filled.
void PageCopiesTest::fillingOneCopy()
{
    OpenedDocument o(kFixture);
    QCOMPARE(o.result, 0);
    DocumentModel& model = *o.document.model();
    QVERIFY(insertCopies(model, 1));
    QCOMPARE(model.pageCount(), 2 * kPagesPerCopy);
    bool filled = false;
    for (PdfShape& s : model.pageModel(0)->shapes)
        if (std::as_const(s).props->name == QStringLiteral("name")) {
            s.props->value = QStringLiteral("Bea");
            filled = true;
        }
    QVERIFY(filled);
    const QString saved = scratchIn(QStringLiteral("page-copies"), QStringLiteral("filled.pdf"));
    const PdfSaveResult r = savePdf(model, saved, file_settings_t(), -1, -1);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);
    const QpdfObjects q(saved);
    const QMultiMap<QString, QString> fields = topFields(q);
    QCOMPARE(fields.values(QStringLiteral("name")).size(), 1);
    QCOMPARE(qpdfText(q.dict(fields.value(QStringLiteral("name"))).value("/V")), QStringLiteral("Bea"));
    QCOMPARE(qpdfText(q.dict(fields.value(QStringLiteral("name#2"))).value("/V")), QStringLiteral("Ann"));
}

void PageCopiesTest::subsetsNameNoMissingDestination_data()
{
    QTest::addColumn<bool>("window");      // Extract Pages' road (savePdf on the model), else save --pages
    QTest::addColumn<int>("first");        // from 1
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("names");   // the names the saved links go to
    for (const bool window : {false, true}) {
        const char* road = window ? "window" : "inspect";
        QTest::addRow("%s page 1", road) << window << 1 << 1 << QStringList();
        QTest::addRow("%s pages 1-2", road) << window << 1 << 2 << QStringList{"two"};
        QTest::addRow("%s pages 1-3", road) << window << 1 << 3 << QStringList{"three", "two"};
    }
}

void PageCopiesTest::subsetsNameNoMissingDestination()
{
    QFETCH(bool, window);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, names);
    const QString saved = scratch("subset");
    if (window) {
        OpenedDocument o(kFixture);
        QCOMPARE(o.result, 0);
        // The names the window puts into the model once the file is open.
        DocumentModel& model = *o.document.model();
        model.setNamedDestinations(namedDestinationsOnPages(o.loader.namedDestinationRows, model.pageIds()));
        QFile::remove(saved);
        const PdfSaveResult r = savePdf(model, saved, file_settings_t(), first - 1, last);
        QVERIFY2(r.saved, qPrintable(r.error));
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);
    } else {
        QVERIFY(savedThrough({"save", "--pages", QStringLiteral("%1-%2").arg(first).arg(last)}, kFixture, saved));
    }
    const QpdfObjects q(saved);
    QCOMPARE(pageKids(q).size(), last - first + 1);
    const QStringList going = linkNames(q);
    QCOMPARE(going, names);
    const QSet<QString> defined = definedNames(q);
    for (const QString& name : going)
        QVERIFY2(defined.contains(name), qPrintable(name + QStringLiteral(" is not defined")));
    // The links stay, without their GoTo.
    int links = 0;
    for (const QJsonObject& d : q.dictionaries())
        links += d.value("/Subtype").toString() == QLatin1String("/Link");
    QCOMPARE(links, 2);
}

// The note and its pop-up, untouched, keep their rectangles' numbers as the
// file wrote them (568.46, not the 568.460022 a float holds).
void PageCopiesTest::keptRectanglesAsRead()
{
    const QString saved = scratchIn(QStringLiteral("page-copies"), QStringLiteral("kept.pdf"));
    QVERIFY(savedThrough({"save"}, kFixture, saved));
    const QpdfObjects q(saved);
    QHash<QString, QList<double>> rects;
    for (const QJsonObject& d : q.dictionaries()) {
        QList<double> numbers;
        for (const QJsonValue& v : q.resolve(d.value("/Rect")).toArray())
            numbers << q.resolve(v).toDouble();
        rects.insert(d.value("/Subtype").toString(), numbers);
    }
    QCOMPARE(rects.value("/Text"), (QList<double>{100.5, 568.46, 120.25, 588.46}));
    QCOMPARE(rects.value("/Popup"), (QList<double>{130.5, 500.25, 330.5, 600.75}));
}

QTEST_MAIN(PageCopiesTest)
#include "tst_page_copies.moc"
