#pragma once
// "Rotate Pages": a quarter turn clockwise, a half turn or a quarter turn
// counterclockwise, for the current page or a range. The dialog only gathers
// the choice: the main window fills it (setPages), runs exec() and reads
// getValues after Accepted; the document turns the pages.

#include <QDialog>

namespace Ui {
class DialogRotatePage;
}

class DialogRotatePage : public QDialog {
    Q_OBJECT
public:
    explicit DialogRotatePage(QWidget* parent);
    ~DialogRotatePage() override;

    // The range boxes open at 1 and pageCount, limited to pageCount.
    void setPages(int currentPage, int pageCount);
    // from = to = -1 for "Current Page", else the range (from 1, both
    // included). Returns the direction: 0 clockwise 90, 1 180, 2
    // counterclockwise 90 degrees.
    int getValues(int& from, int& to) const;

    Ui::DialogRotatePage* ui = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void valueChangedFrom(int value);
    void valueChangedTo(int value);
    void rb_stateChanged(bool checked);
};
