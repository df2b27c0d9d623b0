// Faces kept as read (fixtures: tests/data/interactive/kept-buttons.pdf and
// norotate.pdf, see make_kept_faces.py).
// Check boxes and radio buttons the user did not restyle keep every state
// of their normal and down faces (/AP /N, /AP /D) through a save, a page
// delete and a page turn: the same streams, decoded byte for byte (a turned
// face drawn through a form that turns it), one shared resource written
// once, /AS as read; pdftoppm paints the saved pages as the file's. A
// restyled or resized button gets a face drawn from its record and loses
// its stale down faces; a button only checked or unchecked keeps its faces.
// An annotation with the NoRotate flag stays upright with its rectangle's
// upper-left corner where the page turn puts it, in the window and in a
// save, whether the page is turned by /Rotate or by Rotate Pages: the page
// shows as pdftoppm shows the file's /Rotate 90 page.

#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "PagePaint.h"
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

const QString kButtons = QStringLiteral(QUILL_TEST_DATA "/interactive/kept-buttons.pdf");
const QString kNoRotate = QStringLiteral(QUILL_TEST_DATA "/interactive/norotate.pdf");

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("kept-faces"), name);
}

QImage renderPage(const QString& pdf, int page, const QString& tag)
{
    const QString dir = scratch(tag);
    QDir().mkpath(dir);
    return renderWithPdftoppm(pdf, page, 36, dir);
}

// The annotations of page `page` (from 1), in their order.
QList<QJsonObject> pageAnnots(const QpdfObjects& q, int page)
{
    QList<QJsonObject> out;
    const QJsonObject pages = q.dict(q.catalog().value("/Pages"));
    const QJsonObject p = q.dict(pages.value("/Kids").toArray().at(page - 1));
    for (const QJsonValue& ref : q.resolve(p.value("/Annots")).toArray())
        out << q.dict(ref);
    return out;
}

// The decoded bytes of stream `ref`; a form that only draws another one
// (a face placed anew) stands for the one it draws.
QByteArray faceBytes(const QpdfObjects& q, const QString& pdf, const QString& ref)
{
    const QString number = ref.section(QLatin1Char(' '), 0, 0);
    const QByteArray data =
        run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + number, QStringLiteral("--filtered-stream-data"), pdf})
            .out;
    if (data.trimmed().endsWith("/A Do Q")) {
        const QJsonObject inner = q.dict(q.dict(q.dict(ref).value("/Resources")).value("/XObject"));
        return faceBytes(q, pdf, inner.value("/A").toString());
    }
    return data;
}

// Every face of a widget as "N/Yes" -> decoded bytes.
QMap<QString, QByteArray> facesOf(const QpdfObjects& q, const QString& pdf, const QJsonObject& widget)
{
    QMap<QString, QByteArray> out;
    const QJsonObject ap = q.dict(widget.value("/AP"));
    for (auto key = ap.begin(); key != ap.end(); ++key) {
        const QJsonObject states = q.dict(key.value());
        for (auto s = states.begin(); s != states.end(); ++s)
            out.insert(key.key().mid(1) + s.key(), faceBytes(q, pdf, s.value().toString()));
    }
    return out;
}

void expectSamePixels(const QImage& before, const QImage& after, const char* what)
{
    const PixelDifference d = compareGray(before, after);
    QVERIFY2(d.compared, qPrintable(d.why));
    QVERIFY2(d.mean < 1.0 && d.p99 < 32,
             qPrintable(QStringLiteral("%1: mean %2, p99 %3").arg(QLatin1String(what)).arg(d.mean).arg(d.p99)));
}

} // namespace

class KeptFacesTest : public QObject {
    Q_OBJECT
private slots:
    void buttonFacesKept_data();
    void buttonFacesKept();
    void editedButtonFaces_data();
    void editedButtonFaces();
    void uprightAnnotationSaved_data();
    void uprightAnnotationSaved();
    void uprightAnnotationInWindow_data();
    void uprightAnnotationInWindow();
};

void KeptFacesTest::buttonFacesKept_data()
{
    QTest::addColumn<QStringList>("command");   // after the saved file's name
    QTest::addColumn<int>("turn");              // clockwise turn page 1 took
    QTest::addColumn<int>("rotatedPage");       // the saved page of the file's /Rotate 90 page
    QTest::newRow("saved") << QStringList{"save"} << 0 << 3;
    QTest::newRow("page 2 deleted") << QStringList{"pages-edit", "--delete", "2"} << 0 << 2;
    QTest::newRow("page 1 turned") << QStringList{"pages-edit", "--rotate", "1:90"} << 90 << 3;
}

void KeptFacesTest::buttonFacesKept()
{
    QFETCH(QStringList, command);
    QFETCH(int, turn);
    QFETCH(int, rotatedPage);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(tag + QStringLiteral(".pdf"));
    QVERIFY(savedThrough(command, kButtons, saved));

    // Every widget keeps each state of its normal and down faces, the same
    // bytes, and its state.
    const QpdfObjects read(kButtons), written(saved);
    const QList<QPair<int, int>> pages{{1, 1}, {3, rotatedPage}};
    for (const auto& [from, to] : pages) {
        const QList<QJsonObject> before = pageAnnots(read, from), after = pageAnnots(written, to);
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const QMap<QString, QByteArray> faces = facesOf(read, kButtons, before[i]);
            QVERIFY(faces.contains("D/Off") || faces.contains("D/On"));
            QCOMPARE(facesOf(written, saved, after[i]), faces);
            QCOMPARE(after[i].value("/AS").toString(), before[i].value("/AS").toString());
        }
    }
    // The resource both faces of the check box name is written once.
    const QJsonObject normal = written.dict(written.dict(pageAnnots(written, 1).at(0).value("/AP")).value("/N"));
    const auto bar = [&](const char* state) {
        QString ref = normal.value(QLatin1String(state)).toString();
        QJsonObject xobjects = written.dict(written.dict(ref).value("/Resources")).value("/XObject").toObject();
        if (xobjects.contains("/A"))   // placed anew: the face it draws
            xobjects = written.dict(written.dict(xobjects.value("/A")).value("/Resources")).value("/XObject").toObject();
        return xobjects.value("/Bar").toString();
    };
    QVERIFY(!bar("/Yes").isEmpty());
    QCOMPARE(bar("/Off"), bar("/Yes"));

    // pdftoppm paints the saved pages as the file's, turned with the page.
    QImage before = renderPage(kButtons, 1, tag + QStringLiteral("-before"));
    if (turn != 0)
        before = before.transformed(QTransform().rotate(turn));
    expectSamePixels(before, renderPage(saved, 1, tag + QStringLiteral("-after")), "page 1");
    expectSamePixels(renderPage(kButtons, 3, tag + QStringLiteral("-before")),
                     renderPage(saved, rotatedPage, tag + QStringLiteral("-after")), "the /Rotate 90 page");
}

void KeptFacesTest::editedButtonFaces_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("keptFaces");   // the faces as read stay
    QTest::newRow("unchecked") << "checked" << true;
    QTest::newRow("colour") << "colour" << false;
    QTest::newRow("check character") << "character" << false;
    QTest::newRow("resized") << "size" << false;
}

void KeptFacesTest::editedButtonFaces()
{
    QFETCH(QString, edit);
    QFETCH(bool, keptFaces);
    OpenedDocument o(kButtons);
    QCOMPARE(o.result, 0);
    DocPage* page = o.document.page(0);
    QVERIFY(page && page->model().loaded);
    bool found = false;
    for (PdfShape& s : page->model().shapes) {
        if (!s.interactive || s.props->name != QLatin1String("agree"))
            continue;
        found = true;
        if (edit == QLatin1String("checked"))
            s.props->checked = false;
        else if (edit == QLatin1String("colour"))
            s.props->fillColor = QColor(0, 200, 0);
        else if (edit == QLatin1String("character"))
            s.props->checkChar = QStringLiteral("8");
        else
            s.setRect(s.unzoomedRect.adjusted(0, 0, 20, 0));
    }
    QVERIFY(found);
    const QString saved = scratch(QStringLiteral("edited-") + edit + QStringLiteral(".pdf"));
    QFile::remove(saved);
    const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

    const QpdfObjects read(kButtons), written(saved);
    const QList<QJsonObject> after = pageAnnots(written, 1);
    QCOMPARE(after.size(), 3);
    QCOMPARE(qpdfText(after[0].value("/T")), QStringLiteral("agree"));
    const QMap<QString, QByteArray> faces = facesOf(read, kButtons, pageAnnots(read, 1).at(0));
    const QMap<QString, QByteArray> now = facesOf(written, saved, after[0]);
    if (keptFaces) {
        QCOMPARE(now, faces);
    } else {
        // Drawn from the record; no stale down face.
        QCOMPARE(now.keys(), (QList<QString>{"N/Off", "N/Yes"}));
        QVERIFY(now.value("N/Yes") != faces.value("N/Yes"));
    }
    QCOMPARE(after[0].value("/AS").toString(), edit == QLatin1String("checked") ? QStringLiteral("/Off") : QStringLiteral("/Yes"));
    // The radio buttons beside it keep theirs.
    const QList<QJsonObject> before = pageAnnots(read, 1);
    for (int i : {1, 2})
        QCOMPARE(facesOf(written, saved, after[i]), facesOf(read, kButtons, before[i]));
}

// norotate.pdf's page 1 (/Rotate 90) and page 2 (upright) hold the same
// annotations: page 2 turned by 90 degrees shows as readers show page 1.
void KeptFacesTest::uprightAnnotationSaved_data()
{
    QTest::addColumn<QStringList>("command");   // after the saved file's name
    QTest::addColumn<int>("page");              // the saved page that shows as the file's page 1
    QTest::newRow("saved") << QStringList{"save"} << 1;
    QTest::newRow("page 3 deleted") << QStringList{"pages-edit", "--delete", "3"} << 1;
    QTest::newRow("page 2 turned") << QStringList{"pages-edit", "--rotate", "2:90"} << 2;
}

void KeptFacesTest::uprightAnnotationSaved()
{
    QFETCH(QStringList, command);
    QFETCH(int, page);
    const QString tag = QStringLiteral("upright-")
                        + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(tag + QStringLiteral(".pdf"));
    QVERIFY(savedThrough(command, kNoRotate, saved));

    // The saved page is upright (400 x 300): the annotation's box unturned,
    // 60 x 30, its upper-left corner where the turn put (40, 330).
    const QpdfObjects q(saved);
    QJsonObject fixed;
    for (const QJsonObject& a : pageAnnots(q, page))
        if (qpdfText(a.value("/Contents")) == QLatin1String("fixed"))
            fixed = a;
    QCOMPARE(fixed.value("/F").toInt(), 20);
    const QJsonArray box = fixed.value("/Rect").toArray();
    QCOMPARE(box.size(), 4);
    const double expected[] = {330, 230, 390, 260};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(box.at(i).toDouble() - expected[i]) < 0.01, qPrintable(QString::number(box.at(i).toDouble())));
    expectSamePixels(renderPage(kNoRotate, 1, tag + QStringLiteral("-before")),
                     renderPage(saved, page, tag + QStringLiteral("-after")), "the turned page");
}

void KeptFacesTest::uprightAnnotationInWindow_data()
{
    QTest::addColumn<int>("page");   // from 0
    QTest::newRow("on a /Rotate page") << 0;
    QTest::newRow("after Rotate Pages") << 1;
}

void KeptFacesTest::uprightAnnotationInWindow()
{
    QFETCH(int, page);
    OpenedDocument o(kNoRotate);
    QCOMPARE(o.result, 0);
    if (page == 1)
        o.document.rotatePages(1, 1, 0);
    PageModel* model = o.document.model()->pageModel(page);
    QVERIFY(model && model->loaded);
    const QImage shown = renderPageAtZoom(*model, 0.5, PagePaintSettings(), QImage::Format_ARGB32);
    const QString tag = QStringLiteral("window-%1").arg(page);
    expectSamePixels(renderPage(kNoRotate, 1, tag), shown, "the window");
}

QTEST_MAIN(KeptFacesTest)
#include "tst_kept_faces.moc"
