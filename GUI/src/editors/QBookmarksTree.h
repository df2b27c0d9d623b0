#pragma once
// The bookmark panel of the side panel's "Bookmarks" tab: the document's
// outline as a tree. Each entry keeps its pdf_bookmarks record in the user
// role of column 0 and shows its title, the bookmark icon, a font from its
// style and its colour.
//
// The panel does little by itself: adding, deleting and editing go through
// its signals to the main window, which calls it back. The loaders fill it
// on the GUI thread while a document opens (addOutline / addBookmarkItem);
// the save roads take the flat outline list from outlineRecords.

#include "PdfBookmark.h"

#include <QIcon>
#include <QTreeWidget>
#include <QVector>

class QAction;

class QBookmarksTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit QBookmarksTree(QWidget* parent = nullptr);
    ~QBookmarksTree() override;

    // A new entry, last child of the first selected entry, or last
    // top-level entry when nothing is selected.
    void insertBookmark(const pdf_bookmarks& bookmark);
    // Mode 1: last child of reference; mode 0: last child of reference's
    // parent. A null reference (or, in mode 0, one without parent) makes a
    // top-level entry. Returns the new entry.
    QTreeWidgetItem* addBookmarkItem(int mode, const pdf_bookmarks& bookmark, QTreeWidgetItem* reference);
    // Rebuilds a loaded outline (rows in reading order, see OutlineRow).
    void addOutline(const QVector<OutlineRow>& rows);
    // Deletes the current entry with everything below it.
    void deleteCurrentBookmark();
    // Writes the record into the first selected entry.
    void updateCurrentBookmark(const pdf_bookmarks& bookmark);
    // Completes unknown levels from the tree and returns the outline list in
    // pre-order; the links between entries follow the tree.
    QVector<pdf_outline_item_t> outlineRecords();

    // The context-menu commands (tests and the main window reach them here).
    QAction* addBookmarkAction() const { return m_addAction; }
    QAction* deleteBookmarkAction() const { return m_deleteAction; }
    QAction* propertiesBookmarkAction() const { return m_propertiesAction; }

    // The font an entry of that style shows: bold for 2 and 3, italic for 1
    // and 3.
    static QFont styleFont(int style);

signals:
    void act_add_bookmark();
    void act_delete_bookmark();
    void act_properties_bookmark(pdf_bookmarks bookmark);
    void act_item_cliked(int page);

public slots:
    void itemClicked(QTreeWidgetItem* item, int column);
    void contextMenuEvent(QContextMenuEvent* event) override;
    void properties_bookmark(bool);
    void delete_bookmark(bool);
    void add_bookmark(bool);
    // Pages moved or went (DocumentModel::pagesRenumbered): every entry's
    // page and GoTo targets follow their pages; a target on a page that is
    // gone becomes none, the entry stays.
    void retargetPages(const QVector<int>& newNumbers);

private:
    QTreeWidgetItem* makeItem(const pdf_bookmarks& bookmark) const;
    void applyRecord(QTreeWidgetItem* item, const pdf_bookmarks& bookmark) const;

    QIcon m_icon;
    QAction* m_addAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_propertiesAction = nullptr;
    QVector<pdf_outline_item_t> m_outline;
};
