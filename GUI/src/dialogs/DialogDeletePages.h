#pragma once
// "Delete Page(s)": which pages to delete — the pages marked in the
// thumbnail strip, the current page, or a range — with the warning that the
// deletion cannot be undone. The dialog only gathers the choice: the main
// window fills it (setPages), runs exec() and reads getPageRange after
// Accepted; the document deletes the pages.

#include <QDialog>
#include <QList>

namespace Ui {
class DialogDeletePages;
}

class DialogDeletePages : public QDialog {
    Q_OBJECT
public:
    explicit DialogDeletePages(QWidget* parent);
    ~DialogDeletePages() override;

    // current: the current page from 1; count: the page count;
    // selectedPages: the 0-based indexes of the marked pages (and the
    // current one), ascending. Two or more open the dialog on "Selected
    // pages" with their numbers in its text, fewer on "Current Page".
    void setPages(int current, int count, const QList<int>& selectedPages);
    // -1, -1 for "Current Page"; the range (from 1, both ends included) for
    // "Pages from"; -2, -2 for "Selected pages".
    void getPageRange(int* from, int* to) const;

    Ui::DialogDeletePages* ui = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    // The first page never passes the last: the other box follows the one
    // being edited.
    void valueChangedFrom(int value);
    void valueChangedTo(int value);
    // The range boxes are enabled exactly while "Pages from" is checked.
    void rb_stateChanged(bool checked);
};
