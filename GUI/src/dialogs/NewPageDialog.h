#pragma once
// Blank pages to create: their size (A0 to A10 in portrait or landscape, or
// a custom width and height, in points), an optional contents box, how
// many, and, when they are added to an open document, where they go. The
// main window sets the title, hides the Position group for a new document
// (hidePosition), runs exec() and reads getValues or getDocumentValues
// after Accepted. The dialog creates no pages and touches no setting.
//
// Width and height are at least 1 point. A contents box whose right edge is
// not past its left edge, or whose bottom is not below its top, holds
// nothing: OK stays disabled while such a box is switched on.

#include <QDialog>
#include <QRect>

namespace Ui {
class NewPageDialog;
}

class NewPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewPageDialog(QWidget* parent);
    ~NewPageDialog() override;

    // Portrait width and height of size-list entry `index` (A0 = 0 ... A10 =
    // 10); false for "Custom page size" and indexes out of the list.
    static bool standardSize(int index, int* width, int* height);

    void hidePosition();
    // position: 1 before the current page, 2 after it, 3 before the first
    // page, 4 after the last. contents: x, y, width, height carry the left,
    // top, right and bottom edges of the contents box (the whole page when
    // the box is off); the rectangle's corners are stored inclusively.
    void getValues(int& position, int& width, int& height, QRect& contents, int& count) const;
    void getDocumentValues(int& width, int& height, int& count, QRect& contents) const;
    // Puts the chosen list entry's size, turned for landscape, into the
    // width and height boxes; "Custom page size" empties the orientation.
    void applyPageSize();

    Ui::NewPageDialog* ui = nullptr;

private slots:
    void pb_ok();
    void cb_pageSize(int index);
    void cb_orientation(int index);
    void valueChange(int value);
    void contentsChanged();

private:
    bool updating = false;  // the dialog itself is changing its size widgets
};
