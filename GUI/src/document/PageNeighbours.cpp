#include "PageNeighbours.h"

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
