// Widgets and links the user did not touch keep, through a save and a page
// operation, the dictionaries they were read from (fixtures:
// tests/data/interactive/kept-widgets.pdf and unlisted-widgets.pdf, see
// make_kept_widgets.py): the form's /Q, /DA and /SigFlags, a field's tool
// tip and colours as written with no default or alignment made up, the kids'
// own tool tips, a push button's icon, caption layout and page scripts, the
// faces of a signature and of a list with two entries chosen, every key of
// a link's action (a layer toggle naming the saved layer, a GoToR's
// /NewWindow, a Launch's /Win), a link's /QuadPoints, missing /Border and
// layer, widgets no form lists staying out of it, and a radio group's /Opt
// one entry a saved kid. An edit replaces what
// it changed: a field's value and face, a note's text and its rich text.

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
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/interactive/kept-widgets.pdf");
const QString kUnlisted = QStringLiteral(QUILL_TEST_DATA "/interactive/unlisted-widgets.pdf");

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("kept-widgets"), name);
}

// The annotations of the first page.
QList<QJsonObject> firstPageAnnots(const QpdfObjects& q)
{
    QList<QJsonObject> out;
    const QJsonObject pages = q.dict(q.catalog().value("/Pages"));
    const QJsonObject p = q.dict(pages.value("/Kids").toArray().at(0));
    for (const QJsonValue& ref : q.resolve(p.value("/Annots")).toArray())
        out << q.dict(ref);
    return out;
}

// The annotation whose /T (its own or its parent's) is `name`, or the
// link whose action is of kind `name`.
QJsonObject annotNamed(const QpdfObjects& q, const QString& name)
{
    for (const QJsonObject& a : firstPageAnnots(q)) {
        const QJsonObject parent = q.dict(a.value("/Parent"));
        if (qpdfText(a.value("/T")) == name || (!a.contains("/T") && qpdfText(parent.value("/T")) == name))
            return a;
        if (q.dict(a.value("/A")).value("/S").toString() == QLatin1Char('/') + name)
            return a;
    }
    return QJsonObject();
}

QStringList keysOf(const QJsonObject& o)
{
    return o.keys();
}

// The decoded bytes of the normal face of `annot`.
QByteArray normalFace(const QpdfObjects& q, const QJsonObject& annot, const QString& pdf)
{
    const QString ref = q.dict(annot.value("/AP")).value("/N").toString();
    if (ref.isEmpty())
        return QByteArray();
    return run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + ref.section(QLatin1Char(' '), 0, 0),
                                        QStringLiteral("--filtered-stream-data"), pdf})
        .out;
}

// How many pixels of `rect` (PDF points, y up, page of 792 points, drawn at
// 72 dpi) are near `colour`.
int pixelsNear(const QImage& page, const QRect& rect, QRgb colour)
{
    int n = 0;
    for (int y = 792 - rect.bottom(); y < 792 - rect.top(); ++y)
        for (int x = rect.left(); x < rect.right(); ++x)
            if (x >= 0 && y >= 0 && x < page.width() && y < page.height() && nearRgb(page.pixel(x, y), colour, 40))
                ++n;
    return n;
}

} // namespace

class KeptWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void keptThroughSave_data();
    void keptThroughSave();
    void facesThroughSave_data();
    void facesThroughSave();
    void unlistedStayUnlisted();
    void editsReplaceWhatTheyChanged();
};

void KeptWidgetsTest::keptThroughSave_data()
{
    QTest::addColumn<QStringList>("command");   // after the saved file's name
    QTest::addColumn<int>("radios");            // the radio group's kids saved
    QTest::newRow("saved") << QStringList{"save"} << 3;
    QTest::newRow("page 2 deleted") << QStringList{"pages-edit", "--delete", "2"} << 2;
    QTest::newRow("page 1 turned") << QStringList{"pages-edit", "--rotate", "1:90"} << 3;
}

void KeptWidgetsTest::keptThroughSave()
{
    QFETCH(QStringList, command);
    QFETCH(int, radios);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(tag + QStringLiteral(".pdf"));
    QVERIFY(savedThrough(command, kFixture, saved));
    const QpdfObjects q(saved);

    // The form's own entries.
    const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
    QCOMPARE(form.value("/Q").toInt(), 1);
    QCOMPARE(form.value("/SigFlags").toInt(), 3);
    QCOMPARE(qpdfText(form.value("/DA")), QStringLiteral("/Helv 0 Tf 0 g"));
    QVERIFY(q.dict(q.dict(form.value("/DR")).value("/Font")).contains("/Helv"));

    // A field's entries as written, nothing made up.
    const QJsonObject name = annotNamed(q, "name");
    QCOMPARE(qpdfText(name.value("/TU")), QStringLiteral("Your name"));
    QCOMPARE(qpdfText(name.value("/DA")), QStringLiteral("/Helv 12 Tf 0 0 1 0 k"));
    QVERIFY2(!name.contains("/DV") && !name.contains("/Q"), qPrintable(keysOf(name).join(' ')));
    QCOMPARE(q.resolve(q.dict(name.value("/MK")).value("/BG")).toArray().at(0).toDouble(), 0.9);

    // The kids keep their own tool tips.
    QStringList tips;
    for (const QJsonObject& a : firstPageAnnots(q))
        if (a.contains("/TU") && q.dict(a.value("/Parent")).contains("/Kids"))
            tips << qpdfText(a.value("/TU"));
    tips.sort();
    QCOMPARE(tips, (QStringList{"city", "street"}));

    // A push button's icon, caption layout and page scripts; its mouse-up
    // script where it was.
    const QJsonObject play = annotNamed(q, "play");
    const QJsonObject mk = q.dict(play.value("/MK"));
    QVERIFY(mk.contains("/I"));
    QCOMPARE(mk.value("/TP").toInt(), 1);
    const QJsonObject aa = q.dict(play.value("/AA"));
    for (const char* trigger : {"/PO", "/PC", "/PV", "/PI", "/U"})
        QVERIFY2(q.dict(aa.value(QLatin1String(trigger))).value("/S") == QStringLiteral("/JavaScript"), trigger);
    QVERIFY(!play.contains("/A"));

    // The layer the document lists, named by the widget in it and by the
    // link that toggles it.
    const QJsonArray groups = q.resolve(q.dict(q.catalog().value("/OCProperties")).value("/OCGs")).toArray();
    QCOMPARE(groups.size(), 1);
    const QString layer = groups.at(0).toString();
    QCOMPARE(annotNamed(q, "lay").value("/OC").toString(), layer);
    const QJsonObject toggle = annotNamed(q, "SetOCGState");
    const QJsonArray state = q.resolve(q.dict(toggle.value("/A")).value("/State")).toArray();
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(0).toString(), QStringLiteral("/Toggle"));
    QCOMPARE(state.at(1).toString(), layer);
    QCOMPARE(toggle.value("/OC").toString(), layer);
    QCOMPARE(q.resolve(toggle.value("/QuadPoints")).toArray().size(), 8);
    QVERIFY(!toggle.contains("/Border"));

    // Every key of the other actions.
    QCOMPARE(q.dict(annotNamed(q, "GoToR").value("/A")).value("/NewWindow").toBool(), true);
    const QJsonObject win = q.dict(q.dict(annotNamed(q, "Launch").value("/A")).value("/Win"));
    QCOMPARE(qpdfText(win.value("/P")), QStringLiteral("--help"));

    // A widget no form listed stays out of it.
    const QJsonObject frame = annotNamed(q, "frame");
    QCOMPARE(frame.value("/F").toInt(), 768);
    for (const QJsonValue& f : q.resolve(form.value("/Fields")).toArray())
        QVERIFY(qpdfText(q.dict(f).value("/T")) != QStringLiteral("frame"));

    // The radio group's /Opt: one entry a kid, each the export value its
    // kid was read with (state n had the n-th entry), whatever the order
    // the kids are saved in and however many are left.
    QJsonObject size;
    for (const QJsonValue& f : q.resolve(form.value("/Fields")).toArray())
        if (qpdfText(q.dict(f).value("/T")) == QStringLiteral("size"))
            size = q.dict(f);
    const QJsonArray kids = q.resolve(size.value("/Kids")).toArray();
    const QJsonArray opt = q.resolve(size.value("/Opt")).toArray();
    QCOMPARE(kids.size(), radios);
    QCOMPARE(opt.size(), radios);
    const QStringList exports{"S", "M", "L"};
    for (qsizetype k = 0; k < kids.size(); ++k) {
        QStringList states = q.dict(q.dict(q.dict(kids.at(k)).value("/AP")).value("/N")).keys();
        states.removeAll(QStringLiteral("/Off"));
        QCOMPARE(states.size(), 1);
        QCOMPARE(qpdfText(q.resolve(opt.at(k))), exports.value(states.first().mid(1).toInt()));
    }

    // The faces: a signature's stamp, a list's two bars (on a turned page,
    // a form that draws them turned).
    for (const char* field : {"sig", "pick"}) {
        const QByteArray face = normalFace(q, annotNamed(q, QLatin1String(field)), saved);
        QVERIFY2(face.contains(" re") || face.contains(" Do"), field);
    }
}

void KeptWidgetsTest::facesThroughSave_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("saved") << QStringList{"save"};
    QTest::newRow("page 2 deleted") << QStringList{"pages-edit", "--delete", "2"};
}

// pdftoppm shows the saved faces as the file's: the red stamp, both blue
// bars of the list, the button's green icon, the link's red box.
void KeptWidgetsTest::facesThroughSave()
{
    QFETCH(QStringList, command);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString saved = scratch(tag + QStringLiteral("-faces.pdf"));
    QVERIFY(savedThrough(command, kFixture, saved));
    const QString dir = scratch(tag + QStringLiteral("-pixels"));
    QDir().mkpath(dir);
    const QImage page = renderWithPdftoppm(saved, 1, 72, dir);
    QVERIFY(!page.isNull());
    QVERIFY2(pixelsNear(page, QRect(55, 705, 140, 30), qRgb(255, 0, 0)) > 3000, "signature stamp");
    QVERIFY2(pixelsNear(page, QRect(55, 525, 140, 12), qRgb(0, 0, 255)) > 1000, "first chosen entry");
    QVERIFY2(pixelsNear(page, QRect(55, 563, 140, 12), qRgb(0, 0, 255)) > 1000, "second chosen entry");
    QVERIFY2(pixelsNear(page, QRect(252, 522, 36, 36), qRgb(0, 255, 0)) > 1000, "button icon");
    // The one-point box of a link without /Border, along its bottom edge.
    QVERIFY2(pixelsNear(page, QRect(52, 399, 96, 3), qRgb(255, 0, 0)) > 50, "link border");
}

void KeptWidgetsTest::unlistedStayUnlisted()
{
    const QString saved = scratch(QStringLiteral("unlisted.pdf"));
    QVERIFY(savedThrough({"save"}, kUnlisted, saved));
    const QpdfObjects q(saved);
    QVERIFY(!q.catalog().contains("/AcroForm"));
    const QList<QJsonObject> annots = firstPageAnnots(q);
    QCOMPARE(annots.size(), 1);
    QCOMPARE(annots.first().value("/F").toInt(), 768);
    QVERIFY(q.dict(annots.first().value("/AP")).contains("/N"));
}

// Edits: a field's value (saved with its new value and a face that shows
// it, its other entries as read), a link's border, a note's text (its rich
// text goes, no date is added).
void KeptWidgetsTest::editsReplaceWhatTheyChanged()
{
    OpenedDocument o(kFixture);
    QCOMPARE(o.result, 0);
    DocPage* page = o.document.page(0);
    QVERIFY(page && page->model().loaded);
    int edited = 0;
    for (PdfShape& s : page->model().shapes) {
        if (!s.interactive)
            continue;
        if (s.props->name == QLatin1String("name")) {
            s.props->value = QStringLiteral("Bob");
            ++edited;
        } else if (s.props->kind == pdf_field_prop_t::KindLink && !s.props->actions.isEmpty()
                   && s.props->actions.first().kind == QLatin1String("GoToR")) {
            s.props->linkBorderWidth = 3;
            s.props->borderColor = QColor(Qt::blue);
            ++edited;
        } else if (!s.isContent && s.props->caption == QLatin1String("old words")) {
            s.props->caption = QStringLiteral("new words");
            ++edited;
        }
    }
    QCOMPARE(edited, 3);

    const QString saved = scratch(QStringLiteral("edited.pdf"));
    QFile::remove(saved);
    const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);
    const QpdfObjects q(saved);

    const QJsonObject name = annotNamed(q, "name");
    QCOMPARE(qpdfText(name.value("/V")), QStringLiteral("Bob"));
    QVERIFY2(normalFace(q, name, saved).contains("(Bob)"), normalFace(q, name, saved).constData());
    QCOMPARE(qpdfText(name.value("/TU")), QStringLiteral("Your name"));
    QVERIFY(!name.contains("/DV"));

    const QJsonObject remote = annotNamed(q, "GoToR");
    QCOMPARE(q.resolve(remote.value("/Border")).toArray().at(2).toInt(), 3);
    QCOMPARE(q.dict(remote.value("/A")).value("/NewWindow").toBool(), true);

    bool noteFound = false;
    for (const QJsonObject& a : firstPageAnnots(q))
        if (a.value("/Subtype") == QStringLiteral("/Text")) {
            noteFound = true;
            QCOMPARE(qpdfText(a.value("/Contents")), QStringLiteral("new words"));
            QVERIFY(!a.contains("/RC"));
            QVERIFY(!a.contains("/CreationDate"));
        }
    QVERIFY(noteFound);
}

QTEST_MAIN(KeptWidgetsTest)
#include "tst_kept_widgets.moc"
