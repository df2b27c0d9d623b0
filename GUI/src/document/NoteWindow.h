#pragma once
// The note window a page opens beside a note annotation (its text, colour,
// author, subject, opacity and lock). The object editors make the window;
// the page only knows this interface: it fills the window with setValues,
// reads it back with getValues, and listens to the three signals, each of
// which carries the note's object id:
//   isNeedDrawArrow(id, geometry)  draw a connector from the note to the
//                                  window (geometry in the window's parent);
//                                  an empty id and a null rect: draw none
//   isAccept(id)                   the user confirmed: apply the values
//   IsClose(id)                    the window was closed
//
// The main window registers the maker once at start-up
// (setNoteWindowFactory); until then, and in programs without the object
// editors, makeNoteWindow answers null and notes open no window.
// GUI thread only.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class NoteWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setValues(const QColor& colour, const QString& text, const QString& author,
                           const QString& subject, double opacity, bool locked, bool colourEditable,
                           const QString& shapeName) = 0;
    virtual void getValues(QColor& colour, QString& text, QString& author, QString& subject, double& opacity,
                           bool& locked) const = 0;

signals:
    void IsClose(QString shapeName);
    void isAccept(QString shapeName);
    void isNeedDrawArrow(QString shapeName, QRect rect);
};

// Makes a note window, a child of parent (not shown yet).
using NoteWindowFactory = NoteWindow* (*)(QWidget* parent);

// The maker the pages use; null for none.
void setNoteWindowFactory(NoteWindowFactory factory);
// A new window from the registered maker, or null when none is registered.
NoteWindow* makeNoteWindow(QWidget* parent);
