/*
 * Keeps a plain pointer to the registered scroll area and never deletes it.
 */
#include "PageNeighbours.h"

#include <QWidget>

namespace {
PageScrollArea* g_scrollArea = nullptr;
}

PageScrollArea* pageScrollArea()
{
    return g_scrollArea;
}

void setPageScrollArea(PageScrollArea* area)
{
    g_scrollArea = area;
}

// Without an area widget the result is a null rectangle.
QRect PageScrollArea::pageViewRect()
{
    QWidget* w = areaWidget();
    return w ? w->rect() : QRect();
}
