#pragma once
// "Bookmark Properties": a bookmark's title, style, colour and actions.
//
// Use: setBookmark (an existing bookmark) or setNewBookmark (one made by
// "Add Bookmark": it gets a first action that shows page 1), exec(), then
// bookmark(): after OK the edited record, after Cancel or closing the record
// as it was handed in. Showing a record writes nothing into it; a colour is
// taken when the user chooses an entry, not while the list is browsed. The
// bookmark's page follows its last "GoTo" action after every change of the
// action list. GUI thread only.

#include "ActionTree.h"
#include "PdfBookmark.h"

#include <QDialog>
#include <QVector>

class QTreeWidgetItem;
class QtColorComboBox;

namespace Ui {
class BookmarksDialogProp;
}

class BookmarksDialogProp : public QDialog {
    Q_OBJECT
public:
    explicit BookmarksDialogProp(QWidget* parent = nullptr);
    ~BookmarksDialogProp() override;

    void setBookmark(const pdf_bookmarks& bookmark);
    // Appends a "GoTo" action to page 1 (trigger "A", index -1), sets the
    // page to 1, and selects the title for typing.
    void setNewBookmark(const pdf_bookmarks& bookmark);
    pdf_bookmarks bookmark() const;

    Ui::BookmarksDialogProp* ui = nullptr;
    QtColorComboBox* colorBox() const { return m_colorBox; }
    // How the action editor is run (tests replace it).
    ActionTree::EditorRun runActionEditor = ActionTree::execEditor;

public slots:
    void tabCurrentChanged(int index);
    void pushButton_addAction(bool);
    void pushButton_action_edit(bool);
    void pushButton_action_delete(bool);
    void itemClicked(QTreeWidgetItem* item, int column);
    void lineEdit_Text(const QString& text);
    void comboBox_style(int index);
    // Runs on the colour entry the user chooses.
    void comboColor_highlighted(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showRecord(const pdf_bookmarks& bookmark);
    void recomputePage();

    QtColorComboBox* m_colorBox = nullptr;
    // Offered to the action editor; a bookmark has no page of its own, so
    // none are offered, and the names an action already holds are kept.
    QVector<QString> m_fieldNames;
    pdf_bookmarks m_original;
    pdf_bookmarks m_edited;
    bool m_loading = false;
};
