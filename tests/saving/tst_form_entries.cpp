// A form's own dictionary and its fields' entries as the file gave them,
// through a save and a page operation (fixtures:
// tests/data/interactive/make_form_entries.py): /NeedAppearances kept, so
// that other readers still show a field's value over its stale face; /DR
// whole (its /XObject, /ColorSpace, /ExtGState beside the fonts); a form
// without fields kept with its entries; no value nor default a field did not
// have; a field merged with its one widget keeping its /DA as read; kids
// under a named parent leaving what they inherit on the parent. A note two
// pages list, edited on one of them, is saved edited there and as read on
// the other, and the window draws the edited note with its face.

#include "../document/FakeNoteWindow.h"
#include "DocPage.h"
#include "Document.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "PagePaint.h"
#include "inspect_save.h"
#include "qpdf_objects.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QJsonArray>
#include <QtTest>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(QUILL_TEST_DATA "/interactive/") + QLatin1String(name);
}

QString scratch(const QString& name)
{
    return scratchIn(QStringLiteral("form-entries"), name);
}

QString savedName(const char* stem)
{
    return scratch(QStringLiteral("%1-%2.pdf")
                       .arg(QLatin1String(stem), QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-')));
}

QJsonArray pageKids(const QpdfObjects& q)
{
    return q.resolve(q.dict(q.catalog().value("/Pages")).value("/Kids")).toArray();
}

// The field the form lists, or a kid of one, whose /T is `name` (its
// reference).
QString fieldNamed(const QpdfObjects& q, const QString& name)
{
    QJsonArray todo = q.resolve(q.dict(q.catalog().value("/AcroForm")).value("/Fields")).toArray();
    for (qsizetype i = 0; i < todo.size() && i < 100; ++i) {
        const QJsonObject f = q.dict(todo.at(i));
        if (qpdfText(f.value("/T")) == name)
            return todo.at(i).toString();
        for (const QJsonValue& kid : q.resolve(f.value("/Kids")).toArray())
            todo.append(kid);
    }
    return QString();
}

// Pixels of `area` (PDF points, y up, on a 792-point page drawn at 72 dpi)
// that are strongly red, and that are dark.
QPair<int, int> redAndDark(const QImage& page, const QRect& area)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    int red = 0, dark = 0;
    for (int y = 792 - area.bottom(); y < 792 - area.top(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
            dark += qRed(p) + qGreen(p) + qBlue(p) < 300;
        }
    return {red, dark};
}

void pageCommands()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("save") << QStringList{"save"};
    QTest::newRow("delete page 2") << QStringList{"pages-edit", "--delete", "2"};
}

// The page's text note: its index among the page's objects, -1 for none.
int noteOn(const DocPage* page)
{
    const QList<PdfShape>& shapes = page->model().shapes;
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i].type == PdfShape::Popup && shapes[i].props->subtype == QLatin1String("Text"))
            return i;
    return -1;
}

// Yellow and dark pixels inside the note's box [100 600 130 630] of a page
// painted at one pixel a point.
QPair<int, int> yellowAndDark(const QImage& painted)
{
    const QImage rgb = painted.convertToFormat(QImage::Format_RGB32);
    int yellow = 0, dark = 0;
    for (int y = 792 - 630 + 1; y < 792 - 600 - 1; ++y)
        for (int x = 101; x < 129; ++x) {
            const QRgb p = rgb.pixel(x, y);
            yellow += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80;
            dark += qRed(p) + qGreen(p) + qBlue(p) < 200;
        }
    return {yellow, dark};
}

} // namespace

class TestFormEntries : public QObject {
    Q_OBJECT
private slots:
    // The form's own entries as read: /NeedAppearances, /DA and /DR whole;
    // other readers make the stale field's face anew from its value, as
    // they did on the file as read (no red of the stale face shows, its
    // value's text does).
    void formDictionary_data() { pageCommands(); }
    void formDictionary()
    {
        QFETCH(QStringList, command);
        const QString saved = savedName("form");
        QVERIFY(savedThrough(command, fixture("form-entries.pdf"), saved));
        const QpdfObjects q(saved);
        const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
        QCOMPARE(form.value("/NeedAppearances").toBool(), true);
        QCOMPARE(qpdfText(form.value("/DA")), QStringLiteral("/Helv 0 Tf 0 g"));
        const QJsonObject resources = q.dict(form.value("/DR"));
        QVERIFY(q.dict(resources.value("/Font")).contains("/Helv"));
        QVERIFY(q.dict(resources.value("/Font")).contains("/Cour"));
        QCOMPARE(q.dict(q.dict(resources.value("/XObject")).value("/Logo")).value("/Subtype").toString(),
                 QStringLiteral("/Form"));
        QCOMPARE(q.resolve(q.dict(resources.value("/ColorSpace")).value("/Spot")).toArray().at(0).toString(),
                 QStringLiteral("/Separation"));
        QCOMPARE(q.dict(q.dict(resources.value("/ExtGState")).value("/Half")).value("/CA").toDouble(), 0.5);
        QCOMPARE(q.resolve(form.value("/Fields")).toArray().size(), 4);

        const QString scratchDir = scratch(QString());
        const QRect stale(50, 700, 250, 30);
        const QPair<int, int> before = redAndDark(renderWithPdftoppm(fixture("form-entries.pdf"), 1, 72, scratchDir),
                                                  stale);
        const QPair<int, int> after = redAndDark(renderWithPdftoppm(saved, 1, 72, scratchDir), stale);
        QCOMPARE(before.first, 0);
        QVERIFY(before.second > 0);
        QCOMPARE(after.first, 0);
        QVERIFY2(qAbs(after.second - before.second) <= before.second / 10,
                 qPrintable(QStringLiteral("dark pixels %1, as read %2").arg(after.second).arg(before.second)));
    }

    // A form with no field left is the form still, with its entries.
    void emptyForm_data() { pageCommands(); }
    void emptyForm()
    {
        QFETCH(QStringList, command);
        const QString saved = savedName("empty-form");
        QVERIFY(savedThrough(command, fixture("empty-form.pdf"), saved));
        const QpdfObjects q(saved);
        const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
        QVERIFY(!form.isEmpty());
        QVERIFY(form.value("/Fields").isArray() || q.resolve(form.value("/Fields")).isArray());
        QVERIFY(q.resolve(form.value("/Fields")).toArray().isEmpty());
        QCOMPARE(qpdfText(form.value("/DA")), QStringLiteral("/Helv 0 Tf 0 g"));
        QCOMPARE(form.value("/NeedAppearances").toBool(), true);
        QVERIFY(q.dict(q.dict(form.value("/DR")).value("/Font")).contains("/Helv"));
    }

    // Values as read: no /V nor /DV made up; the merged field keeps its
    // /DA; the kids of "addr" hold only their own entries.
    void fieldEntries_data() { pageCommands(); }
    void fieldEntries()
    {
        QFETCH(QStringList, command);
        const QString saved = savedName("fields");
        QVERIFY(savedThrough(command, fixture("form-entries.pdf"), saved));
        const QpdfObjects q(saved);

        const QJsonObject blank = q.dict(fieldNamed(q, "blank"));
        QVERIFY(!blank.isEmpty());
        QVERIFY2(!blank.contains("/V") && !blank.contains("/DV"), qPrintable(blank.keys().join(' ')));
        QVERIFY(!q.dict(fieldNamed(q, "stale")).contains("/DV"));

        const QJsonObject merged = q.dict(fieldNamed(q, "merged"));
        QCOMPARE(qpdfText(merged.value("/DA")), QStringLiteral("/Cour 12 Tf 1 0 0 rg"));
        QCOMPARE(qpdfText(merged.value("/V")), QStringLiteral("hello"));
        QVERIFY(!merged.contains("/DV"));
        // The merged field is the widget the page lists.
        const QJsonArray annots = q.resolve(q.dict(pageKids(q).at(0)).value("/Annots")).toArray();
        QVERIFY(annots.contains(fieldNamed(q, "merged")));

        const QJsonObject addr = q.dict(fieldNamed(q, "addr"));
        QCOMPARE(addr.value("/FT").toString(), QStringLiteral("/Tx"));
        QCOMPARE(qpdfText(addr.value("/V")), QStringLiteral("home"));
        for (const char* kid : {"street", "city"}) {
            const QString ref = fieldNamed(q, kid);
            const QJsonObject k = q.dict(ref);
            QVERIFY2(!k.isEmpty(), kid);
            QCOMPARE(k.value("/Parent").toString(), fieldNamed(q, "addr"));
            for (const char* key : {"/FT", "/Ff", "/V", "/DV"})
                QVERIFY2(!k.contains(key), qPrintable(QStringLiteral("%1 has %2").arg(kid, key)));
        }
    }

    // A note both pages list, edited in its window on one page: that page's
    // copy is saved with the edit, the other keeps the text as read; the
    // edited note is drawn with its face (the yellow of its icon), not a
    // black square.
    void sharedNoteEdited_data()
    {
        QTest::addColumn<int>("edited");     // page index of the edit
        QTest::addColumn<int>("operation");  // 0 none, 1 move the edited page first, 2 turn page 1
        QTest::newRow("second page") << 1 << 0;
        QTest::newRow("first page") << 0 << 0;
        QTest::newRow("second page moved first") << 1 << 1;
        QTest::newRow("second page, first turned") << 1 << 2;
    }
    void sharedNoteEdited()
    {
        QFETCH(int, edited);
        QFETCH(int, operation);
        FakeWindows windows;
        OpenedDocument o(fixture("shared-note.pdf"));
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(edited);
        QVERIFY(page && page->model().loaded);
        const int note = noteOn(page);
        QVERIFY(note >= 0);
        page->setZoom(1.0, false);
        PagePaintSettings paint;
        const QPair<int, int> shown = yellowAndDark(renderPageAtZoom(page->model(), 1.0, paint));
        QVERIFY2(shown.first > 300 && shown.second > 20,
                 qPrintable(QStringLiteral("as read: %1 yellow, %2 dark").arg(shown.first).arg(shown.second)));

        page->openNotePopup(note);
        QCOMPARE(g_made.size(), 1);
        QCOMPARE(g_made.first()->text, QStringLiteral("old words"));
        g_made.first()->text = QStringLiteral("new words");
        o.document.applyNoteEditors();
        QCOMPARE(page->model().shapes[note].props->caption, QStringLiteral("new words"));
        const QPair<int, int> edit = yellowAndDark(renderPageAtZoom(page->model(), 1.0, paint));
        QVERIFY2(edit.first > shown.first * 9 / 10 && edit.second < shown.second * 2,
                 qPrintable(QStringLiteral("edited: %1 yellow, %2 dark").arg(edit.first).arg(edit.second)));

        int editedPage = edited;
        if (operation == 1) {
            QCOMPARE(o.document.movePageRange(edited + 1, edited + 1, edited == 0 ? 2 : 1), 0);
            editedPage = edited == 0 ? 1 : 0;
        } else if (operation == 2) {
            o.document.rotatePages(0, 0, 0);
        }

        const QString saved = savedName("shared-note");
        QFile::remove(saved);
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);
        const QpdfObjects q(saved);
        const QJsonArray kids = pageKids(q);
        QCOMPARE(kids.size(), 2);
        QStringList notes, texts;
        for (const QJsonValue& kid : kids) {
            const QJsonArray annots = q.resolve(q.dict(kid).value("/Annots")).toArray();
            QString found;
            for (const QJsonValue& a : annots)
                if (q.dict(a).value("/Subtype").toString() == QLatin1String("/Text"))
                    found = a.toString();
            QVERIFY(!found.isEmpty());
            notes << found;
            texts << qpdfText(q.dict(found).value("/Contents"));
        }
        QVERIFY(notes.at(0) != notes.at(1));
        QCOMPARE(texts.at(editedPage), QStringLiteral("new words"));
        QCOMPARE(texts.at(1 - editedPage), QStringLiteral("old words"));
        // Each copy keeps the face it came with.
        for (const QString& n : std::as_const(notes))
            QVERIFY(!q.dict(q.dict(n).value("/AP")).value("/N").toString().isEmpty());
    }
};

QTEST_MAIN(TestFormEntries)
#include "tst_form_entries.moc"
