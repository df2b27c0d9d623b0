/*
 * Sorts each press on the side tabs into a tab switch or a toggle request, which TabBar signals
 * and TabWidget passes on to the owner.
 */
#include "TabWidget.h"

#include <QMouseEvent>

TabBar::TabBar(QWidget* parent) : QTabBar(parent) {}

void TabBar::mousePressEvent(QMouseEvent* event)
{
    const int i = tabAt(event->position().toPoint());
    if (i != currentIndex()) {
        setCurrentIndex(i);  // -1 (below the last tab) changes nothing
        // While folded, a press on another tab switches and also falls through to the request, so
        // the panel can open on that tab.
        if (expanded) {
            event->accept();
            return;
        }
    }
    emit iscurrentIndex();
    event->accept();
}

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    tabBar = new TabBar(this);
    setTabBar(tabBar);
    connect(tabBar, &TabBar::iscurrentIndex, this, &TabWidget::iscurrentIndex);
    setStyleSheet(QStringLiteral("QTabBar::tab {\tmin-height: 100px; min-width: 28px;max-width: 28px; }"));
}

TabWidget::~TabWidget()
{
    delete tabBar;
    tabBar = nullptr;
}

void TabWidget::setExpanded(bool on)
{
    tabBar->expanded = on;
}

void TabWidget::iscurrentIndex()
{
    emit CurrentIndex(0);
}
