#pragma once
// The properties dialog of one form field or link: name, tooltip, flags,
// border and colours, text font, the options of its kind and its actions.
//
// Use: setProperties (the record), setFieldNames (the page's other field
// names, offered to the hide / reset / submit actions), exec(), then
// properties(). Every change the user makes goes into the dialog's copy at
// once; there is nothing to cancel ("Close" ends the dialog with Accepted,
// Escape and the window's close button with Rejected, and the caller keeps
// properties() either way). The record handed in is never touched.
//
// The dialog writes only on the user's changes: showing a record writes
// nothing, and a value a control cannot show (a border width outside 1-3,
// an unknown style, a font size or length past a box's range) stays in the
// record until the user sets that control. Of the field flags it changes
// only the bits its controls stand for. A colour is taken when the user
// chooses an entry, not while the list is browsed. An export value typed
// for a combo or list entry is the selected entry's only if the item edit
// still names that entry when the user moves on. The export box shows an
// entry's own export value, and is empty for an entry whose text serves as
// its value; "Add" gives the new entry the export value typed since an
// entry was chosen, else none of its own (its text serves). The field's
// value (exportValue) is the chosen entry's value. GUI thread only.

#include "ActionTree.h"
#include "FieldProperties.h"

#include <QDialog>
#include <QVector>

class QListWidgetItem;
class QPropertyAnimation;
class QTreeWidgetItem;
class QtColorComboBox;

namespace Ui {
class FormDialogProp;
}

class FormDialogProp : public QDialog {
    Q_OBJECT
public:
    explicit FormDialogProp(QWidget* parent = nullptr);
    ~FormDialogProp() override;

    // Shows the record: title, page and enabled controls of its kind.
    // Called once, before exec().
    void setProperties(const pdf_field_prop_t& record);
    void setFieldNames(const QVector<QString>& names);
    // The record with every change made so far (an export value typed for
    // the selected entry of a combo or list box included, when the item
    // edit still names that entry).
    pdf_field_prop_t properties() const;

    Ui::FormDialogProp* ui = nullptr;
    QtColorComboBox* linkColorBox() const { return m_linkColor; }
    QtColorComboBox* fillColorBox() const { return m_fillColor; }
    QtColorComboBox* borderColorBox() const { return m_borderColor; }
    QtColorComboBox* textColorBox() const { return m_textColor; }
    // How the action editor is run (tests replace it).
    ActionTree::EditorRun runActionEditor = ActionTree::execEditor;

    // The field-flag bits the option controls stand for, by kind (ReadOnly
    // and Required, on the General tab, come on top for every kind).
    static int managedFlags(int kind);

public slots:
    void tabCurrentChanged(int index);
    void CloseForm(bool);
    void comboBox_button_behavior(int index);
    void pushButton_addAction(bool);
    void pushButton_action_edit(bool);
    void pushButton_action_delete(bool);
    void textChanged_lineEdit_name(const QString& text);
    void textChanged_lineEdit_tooltip(const QString& text);
    void comboBox_orientation(int index);
    void comboBox_font(int index);
    void spinBox_fontsize(int value);
    void checkBox_locked(int state);
    void ch_print(int state);
    void ch_visible(int state);
    void ch_required(int state);
    void ch_readonly(int state);
    void checkBox_Check_Def(int state);
    void plainTextEdit_textfield_textChanged();
    void comboBox_textfiled_aligment(int index);
    void lineEdit_listbox(const QString& text);
    void lineEdit_listbox_export(const QString& text);
    void lineEdit_checkbox_export(const QString& text);
    void pushButton_ListBox_AddItem(bool);
    void pushButton_ListBox_DeleteItem(bool);
    void pushButton_ListBox_UpItem(bool);
    void pushButton_ListBox_DownItem(bool);
    // The colour slots run on the entry the user chooses.
    void comboColorLink_highlighted(const QColor& color);
    void comboColorFill_highlighted(const QColor& color);
    void comboColorBorder_highlighted(const QColor& color);
    void comboColorFont_highlighted(const QColor& color);
    void comboBox_linestyle(int index);
    void comboBox_thickness(int index);
    void textChanged_lineEdit_label(const QString& text);
    void textChanged_lineEdit_label_down(const QString& text);
    void textChanged_lineEdit_label_roll(const QString& text);
    void comboBox_Radio_Style(int index);
    void comboBox_link_linestyle(int index);
    void comboBox_link_highlight(int index);
    void spinBox_link(int value);
    void spinBox_maxchar_comb(int value);
    void listItemActivated(QListWidgetItem* item);
    void itemClicked(QTreeWidgetItem* item, int column);
    void calculateTextFieldCheckBoxes();
    void calculate_Ff_field(int);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectControls();
    QtColorComboBox* makeColorBox(QWidget* parent, bool withTransparent);
    void showTextSettings();
    void selectFont();
    void showTextField();
    void showListEntries();
    int textFieldFlags();
    int choiceFlags() const;
    void setMaxLengthFrom(int spinValue, int spinMaximum);
    void settleTypedExport();

    bool loading = false;
    QVector<QString> m_fieldNames;
    pdf_field_prop_t m_record;
    // An export value was typed and not yet given to an entry: it belongs
    // to the selected entry only if the item edit still names that entry
    // when the user moves on (Add, Delete, Up, Down, another entry, close).
    bool m_exportTyped = false;
    QString m_title;
    QtColorComboBox* m_linkColor = nullptr;
    QtColorComboBox* m_fillColor = nullptr;
    QtColorComboBox* m_borderColor = nullptr;
    QtColorComboBox* m_textColor = nullptr;
    QPropertyAnimation* m_fadeIn = nullptr;
};
