#pragma once
// Helpers of the page editing tests: objects built in code, a loaded page,
// mouse events sent straight to a page, and a field-by-field comparison of
// objects for undo and redo.

#include "DocPage.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>

inline PdfShape boxShape(PdfShape::Type type, const QRectF& r)
{
    return PdfShape(type, Qt::black, QString(), r);
}

// A text object with one glyph per character on the baselines given (one
// per line, in page units), each glyph 8 wide and 10 high starting at x.
inline PdfShape textLines(const QStringList& lines, double x, const QList<double>& baselines)
{
    PdfShape s(PdfShape::Text, Qt::black, lines.join(QString()), QRectF());
    double top = baselines.first() - 10, bottom = baselines.last() + 3, right = x;
    for (int l = 0; l < lines.size(); ++l) {
        for (int c = 0; c < lines[l].size(); ++c) {
            glyph_pos_t g;
            g.x = x + 8 * c;
            g.y = baselines[l];
            g.width = 8;
            g.height = 10;
            g.top = 10;
            s.glyphPositions << g;
            s.glyphIds << 1;
            right = qMax(right, g.x + 8);
        }
    }
    s.setRect(QRectF(x, top, right - x, bottom - top));
    s.boundsDirty = false;
    return s;
}

// A page that takes the mouse: loaded, with move arming off unless a test
// sets it.
struct LoadedPage {
    DocPage page {nullptr, 612, 792, QString(), nullptr};
    LoadedPage()
    {
        page.model().loaded = true;
        page.setMouseMoveTime(0);
        page.resize(612, 792);
    }
    QString add(PdfShape s) { return page.addShape(s, false); }
};

inline void sendMouse(QWidget& w, QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}
inline void press(QWidget& w, const QPoint& at, Qt::MouseButton b = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, at, b);
}
inline void moveTo(QWidget& w, const QPoint& at)
{
    sendMouse(w, QEvent::MouseMove, at);
}
inline void release(QWidget& w, const QPoint& at, Qt::MouseButton b = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonRelease, at, b);
}
inline void click(QWidget& w, const QPoint& at)
{
    press(w, at);
    release(w, at);
}
inline void drag(QWidget& w, const QPoint& from, const QPoint& to)
{
    press(w, from);
    moveTo(w, to);
    release(w, to);
}

// Differences between two objects in what undo and redo must restore (the
// selection flag excepted); empty when they agree.
inline QStringList shapeDifferences(const PdfShape& a, const PdfShape& b)
{
    QStringList out;
    auto check = [&out](bool same, const char* what) {
        if (!same)
            out << QString::fromLatin1(what);
    };
    check(a.objectId == b.objectId, "objectId");
    check(a.type == b.type, "type");
    check(a.rect == b.rect, "rect");
    check(a.unzoomedRect == b.unzoomedRect, "unzoomedRect");
    check(a.text == b.text, "text");
    check(a.path() == b.path(), "path");
    check(a.unzoomedPath == b.unzoomedPath, "unzoomedPath");
    check(a.fillColor == b.fillColor, "fillColor");
    check(a.strokeColor == b.strokeColor, "strokeColor");
    check(a.lineWidth == b.lineWidth, "lineWidth");
    check(a.bold == b.bold, "bold");
    check(a.italic == b.italic, "italic");
    check(a.renderMode == b.renderMode, "renderMode");
    check(a.annotKey == b.annotKey, "annotKey");
    check(a.fontIndex == b.fontIndex, "fontIndex");
    check(a.image == b.image, "image");
    check(a.glyphPositions.size() == b.glyphPositions.size(), "glyph count");
    for (qsizetype i = 0; i < qMin(a.glyphPositions.size(), b.glyphPositions.size()); ++i) {
        check(a.glyphPositions[i].x == b.glyphPositions[i].x && a.glyphPositions[i].y == b.glyphPositions[i].y,
              "glyph position");
    }
    return out;
}

inline QStringList pageDifferences(const QList<PdfShape>& a, const QList<PdfShape>& b)
{
    if (a.size() != b.size())
        return {QStringLiteral("object count %1 against %2").arg(a.size()).arg(b.size())};
    QStringList out;
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (const QString& d : shapeDifferences(a[i], b[i]))
            out << QStringLiteral("object %1: %2").arg(i).arg(d);
    }
    return out;
}

inline QStringList objectIds(const DocPage& page)
{
    QStringList out;
    for (const PdfShape& s : page.model().shapes)
        out << s.objectId;
    return out;
}
