// The form-field properties dialog: each control writes exactly its field,
// showing a record writes nothing (values no control can show included),
// the field-flag table with the bits the dialog does not show kept, the list
// entries, and the action list.

#include "EditActionForm.h"
#include "FormDialogProp.h"
#include "QtColorComboBox.h"
#include "RecordDiff.h"
#include "ui_EditActionForm.h"
#include "ui_FormDialogProp.h"

#include <QtTest>

#include <functional>

using Change = std::function<void(FormDialogProp&)>;
// Checks FormDialogProp by loading a pdf_field_prop_t with setProperties, working the widgets, and
// naming the fields that differ in properties() afterwards. Several tables carry a starting
// record, a Change to run on the dialog and the expected outcome, so one short test body serves
// many controls. Records mostly come from field(), and with() bends a copy of one to an odd value.
// The list and action tests instead walk one dialog through several steps, where later steps build
// on the state earlier ones left. Signals that Qt sends only for real user input are emitted by
// hand.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(pdf_field_prop_t)

namespace {

using Field = pdf_field_prop_t;

// A field as the loader hands it over: every control of its kind can show
// every value.
Field field(int kind, int flags = 0)
{
    Field f;
    // reset() comes first because it fills in the defaults; run later, it could overwrite the
    // values set below.
    f.reset();
    f.kind = kind;
    f.fieldFlags = flags;
    f.name = QStringLiteral("field");
    f.value = QStringLiteral("Ada");
    f.fontName = QStringLiteral("Helvetica");
    f.fontSize = 12;
    f.borderWidth = 2;
    f.checkChar = QStringLiteral("4");
    f.exportValue = QStringLiteral("Yes");
    f.highlightMode = kind == Field::KindLink ? 1 : 0;
    // For the choice kinds the value, the export value and the index all name entry 1, "Large"
    // with "l". Tests that pick, add or move entries count on this agreement at the start.
    if (kind == Field::KindComboBox || kind == Field::KindListBox) {
        f.items = {QStringLiteral("Small"), QStringLiteral("Large"), QStringLiteral("Huge")};
        f.exportValues = {QStringLiteral("s"), QStringLiteral("l"), QStringLiteral("h")};
        f.value = QStringLiteral("Large");
        f.exportValue = QStringLiteral("l");
        f.selectedIndex = 1;
    }
    return f;
}

// Sends real key events, so the edit reports the text as typed by a user, which setText would not
// do. The selection makes the new text replace the old.
void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// What the user does in a colour list: choose an entry, or only pass over it.
void chooseColor(QtColorComboBox* box, const QColor& color)
{
    // Setting the colour only moves the current entry. The activated signal that follows is what
    // marks it as chosen, and it must come second because it passes the index just set.
    box->setCurrentColor(color);
    emit static_cast<QComboBox*>(box)->activated(box->currentIndex());
}

// Emits highlighted without activated, which is what a combo box sends while the pointer or the
// arrow keys pass over its open list.
void hoverColor(QtColorComboBox* box, int index)
{
    emit static_cast<QComboBox*>(box)->highlighted(index);
}

// Takes the field by value, so the shared base record a row starts from is never altered.
Field with(Field f, const std::function<void(Field&)>& edit)
{
    edit(f);
    return f;
}

} // namespace

// Qt Test runs the private slots in turn and calls a slot once for each row of the _data slot of
// the same name. Each call builds its own dialog, so no row sees what another one changed.
class FormPropertiesDialog : public QObject {
    Q_OBJECT
private slots:
    void eachControlWritesItsField_data();
    void eachControlWritesItsField();
    void showingWritesNothing_data();
    void showingWritesNothing();
    void fieldFlags_data();
    void fieldFlags();
    void listEntries();
    void exportValueBelongsToTheNamedEntry_data();
    void exportValueBelongsToTheNamedEntry();
    void actions();
    void deletingTriggerRowDeletesItsActions();
    void kindPages_data();
    void kindPages();
};

void FormPropertiesDialog::eachControlWritesItsField_data()
{
    QTest::addColumn<Field>("before");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("changed");

    const Field text = field(Field::KindTextField);
    // The lambdas become a Change when passed as this parameter. Streamed straight into the row
    // they would keep their own closure type, which does not match the column.
    auto row = [](const char* name, const Field& f, Change change, const QStringList& changed) {
        QTest::newRow(name) << f << change << changed;
    };
    // General and Appearance, shown for every kind but a link.
    row("name", text, [](FormDialogProp& d) { type(d.ui->lineEdit_name, "renamed"); }, {"name"});
    row("tooltip", text, [](FormDialogProp& d) { type(d.ui->lineEdit_tooltip, "tip"); }, {"tooltip"});
    row("orientation", text, [](FormDialogProp& d) { d.ui->comboBox_orientation->setCurrentIndex(2); }, {"rotation"});
    row("visible", text, [](FormDialogProp& d) { d.ui->ch_visible->setChecked(false); }, {"visible"});
    row("printable", text, [](FormDialogProp& d) { d.ui->ch_print->setChecked(false); }, {"printable"});
    row("locked", text, [](FormDialogProp& d) { d.ui->checkBox_locked->setChecked(true); }, {"locked"});
    // Read only and required are bits of fieldFlags, unlike visible, printable and locked above,
    // which are fields of their own.
    row("read only", text, [](FormDialogProp& d) { d.ui->ch_readonly->setChecked(true); }, {"fieldFlags"});
    row("required", text, [](FormDialogProp& d) { d.ui->ch_required->setChecked(true); }, {"fieldFlags"});
    row("line style", text, [](FormDialogProp& d) { d.ui->comboBox_linestyle->setCurrentIndex(4); }, {"borderStyle"});
    // The index is not the width: the record starts with width 2, and choosing index 2 is still
    // expected to change it.
    row("thickness", text, [](FormDialogProp& d) { d.ui->comboBox_thickness->setCurrentIndex(2); }, {"borderWidth"});
    row("fill colour", text, [](FormDialogProp& d) { chooseColor(d.fillColorBox(), Qt::cyan); }, {"fillColor"});
    row("border colour", text, [](FormDialogProp& d) { chooseColor(d.borderColorBox(), Qt::blue); }, {"borderColor"});
    row("text colour", text, [](FormDialogProp& d) { chooseColor(d.textColorBox(), Qt::red); }, {"textColor"});
    // A spin box clamps setValue to its range. The row checks only that the size moves away from
    // 12, not that it becomes 300.
    row("font size", text, [](FormDialogProp& d) { d.ui->spinBox_fontsize->setValue(300); }, {"fontSize"});
    row("font", text, [](FormDialogProp& d) { d.ui->comboBox_font->setCurrentIndex(9); }, {"fontName"});
    // Text field options.
    row("alignment", text, [](FormDialogProp& d) { d.ui->comboBox_textfiled_aligment->setCurrentIndex(2); },
        {"alignment"});
    row("default text", text, [](FormDialogProp& d) { d.ui->plainTextEdit_textfield->setPlainText("Grace"); },
        {"value"});
    row("multi-line", text, [](FormDialogProp& d) { d.ui->checkBox_MultipleLineText->setChecked(true); },
        {"fieldFlags"});
    // Ticking the limit writes a length into maxLength and leaves fieldFlags alone, since the
    // limit has no flag bit of its own.
    row("limit to", text, [](FormDialogProp& d) { d.ui->checkBox_maxchar->setChecked(true); }, {"maxLength"});
    // Starts from a limit of 20, so that the number is edited while a limit is already in force.
    row("limit length", with(text, [](Field& f) { f.maxLength = 20; }),
        [](FormDialogProp& d) { d.ui->spinBox_maxchar->setValue(32000); }, {"maxLength"});
    // Push button.
    const Field push = field(Field::KindPushButton, Field::FlagPushButton);
    row("caption", push, [](FormDialogProp& d) { type(d.ui->lineEdit_label, "Send"); }, {"caption"});
    row("down caption", push, [](FormDialogProp& d) { type(d.ui->lineEdit_label_down, "Sending"); },
        {"downCaption"});
    row("rollover caption", push, [](FormDialogProp& d) { type(d.ui->lineEdit_label_roll, "Send?"); },
        {"rolloverCaption"});
    row("behaviour", push, [](FormDialogProp& d) { d.ui->comboBox_button_behavior->setCurrentIndex(3); },
        {"highlightMode"});
    // Check box and radio button.
    const Field check = field(Field::KindCheckBox);
    row("check style", check, [](FormDialogProp& d) { d.ui->comboBox_Check_style->setCurrentIndex(5); },
        {"checkChar"});
    row("check default", check, [](FormDialogProp& d) { d.ui->checkBox_Check_Def->setChecked(true); }, {"checked"});
    row("check export", check, [](FormDialogProp& d) { type(d.ui->lineEdit_checkbox_export, "On"); },
        {"exportValue"});
    const Field radio = field(Field::KindRadioButton, Field::FlagRadio);
    row("radio style", radio, [](FormDialogProp& d) { d.ui->comboBox_Radio_style->setCurrentIndex(1); },
        {"checkChar"});
    row("radio default", radio, [](FormDialogProp& d) { d.ui->checkBox_Radio_Def->setChecked(true); }, {"checked"});
    row("radio export", radio, [](FormDialogProp& d) { type(d.ui->lineEdit_radiobox_export, "Blue"); },
        {"exportValue"});
    // Combo and list box.
    const Field combo = field(Field::KindComboBox, Field::FlagCombo);
    row("combo sort", combo, [](FormDialogProp& d) { d.ui->checkBox_listbox_sort->setChecked(true); },
        {"fieldFlags"});
    // The typed text becomes the field's value, but the item list keeps its three entries; a new
    // entry is made only by "Add".
    row("combo item text", combo, [](FormDialogProp& d) { type(d.ui->lineEdit_listbox, "Medium"); }, {"value"});
    // "Large" is still named when the dialog closes, so "m" replaces "l" in two places: entry 1 of
    // exportValues and the field's own exportValue.
    row("combo export", combo, [](FormDialogProp& d) { type(d.ui->lineEdit_listbox_export, "m"); },
        {"exportValues", "exportValue"});
    const Field list = field(Field::KindListBox);
    row("list multiple", list, [](FormDialogProp& d) { d.ui->checkBox_listbox_mselect->setChecked(true); },
        {"fieldFlags"});
    row("list pick", list,
        [](FormDialogProp& d) {
            d.ui->listWidget_listbox->setCurrentRow(2);
            // setCurrentRow does not send itemClicked, so the click is emitted as well. Moving
            // from entry 1 to entry 2 turns "Large" into "Huge", "l" into "h" and the index from 1
            // to 2.
            emit d.ui->listWidget_listbox->itemClicked(d.ui->listWidget_listbox->item(2));
        },
        {"value", "exportValue", "selectedIndex"});
    // Link.
    const Field link = field(Field::KindLink);
    // A link keeps its width in linkBorderWidth, not in borderWidth. Its line style and colour, by
    // contrast, go into the same borderStyle and borderColor fields the other kinds use.
    row("link width", link, [](FormDialogProp& d) { d.ui->spinBox_link->setValue(4); }, {"linkBorderWidth"});
    row("link highlight", link, [](FormDialogProp& d) { d.ui->comboBox_link_highlight->setCurrentIndex(3); },
        {"highlightMode"});
    row("link style", link, [](FormDialogProp& d) { d.ui->comboBox_link_linestyle->setCurrentIndex(1); },
        {"borderStyle"});
    row("link colour", link, [](FormDialogProp& d) { chooseColor(d.linkColorBox(), Qt::green); }, {"borderColor"});
    // A colour only passed over in the list, then abandoned, is not taken.
    row("fill colour hovered", text, [](FormDialogProp& d) { hoverColor(d.fillColorBox(), 5); }, {});
    row("link colour hovered", link, [](FormDialogProp& d) { hoverColor(d.linkColorBox(), 5); }, {});
}

// Closing belongs to the sequence: a typed export value is settled only when the user moves on.
// The expected names must stand in the order differingFields lists them.
void FormPropertiesDialog::eachControlWritesItsField()
{
    QFETCH(Field, before);
    QFETCH(Change, change);
    QFETCH(QStringList, changed);
    FormDialogProp dialog;
    dialog.setProperties(before);
    change(dialog);
    dialog.ui->pushButton_close->click();
    QCOMPARE(differingFields(before, dialog.properties()), changed);
}

void FormPropertiesDialog::showingWritesNothing_data()
{
    QTest::addColumn<Field>("before");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("changed");
    const Change nothing = [](FormDialogProp&) {};
    // Kinds 0 to 7 are each shown twice, once with the defaults of field() and once as a bare
    // record with nothing but the kind set.
    for (int kind = 0; kind <= 7; ++kind) {
        QTest::addRow("kind %d", kind) << field(kind) << nothing << QStringList();
        Field plain;   // never defaulted: invalid colours, empty style
        plain.kind = kind;
        QTest::addRow("plain kind %d", kind) << plain << nothing << QStringList();
    }
    const Field text = field(Field::KindTextField);
    // A row made here only opens and closes the dialog, so any field it reports was written by
    // showing the record.
    auto odd = [&](const char* name, const Field& f) { QTest::newRow(name) << f << nothing << QStringList(); };
    odd("border width 0", with(text, [](Field& f) { f.borderWidth = 0; }));
    odd("border width 5", with(field(Field::KindPushButton), [](Field& f) { f.borderWidth = 5; }));
    odd("alignment 7", with(text, [](Field& f) { f.alignment = 7; }));
    odd("font size 200", with(text, [](Field& f) { f.fontSize = 200; }));
    odd("font size 1500", with(field(Field::KindComboBox), [](Field& f) { f.fontSize = 1500; }));
    // The record's own spelling has to survive, even where the font list knows the name in other
    // letter case.
    odd("font name case", with(text, [](Field& f) { f.fontName = "helvetica bold"; }));
    odd("max length 200", with(text, [](Field& f) { f.maxLength = 200; }));
    odd("max length 40000", with(text, [](Field& f) { f.maxLength = 40000; }));
    odd("comb of length 0", with(text, [](Field& f) {
            // 0x1000000 is the comb bit; the other two, 0x400000 and 0x800000, are the ones the
            // spelling and scroll boxes clear. Ticking the comb box by hand over "Ada" would give
            // a length of 3, but merely showing such a field has to leave the 0.
            f.fieldFlags = 0x1C00000;
            f.maxLength = 0;
        }));
    odd("comb past the box", with(text, [](Field& f) {
            // The same three bits plus 0x2, the required bit. The length of 50000 must not be cut
            // down to what the spin box can hold.
            f.fieldFlags = 0x1C00002;
            f.maxLength = 50000;
        }));
    odd("push highlight 9", with(field(Field::KindPushButton), [](Field& f) { f.highlightMode = 9; }));
    odd("link highlight 9", with(field(Field::KindLink), [](Field& f) { f.highlightMode = 9; }));
    odd("link width 20", with(field(Field::KindLink), [](Field& f) { f.linkBorderWidth = 20; }));
    odd("border style Z", with(text, [](Field& f) { f.borderStyle = "Z"; }));
    odd("rotation 45", with(text, [](Field& f) { f.rotation = 45; }));
    odd("check style ?", with(field(Field::KindCheckBox), [](Field& f) { f.checkChar = "?"; }));
    // Index 9 points past the three entries. It must neither be used to read the list nor be
    // pulled back into range.
    odd("entry past the list", with(field(Field::KindListBox), [](Field& f) { f.selectedIndex = 9; }));
    // Two export values for three items: showing the list must not pad the shorter one.
    odd("uneven export values", with(field(Field::KindComboBox), [](Field& f) { f.exportValues.removeLast(); }));
    // Values no control can show stay while the user changes other controls.
    const Field wide = with(text, [](Field& f) {
        f.maxLength = 40000;
        f.fontSize = 1500;
        f.borderWidth = 9;
        f.alignment = -3;
        f.fieldFlags = 0x4;   // NoExport, which the dialog does not show
    });
    // An edit on another tab: only the name may change, although five other values are ones the
    // dialog does not show as they are.
    QTest::newRow("other edit keeps odd values")
        << wide << Change([](FormDialogProp& d) { type(d.ui->lineEdit_name, "n"); }) << QStringList{"name"};
    // The harder case, because this box sits among the text options together with the length limit
    // and the alignment. Storing the password bit must turn 0x4 into 0x2004 and leave 40000 and -3
    // as they are.
    QTest::newRow("option edit keeps odd values")
        << wide << Change([](FormDialogProp& d) { d.ui->checkBox_Password->setChecked(true); })
        << QStringList{"fieldFlags"};
}

void FormPropertiesDialog::showingWritesNothing()
{
    QFETCH(Field, before);
    QFETCH(Change, change);
    QFETCH(QStringList, changed);
    FormDialogProp dialog;
    dialog.setProperties(before);
    change(dialog);
    // Changing the tab before closing also catches anything that is written only when a page is
    // left.
    dialog.ui->tabWidget->setCurrentIndex(3);
    dialog.ui->pushButton_close->click();
    QCOMPARE(differingFields(before, dialog.properties()), changed);
}

// A row gives the kind, the starting flags, the default text, one box to toggle, and the flags and
// length expected afterwards. Starting and expected flags are whole values, so a stray bit fails
// the row as surely as a missing one.
void FormPropertiesDialog::fieldFlags_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("maxLength");
    // Takes a pointer to a member of the form class, since the table is built before any dialog
    // exists. The actual check box is looked up in the dialog handed to the Change, and both
    // captures are copies because the row outlives this call.
    auto box = [](QCheckBox* Ui::FormDialogProp::*member, bool on) {
        return Change([member, on](FormDialogProp& d) { (d.ui->*member)->setChecked(on); });
    };
    using U = Ui::FormDialogProp;
    // 0x400000 for no spelling check plus 0x800000 for no scrolling.
    const int noSpellNoScroll = 0xC00000;
    // Text field options (the default text "Ada" is three characters long).
    QTest::newRow("text multi-line") << 1 << 0 << "Ada" << box(&U::checkBox_MultipleLineText, true) << 0x1000 << 0;
    QTest::newRow("text password") << 1 << 0 << "Ada" << box(&U::checkBox_Password, true) << 0x2000 << 0;
    QTest::newRow("text rich") << 1 << 0 << "Ada" << box(&U::checkBox_AllowRichText, true) << 0x2000000 << 0;
    // This box and the scroll box work the other way round from the rest: clearing them sets a
    // bit. With flags of 0 both start ticked.
    QTest::newRow("text no spelling") << 1 << 0 << "Ada" << box(&U::checkBox_spelling, false) << 0x400000 << 0;
    QTest::newRow("text no scroll") << 1 << 0 << "Ada" << box(&U::checkBox_ScrollLongText, false) << 0x800000 << 0;
    // 0xC00000 plus the comb bit 0x1000000 gives 0x1C00000. The length goes from 0 to 3, one cell
    // for each character of "Ada".
    QTest::newRow("text comb") << 1 << noSpellNoScroll << "Ada" << box(&U::checkBox_comb_char, true) << 0x1C00000 << 3;
    // A comb over an empty default text still has one cell.
    QTest::newRow("text comb, no text") << 1 << noSpellNoScroll << "" << box(&U::checkBox_comb_char, true)
                                        << 0x1C00000 << 1;
    // Clearing the comb takes away only 0x1000000; the spelling and scroll bits stay, and no
    // length is left behind.
    QTest::newRow("text comb off") << 1 << 0x1C00000 << "Ada" << box(&U::checkBox_comb_char, false) << noSpellNoScroll
                                   << 0;
    // Bits the dialog does not show stay: NoExport (4), FileSelect (0x100000),
    // DoNotSpellCheck of a combo box.
    QTest::newRow("text keeps NoExport") << 1 << 0x4 << "Ada" << box(&U::checkBox_MultipleLineText, true) << 0x1004
                                         << 0;
    // 0x100000 is kept and 0x2000 added, giving 0x102000.
    QTest::newRow("text keeps FileSelect") << 1 << 0x100000 << "Ada" << box(&U::checkBox_Password, true)
                                           << 0x102000 << 0;
    QTest::newRow("text comb keeps NoExport") << 1 << 0xC00004 << "Ada" << box(&U::checkBox_comb_char, true)
                                              << 0x1C00004 << 3;
    // 0x20000 marks the combo box and has to stay in all these rows; sorting adds 0x80000, which
    // makes 0xA0000.
    QTest::newRow("combo sort") << 5 << 0x20000 << "Ada" << box(&U::checkBox_listbox_sort, true) << 0xA0000 << 0;
    QTest::newRow("combo edit") << 5 << 0x20000 << "Ada" << box(&U::checkBox_ComBox_text, true) << 0x60000 << 0;
    QTest::newRow("combo commit") << 5 << 0x20000 << "Ada" << box(&U::checkBox_listbox_commit, true) << 0x4020000
                                  << 0;
    // 0x460000 is 0x400000, 0x40000 and 0x20000 together. Adding 0x80000 for sorting gives
    // 0x4E0000, so the spelling bit and the edit bit both survive.
    QTest::newRow("combo keeps spelling bit") << 5 << 0x460000 << "Ada" << box(&U::checkBox_listbox_sort, true)
                                              << 0x4E0000 << 0;
    // Multiple selection is 0x200000 alone. The result also holds 0x400000, because storing a list
    // box's options sets that bit too.
    QTest::newRow("list multiple") << 6 << 0 << "Ada" << box(&U::checkBox_listbox_mselect, true) << 0x600000 << 0;
    // 0x4 stays, sorting adds 0x80000 and the list box gains 0x400000, together 0x480004.
    QTest::newRow("list sort keeps NoExport") << 6 << 0x4 << "Ada" << box(&U::checkBox_listbox_sort, true)
                                              << 0x480004 << 0;
    // Only 0x80000 goes; the 0x400000 a list box carries remains.
    QTest::newRow("list sort off") << 6 << 0x480000 << "Ada" << box(&U::checkBox_listbox_sort, false) << 0x400000
                                   << 0;
    // Read Only and Required for every kind; the other bits stay.
    QTest::newRow("check read only") << 3 << 0x4 << "Ada" << box(&U::ch_readonly, true) << 0x5 << 0;
    QTest::newRow("check read only off") << 3 << 0x5 << "Ada" << box(&U::ch_readonly, false) << 0x4 << 0;
    QTest::newRow("push required") << 2 << 0x10000 << "Ada" << box(&U::ch_required, true) << 0x10002 << 0;
    QTest::newRow("radio read only") << 4 << 0xC000 << "Ada" << box(&U::ch_readonly, true) << 0xC001 << 0;
    QTest::newRow("text required") << 1 << 0x1004 << "Ada" << box(&U::ch_required, true) << 0x1006 << 0;
    // Adds 0x2 to 0x600004. The kind's own option bits pass through untouched when only a general
    // box is ticked.
    QTest::newRow("list required") << 6 << 0x600004 << "Ada" << box(&U::ch_required, true) << 0x600006 << 0;
}

void FormPropertiesDialog::fieldFlags()
{
    QFETCH(int, kind);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(Change, change);
    QFETCH(int, expected);
    QFETCH(int, maxLength);
    Field before = field(kind, flags);
    // Set before loading, because the comb length is derived from the default text.
    before.value = text;
    FormDialogProp dialog;
    dialog.setProperties(before);
    change(dialog);
    // Read without closing the dialog, so the flags must be stored as soon as the box is toggled.
    // Hexadecimal text makes a failure show the bits.
    QCOMPARE(QString::number(dialog.properties().fieldFlags, 16), QString::number(expected, 16));
    QCOMPARE(dialog.properties().maxLength, maxLength);
}

void FormPropertiesDialog::listEntries()
{
    // No entry selected yet.
    Field before = field(Field::KindListBox);
    // The index, the value and the export value are cleared together, so the record consistently
    // says that nothing is chosen.
    before.selectedIndex = -1;
    before.value.clear();
    before.exportValue.clear();
    FormDialogProp dialog;
    dialog.setProperties(before);
    Ui::FormDialogProp& ui = *dialog.ui;
    QCOMPARE(ui.listWidget_listbox->count(), 3);

    // "Add" with an empty item does nothing; an entry added without an
    // export value gets its text.
    ui.pushButton_ListBox_AddItem->click();
    QCOMPARE(dialog.properties().items.size(), 3);
    type(ui.lineEdit_listbox, "Tiny");
    ui.pushButton_ListBox_AddItem->click();
    Field r = dialog.properties();
    QCOMPARE(r.items, (QVector<QString>{"Small", "Large", "Huge", "Tiny"}));
    QCOMPARE(r.exportValues.size(), 4);
    QCOMPARE(r.exportValues.last(), QStringLiteral("Tiny"));
    // The new entry is also the selected one: added after three others, it has index 3.
    QCOMPARE(r.selectedIndex, 3);

    // Up moves the entry with its export value; Up on the first does nothing.
    emit ui.listWidget_listbox->itemClicked(ui.listWidget_listbox->item(3));
    // Entry 3 changes places with entry 2. Its export value must move along, or "Huge" would end
    // up with "Tiny" and the other way round; the selection follows the moved entry to 2.
    ui.pushButton_ListBox_UpItem->click();
    r = dialog.properties();
    QCOMPARE(r.items, (QVector<QString>{"Small", "Large", "Tiny", "Huge"}));
    QCOMPARE(r.exportValues, (QVector<QString>{"s", "l", "Tiny", "h"}));
    QCOMPARE(r.selectedIndex, 2);
    ui.listWidget_listbox->setCurrentRow(0);
    emit ui.listWidget_listbox->itemClicked(ui.listWidget_listbox->item(0));
    ui.pushButton_ListBox_UpItem->click();
    // r still holds the order from before this click, so equality means that nothing moved or
    // wrapped round to the end.
    QCOMPARE(dialog.properties().items, r.items);
    // Works on row 0, which is still selected after the Up that did nothing, so "Small" and
    // "Large" change places.
    ui.pushButton_ListBox_DownItem->click();
    QCOMPARE(dialog.properties().items, (QVector<QString>{"Large", "Small", "Tiny", "Huge"}));

    // Deleting every entry leaves no value and index 0.
    while (ui.listWidget_listbox->count() > 0) {
        // Picks the first row afresh on each pass, so the loop does not depend on which row a
        // delete leaves current. It ends because every click removes one of the four entries.
        ui.listWidget_listbox->setCurrentRow(0);
        ui.pushButton_ListBox_DeleteItem->click();
    }
    r = dialog.properties();
    QVERIFY(r.items.isEmpty());
    QVERIFY(r.exportValues.isEmpty());
    QCOMPARE(r.selectedIndex, 0);
    QVERIFY(r.value.isEmpty());
    QVERIFY(r.exportValue.isEmpty());
}

// An export value typed with "Large" (export "l") selected belongs to
// Large only if the item edit still names Large when the user moves on
// (Add, another entry, closing). Typed with a new item's text, before or
// after it, it goes with the entry "Add" makes and Large keeps its own; an
// entry added with none typed has none of its own (never Large's).
void FormPropertiesDialog::exportValueBelongsToTheNamedEntry_data()
{
    // The steps are small commands the test body carries out in order on a dialog where "Large"
    // has just been clicked. The remaining columns are the two lists and the index expected after
    // closing.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("steps");   // "item:TEXT", "export:TEXT", "add", "click:ROW"
    QTest::addColumn<QVector<QString>>("items");
    QTest::addColumn<QVector<QString>>("exportValues");
    QTest::addColumn<int>("selected");
    const QVector<QString> three{"Small", "Large", "Huge"};
    const QVector<QString> four{"Small", "Large", "Huge", "Medium"};
    for (int kind : {int(Field::KindComboBox), int(Field::KindListBox)}) {
        // Both kinds run the same six cases; the prefix keeps their row names apart.
        const QByteArray box = kind == Field::KindComboBox ? "combo: " : "list: ";
        QTest::newRow(box + "item, then export, then Add")
            << kind << QStringList{"item:Medium", "export:m", "add"} << four
            << QVector<QString>{"s", "l", "h", "m"} << 3;
        // "m" is typed while the item edit still says "Large", but by the time of "Add" it says
        // "Medium". So "m" goes to the new entry 3 and "Large" keeps "l".
        QTest::newRow(box + "export, then item, then Add")
            << kind << QStringList{"export:m", "item:Medium", "add"} << four
            << QVector<QString>{"s", "l", "h", "m"} << 3;
        // The export edit may still show Large's "l" at this point. It was not typed, so the new
        // entry falls back to its own text, "Medium".
        QTest::newRow(box + "item alone, then Add")
            << kind << QStringList{"item:Medium", "add"} << four << QVector<QString>{"s", "l", "h", "Medium"} << 3;
        // Closing counts as moving on: the item edit still names "Large", so entry 1 takes "m".
        QTest::newRow(box + "export alone, then close")
            << kind << QStringList{"export:m"} << three << QVector<QString>{"s", "m", "h"} << 1;
        // Clicking row 2 must store "m" in entry 1 before the edits are filled from "Huge"; the
        // other way round, the typed value would be lost.
        QTest::newRow(box + "export alone, then another entry")
            << kind << QStringList{"export:m", "click:2"} << three << QVector<QString>{"s", "m", "h"} << 2;
        // At the click the item edit says "Medium", which no entry is called and which was never
        // added. The typed "m" is therefore dropped, and all three export values stay.
        QTest::newRow(box + "export, then item, then another entry")
            << kind << QStringList{"export:m", "item:Medium", "click:0"} << three << QVector<QString>{"s", "l", "h"}
            << 0;
    }
}

void FormPropertiesDialog::exportValueBelongsToTheNamedEntry()
{
    QFETCH(int, kind);
    QFETCH(QStringList, steps);
    QFETCH(QVector<QString>, items);
    QFETCH(QVector<QString>, exportValues);
    QFETCH(int, selected);
    FormDialogProp dialog;
    dialog.setProperties(field(kind, kind == Field::KindComboBox ? Field::FlagCombo : 0));
    Ui::FormDialogProp& ui = *dialog.ui;
    // Puts "Large" and "l" into the edits as a user's click would, which is the state the steps
    // start from.
    emit ui.listWidget_listbox->itemClicked(ui.listWidget_listbox->item(1));
    for (const QString& step : steps) {
        // Everything after the first colon, so "item:Medium" gives "Medium"; for "add" it is empty
        // and goes unused.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("item:"))) {
            type(ui.lineEdit_listbox, arg);
        } else if (step.startsWith(QLatin1String("export:"))) {
            type(ui.lineEdit_listbox_export, arg);
        } else if (step == QLatin1String("add")) {
            ui.pushButton_ListBox_AddItem->click();
        } else {
            ui.listWidget_listbox->setCurrentRow(arg.toInt());
            emit ui.listWidget_listbox->itemClicked(ui.listWidget_listbox->item(arg.toInt()));
        }
    }
    // Comes before reading the record, since an export value typed last is stored only on closing.
    ui.pushButton_close->click();
    const Field r = dialog.properties();
    QCOMPARE(r.items, items);
    QCOMPARE(r.exportValues, exportValues);
    QCOMPARE(r.selectedIndex, selected);
    // The field's own export value must match the selected entry's, also after an entry was added
    // or its value changed.
    QCOMPARE(r.exportValue, exportValues[selected]);
}

void FormPropertiesDialog::actions()
{
    Field before = field(Field::KindTextField);
    FormDialogProp dialog;
    dialog.setProperties(before);
    // Must come before the action is added, because these names fill the editor's list. The
    // field's own name, "field", is not among them.
    dialog.setFieldNames({"other", "third"});
    Ui::FormDialogProp& ui = *dialog.ui;
    QStringList offered;
    // The editor runs on the action the dialog prepared: "Hide" on "Mouse
    // Enter", offered the page's other fields.
    dialog.runActionEditor = [&](EditActionForm& editor) {
        for (int i = 0; i < editor.ui->listWidget_forms->count(); ++i)
            offered << editor.ui->listWidget_forms->item(i)->text();
        // Ticks "third", the second name offered, which is the only one expected in added.fields.
        editor.ui->listWidget_forms->item(1)->setCheckState(Qt::Checked);
        editor.ui->radioButton_hide->setChecked(true);
        editor.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    };
    ui.comboBox_trigger->setCurrentIndex(2);
    ui.comboBox_action->setCurrentIndex(4);
    ui.pushButton_addAction->click();
    QCOMPARE(offered, (QStringList{"other", "third"}));
    QCOMPARE(dialog.properties().actions.size(), 1);
    // A copy, kept as the reference for the cancelled and the accepted edit further down.
    const pdf_action_t added = dialog.properties().actions[0];
    QCOMPARE(added.kind, QStringLiteral("Hide"));
    QCOMPARE(added.trigger, QStringLiteral("E"));
    // The first action in an empty list gets index 1, and having no page to go to, it keeps page
    // -1.
    QCOMPARE(added.index, 1);
    QCOMPARE(added.page, -1);
    QCOMPARE(added.fields, QVector<QString>{"third"});
    QVERIFY(added.hide);
    QCOMPARE(ui.treeWidget_action->topLevelItem(0)->text(0), QStringLiteral("Mouse Enter"));
    QCOMPARE(ui.treeWidget_action->topLevelItem(0)->child(0)->text(0), QStringLiteral("Show/Hide fields"));

    // A cancelled add or edit changes nothing.
    dialog.runActionEditor = [](EditActionForm& editor) {
        // The choice is changed before rejecting, so a dialog that took over the editor's state
        // regardless of its result would be caught with hide turned off.
        editor.ui->radioButton_show->setChecked(true);
        editor.reject();
        return editor.result();
    };
    ui.pushButton_addAction->click();
    QTreeWidgetItem* row = ui.treeWidget_action->topLevelItem(0)->child(0);
    // Edit and Delete work on the current row, while the click emitted next is what enables their
    // buttons.
    ui.treeWidget_action->setCurrentItem(row);
    emit ui.treeWidget_action->itemClicked(row, 0);
    QVERIFY(ui.pushButton_action_edit->isEnabled());
    ui.pushButton_action_edit->click();
    QCOMPARE(dialog.properties().actions.size(), 1);
    QCOMPARE(differingFields(dialog.properties().actions[0], added), QStringList());

    // An accepted edit replaces the action of the same index, every field.
    dialog.runActionEditor = [](EditActionForm& editor) {
        editor.ui->radioButton_show->setChecked(true);
        editor.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    };
    // The row is still current and the button still enabled after the cancelled edit, so no new
    // click is needed. Hide goes from true to false, and index, trigger and fields must come
    // through unchanged.
    ui.pushButton_action_edit->click();
    QCOMPARE(differingFields(added, dialog.properties().actions[0]), QStringList{"hide"});

    // Deleting the action row removes the action and its emptied trigger row.
    ui.pushButton_action_delete->click();
    QVERIFY(dialog.properties().actions.isEmpty());
    QCOMPARE(ui.treeWidget_action->topLevelItemCount(), 0);
    // With no row left there is nothing to act on, so the button has to be disabled again.
    QVERIFY(!ui.pushButton_action_delete->isEnabled());
}

void FormPropertiesDialog::deletingTriggerRowDeletesItsActions()
{
    Field before = field(Field::KindPushButton);
    auto act = [](int index, const char* kind, const char* trigger) {
        pdf_action_t a;
        a.index = index;
        a.kind = kind;
        a.trigger = trigger;
        return a;
    };
    // Three different triggers make three top rows. "A" holds the actions with index 0 and 2,
    // which are not neighbours in the list, so removing a single run of entries would not be
    // enough.
    before.actions = {act(0, "URI", "A"), act(1, "JavaScript", "D"), act(2, "GoTo", "A"), act(3, "Hide", "Fo")};
    FormDialogProp dialog;
    dialog.setProperties(before);
    Ui::FormDialogProp& ui = *dialog.ui;
    QCOMPARE(ui.treeWidget_action->topLevelItemCount(), 3);
    QTreeWidgetItem* mouseUp = ui.treeWidget_action->topLevelItem(0);
    QCOMPARE(mouseUp->text(0), QStringLiteral("Mouse Up"));
    QCOMPARE(mouseUp->childCount(), 2);
    // Reached with the keyboard after a click on an action row enabled Delete.
    emit ui.treeWidget_action->itemClicked(mouseUp->child(0), 0);
    // Moves the current row without a click, so Delete has to go by the current row and not by the
    // one last clicked.
    ui.treeWidget_action->setCurrentItem(mouseUp);
    ui.pushButton_action_delete->click();
    // Collects the stored indexes, not the positions: 1 and 3 remain, which also shows that the
    // surviving actions are not numbered anew.
    QVector<int> left;
    for (const pdf_action_t& a : dialog.properties().actions)
        left << a.index;
    QCOMPARE(left, (QVector<int>{1, 3}));
    QCOMPARE(ui.treeWidget_action->topLevelItemCount(), 2);
}

// Pairs a kind with its window title, its page in the stacked widget and the dialog size on the
// options tab. Combo and list box share page 1, so only the title tells them apart here.
void FormPropertiesDialog::kindPages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("page");
    QTest::addColumn<QSize>("optionsSize");
    QTest::newRow("link") << 0 << "Link Properties" << 6 << QSize(355, 375);
    QTest::newRow("text") << 1 << "TextField Properties" << 3 << QSize(570, 460);
    QTest::newRow("push") << 2 << "PushButton Properties" << 0 << QSize(455, 450);
    QTest::newRow("check") << 3 << "CheckBox Properties" << 4 << QSize(450, 250);
    QTest::newRow("radio") << 4 << "RadioButton Properties" << 5 << QSize(450, 250);
    QTest::newRow("combo") << 5 << "ComboBox Properties" << 1 << QSize(500, 460);
    QTest::newRow("list") << 6 << "ListBox Properties" << 1 << QSize(500, 460);
    QTest::newRow("signature") << 7 << "Signature Properties" << 7 << QSize(455, 450);
}

void FormPropertiesDialog::kindPages()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(int, page);
    QFETCH(QSize, optionsSize);
    FormDialogProp dialog;
    QCOMPARE(dialog.size(), QSize(455, 380));
    // No flags are passed, so the kind alone has to select the title and the page.
    dialog.setProperties(field(kind));
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.ui->stackedWidget->currentIndex(), page);
    // Tab 0 is closed to links only, which do not use the general settings.
    QCOMPARE(dialog.ui->tabWidget->isTabEnabled(0), kind != 0);
    dialog.ui->tabWidget->setCurrentIndex(2);
    // The size on this tab depends on the kind, whereas the action tab checked next has the same
    // size for all of them.
    QCOMPARE(dialog.size(), optionsSize);
    dialog.ui->tabWidget->setCurrentIndex(3);
    QCOMPARE(dialog.size(), QSize(460, 495));
}

QTEST_MAIN(FormPropertiesDialog)
#include "tst_form_properties_dialog.moc"
