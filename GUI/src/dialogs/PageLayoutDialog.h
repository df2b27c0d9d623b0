#pragma once
// "Page Layout": the size of pages and their contents box, for the current
// page, all pages or a range. The main window fills it with the current
// page's layout (setLayout), runs exec() and reads getLayout and
// getPageRange after Accepted; it changes the pages itself. The dialog
// reads and writes no setting.
//
// Sizes are points with two decimals, width and height from 1 to 14,400
// (the largest PDF page). A value the user leaves alone is handed back
// exactly as it came in, so OK without edits changes no page. A contents
// box whose right edge is not past its left edge, or whose bottom is not
// below its top, holds nothing: OK stays disabled while such a box is on.

#include <QDialog>

namespace Ui {
class PageLayoutDialog;
}

class PageLayoutDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageLayoutDialog(QWidget* parent);
    ~PageLayoutDialog() override;

    // box: left, top, right and bottom edges in points from the page's
    // top-left corner. The "Contents Size" group is switched on when the box
    // is neither empty nor the whole page. The range boxes open at 1 and
    // pageCount, limited to pageCount, on "Current Page".
    void setLayout(const double& width, const double& height, const float* box, int pageCount);
    // The whole page (0, 0, width, height) when the group is off. Returns
    // whether "Current Page" is chosen.
    bool getLayout(double& width, double& height, float* box) const;
    // from, to counted from 1, both included ("All Pages": 1 and the page
    // count). Returns whether "Current Page" is chosen.
    bool getPageRange(int& from, int& to) const;

    Ui::PageLayoutDialog* ui = nullptr;

private slots:
    void rb_all();
    void rb_current();
    void rb_select();
    void valueChangedFrom(int value);
    void valueChangedTo(int value);
    void contentsChanged();

private:
    // What setLayout showed: a box still showing it hands this back.
    double m_width = 0;
    double m_height = 0;
    float m_box[4] = {0, 0, 0, 0};
};
