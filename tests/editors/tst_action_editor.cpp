// The action editor: each control writes exactly its field on OK, Cancel
// writes nothing, and values the user did not touch come back as they went
// in (field lists, SubmitForm flags, numbers a box cannot show, addresses).

#include "EditActionForm.h"
#include "GoToView.h"
#include "RecordDiff.h"
#include "ui_EditActionForm.h"

#include <QPushButton>
#include <QtTest>

#include <functional>

using Change = std::function<void(EditActionForm&)>;
// Test data columns store values through Qt's meta-type system, so this alias must be declared
// before addColumn and QFETCH can use it. The macro specializes a Qt template and therefore stands
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Change)

namespace {

// Page, position, zoom and index all get different values, so a control that writes to the wrong
// member, or a dialog that resets one, shows up in the comparison.
pdf_action_t action(const QString& kind)
{
    pdf_action_t a;
    a.index = 3;
    a.kind = kind;
    a.trigger = QStringLiteral("A");
    a.page = 2;
    a.left = 10;
    a.top = 20;
    a.zoom = 100;
    return a;
}

// Takes the action by value, so the caller's record stays as it was. Both flag members are
// overwritten as well: leaving the arguments out sets them to 0 rather than keeping the old flags.
pdf_action_t withFields(pdf_action_t a, const QVector<QString>& fields, int resetFlags = 0, int submitFlags = 0)
{
    a.fields = fields;
    a.resetFlags = resetFlags;
    a.submitFlags = submitFlags;
    return a;
}

// Selecting everything first makes the first key replace the old text. Key events take the path of
// real typing, including the textEdited signal that setText() does not emit. An empty text sends
// no keys and so leaves the old content in place.
void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks the real button, so the dialog's own accept or reject handling runs without exec(). The
// box must contain the requested button, as button() returns null otherwise.
void press(EditActionForm& dialog, QDialogButtonBox::StandardButton which)
{
    dialog.ui->buttonBox->button(which)->click();
}

// The order matters: rows address list items by position, so item(0) is a, item(1) is b and
// item(2) is c.
const QVector<QString> offered = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

} // namespace

// Each test slot runs once for every row that the slot of the same name ending in _data adds. A
// test builds a new dialog per row, so no state passes from one row to the next.
class ActionEditor : public QObject {
    Q_OBJECT
private slots:
    void pageOfKind_data();
    void pageOfKind();
    void eachControlWritesItsField_data();
    void eachControlWritesItsField();
    void untouchedValuesKept_data();
    void untouchedValuesKept();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
};

// Page is the index in the stacked widget. Launch shares a page with URI, and Hide shares one with
// ResetForm, so the kind rather than the page must decide which member is written.
void ActionEditor::pageOfKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<QSize>("size");
    QTest::newRow("JavaScript") << "JavaScript" << 0 << QSize(530, 380);
    QTest::newRow("GoTo") << "GoTo" << 1 << QSize(440, 330);
    QTest::newRow("Launch") << "Launch" << 2 << QSize(440, 240);
    QTest::newRow("URI") << "URI" << 2 << QSize(440, 240);
    QTest::newRow("Hide") << "Hide" << 3 << QSize(465, 470);
    QTest::newRow("ResetForm") << "ResetForm" << 3 << QSize(465, 470);
    QTest::newRow("SubmitForm") << "SubmitForm" << 4 << QSize(585, 400);
    // A kind the dialog does not edit (a named action) keeps the form's page
    // and size.
    QTest::newRow("Named") << "Named" << 1 << QSize(401, 279);
}

void ActionEditor::pageOfKind()
{
    QFETCH(QString, kind);
    QFETCH(int, page);
    QFETCH(QSize, size);
    EditActionForm dialog;
    dialog.setAction(action(kind));
    QCOMPARE(dialog.ui->stackedWidget->currentIndex(), page);
    QCOMPARE(dialog.size(), size);
    // Minimum and maximum both equal the size, which means the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
    // The dialog is never shown, so isVisible() would be false for every child. isHidden() reports
    // only whether the button itself was hidden, which is expected for ResetForm alone.
    QCOMPARE(dialog.ui->radioButton_hide->isHidden(), kind == QLatin1String("ResetForm"));
}

void ActionEditor::eachControlWritesItsField_data()
{
    QTest::addColumn<pdf_action_t>("before");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<pdf_action_t>("after");

    // Builds the expected record from a copy of before, so a row spells out only the members that
    // should change. The changed list is given separately and must agree with what expect does.
    auto row = [](const char* name, const pdf_action_t& before, Change change, const QStringList& changed,
                  std::function<void(pdf_action_t&)> expect) {
        pdf_action_t after = before;
        expect(after);
        QTest::newRow(name) << before << change << changed << after;
    };
    row("script", action("JavaScript"),
        [](EditActionForm& d) { d.ui->plainTextEdit_java->setPlainText("app.alert(1)"); }, {"script"},
        [](pdf_action_t& a) { a.script = "app.alert(1)"; });
    row("page", action("GoTo"), [](EditActionForm& d) { d.ui->spinBox_pageNo->setValue(7); }, {"page"},
        [](pdf_action_t& a) { a.page = 7; });
    row("left", action("GoTo"), [](EditActionForm& d) { d.ui->spinBox_left->setValue(72); }, {"left"},
        [](pdf_action_t& a) { a.left = 72; });
    row("top", action("GoTo"), [](EditActionForm& d) { d.ui->spinBox_top->setValue(300); }, {"top"},
        [](pdf_action_t& a) { a.top = 300; });
    row("zoom auto", action("GoTo"), [](EditActionForm& d) { d.ui->spinBox_zoom->setValue(0); }, {"zoom"},
        [](pdf_action_t& a) { a.zoom = 0; });
    row("launch file", action("Launch"), [](EditActionForm& d) { type(d.ui->lineEdit, "report.pdf"); }, {"file"},
        [](pdf_action_t& a) { a.file = "report.pdf"; });
    // An address is stored as typed: no trimming, no scheme added, never
    // opened by the editor.
    row("uri as typed", action("URI"), [](EditActionForm& d) { type(d.ui->lineEdit, " Example.ORG/a b "); }, {"uri"},
        [](pdf_action_t& a) { a.uri = " Example.ORG/a b "; });
    row("launch as typed", action("Launch"), [](EditActionForm& d) { type(d.ui->lineEdit, "rm -rf ~ ; x.exe"); },
        {"file"}, [](pdf_action_t& a) { a.file = "rm -rf ~ ; x.exe"; });
    // Starts with hide set to true, so that choosing the show button is a real change.
    pdf_action_t hiding = withFields(action("Hide"), {"a"});
    hiding.hide = true;
    row("hide to show", hiding, [](EditActionForm& d) { d.ui->radioButton_show->setChecked(true); }, {"hide"},
        [](pdf_action_t& a) { a.hide = false; });
    // Item 2 is c. The name a is already checked from the action, so both are stored, in the order
    // offered.
    row("hide fields", withFields(action("Hide"), {"a"}),
        [](EditActionForm& d) { d.ui->listWidget_forms->item(2)->setCheckState(Qt::Checked); }, {"fields"},
        [](pdf_action_t& a) { a.fields = {"a", "c"}; });
    // A reset action without names and with flags 0 starts with nothing checked, so checking b
    // stores just b. The submit rows below start from the opposite state.
    row("reset fields", action("ResetForm"),
        [](EditActionForm& d) { d.ui->listWidget_forms->item(1)->setCheckState(Qt::Checked); }, {"fields"},
        [](pdf_action_t& a) { a.fields = {"b"}; });
    // Selecting everything stores the three names explicitly and leaves resetFlags alone.
    row("reset select all", action("ResetForm"), [](EditActionForm& d) { d.ui->pushButton_select->click(); },
        {"fields"}, [](pdf_action_t& a) { a.fields = {"a", "b", "c"}; });
    row("submit format", action("SubmitForm"), [](EditActionForm& d) { d.ui->radioButton_xfdf->setChecked(true); },
        {"submitFlags"}, [](pdf_action_t& a) { a.submitFlags = 32; });
    // The submit address belongs in file, not in uri, although it is a web address.
    row("submit address", action("SubmitForm"),
        [](EditActionForm& d) { type(d.ui->lineEdit_method, "https://example.org/in"); }, {"file"},
        [](pdf_action_t& a) { a.file = "https://example.org/in"; });
    // An empty list submits every field and shows every name checked.
    row("submit fields", action("SubmitForm"),
        [](EditActionForm& d) { d.ui->listWidget_forms_2->item(0)->setCheckState(Qt::Unchecked); }, {"fields"},
        [](pdf_action_t& a) { a.fields = {"b", "c"}; });
    row("submit deselect all", withFields(action("SubmitForm"), {"b"}),
        [](EditActionForm& d) { d.ui->pushButton_deselect_2->click(); }, {"fields"},
        [](pdf_action_t& a) { a.fields = {}; });
    // This kind stays on page 1, the one GoTo uses, so its spin box can be changed. OK must still
    // write nothing, hence the empty list of changed members.
    row("unknown kind", action("Named"), [](EditActionForm& d) { d.ui->spinBox_pageNo->setValue(9); }, {},
        [](pdf_action_t&) {});
}

void ActionEditor::eachControlWritesItsField()
{
    QFETCH(pdf_action_t, before);
    QFETCH(Change, change);
    QFETCH(QStringList, changed);
    QFETCH(pdf_action_t, after);
    EditActionForm dialog;
    dialog.setFieldNames(offered);
    dialog.setAction(before);
    change(dialog);
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The first comparison proves that exactly the named members moved, the second that they hold
    // the expected values. Listing the names separately also catches a row whose expected record
    // was left unchanged by mistake.
    QCOMPARE(differingFields(before, dialog.action()), changed);
    QCOMPARE(differingFields(dialog.action(), after), QStringList());
}

// Most rows use the same record as before and after, with a change that does nothing. The others
// touch one control and expect the rest of the record to survive.
void ActionEditor::untouchedValuesKept_data()
{
    QTest::addColumn<QVector<QString>>("names");
    QTest::addColumn<pdf_action_t>("before");
    QTest::addColumn<Change>("change");
    QTest::addColumn<pdf_action_t>("after");
    const Change nothing = [](EditActionForm&) {};

    // ResetForm with the exclude flag and no names resets every field; it is
    // shown with every name checked and stays "every field" on OK.
    pdf_action_t resetAll = withFields(action("ResetForm"), {}, 1);
    QTest::newRow("reset all stays all") << offered << resetAll << nothing << resetAll;
    pdf_action_t submitAll = action("SubmitForm");
    QTest::newRow("submit all stays all") << offered << submitAll << nothing << submitAll;

    // Names the editor is not offered (an action edited from a bookmark is
    // offered none) stay in the action's list.
    const pdf_action_t hideTwo = withFields(action("Hide"), {"x", "y"});
    QTest::newRow("hide names not offered") << QVector<QString>() << hideTwo << nothing << hideTwo;
    // The stored order x, a must come back as it was, although a is offered and x is not.
    // Rebuilding the list with offered names first would give a, x and fail.
    const pdf_action_t resetTwo = withFields(action("ResetForm"), {"x", "a"});
    QTest::newRow("reset names partly offered") << offered << resetTwo << nothing << resetTwo;
    // Once a box changes, the list is rebuilt: checked offered names come first, then the extra
    // ones. Checking b therefore turns {a, gone} into {a, b, gone}.
    pdf_action_t added = withFields(action("ResetForm"), {"a", "gone"});
    pdf_action_t addedAfter = withFields(added, {"a", "b", "gone"});
    QTest::newRow("extra names kept on change")
        << offered << added << Change([](EditActionForm& d) { d.ui->listWidget_forms->item(1)->setCheckState(Qt::Checked); })
        << addedAfter;
    // The extra name is appended as a row after the three offered ones, so gone is item 3 and can
    // be unchecked like the others.
    pdf_action_t dropped = withFields(added, {"a"});
    QTest::newRow("extra name dropped when unchecked")
        << offered << added << Change([](EditActionForm& d) { d.ui->listWidget_forms->item(3)->setCheckState(Qt::Unchecked); })
        << dropped;

    // SubmitForm flags beyond the format (here IncludeNoValueFields, 2, and
    // Include/Exclude, 1) survive; a format choice replaces only the format.
    pdf_action_t submit5 = withFields(action("SubmitForm"), {}, 0, 4 | 1);
    QTest::newRow("submit flags untouched") << offered << submit5 << nothing << submit5;
    // Choosing PDF swaps 4 for 256 and keeps the 1, so flags of 5 become 257.
    pdf_action_t submitPdf = withFields(action("SubmitForm"), {}, 0, 256 | 1);
    QTest::newRow("submit format replaces format bits")
        << offered << submit5 << Change([](EditActionForm& d) { d.ui->radioButton_pdf->setChecked(true); }) << submitPdf;
    // Two format bits are set at once, 4 and 32, which matches no single format button. Without a
    // choice by the user, the value 38 must come back whole.
    pdf_action_t mixed = withFields(action("SubmitForm"), {}, 0, 4 | 32 | 2);
    QTest::newRow("submit unknown format untouched") << offered << mixed << nothing << mixed;

    // Numbers a box cannot show stay until the user sets that box.
    pdf_action_t noPage = action("GoTo");
    noPage.page = -1;
    noPage.left = -5;
    noPage.zoom = 20000;
    QTest::newRow("goto out of range") << offered << noPage << nothing << noPage;
    // Setting the page to 4 must not pull the other boxes' clamped values along: left stays -5 and
    // zoom stays 20000.
    pdf_action_t pageSet = noPage;
    pageSet.page = 4;
    QTest::newRow("goto page set, others kept")
        << offered << noPage << Change([](EditActionForm& d) { d.ui->spinBox_pageNo->setValue(4); }) << pageSet;

    // A view the dialog does not show (a /FitR rectangle) stays with the
    // action, also when only its page changes.
    pdf_action_t fitR = action("GoTo");
    fitR.page = 2;
    setGoToView(fitR, DestinationView{DestinationFit::FitR, {100, 300, 250, 120}});
    QTest::newRow("goto fit view kept") << offered << fitR << nothing << fitR;
    pdf_action_t fitRMoved = fitR;
    fitRMoved.page = 3;
    QTest::newRow("goto fit view, page set")
        << offered << fitR << Change([](EditActionForm& d) { d.ui->spinBox_pageNo->setValue(3); }) << fitRMoved;

    // A QPlainTextEdit hands its text back with plain \n line ends. Reading an untouched script
    // from the widget would thus lose the \r\n and the lone \r, so the original string has to be
    // kept.
    pdf_action_t script = action("JavaScript");
    script.script = "a();\r\nb();\rc();";
    QTest::newRow("script line ends") << offered << script << nothing << script;
    // The address has 20 + 40000 = 40020 characters, while a QLineEdit holds 32767 by default.
    // Taking the text from the edit would cut it off.
    pdf_action_t longUri = action("URI");
    longUri.uri = "https://example.org/" + QString(40000, QLatin1Char('q'));
    QTest::newRow("uri past the edit's length") << offered << longUri << nothing << longUri;
}

// The names come from the row instead of the shared list, because some rows offer none.
void ActionEditor::untouchedValuesKept()
{
    QFETCH(QVector<QString>, names);
    QFETCH(pdf_action_t, before);
    QFETCH(Change, change);
    QFETCH(pdf_action_t, after);
    EditActionForm dialog;
    dialog.setFieldNames(names);
    dialog.setAction(before);
    change(dialog);
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(differingFields(dialog.action(), after), QStringList());
}

// The rows change several controls where the page has them, so a write of any one member before OK
// is caught. The submit row touches format, field list and address together.
void ActionEditor::cancelWritesNothing_data()
{
    QTest::addColumn<pdf_action_t>("before");
    QTest::addColumn<Change>("change");
    QTest::newRow("goto") << action("GoTo") << Change([](EditActionForm& d) {
        d.ui->spinBox_pageNo->setValue(9);
        d.ui->spinBox_zoom->setValue(400);
    });
    QTest::newRow("uri") << action("URI") << Change([](EditActionForm& d) { type(d.ui->lineEdit, "x"); });
    QTest::newRow("submit") << withFields(action("SubmitForm"), {"a"}) << Change([](EditActionForm& d) {
        d.ui->radioButton_pdf->setChecked(true);
        d.ui->pushButton_select_2->click();
        type(d.ui->lineEdit_method, "y");
    });
    QTest::newRow("hide") << withFields(action("Hide"), {"a"}, 0) << Change([](EditActionForm& d) {
        d.ui->radioButton_hide->setChecked(true);
        d.ui->pushButton_deselect->click();
    });
}

void ActionEditor::cancelWritesNothing()
{
    QFETCH(pdf_action_t, before);
    QFETCH(Change, change);
    EditActionForm dialog;
    dialog.setFieldNames(offered);
    dialog.setAction(before);
    change(dialog);
    press(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The comparison is with before, so the dialog's action must be unchanged after Cancel,
    // whatever its controls show.
    QCOMPARE(differingFields(dialog.action(), before), QStringList());
}

// Creates the QApplication that widgets need, then runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ActionEditor)
#include "tst_action_editor.moc"
