#pragma once
// A note window for page tests: it keeps what the page gives it and hands
// back what the test sets, with no widgets of its own. FakeWindows registers
// it as the page's window maker for the life of a test; g_made lists the
// windows made so far.

#include "NoteWindow.h"

#include <QList>

class FakeNoteWindow : public NoteWindow {
public:
    using NoteWindow::NoteWindow;
    QColor colour;
    QString text, author, subject, name;
    double opacity = 0;
    bool locked = false;
    bool colourEditable = false;

    void setValues(const QColor& c, const QString& t, const QString& a, const QString& s, double o, bool l,
                   bool editable, const QString& shapeName) override
    {
        colour = c;
        text = t;
        author = a;
        subject = s;
        opacity = o;
        locked = l;
        colourEditable = editable;
        name = shapeName;
    }
    void getValues(QColor& c, QString& t, QString& a, QString& s, double& o, bool& l) const override
    {
        c = colour;
        t = text;
        a = author;
        s = subject;
        o = opacity;
        l = locked;
    }
};

inline QList<FakeNoteWindow*> g_made;

inline NoteWindow* makeFake(QWidget* parent)
{
    auto* w = new FakeNoteWindow(parent);
    g_made << w;
    return w;
}

// Registers the stand-in windows for one test.
struct FakeWindows {
    FakeWindows()
    {
        g_made.clear();
        setNoteWindowFactory(makeFake);
    }
    ~FakeWindows() { setNoteWindowFactory(nullptr); }
};
