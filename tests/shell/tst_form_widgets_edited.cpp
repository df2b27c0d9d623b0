// Edits made in the properties dialog, as the page runs it, reach what the
// user meant:
// - a field shown on two pages (shared-fields.pdf: the text field "txt" and
//   the check box "agree", one widget on each page) is one field: a value
//   and a flag set on either widget show on both at once, one undo takes
//   them back on both, and the saved field (the widgets' parent) holds
//   them, as the reopened file does;
// - a push button with a face of its own (button-faces.pdf: "play" draws a
//   yellow box, a green triangle and "Play"; "photo" a picture) resized by
//   its corner handle takes its face along; its caption changed, it is
//   drawn from its record, in the window and, through pdftoppm, in the
//   saved file, at its new size; the button left alone keeps its face;
// - a hidden push button ("hidden", whose face the page keeps aside) given a
//   new caption is saved with a face drawn from its record; undo gives the
//   old face back, and the hidden button left alone keeps its own.

#include "DocPage.h"
#include "Document.h"
#include "FormDialogProp.h"
#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "qpdf_objects.h"
#include "render_compare.h"
#include "ui_FormDialogProp.h"

#include "hang_bound.h"

#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QString data(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/interactive/") + name;
}

QString scratch(const QString& name)
{
    const QString dir = QStringLiteral(QUILL_TEST_TMP "/form-widgets-edited");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// The index on `page` of the field object named `name`, -1 for none.
int fieldIndex(DocPage* page, const QString& name)
{
    const QList<PdfShape>& shapes = page->model().shapes;
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i].interactive && shapes[i].isContent && shapes[i].props->name == name)
            return i;
    return -1;
}

const pdf_field_prop_t& record(DocPage* page, const QString& name)
{
    static const pdf_field_prop_t none;
    const int i = fieldIndex(page, name);
    return i < 0 ? none : *page->model().shapes[i].props;
}

void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void mouse(QWidget& w, QEvent::Type type, const QPoint& at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void drag(QWidget& w, const QPoint& from, const QPoint& to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

// Pixels of `image` inside `area` that `match` picks, and their bounds.
struct Ink {
    int count = 0;
    QRect bounds;
};
Ink inkIn(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& match)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Ink ink;
    const QRect inside = area.intersected(rgb.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (match(rgb.pixelColor(x, y))) {
                ++ink.count;
                ink.bounds = ink.bounds.united(QRect(x, y, 1, 1));
            }
    return ink;
}
bool dark(const QColor& c)
{
    return c.lightness() < 110;
}
bool green(const QColor& c)
{
    return c.green() > 100 && c.red() < 80 && c.blue() < 80;
}
bool yellow(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 80;
}

// The content of the normal appearance of the widget named `name` in the
// saved file `pdf`, null when it has none.
QByteArray savedFace(const QString& pdf, const QString& name)
{
    const QpdfObjects q(pdf);
    for (const QJsonObject& d : q.dictionaries()) {
        if (d.value("/T").toString() != QStringLiteral("u:") + name)
            continue;
        const QString ref = q.dict(d.value("/AP")).value("/N").toString();
        if (ref.isEmpty())
            return QByteArray();
        return run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + ref.section(QLatin1Char(' '), 0, 0),
                                           QStringLiteral("--filtered-stream-data"), pdf})
            .out;
    }
    return QByteArray();
}

// A text field and a check box of the fixture, by name.
enum class Edited { TextValueAndFlag, CheckBoxOff };

} // namespace

Q_DECLARE_METATYPE(Edited)

class TestFormWidgetsEdited : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    std::unique_ptr<MainWindow> openFile(const QString& path)
    {
        // The program folder holds the standard fonts that faces draw text in.
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_PROGRAM_DIR), QString(), &credentials);
        w->openPdfFile(path);
        if (!QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }

    static bool saveAs(MainWindow& w, const QString& path)
    {
        QFile::remove(path);
        w.setSaveAsPrompt([path](const QString&, const QString&, QString* filter) {
            *filter = QStringLiteral("PDF Files (*.pdf)");
            return path;
        });
        return w.saveDocumentAs() && QFile::exists(path);
    }

    // Runs the properties dialog on the object at `index` of `page` as the
    // page does, `change` playing the user.
    static void editInDialog(MainWindow& w, DocPage* page, int index, const std::function<void(FormDialogProp&)>& change)
    {
        w.setRunDialog([change](QDialog* d) {
            if (auto* dialog = qobject_cast<FormDialogProp*>(d)) {
                change(*dialog);
                dialog->ui->pushButton_close->click();
            }
            return int(QDialog::Accepted);
        });
        page->setCurrentShape(index);
        page->showFormProperties();
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void fieldEditedOnEitherWidget_data()
    {
        QTest::addColumn<Edited>("edit");
        QTest::addColumn<int>("page");  // the page whose widget is edited, from 0
        QTest::newRow("text field, second page") << Edited::TextValueAndFlag << 1;
        QTest::newRow("text field, first page") << Edited::TextValueAndFlag << 0;
        QTest::newRow("check box, second page") << Edited::CheckBoxOff << 1;
    }
    void fieldEditedOnEitherWidget()
    {
        QFETCH(Edited, edit);
        QFETCH(int, page);
        const bool text = edit == Edited::TextValueAndFlag;
        const QString name = text ? QStringLiteral("txt") : QStringLiteral("agree");
        // What the field holds as the edit leaves it, on every widget.
        const auto edited = [&](const pdf_field_prop_t& p) {
            return text ? p.value == QLatin1String("Bob") && (p.fieldFlags & pdf_field_prop_t::FlagMultiline)
                        : !p.checked;
        };
        const auto asLoaded = [&](const pdf_field_prop_t& p) {
            return text ? p.value == QLatin1String("Grace") && !(p.fieldFlags & pdf_field_prop_t::FlagMultiline)
                        : p.checked;
        };

        auto w = openFile(data(QStringLiteral("shared-fields.pdf")));
        QVERIFY(w);
        Document* doc = w->document();
        QCOMPARE(doc->pageCount(), 2);
        DocPage* pages[2] = {doc->page(0), doc->page(1)};
        for (DocPage* p : pages)
            QVERIFY(asLoaded(record(p, name)));
        // The text field's widgets in the window at zoom 1 (page units).
        const QRect widgets[2] = {QRect(50, 72, 200, 20), QRect(300, 372, 200, 20)};
        QImage before[2];
        for (int i = 0; i < 2; ++i)
            before[i] = doc->pageImageAtZoom(i, 1.0).copy(widgets[i]);

        editInDialog(*w, pages[page], fieldIndex(pages[page], name), [&](FormDialogProp& d) {
            if (text) {
                d.ui->plainTextEdit_textfield->setPlainText(QStringLiteral("Bob"));
                d.ui->checkBox_MultipleLineText->click();
            } else {
                d.ui->checkBox_Check_Def->click();
            }
        });
        for (DocPage* p : pages)
            QVERIFY2(edited(record(p, name)), qPrintable(QStringLiteral("page %1").arg(p->pageIndex() + 1)));
        if (text) {
            // Both widgets draw the new value, alike.
            const QImage first = doc->pageImageAtZoom(0, 1.0).copy(widgets[0]);
            const QImage second = doc->pageImageAtZoom(1, 1.0).copy(widgets[1]);
            QVERIFY(first != before[0]);
            QVERIFY(second != before[1]);
            QCOMPARE(first, second);
        }

        // One undo takes the edit back on both pages; redo brings it again.
        doc->undo();
        for (DocPage* p : pages)
            QVERIFY(asLoaded(record(p, name)));
        QVERIFY(!doc->canUndo());
        doc->redo();
        for (DocPage* p : pages)
            QVERIFY(edited(record(p, name)));

        const QString saved = scratch(QStringLiteral("shared-%1-%2.pdf").arg(name).arg(page));
        QVERIFY(saveAs(*w, saved));
        const QpdfObjects q(saved);
        QJsonObject field;
        for (auto it = q.objects.begin(); it != q.objects.end(); ++it) {
            const QJsonObject o = it.value().toObject().value("value").toObject();
            if (o.value("/T") == QJsonValue(QStringLiteral("u:") + name))
                field = o;
        }
        QCOMPARE(q.resolve(field.value("/Kids")).toArray().size(), 2);
        if (text) {
            QCOMPARE(field.value("/V").toString(), QStringLiteral("u:Bob"));
            QVERIFY(field.value("/Ff").toInt() & pdf_field_prop_t::FlagMultiline);
        } else {
            QCOMPARE(field.value("/V").toString(), QStringLiteral("/Off"));
        }

        auto again = openFile(saved);
        QVERIFY(again);
        for (int i = 0; i < 2; ++i)
            QVERIFY2(edited(record(again->document()->page(i), name)), qPrintable(QStringLiteral("reopened, page %1").arg(i + 1)));
    }

    void facedButtonEdited_data()
    {
        QTest::addColumn<bool>("captionFirst");
        QTest::addColumn<bool>("captionChanged");
        QTest::newRow("caption, then size") << true << true;
        QTest::newRow("size, then caption") << false << true;
        QTest::newRow("size alone") << false << false;
    }
    void facedButtonEdited()
    {
        QFETCH(bool, captionFirst);
        QFETCH(bool, captionChanged);
        const QString original = data(QStringLiteral("button-faces.pdf"));
        auto w = openFile(original);
        QVERIFY(w);
        Document* doc = w->document();
        doc->setMouseMoveTime(0);
        // Widget pixels are page units.
        doc->setZoom(1.0);
        DocPage* page = doc->page(0);
        const int play = fieldIndex(page, QStringLiteral("play"));
        QVERIFY(play >= 0);
        QVERIFY(page->model().shapes[play].annotKey >= 0);
        const QImage windowBefore = doc->pageImageAtZoom(0, 1.0);
        // The buttons in page units (y down): "play" grows from 160 x 100
        // to 190 x 160; "photo" stays.
        const QRect oldRect(40, 40, 160, 100), newRect(40, 40, 190, 160), photo(240, 40, 100, 100);
        QVERIFY(inkIn(windowBefore, oldRect, green).count > 0);

        const auto changeCaption = [&] {
            editInDialog(*w, page, fieldIndex(page, QStringLiteral("play")),
                         [](FormDialogProp& d) { type(d.ui->lineEdit_label, QStringLiteral("Submit")); });
        };
        // The bottom-right handle, 3 units inside the corner.
        const auto resize = [&] { drag(*page, QPoint(197, 137), QPoint(227, 197)); };
        if (captionFirst)
            changeCaption();
        resize();
        if (captionChanged && !captionFirst)
            changeCaption();
        const PdfShape button = page->model().shapes[fieldIndex(page, QStringLiteral("play"))];
        QCOMPARE(button.unzoomedRect.toRect(), newRect);
        QCOMPARE(button.annotKey >= 0, !captionChanged);

        const QString saved = scratch(QStringLiteral("faces-%1-%2.pdf").arg(captionFirst).arg(captionChanged));
        QVERIFY(saveAs(*w, saved));
        const QImage popplerBefore = renderWithPdftoppm(original, 1, 72, scratch(QString()));
        QVERIFY(!popplerBefore.isNull());
        const QString renderDir = scratch(QStringLiteral("saved-%1-%2").arg(captionFirst).arg(captionChanged));
        QDir().mkpath(renderDir);
        const QList<QPair<QString, QImage>> shown{
            {QStringLiteral("window"), doc->pageImageAtZoom(0, 1.0)},
            {QStringLiteral("pdftoppm"), renderWithPdftoppm(saved, 1, 72, renderDir)},
        };
        for (const auto& [who, image] : shown) {
            QVERIFY2(!image.isNull(), qPrintable(who));
            if (captionChanged) {
                // The face went: the caption alone, centred in the new box.
                QVERIFY2(inkIn(image, newRect, green).count == 0, qPrintable(who));
                const Ink caption = inkIn(image, newRect, dark);
                QVERIFY2(caption.count > 0, qPrintable(who));
                const QPoint centre = caption.bounds.center() - newRect.center();
                QVERIFY2(qAbs(centre.x()) <= 5 && qAbs(centre.y()) <= 5,
                         qPrintable(QStringLiteral("%1: caption off the centre by %2, %3")
                                        .arg(who).arg(centre.x()).arg(centre.y())));
            } else {
                // The face stretched with the button: its box reaches the new
                // corner, its triangle stays on the left.
                QVERIFY2(inkIn(image, QRect(205, 145, 15, 45), yellow).count > 300, qPrintable(who));
                QVERIFY2(inkIn(image, QRect(40, 40, 80, 160), green).count > 0, qPrintable(who));
            }
            // The button left alone keeps its face.
            const QImage& reference = who == QLatin1String("window") ? windowBefore : popplerBefore;
            const PixelDifference d = compareGray(reference.copy(photo), image.copy(photo));
            QVERIFY2(d.compared && d.mean <= 3.0, qPrintable(QStringLiteral("%1: photo differs by %2").arg(who).arg(d.mean)));
        }
    }

    void hiddenButtonEdited()
    {
        auto w = openFile(data(QStringLiteral("button-faces.pdf")));
        QVERIFY(w);
        Document* doc = w->document();
        DocPage* page = doc->page(0);
        QVERIFY(record(page, QStringLiteral("hidden")).keptFace);
        QVERIFY(record(page, QStringLiteral("noview")).keptFace);

        editInDialog(*w, page, fieldIndex(page, QStringLiteral("hidden")),
                     [](FormDialogProp& d) { type(d.ui->lineEdit_label, QStringLiteral("Shown")); });
        QCOMPARE(record(page, QStringLiteral("hidden")).caption, QStringLiteral("Shown"));
        QVERIFY(!record(page, QStringLiteral("hidden")).keptFace);
        const QString saved = scratch(QStringLiteral("hidden-edited.pdf"));
        QVERIFY(saveAs(*w, saved));
        // The edited button's face shows its new caption; the other keeps
        // its red square, which has no text.
        const QByteArray edited = savedFace(saved, QStringLiteral("hidden"));
        QVERIFY2(edited.contains("(Shown) Tj"), edited);
        const QByteArray kept = savedFace(saved, QStringLiteral("noview"));
        QVERIFY2(!kept.isEmpty() && !kept.contains("Tj"), kept);

        doc->undo();
        QCOMPARE(record(page, QStringLiteral("hidden")).caption, QStringLiteral("Hidden"));
        QVERIFY(record(page, QStringLiteral("hidden")).keptFace);
    }
};

QTEST_MAIN(TestFormWidgetsEdited)
#include "tst_form_widgets_edited.moc"
