#pragma once
// A label that reports the pointer: presses on a clickable label become
// clicked() and stop there; presses on any other label go on to the parent
// (so a title label can drag its window). Releases and moves are always
// reported, moves in the parent's coordinates.

#include <QLabel>

class CLabel : public QLabel {
    Q_OBJECT
public:
    explicit CLabel(QWidget* parent = nullptr);
    ~CLabel() override;

    void setClickable(bool on) { clickable = on; }
    bool isClickable() const { return clickable; }

signals:
    void clicked();
    void mouseRelease();
    void mouseMove(QPoint p);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool clickable = false;
};
