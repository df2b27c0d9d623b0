/*
 * Keeps a document outline in a tree whose items carry their whole record, so the tree is the
 * store and the flat list is rebuilt from it on request. applyRecord turns a record into an item's
 * look and data, for new and edited entries alike. Loading comes in through addOutline or
 * addBookmarkItem, and outlineRecords walks the tree to give the list with its links. The menu
 * commands change nothing themselves: they emit signals, and the receiver calls back to insert,
 * update or delete. retargetPages rewrites the stored records when pages are renumbered.
 */
#include "QBookmarksTree.h"

#include "PageRetarget.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidgetItemIterator>

#include <functional>

QBookmarksTree::QBookmarksTree(QWidget* parent) : QTreeWidget(parent)
{
    // Registered so that both types can be carried as arguments of queued signal connections.
    qRegisterMetaType<pdf_bookmarks>("pdf_bookmarks");
    qRegisterMetaType<pdf_action_t>("pdf_action_t");
    setCursor(Qt::PointingHandCursor);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->hide();
    m_addAction = new QAction(tr("Add Bookmark"), this);
    m_deleteAction = new QAction(tr("Delete Bookmark"), this);
    m_propertiesAction = new QAction(tr("Bookmark Properties"), this);
    m_icon = QIcon(QStringLiteral(":/prefix1/icons/bookmark-icon.png"));
    // The slot hides the base class's signal of the same name, so the QTreeWidget prefix is what
    // selects the signal.
    connect(this, &QTreeWidget::itemClicked, this, &QBookmarksTree::itemClicked);
    connect(m_addAction, &QAction::triggered, this, &QBookmarksTree::add_bookmark);
    connect(m_deleteAction, &QAction::triggered, this, &QBookmarksTree::delete_bookmark);
    connect(m_propertiesAction, &QAction::triggered, this, &QBookmarksTree::properties_bookmark);
}

QBookmarksTree::~QBookmarksTree() = default;

QFont QBookmarksTree::styleFont(int style)
{
    QFont f = QApplication::font();
    // A style outside 1 to 3, such as 0 or 4, gives normal weight and upright letters, whatever
    // the application font has.
    f.setBold(style == 2 || style == 3);
    f.setItalic(style == 1 || style == 3);
    return f;
}

void QBookmarksTree::applyRecord(QTreeWidgetItem* item, const pdf_bookmarks& b) const
{
    item->setText(0, b.title);
    item->setIcon(0, m_icon);
    item->setFont(0, styleFont(b.style));
    // QColor needs components from 0 to 255, so only the low eight bits are shown: 300 appears as
    // 44. The record stored below keeps the value it came with.
    item->setForeground(0, QColor(b.red & 255, b.green & 255, b.blue & 255));
    item->setData(0, Qt::UserRole, QVariant::fromValue(b));
}

QTreeWidgetItem* QBookmarksTree::makeItem(const pdf_bookmarks& bookmark) const
{
    // The item belongs to no tree yet; the caller has to insert it, or nobody deletes it.
    auto* item = new QTreeWidgetItem;
    applyRecord(item, bookmark);
    return item;
}

void QBookmarksTree::insertBookmark(const pdf_bookmarks& bookmark)
{
    QTreeWidgetItem* item = makeItem(bookmark);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        selected.first()->addChild(item);
    else
        addTopLevelItem(item);
}

QTreeWidgetItem* QBookmarksTree::addBookmarkItem(int mode, const pdf_bookmarks& bookmark, QTreeWidgetItem* reference)
{
    QTreeWidgetItem* parent = mode == 1 ? reference : (reference ? reference->parent() : nullptr);
    QTreeWidgetItem* item = makeItem(bookmark);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void QBookmarksTree::addOutline(const QVector<OutlineRow>& rows)
{
    // The entries are built apart from the tree and the top-level ones added
    // in one step, so that a long outline does not pay one model update per
    // entry.
    QVector<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    QList<QTreeWidgetItem*> topLevel;
    for (const OutlineRow& row : rows) {
        // Each row appends exactly one item, so a row's index is also its item's index, and a
        // reference can only name an earlier row; any other value counts as none. For example, A
        // without reference is top-level, B with mode 1 and reference 0 goes below A, and C with
        // mode 0 and reference 1 goes below B's parent, so it follows B under A.
        QTreeWidgetItem* reference = row.reference >= 0 && row.reference < items.size() ? items[row.reference] : nullptr;
        QTreeWidgetItem* parent = row.mode == 1 ? reference : (reference ? reference->parent() : nullptr);
        QTreeWidgetItem* item = makeItem(row.bookmark);
        if (parent)
            parent->addChild(item);
        else
            topLevel.append(item);
        items.append(item);
    }
    addTopLevelItems(topLevel);
}

void QBookmarksTree::deleteCurrentBookmark()
{
    // Deleting an item takes it out of the tree along with its children; with no current item this
    // deletes null, which does nothing.
    delete currentItem();
}

void QBookmarksTree::retargetPages(const QVector<int>& newNumbers)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const QVariant data = (*it)->data(0, Qt::UserRole);
        if (!data.canConvert<pdf_bookmarks>())
            continue;
        pdf_bookmarks b = data.value<pdf_bookmarks>();
        // Only records that changed are written back, and only the user role is set, so title,
        // font and colour on screen stay as they are.
        if (retargetBookmark(b, newNumbers))
            (*it)->setData(0, Qt::UserRole, QVariant::fromValue(b));
    }
}

void QBookmarksTree::updateCurrentBookmark(const pdf_bookmarks& bookmark)
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        applyRecord(selected.first(), bookmark);
}

QVector<pdf_outline_item_t> QBookmarksTree::outlineRecords()
{
    m_outline.clear();
    // Pre-order over the tree with an explicit stack; each entry's level is
    // completed (when unknown) before its children are met.
    struct Visit {
        QTreeWidgetItem* item;
        int parentLevel;
    };
    QVector<Visit> stack;
    // Pushed last to first, because takeLast then yields the first entry first. The parent level
    // -1 makes an unknown top-level entry level 0.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.append({topLevelItem(i), -1});
    // Position of each entry, to link siblings by the tree itself.
    QHash<QTreeWidgetItem*, int> position;
    while (!stack.isEmpty()) {
        const Visit v = stack.takeLast();
        const QVariant data = v.item->data(0, Qt::UserRole);
        pdf_bookmarks b = data.canConvert<pdf_bookmarks>() ? data.value<pdf_bookmarks>() : pdf_bookmarks();
        // Level -1 means unknown and becomes the parent's level plus one: below a level 2 entry it
        // is 3. The result is stored in the item, so the next call finds it known. A known level
        // is kept even if it differs from the depth in the tree, and the children count from it.
        if (data.canConvert<pdf_bookmarks>() && b.level == -1) {
            b.level = v.parentLevel + 1;
            v.item->setData(0, Qt::UserRole, QVariant::fromValue(b));
        }
        pdf_outline_item_t e;
        e.text = v.item->text(0);
        e.bookmark = b;
        e.childCount = v.item->childCount();
        // This entry is about to take index size(), and in pre-order its first child comes right
        // after it: an entry at 4 has its first child at 5.
        e.firstChild = e.childCount > 0 ? int(m_outline.size()) + 1 : -1;
        position.insert(v.item, int(m_outline.size()));
        m_outline.append(e);
        for (int i = v.item->childCount() - 1; i >= 0; --i)
            stack.append({v.item->child(i), b.level});
    }
    // Sibling links from the tree: the entry after an entry among its
    // parent's children (or among the top-level entries).
    for (auto it = position.constBegin(); it != position.constEnd(); ++it) {
        // The hash gives entries in no fixed order, which is harmless since each link is set on
        // its own. For A with children B and C, then D, the positions are 0 to 3: A links to 3 and
        // B to 2, while C and D, the last of their level, keep the field's initial value.
        QTreeWidgetItem* item = it.key();
        QTreeWidgetItem* parent = item->parent();
        const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        if (index + 1 < count) {
            QTreeWidgetItem* next = parent ? parent->child(index + 1) : topLevelItem(index + 1);
            m_outline[it.value()].nextSibling = position.value(next, -1);
        }
    }
    return m_outline;
}

void QBookmarksTree::itemClicked(QTreeWidgetItem* item, int column)
{
    if (!item)
        return;
    const QVariant data = item->data(column, Qt::UserRole);
    if (!data.canConvert<pdf_bookmarks>())
        return;
    const pdf_bookmarks b = data.value<pdf_bookmarks>();
    // An entry whose page is 0 or less has nowhere to jump to, so a click on it sends nothing.
    if (b.page > 0)
        emit act_item_cliked(b.page);
}

void QBookmarksTree::contextMenuEvent(QContextMenuEvent*)
{
    // The menu lives for this one call; the actions belong to the tree and outlive it.
    QMenu menu;
    menu.addAction(m_addAction);
    if (!selectedItems().isEmpty()) {
        menu.addAction(m_deleteAction);
        menu.addSeparator();
        menu.addAction(m_propertiesAction);
    }
    menu.exec(QCursor::pos());
}

void QBookmarksTree::properties_bookmark(bool)
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    const QVariant data = selected.first()->data(0, Qt::UserRole);
    // An item without a stored record still opens the properties, with a default one.
    emit act_properties_bookmark(data.canConvert<pdf_bookmarks>() ? data.value<pdf_bookmarks>() : pdf_bookmarks());
}

void QBookmarksTree::delete_bookmark(bool)
{
    emit act_delete_bookmark();
}

void QBookmarksTree::add_bookmark(bool)
{
    emit act_add_bookmark();
}
