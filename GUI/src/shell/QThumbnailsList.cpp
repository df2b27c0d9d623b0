#include "QThumbnailsList.h"

#include "Document.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

QThumbnailsList::QThumbnailsList(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    setGeometry(320, 500, 200, 240);
}

QThumbnailsList::~QThumbnailsList()
{
    qDeleteAll(items);
}

ThumbnailItem* QThumbnailsList::newItem(bool loaded)
{
    auto* item = new ThumbnailItem;
    item->image = QImage(350, 350, QImage::Format_ARGB4444_Premultiplied);
    item->image.fill(3);
    item->loaded = loaded;
    return item;
}

void QThumbnailsList::setDocument(Document* doc)
{
    document = doc;
}

void QThumbnailsList::addImage(bool loaded)
{
    items.append(newItem(loaded));
    if (loaded)
        ++currentIndex;
    itemCount = int(items.size());
    layoutItems();
}

void QThumbnailsList::insertImage(int index, bool loaded)
{
    index = std::clamp(index, 0, itemCount);
    items.insert(index, newItem(loaded));
    if (loaded)
        currentIndex = index + 1;
    itemCount = int(items.size());
    layoutItems();
}

void QThumbnailsList::clear()
{
    qDeleteAll(items);
    items.clear();
    itemCount = 0;
    currentIndex = -1;
    dropIndex = -100;
    dragging = false;
    rubberBandActive = false;
    if (parentWidget())
        setGeometry(parentWidget()->geometry());
    update();
}

void QThumbnailsList::updateCell(int index)
{
    if (index < 0 || index >= itemCount)
        return;
    const ThumbnailItem* item = items[index];
    update(QRect(item->x, item->y, cellSize + 1, cellSize + 1));
}

void QThumbnailsList::setCurrentPage(int index)
{
    if (index == currentIndex || index < 0 || index >= itemCount)
        return;
    const int old = currentIndex;
    currentIndex = index;
    updateCell(old);
    updateCell(index);
}

void QThumbnailsList::refreshPage(int index)
{
    if (index < 0 || index >= itemCount)
        return;
    items[index]->rendered = false;
    if (items[index]->loaded)
        updateCell(index);
}

void QThumbnailsList::setPageLoaded(int index)
{
    if (index < 0 || index >= itemCount)
        return;
    items[index]->loaded = true;
    updateCell(index);
}

void QThumbnailsList::resetThumbnails()
{
    for (ThumbnailItem* item : items) {
        item->rendered = false;
        item->loaded = true;
    }
    update();
}

void QThumbnailsList::setAllLoaded()
{
    for (ThumbnailItem* item : items)
        item->loaded = true;
    update();
}

void QThumbnailsList::selectedPages(QList<int>* pages) const
{
    if (!pages)
        return;
    for (int i = 0; i < itemCount; ++i) {
        if (items[i]->selected || i == currentIndex)
            pages->append(i);
    }
}

void QThumbnailsList::clampCurrent()
{
    if (currentIndex >= itemCount)
        currentIndex = itemCount - 1;
}

void QThumbnailsList::removeRange(int from, int to)
{
    if (itemCount == 0)
        return;
    for (int k = from; k <= to; ++k) {
        if (from < 0 || from >= itemCount)
            break;
        delete items.takeAt(from);
        itemCount = int(items.size());
    }
    clampCurrent();
    layoutItems();
    update();
}

void QThumbnailsList::removePages(const QList<int>& pages)
{
    if (itemCount == 0 || pages.isEmpty())
        return;
    for (int j = 0; j < pages.size(); ++j) {
        const int at = pages[j] - j;
        if (at >= 0 && at < itemCount) {
            delete items.takeAt(at);
            itemCount = int(items.size());
        }
    }
    clampCurrent();
    layoutItems();
    update();
}

bool QThumbnailsList::enlargeItems()
{
    cellSize += cellSize / 3;
    bool more = true;
    if (cellSize > 349) {
        cellSize = 350;
        more = false;
    }
    layoutItems();
    update();
    return more;
}

bool QThumbnailsList::reduceItems()
{
    cellSize -= cellSize / 3;
    bool more = true;
    if (cellSize <= 60) {
        cellSize = 60;
        more = false;
    }
    layoutItems();
    update();
    return more;
}

void QThumbnailsList::setControlKey(QKeyEvent* event)
{
    ctrlPressed = event->key() == Qt::Key_Control;
    shiftPressed = event->key() == Qt::Key_Shift;
}

void QThumbnailsList::clearControlKeys()
{
    ctrlPressed = false;
    shiftPressed = false;
}

void QThumbnailsList::layoutItems()
{
    multiColumn = false;
    const int columns = std::max(1, width() / cellSize);
    int rows = 0;
    for (int k = 0; k < itemCount; ++k) {
        const int c = k % columns;
        const int r = k / columns;
        items[k]->x = c * cellSize + 2;
        items[k]->y = r * cellSize + 2;
        if (c > 0)
            multiColumn = true;
        rows = r + 1;
    }
    QRect g = parentWidget() ? parentWidget()->geometry() : geometry();
    if (rows * cellSize > g.height() - 1)
        g.setBottom(g.top() + rows * cellSize);
    setGeometry(g);
}

QRect QThumbnailsList::imageRect(int index) const
{
    if (index < 0 || index >= itemCount)
        return QRect();
    const ThumbnailItem* item = items[index];
    const int w = item->image.width();
    const int h = item->image.height();
    const int s = cellSize;
    int drawnW;
    int drawnH;
    if (w > h) {
        double scale = double(w) / s;
        if (scale == 0)
            scale = 1;
        drawnW = s;
        drawnH = int(h / scale);
    } else {
        double scale = double(h) / s;
        if (scale == 0)
            scale = 1;
        drawnH = s;
        drawnW = int(w / scale);
    }
    const int dx = (s - drawnW) / 2;
    const int dy = (s - drawnH) / 2;
    return QRect(QPoint(item->x + dx + 10, item->y + dy + 10),
                 QPoint(item->x + s - 9 - dx, item->y + s - 9 - dy));
}

void QThumbnailsList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(0, 0, width(), height(), QColor(255, 255, 255));
    const int s = cellSize;
    for (int i = 0; i < itemCount; ++i) {
        ThumbnailItem* item = items[i];
        const QRect cell(item->x, item->y, s, s);
        if (!event->region().intersects(cell))
            continue;
        if (item->loaded && !item->rendered) {
            if (document)
                document->paintPage(&item->image, 350, i);
            item->rendered = true;
        }
        const QRect back(QPoint(item->x + 2, item->y + 2), QPoint(item->x + s, item->y + s));
        if (i == currentIndex)
            painter.fillRect(back, QColor(135, 205, 236));
        else if (item->selected)
            painter.fillRect(back, QColor(51, 153, 255, 50));
        const QRect pic = imageRect(i);
        painter.drawImage(pic, item->image, item->image.rect());
        QPen frame(QColor(51, 51, 51));
        frame.setWidthF(0.5);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(pic);
        painter.drawText(QRect(QPoint(item->x + 6, item->y + s - 8), QPoint(item->x + s, item->y + s)),
                         Qt::AlignCenter, QString::number(i + 1));
        if (i == currentIndex) {
            QPen mark(Qt::darkBlue);
            mark.setWidthF(0.5);
            painter.setPen(mark);
            painter.drawRect(back);
        }
        if (dragging && dropIndex == i) {
            QPen marker(QColor(51, 153, 255));
            marker.setWidth(2);
            painter.setPen(marker);
            if (multiColumn) {
                const int x = dropAfter ? item->x + s + 1 : item->x + 1;
                painter.drawRect(QRect(QPoint(x, item->y + s / 4), QPoint(x + 1, item->y + s / 4 + s / 2)));
            } else {
                const int y = dropAfter ? item->y + s - 1 : item->y - 1;
                painter.drawRect(QRect(QPoint(item->x + s / 4, y), QPoint(item->x + s / 4 + s / 2, y + 1)));
            }
        }
    }
    if (rubberBandActive)
        painter.fillRect(rubberBand.normalized(), QColor(51, 153, 255, 10));
    painter.restore();
}

int QThumbnailsList::cellAt(const QPoint& p) const
{
    for (int i = 0; i < itemCount; ++i) {
        const ThumbnailItem* item = items[i];
        if (item->x < p.x() && p.x() < item->x + cellSize && item->y < p.y() && p.y() < item->y + cellSize)
            return i;
    }
    return -1;
}

void QThumbnailsList::mousePressEvent(QMouseEvent* event)
{
    rubberBandActive = false;
    dropIndex = -100;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const int i = cellAt(p);
    bool onImage = false;
    if (i >= 0) {
        const QRect r = imageRect(i);
        onImage = r.left() < p.x() && p.x() < r.right() && r.top() < p.y() && p.y() < r.bottom();
    }
    if (!onImage) {
        rubberBandActive = true;
        rubberBand = QRect(p, p);
        if (document)
            document->gotoPage(currentIndex);
        return;
    }
    if (ctrlPressed) {
        const int old = currentIndex;
        if (!items[i]->selected) {
            if (currentIndex >= 0 && currentIndex < itemCount)
                items[currentIndex]->selected = true;
            currentIndex = i;
        }
        items[i]->selected = !items[i]->selected;
        updateCell(old);
        updateCell(i);
    } else if (shiftPressed) {
        for (ThumbnailItem* item : items)
            item->selected = false;
        const int from = std::max(0, std::min(i, currentIndex));
        const int to = std::max(i, currentIndex);
        for (int k = from; k <= to && k < itemCount; ++k)
            items[k]->selected = true;
        update();
    } else {
        const int old = currentIndex;
        currentIndex = i;
        if (old >= 0 && old < itemCount)
            update(QRect(items[old]->x, items[old]->y, cellSize + 2, cellSize + 2));
        if (!items[i]->selected) {
            bool any = false;
            for (ThumbnailItem* item : items) {
                any = any || item->selected;
                item->selected = false;
            }
            if (any)
                update();
            else
                updateCell(i);
        } else {
            updateCell(i);
        }
        dragSource = i;
        // Pages are not moved while a loader still fills them.
        dragging = !loadRunning;
    }
    if (document)
        document->gotoPage(currentIndex);
}

void QThumbnailsList::mouseDoubleClickEvent(QMouseEvent*) {}

void QThumbnailsList::resizeEvent(QResizeEvent*) {}

void QThumbnailsList::updateDropMarker(const QPoint& p)
{
    const bool shown = dropIndex != -100;
    const int i = cellAt(p);
    if (i < 0) {
        if (shown)
            update();
        return;
    }
    const ThumbnailItem* item = items[i];
    const bool after = multiColumn ? (2 * item->x + cellSize) / 2 < p.x()
                                   : (2 * item->y + cellSize) / 2 < p.y();
    if (i == currentIndex || item->selected) {
        dropIndex = -100;
        if (shown)
            update();
        return;
    }
    if (dropIndex == i && dropAfter == after) {
        update();
        return;
    }
    dropAfter = after;
    dropIndex = i;
    // A place that would leave the current page where it is shows nothing.
    if ((!after && i == currentIndex + 1) || (after && i == currentIndex - 1))
        dropIndex = -100;
    update();
}

void QThumbnailsList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (dragging) {
        setCursor(Qt::ClosedHandCursor);
        updateDropMarker(p);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    if (rubberBandActive) {
        rubberBand.setBottomRight(p);
        for (int i = 0; i < itemCount; ++i) {
            if (imageRect(i).contains(p)) {
                rubberBandHit = i;
                break;
            }
        }
        update();
    }
}

void QThumbnailsList::mouseReleaseEvent(QMouseEvent*)
{
    if (rubberBandActive) {
        const QRect band = rubberBand.normalized();
        for (int i = 0; i < itemCount; ++i)
            items[i]->selected = band.intersects(imageRect(i));
        if (rubberBandHit >= 0 && rubberBandHit < itemCount && rubberBandHit != currentIndex) {
            currentIndex = rubberBandHit;
            if (document)
                document->gotoPage(currentIndex);
        }
        rubberBandActive = false;
        update();
    } else if (ctrlPressed || shiftPressed) {
        // The selection made with the modifier stays.
    } else {
        if (dragging) {
            if (dropIndex != -100)
                moveSelectedPages();
            dragging = false;
        }
        bool any = false;
        for (ThumbnailItem* item : items) {
            any = any || item->selected;
            item->selected = false;
        }
        if (any)
            update();
    }
    rubberBandHit = -1;
    setCursor(Qt::ArrowCursor);
}

void QThumbnailsList::moveSelectedPages()
{
    int destination = dropIndex;
    if (dropAfter && dropIndex < dragSource)
        destination = dropIndex + 1;
    else if (!dropAfter && dropIndex > dragSource)
        destination = dropIndex - 1;
    QList<int> pages;
    selectedPages(&pages);
    if (!pages.isEmpty() && document && !loadRunning) {
        document->movePages(pages, destination);
        resetThumbnails();
    }
    dropIndex = -100;
}
