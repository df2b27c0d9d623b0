#pragma once
// "Options" of a sticky note: its text, colour, opacity, author, subject and
// lock. The caller creates it without a parent, fills it with setValues,
// runs exec() and reads it back with getValues, then deletes it.
//
// However it ends (OK, the window's close button or Escape), what was edited
// is kept: the caller reads the dialog back without looking at the result.
// The dialog fades in over 400 ms each time it is shown and can be dragged
// by any part that does not take the mouse itself. GUI thread only.

#include <QColor>
#include <QDialog>

namespace Ui {
class DialogNotes;
}
class QtColorComboBox;

class DialogNotes : public QDialog {
    Q_OBJECT
public:
    explicit DialogNotes(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DialogNotes() override;

    // colourEditable false disables the colour box for this dialog's life.
    // A colour no entry has becomes a new first entry. The opacity shows as
    // a whole percentage, halves rounded away from zero, within 0..100.
    void setValues(const QColor& colour, const QString& text, const QString& author, const QString& subject,
                   double opacity, bool locked, bool colourEditable);
    // The opacity comes back as the percentage / 100.
    void getValues(QColor& colour, QString& text, QString& author, QString& subject, double& opacity,
                   bool& locked) const;

    // The percentage the opacity box shows for an opacity of 0..1.
    static int opacityPercent(double opacity);

    Ui::DialogNotes* ui = nullptr;
    QtColorComboBox* colorBox = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int pressX = 0;
    int pressY = 0;
    bool dragging = false;
};
