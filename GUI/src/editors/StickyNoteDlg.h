#pragma once
// The pop-up editor of a sticky note, floating over the document view next
// to its note: the subject as title, the author, an "Options" link to the
// note's properties dialog, a close button and the note's text. It is
// painted in the note's colour at the note's opacity; its title strip and
// frame drag it, its bottom-right corner resizes it, and a drag never takes
// its title strip off the visible part of the desktop.
//
// The page opens it (as a NoteWindow) as a child of the document view,
// fills it with setValues, places it and connects the three signals, each
// of which carries the note's object name:
//   isNeedDrawArrow(name, geometry)  draw a connector from the note to the
//                                    pop-up (geometry in the parent); an
//                                    empty name and a null rect: draw none
//   isAccept(name)                   read getValues and apply them to the note
//   IsClose(name)                    apply as above, then dispose of the pop-up
// It never deletes itself. GUI thread only.

#include "NoteWindow.h"

#include <QColor>
#include <QPoint>

namespace Ui {
class StickyNoteDlg;
}
class CLabel;

class StickyNoteDlg : public NoteWindow {
    Q_OBJECT
public:
    explicit StickyNoteDlg(QWidget* parent = nullptr);
    ~StickyNoteDlg() override;

    // Stores the values and restyles the pop-up; a locked note's text is
    // read-only. May be called again at any time.
    void setValues(const QColor& colour, const QString& text, const QString& author, const QString& subject,
                   double opacity, bool locked, bool colourEditable, const QString& shapeName) override;
    // The stored values, with the text as the text area holds it now.
    void getValues(QColor& colour, QString& text, QString& author, QString& subject, double& opacity,
                   bool& locked) const override;

    // Keeps the pop-up beside its note while the page scrolls or zooms.
    // anchor: the point beside the note where the pop-up's top-left corner
    // belongs, in global coordinates. The first call puts the pop-up there;
    // each later call moves it by as much as the anchor moved, so a pop-up
    // the user dragged aside keeps its distance from the note. A connector
    // being shown is reported again with the new geometry.
    void followAnchor(const QPoint& anchor);

    // The rows of the pop-up that drag it (from its top edge to the bottom
    // of its title line).
    int titleStripHeight() const;

    QString shapeName() const { return m_shapeName; }
    Ui::StickyNoteDlg* ui = nullptr;
    CLabel* optionsLabel() const { return m_optionsLabel; }
    CLabel* subjectLabel() const { return m_subjectLabel; }
    CLabel* authorLabel() const { return m_authorLabel; }

    // The signals IsClose, isAccept and isNeedDrawArrow are NoteWindow's.

public slots:
    void accepted();
    void label_options();
    void label_mouseRelease();
    void label_mouseMove(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showArrow();
    void hideArrow();
    // Where the pop-up can be seen, in its parent's coordinates (the
    // desktop's for a top-level pop-up).
    QList<QRect> visibleAreas() const;
    void keepTitleStripVisible();

    int pressX = 0;
    int pressY = 0;
    bool pressed = false;
    QString m_shapeName;
    QColor m_colour;
    QString textBuffer;
    QString m_author;
    QString m_subject;
    double m_opacity = 1.0;
    bool m_locked = false;
    bool m_colourEditable = true;
    CLabel* m_optionsLabel = nullptr;
    CLabel* m_subjectLabel = nullptr;
    CLabel* m_authorLabel = nullptr;
    int resizeOffsetX = 0;
    int resizeOffsetY = 0;
    bool resizing = false;

    bool arrowShown = false;
    bool anchored = false;
    QPoint lastAnchor;
};
