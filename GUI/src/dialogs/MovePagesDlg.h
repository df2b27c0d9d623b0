#pragma once
// "Move Pages": the pages to move (the current page, or a range) and where
// they go (a page number, the first or the last place). The dialog only
// gathers values: the main window fills it (setPages), runs exec() and reads
// getValues after Accepted; the document moves the pages.

#include <QDialog>

namespace Ui {
class MovePagesDlg;
}

class MovePagesDlg : public QDialog {
    Q_OBJECT
public:
    explicit MovePagesDlg(QWidget* parent);
    ~MovePagesDlg() override;

    // current: the current page from 1; count: the page count, the upper
    // bound of the range and of the destination.
    void setPages(int current, int count);
    // The range: -1, -1 for "Current Page", else from and to (from 1, both
    // included). The destination from 1: the "Page" box, the page count for
    // "Last", 1 for "First".
    void getValues(int* from, int* to, int* destination) const;

    Ui::MovePagesDlg* ui = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    // The box the user moves keeps its value; the other follows it.
    void valueChangedFrom(int value);
    void valueChangedTo(int value);
    // Range boxes enabled exactly while "Pages from" is checked.
    void rb_stateChanged(bool checked);
    // The destination box is enabled exactly while "Page" is checked.
    void rb_page(bool checked);
    void rb_first(bool checked);
    void rb_last(bool checked);
};
