#pragma once
// The About box: the program's picture, name and version, build text, a
// link to the maker's web site and a one-line notice, closed with "Ok".
// Fixed at 512 x 220, centred on the primary screen; reads no settings.

#include <QDialog>

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

    // The top-left corner that centres a frame of that size on a screen
    // whose right and bottom coordinates (inclusive) are given.
    static QPoint centredPosition(const QSize& frame, int screenRight, int screenBottom);

protected:
    // A press on the background does nothing.
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Ui::AboutDialog* ui;
};
