// A form's state as the page shows it and as a save draws it, and the form
// dictionary as read (fixtures: tests/data/interactive/make_form_state.py):
// check boxes and radio buttons show their mark when on and none when off,
// a combo box its value, a list box its entries with the chosen one on a
// band, on the page this program paints, in the faces a save draws (read
// back by pdftoppm), and again after the record changes; a Text note
// without colour or face is drawn and saved without a colour; a save adds
// no /DA nor /DR to a form that had none and needs none, and the fonts it
// adds take names the file's /DR does not use.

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
    return scratchIn(QStringLiteral("form-state"), name);
}

// A rectangle of PDF points (y up, on a 792-point page) as pixels of the
// page drawn at 72 dpi, `inset` pixels in from each side.
QRect pixels(const QRect& points, int inset)
{
    return QRect(points.left() + inset, 792 - points.top() - points.height() + inset, points.width() - 2 * inset,
                 points.height() - 2 * inset);
}

// The rows of the band behind a list's chosen entry inside `area`: the
// first and last row holding its colour, (-1, -1) for none.
QPair<int, int> bandRows(const QImage& page, const QRect& area)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    int first = -1, last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int band = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            band += nearRgb(rgb.pixel(x, y), qRgb(153, 193, 218), 8) ? 1 : 0;
        if (band > area.width() / 2) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

int shapeNamed(const DocPage* page, const QString& name)
{
    const QList<PdfShape>& shapes = page->model().shapes;
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i].interactive && shapes[i].props->name == name)
            return i;
    return -1;
}

// The page's field boxes (PDF points) and whether each shows ink: a mark, a
// value, entries.
void fieldRows()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("ink");
    QTest::newRow("check box on") << QRect(50, 700, 20, 20) << true;
    QTest::newRow("check box off") << QRect(50, 670, 20, 20) << false;
    QTest::newRow("check box on, its own face") << QRect(50, 640, 20, 20) << true;
    QTest::newRow("radio button off") << QRect(50, 610, 20, 20) << false;
    QTest::newRow("radio button on") << QRect(50, 580, 20, 20) << true;
    QTest::newRow("combo box") << QRect(50, 540, 150, 20) << true;
    QTest::newRow("list box") << QRect(50, 460, 150, 60) << true;
}

} // namespace

class TestFormState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_folder = scratch(QStringLiteral("render"));
        QDir().mkpath(m_folder);
        m_saved = scratch(QStringLiteral("form-state-saved.pdf"));
        QVERIFY(savedThrough({QStringLiteral("save")}, fixture("form-state.pdf"), m_saved));
        m_ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), fixture("form-state.pdf"), 1, 72, m_folder);
        m_theirs = renderWithPdftoppm(fixture("form-state.pdf"), 1, 72, m_folder);
        m_savedFaces = renderWithPdftoppm(m_saved, 1, 72, m_folder + QStringLiteral("/.."));
        QVERIFY(!m_ours.isNull() && !m_theirs.isNull() && !m_savedFaces.isNull());
    }

    // The page this program paints shows each field's state as pdftoppm
    // shows the file, and so does the save to pdftoppm (its faces drawn
    // for the boxes without one, the choices left to the reader as read).
    void stateDrawn_data() { fieldRows(); }
    void stateDrawn()
    {
        QFETCH(QRect, box);
        QFETCH(bool, ink);
        const QRect inside = pixels(box, 3);
        QCOMPARE(darkPixels(m_theirs, inside) > 0, ink);
        QVERIFY2((darkPixels(m_ours, inside) > 0) == ink, qPrintable(QString::number(darkPixels(m_ours, inside))));
        QVERIFY2((darkPixels(m_savedFaces, inside) > 0) == ink,
                 qPrintable(QString::number(darkPixels(m_savedFaces, inside))));
        if (box.height() == 60) {
            // The second of three entries (Green) is chosen: its band lies
            // one line (12 points and a sixth) below the top border.
            const QPair<int, int> rows = bandRows(m_ours, inside);
            QVERIFY2(rows.first >= 272 + 13 && rows.first <= 272 + 16 && rows.second - rows.first >= 11,
                     qPrintable(QStringLiteral("band rows %1 to %2").arg(rows.first).arg(rows.second)));
        }
    }

    // The page follows the record: a box turned off loses its mark, a list
    // given another entry moves its band.
    void stateFollowsRecord()
    {
        OpenedDocument o(fixture("form-state.pdf"));
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        page->setZoom(1.0, false);
        const int ticked = shapeNamed(page, QStringLiteral("ticked"));
        const int colour = shapeNamed(page, QStringLiteral("colour"));
        QVERIFY(ticked >= 0 && colour >= 0);
        PagePaintSettings paint;
        const QRect tickedBox = pixels(QRect(50, 700, 20, 20), 3);
        const QRect listBox = pixels(QRect(50, 460, 150, 60), 3);
        QImage before = renderPageAtZoom(page->model(), 1.0, paint);
        QVERIFY(darkPixels(before, tickedBox) > 0);
        const int bandBefore = bandRows(before, listBox).first;

        page->model().shapes[ticked].props->checked = false;
        pdf_field_prop_t& list = *page->model().shapes[colour].props;
        list.selectedIndex = 2;
        list.exportValue = list.value = QStringLiteral("Blue");
        const QImage after = renderPageAtZoom(page->model(), 1.0, paint);
        QCOMPARE(darkPixels(after, tickedBox), 0);
        const int bandAfter = bandRows(after, listBox).first;
        QVERIFY2(bandAfter >= bandBefore + 12 && bandAfter <= bandBefore + 16,
                 qPrintable(QStringLiteral("band from row %1 to %2").arg(bandBefore).arg(bandAfter)));

        // The faces the save draws for the changed fields show the new
        // state to pdftoppm.
        const QString saved = scratch(QStringLiteral("changed.pdf"));
        QFile::remove(saved);
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));
        const QString folder = scratch(QStringLiteral("changed"));
        QDir().mkpath(folder);
        const QImage theirs = renderWithPdftoppm(saved, 1, 72, folder);
        QCOMPARE(darkPixels(theirs, tickedBox), 0);
        const int bandSaved = bandRows(theirs, listBox).first;
        QVERIFY2(std::abs(bandSaved - bandAfter) <= 1,
                 qPrintable(QStringLiteral("saved band at row %1, drawn at %2").arg(bandSaved).arg(bandAfter)));
    }

    // A Text note without /C nor a face is drawn (its icon, yellow), is
    // one of the page's notes, and is saved without a colour.
    void noteWithoutColour()
    {
        OpenedDocument o(fixture("form-state.pdf"));
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        page->setZoom(1.0, false);
        int note = -1;
        const QList<PdfShape>& shapes = page->model().shapes;
        for (int i = 0; i < shapes.size(); ++i)
            if (shapes[i].type == PdfShape::Popup && shapes[i].props->subtype == QLatin1String("Text"))
                note = i;
        QVERIFY(note >= 0);
        QVERIFY(shapes[note].rect.width() >= 19 && shapes[note].rect.height() >= 19);
        const QImage painted = renderPageAtZoom(page->model(), 1.0, PagePaintSettings());
        const QImage rgb = painted.convertToFormat(QImage::Format_RGB32);
        int yellow = 0;
        for (int y = 792 - 720; y < 792 - 700; ++y)
            for (int x = 300; x < 320; ++x) {
                const QRgb p = rgb.pixel(x, y);
                yellow += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80;
            }
        QVERIFY2(yellow > 150, qPrintable(QString::number(yellow)));

        const QString saved = scratch(QStringLiteral("note-saved.pdf"));
        QVERIFY(savedThrough({QStringLiteral("save")}, fixture("form-state.pdf"), saved));
        const QpdfObjects q(saved);
        int notes = 0;
        for (const QJsonObject& d : q.dictionaries())
            if (d.value("/Subtype").toString() == QLatin1String("/Text")) {
                ++notes;
                QVERIFY2(!d.contains("/C"), "a colour the note did not have");
            }
        QCOMPARE(notes, 1);
    }

    // The form dictionary as read: none of /DA, /DR where the file had
    // none, unless a face the save draws needs a font, then that font only;
    // the fonts the save adds take names the file's /DR does not use.
    void formDictionary_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typed");   // a new value for the field "typed", none for no edit
        QTest::addColumn<QStringList>("fonts");   // /DR /Font's names and base fonts, sorted
        QTest::addColumn<QString>("da");
        QTest::newRow("no /DA nor /DR, no face drawn")
            << QStringLiteral("bare-form.pdf") << QString() << QStringList() << QString();
        QTest::newRow("no /DA nor /DR, check faces drawn")
            << QStringLiteral("form-state.pdf") << QString() << QStringList{"/ZaDb /ZapfDingbats"} << QString();
        QTest::newRow("names the file uses")
            << QStringLiteral("dr-clash.pdf") << QStringLiteral("new words")
            << QStringList{"/Helvetica /Courier", "/Helvetica1 /Helvetica", "/ZaDb /Helvetica-Bold",
                           "/ZaDb1 /ZapfDingbats"}
            << QStringLiteral("/Helvetica 12 Tf 0 g");
    }
    void formDictionary()
    {
        QFETCH(QString, file);
        QFETCH(QString, typed);
        QFETCH(QStringList, fonts);
        QFETCH(QString, da);
        const QString saved = scratch(QStringLiteral("dictionary-") + file);
        if (typed.isEmpty()) {
            QVERIFY(savedThrough({QStringLiteral("save")}, fixture(file.toLatin1().constData()), saved));
        } else {
            OpenedDocument o(fixture(file.toLatin1().constData()));
            QCOMPARE(o.result, 0);
            DocPage* page = o.document.page(0);
            QVERIFY(page && page->model().loaded);
            const int field = shapeNamed(page, QStringLiteral("typed"));
            QVERIFY(field >= 0);
            page->model().shapes[field].props->value = typed;
            QFile::remove(saved);
            const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
            QVERIFY2(r.saved, qPrintable(r.error));
        }
        const QpdfObjects q(saved);
        const QJsonObject form = q.dict(q.catalog().value("/AcroForm"));
        QVERIFY(form.contains("/Fields"));
        QCOMPARE(qpdfText(form.value("/DA")), da);
        const QJsonObject resources = q.dict(form.value("/DR"));
        QCOMPARE(form.contains("/DR"), !fonts.isEmpty());
        QVERIFY2(!resources.contains("/Encoding"), "an encoding list the form did not have");
        const QJsonObject fontDict = q.dict(resources.value("/Font"));
        QStringList named;
        for (auto it = fontDict.begin(); it != fontDict.end(); ++it)
            named << it.key() + QLatin1Char(' ') + q.dict(it.value()).value("/BaseFont").toString();
        named.sort();
        QCOMPARE(named, fonts);
        if (file == QLatin1String("dr-clash.pdf")) {
            // The field kept with the file's face shows in the file's font
            // (Courier) to pdftoppm as before the save.
            const QString folder = scratch(QStringLiteral("clash"));
            QDir().mkpath(folder);
            const QImage before = renderWithPdftoppm(fixture("dr-clash.pdf"), 1, 72, folder);
            const QImage after = renderWithPdftoppm(saved, 1, 72, folder + QStringLiteral("/.."));
            const QRect field = pixels(QRect(50, 700, 250, 30), 1);
            QVERIFY(darkPixels(before, field) > 0);
            QCOMPARE(compareGray(before.copy(field), after.copy(field)).p99, 0);
            // The box the save drew a face for shows its mark.
            QVERIFY(darkPixels(after, pixels(QRect(50, 650, 20, 20), 3)) > 0);
            // The faces the save drew name its own fonts.
            for (const QJsonObject& d : q.dictionaries()) {
                const QString t = qpdfText(d.value("/T"));
                if (t != QLatin1String("typed") && t != QLatin1String("plain"))
                    continue;
                QJsonValue normal = q.dict(d.value("/AP")).value("/N");
                if (t == QLatin1String("plain"))
                    normal = q.dict(normal).value("/On");
                const QJsonObject faceFonts =
                    q.dict(q.dict(q.dict(normal).value("/Resources")).value("/Font"));
                QVERIFY2(faceFonts.contains(t == QLatin1String("typed") ? "/Helvetica1" : "/ZaDb1"), qPrintable(t));
            }
        }
    }

private:
    QString m_folder;
    QString m_saved;
    QImage m_ours, m_theirs, m_savedFaces;
};

QTEST_MAIN(TestFormState)
#include "tst_form_state.moc"
