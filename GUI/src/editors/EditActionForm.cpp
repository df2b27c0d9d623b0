/*
 * Edits a copy of one action record and writes back only what the user changed. setAction() picks
 * the page by the action's kind, fills it and remembers what the widgets then show: check states,
 * spin values, submit format and script. On OK, buttonBox_accepted() compares the widgets with
 * those remembered values and stores the ones that differ, then accepts; line edits are judged by
 * their own modified flag instead. Both functions branch on the same kind strings, so a new kind
 * needs a branch in each.
 */
#include "EditActionForm.h"

#include "ui_EditActionForm.h"

#include <QEvent>
#include <QListWidget>

namespace {

// The SubmitForm flags that choose the format; every other bit (include /
// exclude, empty fields, dates, ...) belongs to the action, not to this page.
constexpr int submitFormatMask = 4 | 32 | 256;

void setAllChecked(QListWidget* list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

EditActionForm::EditActionForm(QWidget* parent) : QDialog(parent), ui(new Ui::EditActionForm)
{
    ui->setupUi(this);
    // OK takes the detour through buttonBox_accepted() so that the record is written before the
    // dialog closes; Cancel goes straight to reject() and leaves m_action as setAction() stored
    // it.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &EditActionForm::buttonBox_accepted);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->pushButton_select, &QPushButton::clicked, this, &EditActionForm::pushButton_select);
    connect(ui->pushButton_deselect, &QPushButton::clicked, this, &EditActionForm::pushButton_deselect);
    connect(ui->pushButton_select_2, &QPushButton::clicked, this, &EditActionForm::pushButton_select_2);
    connect(ui->pushButton_deselect_2, &QPushButton::clicked, this, &EditActionForm::pushButton_deselect_2);
}

EditActionForm::~EditActionForm()
{
    delete ui;
}

void EditActionForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // setAction() chose this prompt by kind, and retranslateUi() puts the form's own text over
        // it, so it is saved here and restored below.
        const QString prompt = ui->label_5->text();
        ui->retranslateUi(this);
        // The kind's own titles and prompt, set again over the form's.
        const QString& kind = m_action.kind;
        if (kind == QLatin1String("URI"))
            ui->groupBox_6->setTitle(tr("Open a web link"));
        if (kind == QLatin1String("Hide"))
            ui->groupBox_7->setTitle(tr("Show/Hide Fields"));
        if (kind == QLatin1String("ResetForm"))
            ui->groupBox_7->setTitle(tr("Reset Form"));
        ui->label_5->setText(prompt);
    }
}

void EditActionForm::setFieldNames(const QVector<QString>& names)
{
    m_fieldNames = names;
}

// Call it once per form: buildList() appends to its list without clearing it, and the radio
// buttons hidden for ResetForm are not shown again. A kind without a branch keeps the current page
// and size, and OK then returns its record unchanged.
void EditActionForm::setAction(const pdf_action_t& action)
{
    m_action = action;
    QSize size = this->size();
    const QString& kind = action.kind;
    if (kind == QLatin1String("JavaScript")) {
        ui->stackedWidget->setCurrentIndex(0);
        ui->plainTextEdit_java->setPlainText(action.script);
        // Read back from the editor instead of copied from action.script, so both sides of the
        // later comparison have the same line ends: a script with "\r\n" that reads back with "\n"
        // still counts as untouched.
        m_shownScript = ui->plainTextEdit_java->toPlainText();
        size = QSize(530, 380);
    } else if (kind == QLatin1String("GoTo")) {
        ui->stackedWidget->setCurrentIndex(1);
        QSpinBox* spins[4] = {ui->spinBox_pageNo, ui->spinBox_zoom, ui->spinBox_left, ui->spinBox_top};
        const int values[4] = {action.page, action.zoom, action.left, action.top};
        for (int i = 0; i < 4; ++i) {
            spins[i]->setValue(values[i]);
            // The value after the box has limited it, not the one passed in. With a box that
            // starts at 0, a left of -5 shows and is remembered as 0; on OK 0 equals 0, so the
            // record keeps -5.
            m_shownSpin[i] = spins[i]->value();
        }
        size = QSize(440, 330);
    } else if (kind == QLatin1String("Launch") || kind == QLatin1String("URI")) {
        const bool uri = kind == QLatin1String("URI");
        ui->stackedWidget->setCurrentIndex(2);
        ui->groupBox_6->setTitle(uri ? tr("Open a web link") : tr("Open/execute a File"));
        ui->label_5->setText(uri ? QStringLiteral("Enter a web site:") : QStringLiteral("Enter a file:"));
        // setText() clears the modified flag, so isModified() on OK is true only after an edit by
        // the user.
        ui->lineEdit->setText(uri ? action.uri : action.file);
        size = QSize(440, 240);
    } else if (kind == QLatin1String("Hide") || kind == QLatin1String("ResetForm")) {
        ui->stackedWidget->setCurrentIndex(3);
        if (kind == QLatin1String("Hide")) {
            ui->groupBox_7->setTitle(tr("Show/Hide Fields"));
            (action.hide ? ui->radioButton_hide : ui->radioButton_show)->setChecked(true);
        } else {
            ui->groupBox_7->setTitle(tr("Reset Form"));
            ui->radioButton_hide->hide();
            ui->radioButton_show->hide();
        }
        // The flag counts only when the action names no fields: 1 then shows the offered names
        // checked, any other number shows them unchecked.
        buildList(ui->listWidget_forms, action.resetFlags == 1);
        size = QSize(465, 470);
    } else if (kind == QLatin1String("SubmitForm")) {
        ui->stackedWidget->setCurrentIndex(4);
        // Only a single format bit matches a case. Flags 40 (32 + 8) mask to 32 and select XFDF,
        // while 36 (32 + 4) match no case and fall to FDF.
        switch (action.submitFlags & submitFormatMask) {
        case 4: ui->radioButton_html->setChecked(true); break;
        case 32: ui->radioButton_xfdf->setChecked(true); break;
        case 256: ui->radioButton_pdf->setChecked(true); break;
        default: ui->radioButton_fdf->setChecked(true); break;
        }
        // Must follow the switch, since it reads the radio buttons. For flags 36 it holds 0, the
        // format shown, so the stored 36 survives an OK without a new choice.
        m_shownFormat = submitFormatFlags();
        ui->lineEdit_method->setText(action.file);
        // An action without field names stands for every field here, so the offered names start
        // checked.
        buildList(ui->listWidget_forms_2, true);
        size = QSize(585, 400);
    }
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

// Fills one list from the offered names and the action's own. With A, B, C offered and the action
// holding C and X, the rows are A and B unchecked, then C and X checked.
void EditActionForm::buildList(QListWidget* list, bool checkAllWhenEmpty)
{
    const QVector<QString>& fields = m_action.fields;
    for (const QString& name : m_fieldNames) {
        auto* entry = new QListWidgetItem(name, list);
        const bool on = fields.isEmpty() ? checkAllWhenEmpty : fields.contains(name);
        entry->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Names of the action that are not offered here (an action edited from a
    // bookmark is offered none) stay in its list: they are shown checked
    // after the offered ones, and only unchecking one drops it.
    QVector<QString> extra;
    for (const QString& name : fields)
        if (!m_fieldNames.contains(name) && !extra.contains(name))
            extra.append(name);
    for (const QString& name : extra)
        (new QListWidgetItem(name, list))->setCheckState(Qt::Checked);
    // Taken once all rows are in. Both field lists can share this one baseline because a kind
    // builds only one of them.
    m_shownChecks = checkStates(list);
}

// One state per row in row order, so two snapshots compare position by position; this relies on
// the rows staying put after buildList().
QVector<int> EditActionForm::checkStates(const QListWidget* list) const
{
    QVector<int> states;
    for (int i = 0; i < list->count(); ++i)
        states.append(list->item(i)->checkState());
    return states;
}

// The names come in row order, not in the action's order: if the user adds A to an action holding
// X and C, with A, B, C offered, the result is A, C, X.
QVector<QString> EditActionForm::checkedNames(const QListWidget* list) const
{
    QVector<QString> names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            names.append(list->item(i)->text());
    return names;
}

// Returns 0 when none of the three tested buttons is checked, which is how FDF is stored.
int EditActionForm::submitFormatFlags() const
{
    if (ui->radioButton_html->isChecked())
        return 4;
    if (ui->radioButton_xfdf->isChecked())
        return 32;
    if (ui->radioButton_pdf->isChecked())
        return 256;
    return 0;
}

void EditActionForm::buttonBox_accepted()
{
    pdf_action_t& a = m_action;
    // A reference into the record being edited, so no branch below may assign a.kind while the
    // comparisons still run.
    const QString& kind = a.kind;
    // A list the user left as it was shown keeps the action's own names, in
    // their order: "every field" (an empty list) stays every field.
    auto writeFields = [&](const QListWidget* list) {
        // Compares the end state, not the clicks: unchecking a name and checking it again leaves
        // the stored list alone.
        if (checkStates(list) != m_shownChecks)
            a.fields = checkedNames(list);
    };
    if (kind == QLatin1String("JavaScript")) {
        // The editor may turn line ends into its own; text the user did not
        // touch is kept as it came.
        if (ui->plainTextEdit_java->toPlainText() != m_shownScript)
            a.script = ui->plainTextEdit_java->toPlainText();
    } else if (kind == QLatin1String("GoTo")) {
        // The order has to match the arrays in setAction(), because m_shownSpin is indexed by the
        // same positions.
        const QSpinBox* spins[4] = {ui->spinBox_pageNo, ui->spinBox_zoom, ui->spinBox_left, ui->spinBox_top};
        qint32* fields[4] = {&a.page, &a.zoom, &a.left, &a.top};
        // A stored number the box cannot show (page -1, a negative left) is
        // kept until the user sets that box.
        for (int i = 0; i < 4; ++i)
            if (spins[i]->value() != m_shownSpin[i])
                *fields[i] = spins[i]->value();
    } else if (kind == QLatin1String("Launch") || kind == QLatin1String("URI")) {
        QString& target = kind == QLatin1String("URI") ? a.uri : a.file;
        // Kept exactly as typed: no trimming, no completion to an address.
        if (ui->lineEdit->isModified())
            target = ui->lineEdit->text();
    } else if (kind == QLatin1String("Hide")) {
        // Needs no remembered value, since setAction() checked the button that matches a.hide.
        a.hide = ui->radioButton_hide->isChecked();
        writeFields(ui->listWidget_forms);
    } else if (kind == QLatin1String("ResetForm")) {
        writeFields(ui->listWidget_forms);
    } else if (kind == QLatin1String("SubmitForm")) {
        writeFields(ui->listWidget_forms_2);
        a.resetFlags = 0;
        const int format = submitFormatFlags();
        // Swaps the format bits and keeps the rest: flags 40 changed to HTML become 8 | 4 = 12.
        if (format != m_shownFormat)
            a.submitFlags = (a.submitFlags & ~submitFormatMask) | format;
        if (ui->lineEdit_method->isModified())
            a.file = ui->lineEdit_method->text();
    }
    // Comes last so that whatever reacts to accepted() already finds the finished record in
    // action().
    accept();
}

// Serves the list shared by Hide and ResetForm; the slots ending in _2 serve the SubmitForm list.
// They change check marks only, and the record waits for OK.
void EditActionForm::pushButton_select()
{
    setAllChecked(ui->listWidget_forms, true);
}

// This also unchecks the extra names the action brought along, so OK drops them unless they are
// checked again.
void EditActionForm::pushButton_deselect()
{
    setAllChecked(ui->listWidget_forms, false);
}

void EditActionForm::pushButton_select_2()
{
    setAllChecked(ui->listWidget_forms_2, true);
}

void EditActionForm::pushButton_deselect_2()
{
    setAllChecked(ui->listWidget_forms_2, false);
}
