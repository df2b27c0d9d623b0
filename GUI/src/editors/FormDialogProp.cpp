/*
 * Edits the properties of one PDF form field or link. setProperties copies a record into m_record
 * and fills the controls, the slots write the user's changes back into that copy, and properties()
 * returns it once the dialog is done. While controls are being filled, `loading` makes the slots
 * that also fire on programmatic changes leave the record alone. Option check boxes are folded
 * into fieldFlags by calculate_Ff_field, which touches only the bits managedFlags lists for the
 * field's kind. A typed export value waits behind m_exportTyped until a list button, a choice in
 * the list or properties() settles it. setProperties hides controls and disables tabs by kind
 * without bringing them back, so one dialog serves one kind of record.
 */
#include "FormDialogProp.h"

#include "QtColorComboBox.h"
#include "ui_FormDialogProp.h"

#include <QEvent>
#include <QPropertyAnimation>

namespace {

using Field = pdf_field_prop_t;

const char* const standardFonts[] = {
    "Courier",  "Courier Bold",  "Courier Italic",  "Courier Bold Italic", "Helvetica",
    "Helvetica Bold", "Helvetica Italic", "Helvetica Bold Italic", "Times", "Times Bold",
    "Times Italic", "Times Bold Italic", "Symbol", "ZapfDingbats",
};
// Position is the contract here: the index in the line style box is the index in this table, both
// when showing and when writing. The link page offers only the first three, so their order matters
// twice. comboBox_linestyle has the count 5 written into its range check, so the table and that
// check change together.
const char* const borderStyles[] = {"S", "D", "U", "B", "I"};
// Shared by the check box and radio button pages, whose style boxes must list their entries in
// this order. comboBox_Radio_Style checks the index against a literal 6, the length of this table.
const char* const checkStyles[] = {"4", "l", "8", "u", "n", "H"};
// Indexed by the orientation box: entry 1 is 90 degrees, entry 3 is 270. Both the loop in
// setProperties and comboBox_orientation count on exactly four values.
const int rotations[] = {0, 90, 180, 270};

// Options of a text field. A comb has no other option, so it shows as a comb
// only when these bits say comb, no scrolling, no spell check and nothing else.
constexpr int textOptionFlags = Field::FlagMultiline | Field::FlagPassword | Field::FlagDoNotSpellCheck
    | Field::FlagDoNotScroll | Field::FlagComb | Field::FlagRichText;
// Exactly what textFieldFlags returns for a comb, so a comb written by this dialog is recognised
// as one when it is shown again.
constexpr int combFlags = Field::FlagComb | Field::FlagDoNotSpellCheck | Field::FlagDoNotScroll;

// The table's length is deduced from the array, so a longer table needs no change here. The
// comparison is case sensitive, and a text not in the table gives -1, which callers check before
// using it as an index.
template <size_t N>
int indexOf(const char* const (&table)[N], const QString& text)
{
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(table[i]))
            return int(i);
    return -1;
}

// A partially checked box counts as on, because only Unchecked gives false.
bool on(int state)
{
    return state != Qt::Unchecked;
}

// The export value an entry takes from the export box: what it holds, or,
// left empty, the entry's text (no export value of its own).
QString entryExport(const QString& typed, const QString& text)
{
    return typed.isEmpty() ? text : typed;
}

// What the export box shows for entry i: its own export value; nothing
// when its text serves.
QString ownExport(const Field& r, int i)
{
    // QVector-style value() gives an empty string for an index out of range, so the comparison
    // with the entry's text needs no bounds check of its own.
    const QString v = r.entryValue(i);
    return v == r.items.value(i) ? QString() : v;
}

// The typed export value goes to the selected entry when the item edit
// still names it; the field's value follows the entry.
void giveTypedExportToSelected(Field& r, const QString& typed)
{
    // The index may be -1 or stale, and the two lists may differ in length, so both are checked
    // first. Example: with "Red" selected and "Red" still in the item edit, typing "r" stores "r"
    // for that entry. Once the edit reads "Blue", nothing is stored, since the typed value then
    // belongs to an entry not added yet.
    const int i = r.selectedIndex;
    if (i >= 0 && i < r.exportValues.size() && i < r.items.size() && r.items[i] == r.value) {
        r.exportValues[i] = entryExport(typed, r.items[i]);
        r.exportValue = r.exportValues[i];
    }
}

} // namespace

// Lists the bits calculate_Ff_field may clear and set again for a kind. A bit left out here
// survives every edit, and a bit choiceFlags or textFieldFlags sets has no effect unless it is
// listed. ReadOnly and Required are absent because calculate_Ff_field handles them for all kinds.
int FormDialogProp::managedFlags(int kind)
{
    switch (kind) {
    case Field::KindTextField:
        return textOptionFlags;
    case Field::KindComboBox:
        return Field::FlagCombo | Field::FlagSort | Field::FlagEdit | Field::FlagCommitOnSelChange;
    case Field::KindListBox:
        return Field::FlagDoNotSpellCheck | Field::FlagSort | Field::FlagMultiSelect | Field::FlagCommitOnSelChange;
    default:
        return 0;
    }
}

FormDialogProp::FormDialogProp(QWidget* parent) : QDialog(parent), ui(new Ui::FormDialogProp)
{
    ui->setupUi(this);
    // The fonts go in before connectControls: the first item added to an empty combo box changes
    // its current index, and that must not reach comboBox_font as if the user had chosen a font.
    for (const char* name : standardFonts)
        ui->comboBox_font->addItem(QString::fromLatin1(name));
    connectControls();

    m_fillColor = makeColorBox(ui->groupBox, true);
    m_borderColor = makeColorBox(ui->groupBox, true);
    m_textColor = makeColorBox(ui->groupBox_2, false);
    m_linkColor = makeColorBox(ui->page_7, true);
    ui->gridLayout_10->addWidget(m_fillColor, 2, 1);
    ui->gridLayout_10->addWidget(m_borderColor, 3, 1);
    ui->gridLayout_11->addWidget(m_textColor, 0, 3);
    ui->gridLayout_link->addWidget(m_linkColor, 1, 1);
    m_linkColor->hide();
    // Browsing a colour list changes nothing: the record takes the entry the
    // user chooses (or the colour picked through "More...").
    connect(m_linkColor, &QtColorComboBox::activated, this, &FormDialogProp::comboColorLink_highlighted);
    connect(m_fillColor, &QtColorComboBox::activated, this, &FormDialogProp::comboColorFill_highlighted);
    connect(m_borderColor, &QtColorComboBox::activated, this, &FormDialogProp::comboColorBorder_highlighted);
    connect(m_textColor, &QtColorComboBox::activated, this, &FormDialogProp::comboColorFont_highlighted);

    // When tab 0 is already current, setCurrentIndex sends no signal and tabCurrentChanged does
    // not run, so the size for tab 0 is set directly.
    ui->tabWidget->setCurrentIndex(0);
    resize(455, 380);
    // Editing and deleting need a row that holds an action; itemClicked enables the buttons once
    // such a row is clicked.
    ui->pushButton_action_edit->setEnabled(false);
    ui->pushButton_action_delete->setEnabled(false);
}

// Only the holder of pointers is deleted here; the widgets are children of the dialog and go with
// it.
FormDialogProp::~FormDialogProp()
{
    delete ui;
}

// Transparent is inserted at colorCount(), which puts it after the standard colours. The text
// colour box goes without it, while fill, border and link colours have it. The parent passed in
// owns the box.
QtColorComboBox* FormDialogProp::makeColorBox(QWidget* parent, bool withTransparent)
{
    auto* box = new QtColorComboBox(parent, nullptr, true);
    box->setStandardColors();
    box->setColorDialogEnabled(true);
    if (withTransparent)
        box->insertColor(box->colorCount(), QColor(Qt::transparent), QStringLiteral("Transparent"));
    return box;
}

// The choice of signal decides which slots need the `loading` check. textEdited and clicked come
// from the user alone, so setText in setProperties does not reach those slots. Index, state, value
// and plain text changes are also signalled when code makes them, so their slots must check.
// Several controls share a slot where they stand for the same record member, such as the two
// length boxes and the check and radio pages.
void FormDialogProp::connectControls()
{
    using F = FormDialogProp;
    const auto index = qOverload<int>(&QComboBox::currentIndexChanged);
    const auto spin = qOverload<int>(&QSpinBox::valueChanged);
    connect(ui->lineEdit_name, &QLineEdit::textEdited, this, &F::textChanged_lineEdit_name);
    connect(ui->lineEdit_tooltip, &QLineEdit::textEdited, this, &F::textChanged_lineEdit_tooltip);
    connect(ui->comboBox_orientation, index, this, &F::comboBox_orientation);
    connect(ui->ch_visible, &QCheckBox::stateChanged, this, &F::ch_visible);
    connect(ui->ch_print, &QCheckBox::stateChanged, this, &F::ch_print);
    connect(ui->checkBox_locked, &QCheckBox::stateChanged, this, &F::checkBox_locked);
    connect(ui->ch_readonly, &QCheckBox::stateChanged, this, &F::ch_readonly);
    connect(ui->ch_required, &QCheckBox::stateChanged, this, &F::ch_required);
    connect(ui->comboBox_linestyle, index, this, &F::comboBox_linestyle);
    connect(ui->comboBox_thickness, index, this, &F::comboBox_thickness);
    connect(ui->spinBox_fontsize, spin, this, &F::spinBox_fontsize);
    connect(ui->comboBox_font, index, this, &F::comboBox_font);
    connect(ui->lineEdit_label, &QLineEdit::textEdited, this, &F::textChanged_lineEdit_label);
    connect(ui->lineEdit_label_down, &QLineEdit::textEdited, this, &F::textChanged_lineEdit_label_down);
    connect(ui->lineEdit_label_roll, &QLineEdit::textEdited, this, &F::textChanged_lineEdit_label_roll);
    connect(ui->comboBox_button_behavior, index, this, &F::comboBox_button_behavior);
    connect(ui->comboBox_link_highlight, index, this, &F::comboBox_link_highlight);
    connect(ui->comboBox_link_linestyle, index, this, &F::comboBox_link_linestyle);
    connect(ui->spinBox_link, spin, this, &F::spinBox_link);
    connect(ui->comboBox_textfiled_aligment, index, this, &F::comboBox_textfiled_aligment);
    connect(ui->plainTextEdit_textfield, &QPlainTextEdit::textChanged, this, &F::plainTextEdit_textfield_textChanged);
    connect(ui->spinBox_maxchar, spin, this, &F::spinBox_maxchar_comb);
    connect(ui->spinBox_maxchar_comb, spin, this, &F::spinBox_maxchar_comb);
    for (QCheckBox* box : {ui->checkBox_AllowRichText, ui->checkBox_MultipleLineText, ui->checkBox_Password,
                           ui->checkBox_ScrollLongText, ui->checkBox_spelling, ui->checkBox_maxchar,
                           ui->checkBox_comb_char, ui->checkBox_listbox_sort, ui->checkBox_listbox_mselect,
                           ui->checkBox_listbox_commit, ui->checkBox_ComBox_text})
        connect(box, &QCheckBox::stateChanged, this, &F::calculate_Ff_field);
    connect(ui->comboBox_Check_style, index, this, &F::comboBox_Radio_Style);
    connect(ui->comboBox_Radio_style, index, this, &F::comboBox_Radio_Style);
    connect(ui->checkBox_Check_Def, &QCheckBox::stateChanged, this, &F::checkBox_Check_Def);
    connect(ui->checkBox_Radio_Def, &QCheckBox::stateChanged, this, &F::checkBox_Check_Def);
    connect(ui->lineEdit_listbox, &QLineEdit::textEdited, this, &F::lineEdit_listbox);
    connect(ui->lineEdit_listbox_export, &QLineEdit::textEdited, this, &F::lineEdit_listbox_export);
    connect(ui->lineEdit_checkbox_export, &QLineEdit::textEdited, this, &F::lineEdit_checkbox_export);
    connect(ui->lineEdit_radiobox_export, &QLineEdit::textEdited, this, &F::lineEdit_checkbox_export);
    // Pressing and clicking both lead here, so one mouse click runs the slot twice. That does no
    // harm: the first run settles a typed export value and clears its flag, and the second loads
    // the same entry again.
    connect(ui->listWidget_listbox, &QListWidget::itemClicked, this, &F::listItemActivated);
    connect(ui->listWidget_listbox, &QListWidget::itemPressed, this, &F::listItemActivated);
    connect(ui->pushButton_ListBox_AddItem, &QPushButton::clicked, this, &F::pushButton_ListBox_AddItem);
    connect(ui->pushButton_ListBox_DeleteItem, &QPushButton::clicked, this, &F::pushButton_ListBox_DeleteItem);
    connect(ui->pushButton_ListBox_UpItem, &QPushButton::clicked, this, &F::pushButton_ListBox_UpItem);
    connect(ui->pushButton_ListBox_DownItem, &QPushButton::clicked, this, &F::pushButton_ListBox_DownItem);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &F::tabCurrentChanged);
    connect(ui->pushButton_close, &QPushButton::clicked, this, &F::CloseForm);
    connect(ui->pushButton_addAction, &QPushButton::clicked, this, &F::pushButton_addAction);
    connect(ui->pushButton_action_edit, &QPushButton::clicked, this, &F::pushButton_action_edit);
    connect(ui->pushButton_action_delete, &QPushButton::clicked, this, &F::pushButton_action_delete);
    connect(ui->treeWidget_action, &QTreeWidget::itemClicked, this, &F::itemClicked);
}

// ---- Showing a record ------------------------------------------------------

void FormDialogProp::setProperties(const pdf_field_prop_t& record)
{
    // Nothing below writes into the record: the slots see `loading` and
    // leave it, so a value a control cannot show stays as it came.
    loading = true;
    // The copy comes before any control is touched because tabCurrentChanged reads m_record.kind,
    // and switching tabs below can trigger it at once.
    m_record = record;
    const Field& r = m_record;
    // An index the box does not have clears the selection instead of showing a wrong entry. Slots
    // ignore negative indexes, so the record keeps its value: a highlight mode of 7 in a box of
    // four entries shows as blank and comes back as 7.
    const auto showIndex = [](QComboBox* box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };

    switch (r.kind) {
    case Field::KindLink: {
        m_title = QStringLiteral("Link Properties");
        ui->stackedWidget->setCurrentIndex(6);
        m_linkColor->show();
        ui->tabWidget->setTabEnabled(0, false);
        ui->tabWidget->setTabEnabled(1, false);
        ui->spinBox_link->setValue(r.linkBorderWidth);
        showIndex(ui->comboBox_link_highlight, r.highlightMode);
        const int style = indexOf(borderStyles, r.borderStyle);
        // The link page knows only styles 0 to 2. For the others the box stays as it is and the
        // record keeps its style until the user picks one.
        if (style >= 0 && style <= 2)
            ui->comboBox_link_linestyle->setCurrentIndex(style);
        m_linkColor->setCurrentColor(r.borderColor);
        ui->tabWidget->setCurrentIndex(2);
        break;
    }
    case Field::KindTextField:
        m_title = QStringLiteral("TextField Properties");
        ui->stackedWidget->setCurrentIndex(3);
        showTextField();
        break;
    case Field::KindPushButton:
        m_title = QStringLiteral("PushButton Properties");
        ui->stackedWidget->setCurrentIndex(0);
        showIndex(ui->comboBox_button_behavior, r.highlightMode);
        // Called directly because setCurrentIndex sends no signal when the index does not change,
        // and the down and rollover captions must still be shown or hidden to suit the mode.
        comboBox_button_behavior(r.highlightMode);
        showTextSettings();
        break;
    case Field::KindCheckBox:
    case Field::KindRadioButton: {
        const bool check = r.kind == Field::KindCheckBox;
        m_title = check ? QStringLiteral("CheckBox Properties") : QStringLiteral("RadioButton Properties");
        ui->stackedWidget->setCurrentIndex(check ? 4 : 5);
        ui->spinBox_fontsize->setEnabled(false);
        ui->comboBox_font->setEnabled(false);
        if (check)
            ui->ch_required->setEnabled(false);
        (check ? ui->checkBox_Check_Def : ui->checkBox_Radio_Def)->setChecked(r.checked);
        (check ? ui->lineEdit_checkbox_export : ui->lineEdit_radiobox_export)->setText(r.exportValue);
        // Both pages' boxes are set, though just one is visible, since they share the table and
        // the slot. An unknown character leaves them alone and stays in the record.
        const int style = indexOf(checkStyles, r.checkChar);
        if (style >= 0) {
            ui->comboBox_Check_style->setCurrentIndex(style);
            ui->comboBox_Radio_style->setCurrentIndex(style);
        }
        break;
    }
    case Field::KindComboBox:
    case Field::KindListBox: {
        const bool combo = r.kind == Field::KindComboBox;
        m_title = combo ? QStringLiteral("ComboBox Properties") : QStringLiteral("ListBox Properties");
        // Combo and list boxes share this page. The check box that applies only to the other kind
        // is hidden, and choiceFlags in turn reads only the one that fits.
        ui->stackedWidget->setCurrentIndex(1);
        (combo ? ui->checkBox_listbox_mselect : ui->checkBox_ComBox_text)->hide();
        showListEntries();
        // Each check box that changes state here calls calculate_Ff_field. Without the `loading`
        // check there, the first one would recompute the flags from controls that are only half
        // filled, and the bits for the rest would be lost.
        ui->checkBox_listbox_sort->setChecked(r.fieldFlags & Field::FlagSort);
        if (combo)
            ui->checkBox_ComBox_text->setChecked(r.fieldFlags & Field::FlagEdit);
        else
            ui->checkBox_listbox_mselect->setChecked(r.fieldFlags & Field::FlagMultiSelect);
        ui->checkBox_listbox_commit->setChecked(r.fieldFlags & Field::FlagCommitOnSelChange);
        ui->lineEdit_listbox->setText(r.value);
        // An entry whose text serves as its value shows an empty export box.
        ui->lineEdit_listbox_export->setText(r.exportValue == r.value ? QString() : r.exportValue);
        showTextSettings();
        break;
    }
    case Field::KindSignature:
        m_title = QStringLiteral("Signature Properties");
        ui->stackedWidget->setCurrentIndex(7);
        break;
    default:
        break;
    }
    if (!m_title.isEmpty())
        setWindowTitle(m_title);

    ui->lineEdit_name->setText(r.name);
    ui->lineEdit_tooltip->setText(r.tooltip);
    ui->lineEdit_label->setText(r.caption);
    ui->lineEdit_label_down->setText(r.downCaption);
    ui->lineEdit_label_roll->setText(r.rolloverCaption);
    m_borderColor->setCurrentColor(r.borderColor);
    m_fillColor->setCurrentColor(r.fillColor);
    // The box starts at width 1, so a width of 3 selects index 2. Width 0 gives -1 and shows no
    // selection; comboBox_thickness adds the 1 back when the user chooses.
    showIndex(ui->comboBox_thickness, r.borderWidth - 1);
    const int style = indexOf(borderStyles, r.borderStyle);
    if (style >= 0)
        ui->comboBox_linestyle->setCurrentIndex(style);
    ui->checkBox_locked->setChecked(r.locked);
    ui->ch_print->setChecked(r.printable);
    ui->ch_visible->setChecked(r.visible);
    ui->ch_readonly->setChecked(r.fieldFlags & Field::FlagReadOnly);
    // The box is set even where it was disabled above. A disabled check box still reports its
    // state, so calculate_Ff_field keeps a check box field's Required bit as it came.
    ui->ch_required->setChecked(r.fieldFlags & Field::FlagRequired);
    // An angle outside the table, such as 45, matches nothing: the box stays as it was and the
    // record keeps 45 until the user chooses an orientation.
    for (int i = 0; i < 4; ++i)
        if (r.rotation == rotations[i])
            ui->comboBox_orientation->setCurrentIndex(i);

    ActionTree::fill(ui->treeWidget_action, r.actions);
    // Must stay last: from here on, changes in the controls count as the user's.
    loading = false;
}

void FormDialogProp::showTextField()
{
    const Field& r = m_record;
    ui->comboBox_textfiled_aligment->setCurrentIndex(r.alignment >= 0 && r.alignment <= 2 ? r.alignment : -1);
    ui->plainTextEdit_textfield->setPlainText(r.value);
    // Masking with textOptionFlags leaves out bits such as Required, so a required comb still
    // shows as a comb. A field with Comb and Multiline fails the comparison and shows as ordinary
    // text. The length goes into the box before calculateTextFieldCheckBoxes runs, because that
    // method fills in a length of its own where it finds 0.
    if ((r.fieldFlags & textOptionFlags) == combFlags) {
        ui->spinBox_maxchar_comb->setValue(r.maxLength);
        ui->spinBox_maxchar_comb->setEnabled(true);
        ui->checkBox_comb_char->setChecked(true);
    } else if (r.maxLength > 0) {
        ui->spinBox_maxchar->setValue(r.maxLength);
        ui->checkBox_maxchar->setChecked(true);
        ui->checkBox_comb_char->setEnabled(false);
    }
    ui->checkBox_Password->setChecked(r.fieldFlags & Field::FlagPassword);
    ui->checkBox_MultipleLineText->setChecked(r.fieldFlags & Field::FlagMultiline);
    // The record stores prohibitions while these two boxes state permissions, hence the negation;
    // textFieldFlags turns them back by clearing the bits.
    ui->checkBox_ScrollLongText->setChecked(!(r.fieldFlags & Field::FlagDoNotScroll));
    ui->checkBox_spelling->setChecked(!(r.fieldFlags & Field::FlagDoNotSpellCheck));
    ui->checkBox_AllowRichText->setChecked(r.fieldFlags & Field::FlagRichText);
    showTextSettings();
    // The check boxes' own signals stop at `loading` in calculate_Ff_field, so the enabled states
    // are worked out here, after all boxes have their values.
    calculateTextFieldCheckBoxes();
}

void FormDialogProp::showListEntries()
{
    ui->listWidget_listbox->clear();
    for (const QString& item : m_record.items)
        ui->listWidget_listbox->addItem(item);
    // Moving the current row by code sends no itemClicked, so the edits are not loaded from the
    // entry; setProperties fills them from the record. An index of -1 leaves no row selected.
    ui->listWidget_listbox->setCurrentRow(m_record.selectedIndex);
}

void FormDialogProp::showTextSettings()
{
    ui->spinBox_fontsize->setValue(m_record.fontSize);
    selectFont();
    m_textColor->setCurrentColor(m_record.textColor);
}

// Matching ignores case, so "helvetica" selects "Helvetica" while the record keeps its own
// spelling during loading. A font not in the list is appended and selected, so that the field's
// font stays visible and can be chosen again. An empty name leaves the box as it is.
void FormDialogProp::selectFont()
{
    const QString& name = m_record.fontName;
    for (int i = 0; i < ui->comboBox_font->count(); ++i) {
        if (ui->comboBox_font->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            ui->comboBox_font->setCurrentIndex(i);
            return;
        }
    }
    if (!name.isEmpty()) {
        ui->comboBox_font->addItem(name);
        ui->comboBox_font->setCurrentIndex(ui->comboBox_font->count() - 1);
    }
}

// The names are handed to ActionTree when an action is added or edited, so they should be set
// before the user gets to those buttons.
void FormDialogProp::setFieldNames(const QVector<QString>& names)
{
    m_fieldNames = names;
}

// ---- Plain fields --------------------------------------------------------

void FormDialogProp::textChanged_lineEdit_name(const QString& text)
{
    m_record.name = text;
}

void FormDialogProp::textChanged_lineEdit_tooltip(const QString& text)
{
    m_record.tooltip = text;
}

void FormDialogProp::textChanged_lineEdit_label(const QString& text)
{
    m_record.caption = text;
}

void FormDialogProp::textChanged_lineEdit_label_down(const QString& text)
{
    m_record.downCaption = text;
}

void FormDialogProp::textChanged_lineEdit_label_roll(const QString& text)
{
    m_record.rolloverCaption = text;
}

void FormDialogProp::comboBox_orientation(int index)
{
    if (!loading && index >= 0 && index < 4)
        m_record.rotation = rotations[index];
}

void FormDialogProp::comboBox_font(int index)
{
    if (!loading && index >= 0)
        m_record.fontName = ui->comboBox_font->currentText();
}

void FormDialogProp::spinBox_fontsize(int value)
{
    if (!loading)
        m_record.fontSize = value;
}

void FormDialogProp::checkBox_locked(int state)
{
    if (!loading)
        m_record.locked = on(state);
}

void FormDialogProp::ch_print(int state)
{
    if (!loading)
        m_record.printable = on(state);
}

void FormDialogProp::ch_visible(int state)
{
    if (!loading)
        m_record.visible = on(state);
}

void FormDialogProp::ch_required(int state)
{
    // Required goes through the common recalculation, which reads the box itself; the state passed
    // along is not used.
    calculate_Ff_field(state);
}

void FormDialogProp::ch_readonly(int state)
{
    calculate_Ff_field(state);
}

void FormDialogProp::checkBox_Check_Def(int state)
{
    if (!loading)
        m_record.checked = on(state);
}

void FormDialogProp::plainTextEdit_textfield_textChanged()
{
    if (!loading)
        m_record.value = ui->plainTextEdit_textfield->toPlainText();
}

void FormDialogProp::comboBox_textfiled_aligment(int index)
{
    if (!loading && index >= 0)
        m_record.alignment = index;
}

void FormDialogProp::comboBox_linestyle(int index)
{
    if (!loading && index >= 0 && index < 5)
        m_record.borderStyle = QString::fromLatin1(borderStyles[index]);
}

void FormDialogProp::comboBox_thickness(int index)
{
    if (!loading && index >= 0)
        m_record.borderWidth = index + 1;
}

void FormDialogProp::comboBox_Radio_Style(int index)
{
    if (!loading && index >= 0 && index < 6)
        m_record.checkChar = QString::fromLatin1(checkStyles[index]);
}

void FormDialogProp::comboBox_button_behavior(int index)
{
    if (!loading && index >= 0)
        m_record.highlightMode = index;
    // Runs during loading too, since it only affects what is visible. The extra captions show for
    // mode 1 alone; hiding their edits does not clear the texts in the record.
    const bool push = index == 1;
    ui->label_13->setVisible(push);
    ui->lineEdit_label_down->setVisible(push);
    ui->label_16->setVisible(push);
    ui->lineEdit_label_roll->setVisible(push);
}

void FormDialogProp::comboBox_link_highlight(int index)
{
    if (!loading && index >= 0)
        m_record.highlightMode = index;
}

void FormDialogProp::comboBox_link_linestyle(int index)
{
    if (!loading && index >= 0 && index < 3)
        m_record.borderStyle = QString::fromLatin1(borderStyles[index]);
}

void FormDialogProp::spinBox_link(int value)
{
    if (!loading)
        m_record.linkBorderWidth = value;
}

// Serves both length boxes. It also hears the setValue calls of calculateTextFieldCheckBoxes:
// switching a comb off sets its box to 0, which writes 0 here, and textFieldFlags then writes the
// ordinary limit if that box is checked.
void FormDialogProp::spinBox_maxchar_comb(int value)
{
    if (!loading)
        m_record.maxLength = value;
}

void FormDialogProp::comboColorLink_highlighted(const QColor& color)
{
    m_record.borderColor = color;
}

void FormDialogProp::comboColorFill_highlighted(const QColor& color)
{
    m_record.fillColor = color;
}

void FormDialogProp::comboColorBorder_highlighted(const QColor& color)
{
    m_record.borderColor = color;
}

void FormDialogProp::comboColorFont_highlighted(const QColor& color)
{
    m_record.textColor = color;
}

// ---- Field flags ------------------------------------------------------------

void FormDialogProp::calculateTextFieldCheckBoxes()
{
    // Everything is reset first, length boxes off and check boxes on, and then each checked option
    // switches off those it excludes. The outcome therefore depends only on the current checks,
    // not on the order in which the user made them.
    Ui::FormDialogProp& f = *ui;
    f.spinBox_maxchar->setEnabled(false);
    f.spinBox_maxchar_comb->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(f.checkBox_comb_char), static_cast<QWidget*>(f.checkBox_maxchar),
                       static_cast<QWidget*>(f.checkBox_spelling), static_cast<QWidget*>(f.checkBox_ScrollLongText),
                       static_cast<QWidget*>(f.checkBox_Password), static_cast<QWidget*>(f.checkBox_MultipleLineText),
                       static_cast<QWidget*>(f.checkBox_AllowRichText)})
        w->setEnabled(true);
    const int textLength = int(f.plainTextEdit_textfield->toPlainText().size());
    // A comb excludes every other option, so this branch returns early. The other boxes are only
    // disabled, not unchecked; textFieldFlags ignores them for a comb.
    if (f.checkBox_comb_char->isChecked()) {
        f.spinBox_maxchar_comb->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(f.checkBox_maxchar), static_cast<QWidget*>(f.checkBox_spelling),
                           static_cast<QWidget*>(f.checkBox_ScrollLongText), static_cast<QWidget*>(f.checkBox_Password),
                           static_cast<QWidget*>(f.checkBox_MultipleLineText),
                           static_cast<QWidget*>(f.checkBox_AllowRichText)})
            w->setEnabled(false);
        // A comb has at least one cell, also over an empty default text.
        if (f.spinBox_maxchar_comb->value() == 0)
            f.spinBox_maxchar_comb->setValue(qMax(1, textLength));
        // Raised only after the value is filled in. Done earlier, it would lift 0 to 1, the test
        // for 0 would fail, and a default text of five characters would get one cell instead of
        // five.
        f.spinBox_maxchar_comb->setMinimum(1);
        return;
    }
    // The minimum has to drop first, or the spin box would hold the value at 1 when it is set to
    // 0.
    f.spinBox_maxchar_comb->setMinimum(0);
    f.spinBox_maxchar_comb->setValue(0);
    if (f.checkBox_MultipleLineText->isChecked() || f.checkBox_AllowRichText->isChecked()) {
        f.checkBox_Password->setEnabled(false);
        f.checkBox_comb_char->setEnabled(false);
    }
    if (f.checkBox_ScrollLongText->isChecked())
        f.checkBox_comb_char->setEnabled(false);
    // Turning the limit on with the box at 0 proposes the length of the default text, for example
    // 5 for "hello". Turning it off sets the box to 0, which reaches the record through the spin
    // box's slot and means no limit.
    if (f.checkBox_maxchar->isChecked()) {
        f.checkBox_comb_char->setEnabled(false);
        f.spinBox_maxchar->setEnabled(true);
        if (f.spinBox_maxchar->value() == 0)
            f.spinBox_maxchar->setValue(textLength);
    } else {
        f.spinBox_maxchar->setValue(0);
    }
    if (f.checkBox_Password->isChecked()) {
        f.checkBox_comb_char->setEnabled(false);
        f.checkBox_spelling->setEnabled(false);
        f.checkBox_MultipleLineText->setEnabled(false);
        f.checkBox_AllowRichText->setEnabled(false);
    }
    // Spell checking and scrolling, like the other options above, block the comb. The user has to
    // switch them off before the comb box can be checked.
    if (f.checkBox_spelling->isChecked()) {
        f.checkBox_Password->setEnabled(false);
        f.checkBox_comb_char->setEnabled(false);
    }
}

void FormDialogProp::setMaxLengthFrom(int spinValue, int spinMaximum)
{
    // A length past the box's range stays until the user sets the box (its
    // own slot writes then).
    if (m_record.maxLength <= spinMaximum)
        m_record.maxLength = spinValue;
}

// Besides returning the option bits, this updates maxLength and the enabled states, so it is more
// than a query. The controls are brought into line first because that step can change the length
// boxes read below.
int FormDialogProp::textFieldFlags()
{
    calculateTextFieldCheckBoxes();
    Ui::FormDialogProp& f = *ui;
    // Starts with both prohibitions set, which is what a comb needs; an ordinary text field has
    // them removed below where its boxes allow spell checking or scrolling.
    int flags = Field::FlagDoNotSpellCheck | Field::FlagDoNotScroll;
    if (f.checkBox_comb_char->isChecked()) {
        setMaxLengthFrom(f.spinBox_maxchar_comb->value(), f.spinBox_maxchar_comb->maximum());
        f.checkBox_comb_char->setEnabled(true);
        f.spinBox_maxchar_comb->setEnabled(true);
        return flags | Field::FlagComb;
    }
    if (f.checkBox_spelling->isChecked())
        flags &= ~Field::FlagDoNotSpellCheck;
    if (f.checkBox_ScrollLongText->isChecked())
        flags &= ~Field::FlagDoNotScroll;
    if (f.checkBox_Password->isChecked())
        flags |= Field::FlagPassword;
    if (f.checkBox_MultipleLineText->isChecked())
        flags |= Field::FlagMultiline;
    // The spin box may show a clamped length. With a maximum of 99 and a record of 5000, toggling
    // another option leaves 5000 in place; a record of 50 takes the box's value.
    if (f.checkBox_maxchar->isChecked())
        setMaxLengthFrom(f.spinBox_maxchar->value(), f.spinBox_maxchar->maximum());
    if (f.checkBox_AllowRichText->isChecked())
        flags |= Field::FlagRichText;
    return flags;
}

// Some bits have no control and are always set: Combo marks a combo box, and a list box gets
// DoNotSpellCheck. For a combo box DoNotSpellCheck is neither set here nor managed, so it stays as
// the record had it.
int FormDialogProp::choiceFlags() const
{
    const bool combo = m_record.kind == Field::KindComboBox;
    int flags = combo ? Field::FlagCombo : Field::FlagDoNotSpellCheck;
    if (ui->checkBox_listbox_sort->isChecked())
        flags |= Field::FlagSort;
    if (combo && ui->checkBox_ComBox_text->isChecked())
        flags |= Field::FlagEdit;
    if (!combo && ui->checkBox_listbox_mselect->isChecked())
        flags |= Field::FlagMultiSelect;
    if (ui->checkBox_listbox_commit->isChecked())
        flags |= Field::FlagCommitOnSelChange;
    return flags;
}

void FormDialogProp::calculate_Ff_field(int)
{
    if (loading)
        return;
    int& ff = m_record.fieldFlags;
    const int kind = m_record.kind;
    // Only the bits the controls stand for change; any other bit the field
    // carries (NoExport, DoNotSpellCheck of a combo box, ...) stays.
    int options = 0;
    if (kind == Field::KindTextField)
        options = textFieldFlags();
    else if (kind == Field::KindComboBox || kind == Field::KindListBox)
        options = choiceFlags();
    const int managed = managedFlags(kind);
    // Managed bits are cleared and then taken from the controls. Example: a combo box carries
    // Combo, Sort and NoExport, and the user unchecks Sort. The options are then just Combo, and
    // the result is Combo with NoExport, because NoExport is not managed. For kinds with no
    // managed bits this line changes nothing.
    ff = (ff & ~managed) | (options & managed);
    ff = ui->ch_required->isChecked() ? ff | Field::FlagRequired : ff & ~Field::FlagRequired;
    ff = ui->ch_readonly->isChecked() ? ff | Field::FlagReadOnly : ff & ~Field::FlagReadOnly;
}

// ---- Entries of a combo or list box ----------------------------------------

void FormDialogProp::lineEdit_listbox(const QString& text)
{
    // Only the item edit's text is recorded. The entry in the list keeps its old text until it is
    // moved up or down, and "Add" makes a new entry from this value.
    m_record.value = text;
}

void FormDialogProp::lineEdit_listbox_export(const QString&)
{
    // Kept in the box until the user moves on: the item text may still be
    // typed after it, and then the pair describes the entry "Add" is about
    // to make.
    m_exportTyped = true;
}

// Must run before selectedIndex or the field's value changes, since both decide which entry
// receives the typed text. The flag is cleared even when no entry takes it; the text stays in the
// box, where the move buttons can still pick it up.
void FormDialogProp::settleTypedExport()
{
    if (m_exportTyped)
        giveTypedExportToSelected(m_record, ui->lineEdit_listbox_export->text());
    m_exportTyped = false;
}

pdf_field_prop_t FormDialogProp::properties() const
{
    // Read when the dialog is done: the closing settles a typed export
    // value as the list buttons do.
    Field r = m_record;
    if (m_exportTyped)
        giveTypedExportToSelected(r, ui->lineEdit_listbox_export->text());
    // The work is done on a copy, so the record and the typed flag stay unchanged and repeated
    // calls return the same result.
    return r;
}

void FormDialogProp::lineEdit_checkbox_export(const QString& text)
{
    m_record.exportValue = text;
}

void FormDialogProp::listItemActivated(QListWidgetItem* item)
{
    if (!item)
        return;
    // The list's current row has already moved to the new entry, but selectedIndex and value still
    // describe the previous one, so the typed export value lands where it was meant.
    settleTypedExport();
    Field& r = m_record;
    ui->lineEdit_listbox->setText(item->text());
    r.value = item->text();
    r.selectedIndex = ui->listWidget_listbox->currentRow();
    const int i = r.selectedIndex;
    ui->lineEdit_listbox_export->setText(ownExport(r, i));
    r.exportValue = r.entryValue(i);
}

void FormDialogProp::pushButton_ListBox_AddItem(bool)
{
    // An export value typed since an entry was chosen goes with the new
    // entry; without one the new entry has none of its own, whatever the
    // box still shows of the entry chosen before.
    const bool typed = m_exportTyped;
    // Clears the typed flag, which is why its state was saved just before.
    settleTypedExport();
    Field& r = m_record;
    // An entry needs a text, so an empty item edit adds nothing.
    if (r.value.isEmpty())
        return;
    // The record's two lists and the widget each grow by one, keeping the same row in all three.
    // Example: text "Red" with "r" typed appends "Red" and "r"; with nothing typed, it appends
    // "Red" to both lists and the export box is emptied.
    r.items.append(r.value);
    r.exportValues.append(typed ? entryExport(ui->lineEdit_listbox_export->text(), r.value) : r.value);
    ui->listWidget_listbox->addItem(r.value);
    ui->listWidget_listbox->setCurrentRow(ui->listWidget_listbox->count() - 1);
    r.selectedIndex = ui->listWidget_listbox->currentRow();
    r.exportValue = r.exportValues.last();
    ui->lineEdit_listbox_export->setText(ownExport(r, r.selectedIndex));
}

void FormDialogProp::pushButton_ListBox_DeleteItem(bool)
{
    settleTypedExport();
    Field& r = m_record;
    const int row = ui->listWidget_listbox->currentRow();
    if (row < 0)
        return;
    r.selectedIndex = row;
    // takeItem gives up ownership of the item, so it has to be deleted here. The record's lists
    // are bounds checked separately because they can be shorter than the widget's.
    delete ui->listWidget_listbox->takeItem(row);
    if (row < r.items.size())
        r.items.remove(row);
    if (row < r.exportValues.size())
        r.exportValues.remove(row);
    r.selectedIndex = 0;
    if (ui->listWidget_listbox->count() == 0) {
        // No entry is left for the edits to show.
        r.value.clear();
        r.exportValue.clear();
        ui->lineEdit_listbox->clear();
        ui->lineEdit_listbox_export->clear();
        return;
    }
    ui->listWidget_listbox->setCurrentRow(0);
    // setCurrentRow alone sends no click, so the slot is called directly to load the first
    // remaining entry into the edits and the record. Its settling step does nothing, as the flag
    // was cleared at the top.
    listItemActivated(ui->listWidget_listbox->item(0));
}

void FormDialogProp::pushButton_ListBox_UpItem(bool)
{
    settleTypedExport();
    const int row = ui->listWidget_listbox->currentRow();
    if (row < 0)
        return;
    m_record.selectedIndex = row;
    // The first row has nowhere to go, but its index has already been recorded as the selection.
    if (row < 1 || ui->listWidget_listbox->count() < 2)
        return;
    Field& r = m_record;
    delete ui->listWidget_listbox->takeItem(row);
    r.selectedIndex = row - 1;
    // The moved entry is written from the edits' values: the last clicked
    // entry, or what the user typed over it since.
    if (row < r.items.size()) {
        // Example with A, B, C and row 2: B moves down to row 2 and the edit's value goes to row
        // 1, giving A, C, B. If the user had typed D over C, the result is A, D, B. The export
        // values are shifted the same way, an empty export box standing for the entry's own text.
        r.items[row] = r.items[row - 1];
        r.items[row - 1] = r.value;
    }
    if (row < r.exportValues.size()) {
        r.exportValues[row] = r.exportValues[row - 1];
        r.exportValues[row - 1] = entryExport(ui->lineEdit_listbox_export->text(), r.value);
        r.exportValue = r.exportValues[row - 1];
    }
    // The widget gets the same text as the record, so a typed change appears in the list as well.
    // Selecting the row by code triggers no slot; selectedIndex was set above for that reason.
    ui->listWidget_listbox->insertItem(row - 1, r.value);
    ui->listWidget_listbox->setCurrentRow(row - 1);
}

void FormDialogProp::pushButton_ListBox_DownItem(bool)
{
    settleTypedExport();
    const int row = ui->listWidget_listbox->currentRow();
    if (row < 0)
        return;
    m_record.selectedIndex = row;
    // Covers the last row and also a list with a single entry.
    if (row >= ui->listWidget_listbox->count() - 1)
        return;
    Field& r = m_record;
    delete ui->listWidget_listbox->takeItem(row);
    r.selectedIndex = row + 1;
    if (row + 1 < r.items.size()) {
        // Mirrors the move up. With A, B, C and row 0, B goes to row 0 and the edit's value to row
        // 1, giving B, A, C. In the widget the taken item leaves B, C, so inserting at row + 1
        // gives the same order.
        r.items[row] = r.items[row + 1];
        r.items[row + 1] = r.value;
    }
    if (row + 1 < r.exportValues.size()) {
        r.exportValues[row] = r.exportValues[row + 1];
        r.exportValues[row + 1] = entryExport(ui->lineEdit_listbox_export->text(), r.value);
        r.exportValue = r.exportValues[row + 1];
    }
    ui->listWidget_listbox->insertItem(row + 1, r.value);
    ui->listWidget_listbox->setCurrentRow(row + 1);
}

// ---- Actions -----------------------------------------------------------------

void FormDialogProp::pushButton_addAction(bool)
{
    // The entries of the two combo boxes are translated by ActionTree, so their order in the form
    // has to agree with kindForEntry and triggerForEntry.
    const pdf_action_t fresh = ActionTree::newAction(ActionTree::kindForEntry(ui->comboBox_action->currentIndex()),
                                                     ActionTree::triggerForEntry(ui->comboBox_trigger->currentIndex()));
    ActionTree::addAction(ui->treeWidget_action, m_record.actions, fresh, m_fieldNames, runActionEditor);
}

void FormDialogProp::pushButton_action_edit(bool)
{
    ActionTree::editRow(ui->treeWidget_action->currentItem(), m_record.actions, m_fieldNames, runActionEditor);
}

void FormDialogProp::pushButton_action_delete(bool)
{
    QTreeWidgetItem* row = ui->treeWidget_action->currentItem();
    if (!row)
        return;
    ActionTree::deleteRow(row, m_record.actions);
    // The row the buttons referred to is gone, so they stay disabled until another row with an
    // action is clicked.
    ui->pushButton_action_edit->setEnabled(false);
    ui->pushButton_action_delete->setEnabled(false);
}

void FormDialogProp::itemClicked(QTreeWidgetItem* item, int)
{
    // Rows that hold no action can be clicked as well, and these switch both buttons off again.
    const bool action = ActionTree::holdsAction(item);
    ui->pushButton_action_edit->setEnabled(action);
    ui->pushButton_action_delete->setEnabled(action);
}

// ---- Window --------------------------------------------------------------------

void FormDialogProp::CloseForm(bool)
{
    // The close button ends the dialog as accepted, and edits are already in the record by then.
    accept();
}

// Gives each tab a fixed size; tab 2 also depends on the field's kind, so m_record must already be
// set when it opens. Kinds not named there, such as push button and signature, keep the default of
// 455 by 450. Setting the minimum and maximum to the same size keeps the user from resizing the
// window.
void FormDialogProp::tabCurrentChanged(int index)
{
    QSize size(455, 450);
    switch (index) {
    case 0: size = QSize(455, 380); break;
    case 1: size = QSize(455, 450); break;
    case 3: size = QSize(460, 495); break;
    case 2:
        switch (m_record.kind) {
        case Field::KindComboBox:
        case Field::KindListBox: size = QSize(500, 460); break;
        case Field::KindTextField: size = QSize(570, 460); break;
        case Field::KindCheckBox:
        case Field::KindRadioButton: size = QSize(450, 250); break;
        case Field::KindLink: size = QSize(355, 375); break;
        default: break;
        }
        break;
    default: break;
    }
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

void FormDialogProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Created on the first show and reused afterwards; the dialog owns it as its parent.
    if (!m_fadeIn) {
        m_fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
        m_fadeIn->setDuration(500);
        m_fadeIn->setStartValue(0.0);
        m_fadeIn->setEndValue(1.0);
    }
    // start() does nothing on an animation that is still running, so it is stopped first. A dialog
    // shown again within the half second then fades in from the beginning.
    m_fadeIn->stop();
    setWindowOpacity(0.0);
    m_fadeIn->start();
}

void FormDialogProp::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // retranslateUi may put the form's general title back, so the title chosen for the field's
        // kind is applied again. Before setProperties has run there is none to restore.
        if (!m_title.isEmpty())
            setWindowTitle(m_title);
    }
}
