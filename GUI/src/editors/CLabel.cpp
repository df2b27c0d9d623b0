#include "CLabel.h"

#include <QMouseEvent>

CLabel::CLabel(QWidget* parent) : QLabel(parent) {}

CLabel::~CLabel() = default;

void CLabel::mousePressEvent(QMouseEvent* event)
{
    if (clickable) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mousePressEvent(event);
}

void CLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken here: the window that listens to mouseRelease() must not see
    // the same release a second time through the parent.
    event->accept();
    emit mouseRelease();
}

void CLabel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    event->accept();
    emit mouseMove(parentWidget() ? mapToParent(p) : p);
}
