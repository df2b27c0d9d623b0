#pragma once
// "Action": edits one action record, with one page per kind (script, page
// view, file or web address, field lists for Hide / ResetForm / SubmitForm).
// The dialog never changes the kind or the trigger, and touches only the
// fields of the action's kind.
//
// Use: setFieldNames (the names the field lists offer), setAction, exec(),
// then action(): the edited record after OK, the record as handed in after
// Cancel or closing. Nothing is written before OK, and OK leaves every value
// the user did not change exactly as it came in: a list of field names
// (with names not offered, kept as extra checked entries), a number outside
// a spin box's range, SubmitForm flags beyond the four formats. A file or
// web address is stored as typed; the dialog never opens or runs it.

#include "PdfAction.h"

#include <QDialog>
#include <QVector>

class QListWidget;

namespace Ui {
class EditActionForm;
}

class EditActionForm : public QDialog {
    Q_OBJECT
public:
    explicit EditActionForm(QWidget* parent = nullptr);
    ~EditActionForm() override;

    // Must come before setAction, which builds the lists from them.
    void setFieldNames(const QVector<QString>& names);
    // Shows the page of the action's kind with its values and fixes the
    // dialog's size.
    void setAction(const pdf_action_t& action);
    pdf_action_t action() const { return m_action; }

    Ui::EditActionForm* ui = nullptr;

public slots:
    // OK: writes the page's values into the record, then accepts.
    void buttonBox_accepted();
    void pushButton_select();
    void pushButton_deselect();
    void pushButton_select_2();
    void pushButton_deselect_2();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildList(QListWidget* list, bool checkAllWhenEmpty);
    QVector<QString> checkedNames(const QListWidget* list) const;
    QVector<int> checkStates(const QListWidget* list) const;
    int submitFormatFlags() const;

    pdf_action_t m_action;
    QVector<QString> m_fieldNames;
    // What the page showed when it opened, to tell the user's changes apart.
    QVector<int> m_shownChecks;
    int m_shownSpin[4] = {0, 0, 0, 0};
    int m_shownFormat = 0;
    QString m_shownScript;
};
