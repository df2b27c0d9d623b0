// What the object editors change reaches the saved file, and nothing else
// does: a form field edited in its properties dialog (checked with qpdf
// against the same document saved without the edit, and drawn by
// pdftoppm), actions added to a link and to a bookmark through the action
// editor (they come back from the saved file in their order), a bookmark
// made with Add Bookmark (in qpdf's outline with its title, colour and
// style), a radio group's tool tip (saved on the group and shown again
// after reopening), the entries of a combo and a list box with their export
// values (in the saved /Opt), and fields whose values the dialog cannot
// show, which come out of an opened-and-closed dialog byte for byte as they
// went in.

#include "BookmarksDialogProp.h"
#include "DocPage.h"
#include "Document.h"
#include "EditActionForm.h"
#include "FormDialogProp.h"
#include "MainWindow.h"
#include "QBookmarksTree.h"
#include "QtColorComboBox.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "ui_BookmarksDialogProp.h"
#include "ui_EditActionForm.h"
#include "ui_FormDialogProp.h"

#include "hang_bound.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

namespace {

QString data(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/interactive/") + name;
}

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject qpdfJson(const QString& path, const QString& key)
{
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=") + key, path});
    return QJsonDocument::fromJson(r.out).object();
}

// The dictionary of object `ref` ("5 0 R") as qpdf reads it.
QJsonObject objectDict(const QString& path, const QString& ref)
{
    const QJsonArray qpdf = qpdfJson(path, QStringLiteral("qpdf")).value(QStringLiteral("qpdf")).toArray();
    return qpdf.at(1).toObject().value(QStringLiteral("obj:") + ref).toObject().value(QStringLiteral("value")).toObject();
}

// The bytes of object `number` as written, "N 0 obj" to "endobj".
QByteArray objectBytes(const QByteArray& file, int number)
{
    const QByteArray head = "\n" + QByteArray::number(number) + " 0 obj";
    const qsizetype start = file.indexOf(head);
    const qsizetype end = start < 0 ? -1 : file.indexOf("endobj", start);
    return end < 0 ? QByteArray() : file.mid(start, end - start);
}

// One action as the tests compare it: trigger, kind and target.
QString describe(const pdf_action_t& a)
{
    QString target;
    if (a.kind == QLatin1String("GoTo"))
        target = QStringLiteral("page %1 left %2 top %3 zoom %4").arg(a.page).arg(a.left).arg(a.top).arg(a.zoom);
    else if (a.kind == QLatin1String("URI"))
        target = a.uri;
    else if (a.kind == QLatin1String("Launch"))
        target = a.file;
    return a.trigger + QLatin1Char(' ') + a.kind + QLatin1Char(' ') + target;
}

QStringList describe(const QVector<pdf_action_t>& actions)
{
    QStringList out;
    for (const pdf_action_t& a : actions)
        out << describe(a);
    return out;
}

// The object of that kind on the first page whose record satisfies `match`.
PdfShape* firstPageObject(MainWindow& w, const std::function<bool(const pdf_field_prop_t&)>& match)
{
    DocPage* page = w.document()->page(0);
    if (!page)
        return nullptr;
    for (PdfShape& s : page->model().shapes)
        if (s.interactive && match(*s.props))
            return &s;
    return nullptr;
}

PdfShape* fieldNamed(MainWindow& w, const QString& name)
{
    return firstPageObject(w, [&](const pdf_field_prop_t& p) { return p.kind != 0 && p.name == name; });
}

// Runs the properties dialog on the object's record as the page does and
// gives the object the record the dialog hands back.
void editProperties(PdfShape& object, const std::function<void(FormDialogProp&)>& change)
{
    FormDialogProp dialog;
    dialog.setProperties(*object.props);
    change(dialog);
    dialog.ui->pushButton_close->click();
    object.props = dialog.properties();
}

void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Adds an action on "Mouse Up" through the action editor, which `fill`
// fills in before OK. Works on both properties dialogs.
template <class Dialog>
void addAction(Dialog& dialog, const char* kind, const std::function<void(EditActionForm&)>& fill)
{
    dialog.runActionEditor = [fill](EditActionForm& editor) {
        fill(editor);
        editor.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    };
    dialog.ui->comboBox_trigger->setCurrentIndex(0);
    for (int i = 0; i < dialog.ui->comboBox_action->count(); ++i)
        if (ActionTree::kindForEntry(i) == QLatin1String(kind))
            dialog.ui->comboBox_action->setCurrentIndex(i);
    dialog.ui->pushButton_addAction->click();
}

const auto typeUri = [](EditActionForm& e) { type(e.ui->lineEdit, QStringLiteral("https://example.org/added?q=1")); };
const auto goToPage2 = [](EditActionForm& e) {
    e.ui->spinBox_pageNo->setValue(2);
    e.ui->spinBox_left->setValue(36);
    e.ui->spinBox_top->setValue(100);
    e.ui->spinBox_zoom->setValue(150);
};

// The page region of a PDF rectangle (points, origin at the bottom left)
// in a 72 dpi rendering of a page `height` points high.
QRect renderedRect(const QRectF& pdf, double height)
{
    return QRect(int(pdf.left()), int(height - pdf.bottom()), int(pdf.width()), int(pdf.height()));
}

QImage render(const QString& pdf, const QString& stem)
{
    const Run r = run(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                       QStringLiteral("-png"), pdf, stem});
    return r.exitCode == 0 ? QImage(stem + QStringLiteral(".png")) : QImage();
}

using Edit = std::function<void(FormDialogProp&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestObjectEditorsSaved : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    std::unique_ptr<MainWindow> openFile(const QString& path)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        file_settings_t file = w->fileSettings();
        file.protect = false;
        file.user_pw.clear();
        file.owner_pw.clear();
        w->setFileSettings(file);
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

    // form.pdf saved as it opens, for comparison with an edited save.
    QString baseline()
    {
        const QString path = scratch(QStringLiteral("form-base.pdf"));
        auto w = openFile(data(QStringLiteral("form.pdf")));
        return w && saveAs(*w, path) ? path : QString();
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    // A text field's name, maximum length and font size and a check box's
    // export value changed in the dialog: the saved form differs from the
    // unedited save in those values only, and the field is drawn anew.
    void fieldPropertiesReachTheFile()
    {
        const QString base = baseline();
        QVERIFY(!base.isEmpty());
        auto w = openFile(data(QStringLiteral("form.pdf")));
        QVERIFY(w);
        PdfShape* name = fieldNamed(*w, QStringLiteral("name"));
        PdfShape* agree = fieldNamed(*w, QStringLiteral("agree"));
        QVERIFY(name && agree);
        QCOMPARE(name->props->maxLength, 20);
        QCOMPARE(name->props->fontSize, 12);
        editProperties(*name, [](FormDialogProp& d) {
            type(d.ui->lineEdit_name, QStringLiteral("fullname"));
            d.ui->spinBox_maxchar->setValue(40);
            d.ui->spinBox_fontsize->setValue(18);
        });
        editProperties(*agree, [](FormDialogProp& d) { type(d.ui->lineEdit_checkbox_export, QStringLiteral("Agreed")); });
        const QString edited = scratch(QStringLiteral("form-edited.pdf"));
        QVERIFY(saveAs(*w, edited));

        // The form as qpdf lists it: the unedited save with the four new values.
        QJsonArray expected = qpdfJson(base, QStringLiteral("acroform")).value(QStringLiteral("acroform")).toObject()
                                  .value(QStringLiteral("fields")).toArray();
        QVERIFY(expected.size() >= 6);
        QString nameRef;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QJsonObject f = expected[i].toObject();
            if (f.value(QStringLiteral("fullname")) == QStringLiteral("name")) {
                nameRef = f.value(QStringLiteral("object")).toString();
                f[QStringLiteral("fullname")] = QStringLiteral("fullname");
                f[QStringLiteral("partialname")] = QStringLiteral("fullname");
            } else if (f.value(QStringLiteral("fullname")) == QStringLiteral("agree")) {
                QCOMPARE(f.value(QStringLiteral("value")).toString(), QStringLiteral("/Yes"));
                // The on state is the field's value; the file gave it no
                // default value, and the save makes none.
                QVERIFY(f.value(QStringLiteral("defaultvalue")).isNull());
                f[QStringLiteral("value")] = QStringLiteral("/Agreed");
                QJsonObject annotation = f.value(QStringLiteral("annotation")).toObject();
                annotation[QStringLiteral("appearancestate")] = QStringLiteral("/Agreed");
                f[QStringLiteral("annotation")] = annotation;
            }
            expected[i] = f;
        }
        QVERIFY(!nameRef.isEmpty());
        const QJsonArray fields = qpdfJson(edited, QStringLiteral("acroform")).value(QStringLiteral("acroform"))
                                      .toObject().value(QStringLiteral("fields")).toArray();
        // References compared as references: an edited check box takes faces
        // drawn from its record where the unedited save wrote the file's own,
        // so the objects after it are numbered differently.
        const auto unnumbered = [](QJsonArray list) {
            const auto blank = [](QJsonObject& o, const QString& key) {
                if (o.value(key).isString())
                    o[key] = QStringLiteral("ref");
            };
            for (qsizetype i = 0; i < list.size(); ++i) {
                QJsonObject f = list[i].toObject();
                blank(f, QStringLiteral("object"));
                blank(f, QStringLiteral("parent"));
                QJsonObject annotation = f.value(QStringLiteral("annotation")).toObject();
                blank(annotation, QStringLiteral("object"));
                f[QStringLiteral("annotation")] = annotation;
                list[i] = f;
            }
            return list;
        };
        QCOMPARE(QJsonDocument(unnumbered(fields)).toJson(), QJsonDocument(unnumbered(expected)).toJson());

        // The text field's dictionary: the new length and size, the rest as it was.
        QJsonObject before = objectDict(base, nameRef);
        const QJsonObject after = objectDict(edited, nameRef);
        QCOMPARE(after.value(QStringLiteral("/MaxLen")).toInt(), 40);
        const QString da = after.value(QStringLiteral("/DA")).toString();
        QVERIFY2(da.contains(QStringLiteral(" 18 Tf ")), qPrintable(da));
        QVERIFY(before.value(QStringLiteral("/DA")).toString().contains(QStringLiteral(" 12 Tf ")));
        before[QStringLiteral("/T")] = after.value(QStringLiteral("/T"));
        before[QStringLiteral("/MaxLen")] = 40;
        before[QStringLiteral("/DA")] = da;
        // Edited, the field gets a face showing its new look (it was read
        // without one, and the unedited save keeps none).
        QVERIFY(after.value(QStringLiteral("/AP")).toObject().contains(QStringLiteral("/N")));
        before[QStringLiteral("/AP")] = after.value(QStringLiteral("/AP"));
        QCOMPARE(QJsonDocument(after).toJson(), QJsonDocument(before).toJson());

        // pdftoppm draws the text field with its new size: its area changes.
        const QImage was = render(base, scratch(QStringLiteral("form-base")));
        const QImage now = render(edited, scratch(QStringLiteral("form-edited")));
        QVERIFY(!was.isNull() && !now.isNull());
        QCOMPARE(now.size(), was.size());
        const QRect field = renderedRect(QRectF(50, 700, 200, 20), 792);
        QVERIFY(was.copy(field) != now.copy(field));
    }

    // A URI and a GoTo action added through the editor to a link (in its
    // properties dialog) and to a new bookmark come back from the saved file
    // with their triggers and targets, in their order.
    void addedActionsComeBack()
    {
        auto w = openFile(data(QStringLiteral("form.pdf")));
        QVERIFY(w);
        PdfShape* link = firstPageObject(*w, [](const pdf_field_prop_t& p) {
            return p.kind == pdf_field_prop_t::KindLink && !p.actions.isEmpty()
                   && p.actions[0].kind == QLatin1String("URI");
        });
        QVERIFY(link);
        editProperties(*link, [](FormDialogProp& d) {
            addAction(d, "URI", typeUri);
            addAction(d, "GoTo", goToPage2);
        });
        const QStringList linkActions = describe(link->props->actions);
        QCOMPARE(linkActions, (QStringList{"A URI https://example.org/", "A URI https://example.org/added?q=1",
                                           "A GoTo page 2 left 36 top 100 zoom 150"}));
        const QRectF linkRect = link->props->rect;

        w->bookmarksTree()->clearSelection();
        w->setRunDialog([](QDialog* d) {
            auto* dialog = qobject_cast<BookmarksDialogProp*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            type(dialog->ui->lineEdit, QStringLiteral("Actions"));
            addAction(*dialog, "URI", typeUri);
            addAction(*dialog, "GoTo", goToPage2);
            dialog->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
            return dialog->result();
        });
        w->bookmarksTree()->addBookmarkAction()->trigger();
        QCOMPARE(w->bookmarksTree()->topLevelItemCount(), 1);
        const QStringList bookmarkActions = describe(
            w->bookmarksTree()->topLevelItem(0)->data(0, Qt::UserRole).value<pdf_bookmarks>().actions);
        QCOMPARE(bookmarkActions, (QStringList{"A GoTo page 1 left 0 top 0 zoom 0",
                                               "A URI https://example.org/added?q=1",
                                               "A GoTo page 2 left 36 top 100 zoom 150"}));

        const QString saved = scratch(QStringLiteral("actions.pdf"));
        QVERIFY(saveAs(*w, saved));
        auto again = openFile(saved);
        QVERIFY(again);
        PdfShape* reloaded = firstPageObject(*again, [&](const pdf_field_prop_t& p) {
            return p.kind == pdf_field_prop_t::KindLink && qAbs(p.rect.top() - linkRect.top()) < 1
                   && qAbs(p.rect.left() - linkRect.left()) < 1;
        });
        QVERIFY(reloaded);
        QCOMPARE(describe(reloaded->props->actions), linkActions);
        QCOMPARE(again->bookmarksTree()->topLevelItemCount(), 1);
        const pdf_bookmarks b = again->bookmarksTree()->topLevelItem(0)->data(0, Qt::UserRole).value<pdf_bookmarks>();
        QCOMPARE(b.title, QStringLiteral("Actions"));
        QCOMPARE(describe(b.actions), bookmarkActions);
    }

    // Add Bookmark under a loaded entry: qpdf finds it in the saved outline
    // with the title, colour and style chosen in the dialog.
    void addedBookmarkInTheOutline()
    {
        auto w = openFile(data(QStringLiteral("outline.pdf")));
        QVERIFY(w);
        QTreeWidgetItem* chapter2 = w->bookmarksTree()->topLevelItem(1);
        QVERIFY(chapter2);
        QCOMPARE(chapter2->text(0), QStringLiteral("Chapter 2"));
        w->bookmarksTree()->clearSelection();
        chapter2->setSelected(true);
        w->setRunDialog([](QDialog* d) {
            auto* dialog = qobject_cast<BookmarksDialogProp*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            type(dialog->ui->lineEdit, QStringLiteral("Summary"));
            dialog->ui->comboBox->setCurrentIndex(3);
            dialog->colorBox()->setCurrentColor(QColor(255, 0, 0));
            emit static_cast<QComboBox*>(dialog->colorBox())->activated(dialog->colorBox()->currentIndex());
            dialog->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
            return dialog->result();
        });
        w->bookmarksTree()->addBookmarkAction()->trigger();
        QVERIFY(w->isModified());
        QCOMPARE(chapter2->childCount(), 1);

        const QString saved = scratch(QStringLiteral("outline-added.pdf"));
        QVERIFY(saveAs(*w, saved));
        const QJsonArray top = qpdfJson(saved, QStringLiteral("outlines")).value(QStringLiteral("outlines")).toArray();
        QCOMPARE(top.size(), 3);
        const QJsonObject parent = top.at(1).toObject();
        QCOMPARE(parent.value(QStringLiteral("title")).toString(), QStringLiteral("Chapter 2"));
        const QJsonArray kids = parent.value(QStringLiteral("kids")).toArray();
        QCOMPARE(kids.size(), 1);
        const QJsonObject added = kids.at(0).toObject();
        QCOMPARE(added.value(QStringLiteral("title")).toString(), QStringLiteral("Summary"));
        QCOMPARE(added.value(QStringLiteral("destpageposfrom1")).toInt(), 1);
        const QJsonObject dict = objectDict(saved, added.value(QStringLiteral("object")).toString());
        QCOMPARE(dict.value(QStringLiteral("/F")).toInt(), 3);
        const QJsonArray colour = dict.value(QStringLiteral("/C")).toArray();
        QCOMPARE(colour.size(), 3);
        QCOMPARE(colour.at(0).toDouble(), 1.0);
        QCOMPARE(colour.at(1).toDouble(), 0.0);
        QCOMPARE(colour.at(2).toDouble(), 0.0);
    }

    // Opening the dialog on fields whose values it has no control for and
    // closing it changes nothing: the saved fields are byte for byte those
    // of the same document saved without the dialog.
    // A tool tip given to a radio button in the dialog is its group's: it
    // is saved on the group's field (the kids' parent in qpdf's list), and
    // the dialog shows it again on each kid of the reopened file.
    void radioGroupToolTipComesBack()
    {
        auto w = openFile(data(QStringLiteral("form.pdf")));
        QVERIFY(w);
        PdfShape* radio = fieldNamed(*w, QStringLiteral("colour"));
        QVERIFY(radio);
        QVERIFY(radio->props->tooltip.isEmpty());
        editProperties(*radio, [](FormDialogProp& d) { type(d.ui->lineEdit_tooltip, QStringLiteral("Pick one")); });
        const QString saved = scratch(QStringLiteral("form-radio-tip.pdf"));
        QVERIFY(saveAs(*w, saved));

        int kids = 0;
        const QJsonArray fields = qpdfJson(saved, QStringLiteral("acroform")).value(QStringLiteral("acroform"))
                                      .toObject().value(QStringLiteral("fields")).toArray();
        for (const QJsonValue& v : fields) {
            const QJsonObject f = v.toObject();
            if (f.value(QStringLiteral("fullname")).toString() != QStringLiteral("colour"))
                continue;
            ++kids;
            const QJsonObject group = objectDict(saved, f.value(QStringLiteral("parent")).toString());
            QCOMPARE(group.value(QStringLiteral("/TU")).toString(), QStringLiteral("u:Pick one"));
        }
        QCOMPARE(kids, 2);

        w = openFile(saved);
        QVERIFY(w);
        int shown = 0;
        for (PdfShape& s : w->document()->page(0)->model().shapes) {
            if (!s.interactive || s.props->kind != pdf_field_prop_t::KindRadioButton)
                continue;
            FormDialogProp dialog;
            dialog.setProperties(*s.props);
            QCOMPARE(dialog.ui->lineEdit_tooltip->text(), QStringLiteral("Pick one"));
            ++shown;
        }
        QCOMPARE(shown, 2);
    }

    // Entries of a combo box (size: s Small, l Large) and a list box
    // (fruit: Apple, Banana, Cherry) edited in the dialog with the first
    // entry selected: an export value typed with a new item's text, before
    // or after it, goes with the entry Add makes; typed alone it is the
    // selected entry's. An entry added with the export box empty has no
    // export value of its own, whatever the entry chosen before has. The
    // saved /Opt, as qpdf reads it, says so; /V is the chosen entry's value
    // and /I its index.
    void entryExportValuesReachTheFile_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("opt");   // "export=item" per entry
        QTest::addColumn<QString>("value");      // /V
        QTest::addColumn<int>("index");          // /I
        const Edit exportFirst = [](FormDialogProp& d) {
            type(d.ui->lineEdit_listbox_export, QStringLiteral("D"));
            type(d.ui->lineEdit_listbox, QStringLiteral("Date"));
            d.ui->pushButton_ListBox_AddItem->click();
        };
        const Edit itemFirst = [](FormDialogProp& d) {
            type(d.ui->lineEdit_listbox, QStringLiteral("Date"));
            type(d.ui->lineEdit_listbox_export, QStringLiteral("D"));
            d.ui->pushButton_ListBox_AddItem->click();
        };
        const Edit exportAlone = [](FormDialogProp& d) { type(d.ui->lineEdit_listbox_export, QStringLiteral("D")); };
        const Edit itemAlone = [](FormDialogProp& d) {
            type(d.ui->lineEdit_listbox, QStringLiteral("Date"));
            d.ui->pushButton_ListBox_AddItem->click();
        };
        // Every entry deleted, three added with the export box left empty,
        // the second chosen.
        const Edit printings = [](FormDialogProp& d) {
            QListWidget* list = d.ui->listWidget_listbox;
            while (list->count() > 0) {
                list->setCurrentRow(0);
                d.ui->pushButton_ListBox_DeleteItem->click();
            }
            for (const char* item : {"First printing", "Second printing", "Third printing"}) {
                type(d.ui->lineEdit_listbox, QString::fromLatin1(item));
                QVERIFY(d.ui->lineEdit_listbox_export->text().isEmpty());
                d.ui->pushButton_ListBox_AddItem->click();
            }
            list->setCurrentRow(1);
            emit list->itemClicked(list->item(1));
        };
        const QStringList printed{"First printing=First printing", "Second printing=Second printing",
                                  "Third printing=Third printing"};
        QTest::newRow("combo: export, then item")
            << "size" << exportFirst << QStringList{"s=Small", "l=Large", "D=Date"} << "D" << 2;
        QTest::newRow("combo: item, then export")
            << "size" << itemFirst << QStringList{"s=Small", "l=Large", "D=Date"} << "D" << 2;
        QTest::newRow("combo: export alone") << "size" << exportAlone << QStringList{"D=Small", "l=Large"} << "D" << 0;
        QTest::newRow("combo: entries added with no export value")
            << "size" << printings << printed << "Second printing" << 1;
        QTest::newRow("list: export, then item")
            << "fruit" << exportFirst << QStringList{"Apple=Apple", "Banana=Banana", "Cherry=Cherry", "D=Date"} << "D"
            << 3;
        QTest::newRow("list: item, then export")
            << "fruit" << itemFirst << QStringList{"Apple=Apple", "Banana=Banana", "Cherry=Cherry", "D=Date"} << "D"
            << 3;
        QTest::newRow("list: export alone")
            << "fruit" << exportAlone << QStringList{"D=Apple", "Banana=Banana", "Cherry=Cherry"} << "D" << 0;
        QTest::newRow("list: item alone after a chosen entry")
            << "fruit" << itemAlone << QStringList{"Apple=Apple", "Banana=Banana", "Cherry=Cherry", "Date=Date"}
            << "Date" << 3;
        QTest::newRow("list: entries added with no export value")
            << "fruit" << printings << printed << "Second printing" << 1;
    }
    void entryExportValuesReachTheFile()
    {
        QFETCH(QString, field);
        QFETCH(Edit, edit);
        QFETCH(QStringList, opt);
        QFETCH(QString, value);
        QFETCH(int, index);
        auto w = openFile(data(QStringLiteral("form.pdf")));
        QVERIFY(w);
        PdfShape* box = fieldNamed(*w, field);
        QVERIFY(box);
        editProperties(*box, [&](FormDialogProp& d) {
            QListWidget* list = d.ui->listWidget_listbox;
            list->setCurrentRow(0);
            emit list->itemClicked(list->item(0));
            edit(d);
        });
        const QString saved = scratch(QStringLiteral("form-entries.pdf"));
        QVERIFY(saveAs(*w, saved));

        QString ref;
        const QJsonArray fields = qpdfJson(saved, QStringLiteral("acroform")).value(QStringLiteral("acroform"))
                                      .toObject().value(QStringLiteral("fields")).toArray();
        for (const QJsonValue& f : fields) {
            if (f.toObject().value(QStringLiteral("fullname")).toString() == field)
                ref = f.toObject().value(QStringLiteral("object")).toString();
        }
        QVERIFY(!ref.isEmpty());
        // qpdf writes text strings as "u:text"; an entry is a string (its
        // own export value) or an [export item] pair.
        const auto text = [](const QJsonValue& v) { return v.toString().mid(2); };
        QStringList entries;
        const QJsonObject dict = objectDict(saved, ref);
        const QJsonArray written = dict.value(QStringLiteral("/Opt")).toArray();
        for (const QJsonValue& e : written) {
            entries << (e.isArray() ? text(e.toArray().at(0)) + QLatin1Char('=') + text(e.toArray().at(1))
                                    : text(e) + QLatin1Char('=') + text(e));
        }
        QCOMPARE(entries, opt);
        QCOMPARE(text(dict.value(QStringLiteral("/V"))), value);
        QCOMPARE(dict.value(QStringLiteral("/I")).toArray(), QJsonArray{index});
    }

    // Choice fields whose value (/V) names the chosen entry without an index
    // (/I): the window shows that entry, or the value itself when no entry
    // holds it, and a save keeps /V and makes no /I.
    void valueWithoutIndexKeepsItsEntry_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("value");   // /V
        QTest::addColumn<int>("index");       // the entry shown, -1 for none
        QTest::newRow("combo, entry by its text") << "pick" << "b" << "b" << 1;
        QTest::newRow("combo, entry by its export value") << "pairs" << "two" << "2" << 1;
        QTest::newRow("editable combo, a value no entry holds") << "typed" << "zz" << "zz" << -1;
        QTest::newRow("list") << "listed" << "z" << "z" << 2;
    }
    void valueWithoutIndexKeepsItsEntry()
    {
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QString, value);
        QFETCH(int, index);
        auto w = openFile(data(QStringLiteral("choice-values.pdf")));
        QVERIFY(w);
        const PdfShape* box = fieldNamed(*w, field);
        QVERIFY(box);
        QCOMPARE(box->props->value, shown);
        if (index >= 0)
            QCOMPARE(box->props->selectedIndex, index);
        const QString saved = scratch(QStringLiteral("choice-values-") + field + QStringLiteral(".pdf"));
        QVERIFY(saveAs(*w, saved));

        QString ref;
        const QJsonArray fields = qpdfJson(saved, QStringLiteral("acroform")).value(QStringLiteral("acroform"))
                                      .toObject().value(QStringLiteral("fields")).toArray();
        for (const QJsonValue& f : fields) {
            if (f.toObject().value(QStringLiteral("fullname")).toString() == field)
                ref = f.toObject().value(QStringLiteral("object")).toString();
        }
        QVERIFY(!ref.isEmpty());
        const QJsonObject dict = objectDict(saved, ref);
        QCOMPARE(dict.value(QStringLiteral("/V")).toString().mid(2), value);
        // The file gave no /I: a save with no edit makes none.
        QVERIFY(!dict.contains(QStringLiteral("/I")));
    }

    void unshownValuesSavedAsLoaded()
    {
        const QString plain = scratch(QStringLiteral("odd-plain.pdf"));
        {
            auto w = openFile(data(QStringLiteral("form-odd.pdf")));
            QVERIFY(w);
            QVERIFY(saveAs(*w, plain));
        }
        auto w = openFile(data(QStringLiteral("form-odd.pdf")));
        QVERIFY(w);
        struct Loaded {
            const char* name;
            int borderWidth, alignment, fontSize, maxLength, fieldFlags;
        };
        const Loaded loaded[] = {{"wide", 5, 7, 200, 200, 0x100004},
                                 {"long", 0, 2, 1500, 40000, 0x400000},
                                 {"comb", 1, 0, 10, 0, 0x1C00000},
                                 {"push", 5, 0, 300, 0, 0x10000}};
        for (const Loaded& l : loaded) {
            PdfShape* field = fieldNamed(*w, QLatin1String(l.name));
            QVERIFY2(field, l.name);
            const pdf_field_prop_t& p = *field->props;
            QCOMPARE(p.borderWidth, l.borderWidth);
            QCOMPARE(p.alignment, l.alignment);
            QCOMPARE(p.fontSize, l.fontSize);
            QCOMPARE(p.maxLength, l.maxLength);
            QCOMPARE(p.fieldFlags, l.fieldFlags);
            // Every tab shown, as a user looking around would.
            editProperties(*field, [](FormDialogProp& d) {
                for (int tab = 0; tab < d.ui->tabWidget->count(); ++tab)
                    d.ui->tabWidget->setCurrentIndex(tab);
            });
        }
        const QString closed = scratch(QStringLiteral("odd-closed.pdf"));
        QVERIFY(saveAs(*w, closed));

        const QByteArray a = bytesOf(plain);
        const QByteArray b = bytesOf(closed);
        const QJsonArray fields = qpdfJson(plain, QStringLiteral("acroform")).value(QStringLiteral("acroform"))
                                      .toObject().value(QStringLiteral("fields")).toArray();
        QCOMPARE(fields.size(), 4);
        for (const QJsonValue& f : fields) {
            const QString ref = f.toObject().value(QStringLiteral("object")).toString();
            const int number = ref.section(QLatin1Char(' '), 0, 0).toInt();
            const QByteArray field = objectBytes(a, number);
            QVERIFY2(!field.isEmpty(), qPrintable(ref));
            QCOMPARE(objectBytes(b, number), field);
        }
    }
};

QTEST_MAIN(TestObjectEditorsSaved)
#include "tst_object_editors_saved.moc"
