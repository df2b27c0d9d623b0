// Annotations the user did not touch are saved as the file held them
// (fixture: tests/data/interactive/kept-annots.pdf, see make_kept.py): every
// kind stays an annotation with its own entries (/IC, /Vertices, /L, /DA,
// /InkList, /NM, /RC, /Name), a reply keeps its thread (/IRT to the note
// written) and a note its pop-up, states of /AP /N stay, and Hidden and
// NoView annotations are never drawn into the page. So it goes for a save,
// after a page is deleted and after a page is turned; pdftoppm paints the
// saved pages as it painted the file's (turned with the page). An edited
// annotation is saved with the user's change. A document-level embedded
// file keeps its /Params and /Subtype (files.pdf).

#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "inspect_save.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QDir>
#include <QJsonArray>
#include <QTransform>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/kept-annots.pdf");

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("kept-annots"), name);
}


// The annotations of page `page` (from 1) by /Contents, and the reference
// each is written under.
struct PageAnnots {
    QHash<QString, QJsonObject> byContents;
    QHash<QString, QString> refByContents;
    QList<QJsonObject> all;
};

PageAnnots pageAnnots(const QpdfObjects& q, int page)
{
    PageAnnots out;
    const QJsonObject pages = q.dict(q.catalog().value("/Pages"));
    const QJsonObject p = q.dict(pages.value("/Kids").toArray().at(page - 1));
    for (const QJsonValue& ref : q.resolve(p.value("/Annots")).toArray()) {
        const QJsonObject a = q.dict(ref);
        out.all << a;
        const QString contents = qpdfText(a.value("/Contents"));
        if (!contents.isEmpty()) {
            out.byContents.insert(contents, a);
            out.refByContents.insert(contents, ref.toString());
        }
    }
    return out;
}

QImage renderPage(const QString& pdf, int page, const QString& tag)
{
    const QString dir = scratch(tag);
    QDir().mkpath(dir);
    return renderWithPdftoppm(pdf, page, 36, dir);
}

} // namespace

class KeptAnnotationsTest : public QObject {
    Q_OBJECT
private slots:
    void keptThroughSave_data();
    void keptThroughSave();
    void editedAnnotationSavedAsEdited_data();
    void editedAnnotationSavedAsEdited();
    void embeddedFileKeptAsRead_data();
    void embeddedFileKeptAsRead();
};

void KeptAnnotationsTest::keptThroughSave_data()
{
    QTest::addColumn<QStringList>("command");   // after the saved file's name
    QTest::addColumn<int>("turn");              // clockwise turn page 1 took
    QTest::addColumn<bool>("turnedPageKept");   // page 2 (/Rotate 90) written
    QTest::newRow("saved") << QStringList{"save"} << 0 << true;
    QTest::newRow("page 2 deleted") << QStringList{"pages-edit", "--delete", "2"} << 0 << false;
    QTest::newRow("page 1 turned") << QStringList{"pages-edit", "--rotate", "1:90"} << 90 << true;
}

void KeptAnnotationsTest::keptThroughSave()
{
    QFETCH(QStringList, command);
    QFETCH(int, turn);
    QFETCH(bool, turnedPageKept);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(tag + QStringLiteral(".pdf"));
    QVERIFY(savedThrough(command, kFixture, saved));

    const QpdfObjects q(saved);
    const PageAnnots page = pageAnnots(q, 1);
    // Each kind with the entry the editor has no record of.
    const struct {
        const char* contents;
        const char* subtype;
        const char* entry;
    } kinds[] = {{"square", "/Square", "/IC"},          {"circle", "/Circle", "/IC"},
                 {"polygon", "/Polygon", "/Vertices"},   {"line", "/Line", "/LE"},
                 {"free text", "/FreeText", "/DS"},      {"ink", "/Ink", "/InkList"},
                 {"hello", "/Text", "/RC"},              {"reply", "/Text", "/IRT"},
                 {"hidden", "/Square", "/AP"},           {"noview", "/Highlight", "/QuadPoints"},
                 {"states", "/Square", "/AS"}};
    for (const auto& k : kinds) {
        const QJsonObject a = page.byContents.value(QLatin1String(k.contents));
        QVERIFY2(!a.isEmpty(), k.contents);
        QCOMPARE(a.value("/Subtype").toString(), QLatin1String(k.subtype));
        QVERIFY2(a.contains(QLatin1String(k.entry)), k.contents);
    }
    QCOMPARE(page.byContents.value("square").value("/BS").toObject().value("/S").toString(), QStringLiteral("/D"));
    QCOMPARE(page.byContents.value("ink").value("/InkList").toArray().size(), 2);
    QCOMPARE(page.byContents.value("polygon").value("/Vertices").toArray().size(), 6);
    QCOMPARE(q.resolve(page.byContents.value("free text").value("/DA")).toString(), QStringLiteral("u:/Helv 12 Tf 0 0 1 rg"));

    // The thread and the pop-up name the objects written.
    const QJsonObject note = page.byContents.value("hello");
    QCOMPARE(qpdfText(note.value("/NM")), QStringLiteral("note-1"));
    QCOMPARE(note.value("/Name").toString(), QStringLiteral("/Comment"));
    QCOMPARE(page.byContents.value("reply").value("/IRT").toString(), page.refByContents.value("hello"));
    QCOMPARE(page.byContents.value("reply").value("/RT").toString(), QStringLiteral("/R"));
    const QJsonObject popup = q.dict(note.value("/Popup"));
    QCOMPARE(popup.value("/Subtype").toString(), QStringLiteral("/Popup"));
    QCOMPARE(popup.value("/Parent").toString(), page.refByContents.value("hello"));

    // Flags as read; the states of /AP /N kept, /AS choosing one.
    QCOMPARE(page.byContents.value("hidden").value("/F").toInt(), 2);
    QCOMPARE(page.byContents.value("noview").value("/F").toInt(), 32);
    const QJsonObject states = q.dict(q.dict(page.byContents.value("states").value("/AP")).value("/N"));
    QVERIFY(states.contains("/A") && states.contains("/B"));
    QCOMPARE(page.byContents.value("states").value("/AS").toString(), QStringLiteral("/B"));

    // pdftoppm paints each saved page as it painted the file's page, turned
    // with it: nothing hidden shows, every kept appearance lands where it was.
    QImage before = renderPage(kFixture, 1, tag + QStringLiteral("-before"));
    if (turn != 0)
        before = before.transformed(QTransform().rotate(turn));
    const PixelDifference d1 = compareGray(before, renderPage(saved, 1, tag + QStringLiteral("-after")));
    QVERIFY2(d1.compared, qPrintable(d1.why));
    QVERIFY2(d1.mean < 2.0 && d1.p99 < 64, qPrintable(QStringLiteral("page 1: mean %1, p99 %2").arg(d1.mean).arg(d1.p99)));
    if (turnedPageKept) {
        const PixelDifference d2 =
            compareGray(renderPage(kFixture, 2, tag + QStringLiteral("-before")), renderPage(saved, 2, tag + QStringLiteral("-after")));
        QVERIFY2(d2.compared, qPrintable(d2.why));
        QVERIFY2(d2.mean < 2.0 && d2.p99 < 64,
                 qPrintable(QStringLiteral("page 2: mean %1, p99 %2").arg(d2.mean).arg(d2.p99)));
        QCOMPARE(pageAnnots(q, 2).byContents.value("turned").value("/Subtype").toString(), QStringLiteral("/Square"));
    }
}

void KeptAnnotationsTest::editedAnnotationSavedAsEdited_data()
{
    QTest::addColumn<bool>("restyled");   // its colour changed, not only its text
    QTest::newRow("contents edited") << false;
    QTest::newRow("colour edited") << true;
}

void KeptAnnotationsTest::editedAnnotationSavedAsEdited()
{
    QFETCH(bool, restyled);
    OpenedDocument o(kFixture);
    QCOMPARE(o.result, 0);
    DocPage* page = o.document.page(0);
    QVERIFY(page && page->model().loaded);
    QList<PdfShape>& shapes = page->model().shapes;
    int square = -1;
    for (int i = 0; i < shapes.size(); ++i)
        if (!shapes[i].isContent && shapes[i].props->caption == QLatin1String("square"))
            square = i;
    QVERIFY(square >= 0);
    shapes[square].props->caption = QStringLiteral("edited square");
    if (restyled)
        shapes[square].props->fillColor = QColor(0, 255, 0);

    const QString saved = scratch(restyled ? QStringLiteral("restyled.pdf") : QStringLiteral("edited.pdf"));
    QFile::remove(saved);
    const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);
    const QpdfObjects q(saved);
    const PageAnnots annots = pageAnnots(q, 1);
    const QJsonObject a = annots.byContents.value("edited square");
    QVERIFY(!a.isEmpty());
    QCOMPARE(a.value("/Subtype").toString(), QStringLiteral("/Square"));
    if (restyled) {
        const QJsonArray c = a.value("/C").toArray();
        QCOMPARE(c.size(), 3);
        QCOMPARE(c.at(1).toDouble(), 1.0);
    } else {
        // Only the contents replaced: the rest as read.
        QCOMPARE(a.value("/IC").toArray().size(), 3);
        QCOMPARE(a.value("/C").toArray().at(0).toDouble(), 1.0);
    }
    // The other annotations as they came.
    QVERIFY(annots.byContents.contains("circle"));
    QCOMPARE(annots.byContents.value("reply").value("/IRT").toString(), annots.refByContents.value("hello"));
}

// A document-level embedded file is written back as the file held it:
// its stream's /Subtype and /Params (size, dates, checksum), its
// file dictionary's /Desc and /AFRelationship, and its bytes.
void KeptAnnotationsTest::embeddedFileKeptAsRead_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("saved") << QStringList{"save"};
    QTest::newRow("page 2 deleted") << QStringList{"pages-edit", "--delete", "2"};
}

void KeptAnnotationsTest::embeddedFileKeptAsRead()
{
    QFETCH(QStringList, command);
    const QString fixture = QStringLiteral(QUILL_TEST_DATA "/interactive/files.pdf");
    const QString saved =
        scratch(QStringLiteral("files-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".pdf");
    QVERIFY(savedThrough(command, fixture, saved));

    const QpdfObjects q(saved);
    const QJsonObject tree = q.dict(q.dict(q.catalog().value("/Names")).value("/EmbeddedFiles"));
    const QJsonArray names = tree.value("/Names").toArray();
    QCOMPARE(names.size(), 2);
    const QJsonObject fileSpec = q.dict(names.at(1));
    QCOMPARE(qpdfText(fileSpec.value("/Desc")), QStringLiteral("Figures"));
    QCOMPARE(fileSpec.value("/AFRelationship").toString(), QStringLiteral("/Data"));
    const QJsonObject file = q.dict(q.resolve(fileSpec.value("/EF")).toObject().value("/F"));
    QCOMPARE(file.value("/Subtype").toString(), QStringLiteral("/text/csv"));
    const QJsonObject params = q.resolve(file.value("/Params")).toObject();
    QCOMPARE(params.value("/Size").toInt(), 8);
    QVERIFY(params.contains("/CheckSum") && params.contains("/ModDate") && params.contains("/CreationDate"));
    const Run detach = run(QStringLiteral("pdfdetach"), {QStringLiteral("-save"), QStringLiteral("1"),
                                                         QStringLiteral("-o"), saved + QStringLiteral(".csv"), saved});
    QCOMPARE(detach.exitCode, 0);
    QFile csv(saved + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), QByteArray("a,b\n1,2\n"));
}

QTEST_MAIN(KeptAnnotationsTest)
#include "tst_kept_annotations.moc"
