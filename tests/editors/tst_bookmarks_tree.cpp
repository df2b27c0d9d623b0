// The bookmark panel: a loaded outline in order with its styles and colours,
// the outline list the writers get, clicks and the editing calls.

#include "Document.h"
#include "OutlineRecords.h"
#include "QBookmarksTree.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "hang_bound.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(OutlineRow)

namespace {

pdf_bookmarks bookmark(const QString& title, int level = -1, int page = -1, int style = 0)
{
    pdf_bookmarks b;
    b.level = level;
    b.title = title;
    b.page = page;
    b.style = style;
    return b;
}

pdf_bookmarks recordOf(QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).value<pdf_bookmarks>();
}

} // namespace

class BookmarksTree : public QObject {
    Q_OBJECT
private slots:
    void loadedOutlineInOrderWithStyles();
    void outlineRecordsFollowTheTree();
    void outlineRecordsOfEmptyTree();
    void outlineFromRowsAsTheTreeBuildsIt_data();
    void outlineFromRowsAsTheTreeBuildsIt();
    void clickEmitsPositivePagesOnly_data();
    void clickEmitsPositivePagesOnly();
    void editingCalls();
};

void BookmarksTree::loadedOutlineInOrderWithStyles()
{
    Document document(nullptr, 800, 600, QString());
    QPDFParser loader(nullptr, 0);
    loader.setDocument(document.model());
    QCOMPARE(loader.open(QStringLiteral(QUILL_TEST_DATA "/interactive/outline.pdf"), QString()), 0);
    // The outline is read by the page loop after the first page, as the
    // window has it: the tree fills when the loader says it is ready.
    QBookmarksTree tree;
    QObject::connect(&loader, &QPDFParser::outlineReady, &tree, [&] { tree.addOutline(loader.outline); });
    QSignalSpy ready(&loader, &QPDFParser::outlineReady);
    PdfThread thread;
    thread.startLoading(&loader);
    QVERIFY(ready.wait(kHangMs));
    thread.stopProcess();
    thread.wait();

    QCOMPARE(tree.topLevelItemCount(), 3);
    QTreeWidgetItem* chapter1 = tree.topLevelItem(0);
    QCOMPARE(chapter1->text(0), QStringLiteral("Chapter 1"));
    QCOMPARE(chapter1->childCount(), 2);
    QCOMPARE(chapter1->child(0)->text(0), QStringLiteral("Section 1.1"));
    QCOMPARE(chapter1->child(0)->child(0)->text(0), QStringLiteral("Detail 1.1.1"));
    QCOMPARE(chapter1->child(1)->text(0), QStringLiteral("Section 1.2"));
    QCOMPARE(tree.topLevelItem(1)->text(0), QStringLiteral("Chapter 2"));
    QCOMPARE(tree.topLevelItem(2)->text(0), QString::fromUtf8("Appendix \u00e9"));

    // Styles: 2 bold, 1 italic, 3 both, 0 plain; colours from /C.
    QVERIFY(chapter1->font(0).bold() && !chapter1->font(0).italic());
    QVERIFY(!chapter1->child(0)->font(0).bold() && chapter1->child(0)->font(0).italic());
    QVERIFY(tree.topLevelItem(1)->font(0).bold() && tree.topLevelItem(1)->font(0).italic());
    QVERIFY(!tree.topLevelItem(2)->font(0).bold() && !tree.topLevelItem(2)->font(0).italic());
    QCOMPARE(chapter1->foreground(0).color(), QColor(255, 0, 0));
    QCOMPARE(chapter1->child(0)->foreground(0).color(), QColor(0, 127, 0));
    QCOMPARE(recordOf(chapter1).level, -1);
    QCOMPARE(recordOf(chapter1).page, 1);
    QCOMPARE(recordOf(tree.topLevelItem(2)).page, 4);
}

void BookmarksTree::outlineRecordsFollowTheTree()
{
    QBookmarksTree tree;
    // A (stored level 3, which the tree contradicts) with children A1 and
    // A2, then B: the links come from the tree, the stored level stays.
    QTreeWidgetItem* a = tree.addBookmarkItem(1, bookmark("A", 3), nullptr);
    QTreeWidgetItem* a1 = tree.addBookmarkItem(1, bookmark("A1"), a);
    tree.addBookmarkItem(0, bookmark("A2", 0), a1);
    tree.addBookmarkItem(0, bookmark("B"), a);

    const QVector<pdf_outline_item_t> list = tree.outlineRecords();
    QCOMPARE(list.size(), 4);
    QStringList texts;
    for (const pdf_outline_item_t& e : list)
        texts << e.text;
    QCOMPARE(texts, (QStringList{"A", "A1", "A2", "B"}));
    QCOMPARE(list[0].firstChild, 1);
    QCOMPARE(list[0].nextSibling, 3);
    QCOMPARE(list[0].childCount, 2);
    QCOMPARE(list[1].nextSibling, 2);
    QCOMPARE(list[2].nextSibling, -1);
    QCOMPARE(list[3].nextSibling, -1);
    QCOMPARE(list[3].firstChild, -1);
    // Levels: unknown ones completed from the tree, known ones kept.
    QCOMPARE(list[0].bookmark.level, 3);
    QCOMPARE(list[1].bookmark.level, 4);
    QCOMPARE(list[2].bookmark.level, 0);
    QCOMPARE(list[3].bookmark.level, 0);
    QCOMPARE(recordOf(a1).level, 4);
    for (const pdf_outline_item_t& e : list) {
        QCOMPARE(e.written, false);
        QCOMPARE(e.objectNumber, -1);
    }
}

void BookmarksTree::outlineRecordsOfEmptyTree()
{
    QBookmarksTree tree;
    QVERIFY(tree.outlineRecords().isEmpty());
    // An entry without a record contributes a zero record.
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("bare")}));
    const QVector<pdf_outline_item_t> list = tree.outlineRecords();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].bookmark.page, 0);
    QCOMPARE(list[0].bookmark.level, 0);
}

// The headless programs build the outline list from the loaded rows without
// a tree: it must be the list the panel's tree gives for the same rows.
void BookmarksTree::outlineFromRowsAsTheTreeBuildsIt_data()
{
    QTest::addColumn<QVector<OutlineRow>>("rows");
    auto row = [](int mode, int reference, const QString& title, int level) {
        OutlineRow r;
        r.mode = mode;
        r.reference = reference;
        r.bookmark.title = title;
        r.bookmark.level = level;
        r.bookmark.page = reference + 2;
        return r;
    };
    QTest::newRow("none") << QVector<OutlineRow>{};
    QTest::newRow("flat") << QVector<OutlineRow>{row(1, -1, "a", 0), row(0, 0, "b", 0), row(0, 1, "c", 0)};
    // Children, a sibling of a child, back up to the top, levels unknown.
    QTest::newRow("nested") << QVector<OutlineRow>{row(1, -1, "a", -1), row(1, 0, "a1", -1), row(0, 1, "a2", -1),
                                                   row(1, 2, "a2x", -1), row(0, 0, "b", -1), row(1, 4, "b1", 1)};
    // References to rows not made yet or out of range make top-level entries.
    QTest::newRow("bad references") << QVector<OutlineRow>{row(1, 5, "a", -1), row(1, 0, "a1", -1),
                                                           row(0, 9, "b", -1), row(0, -3, "c", -1)};
}

void BookmarksTree::outlineFromRowsAsTheTreeBuildsIt()
{
    QFETCH(QVector<OutlineRow>, rows);
    QBookmarksTree tree;
    tree.addOutline(rows);
    const QVector<pdf_outline_item_t> expected = tree.outlineRecords();
    const QVector<pdf_outline_item_t> built = outlineFromRows(rows);
    QCOMPARE(built.size(), expected.size());
    for (int i = 0; i < built.size(); ++i) {
        QCOMPARE(built[i].text, expected[i].text);
        QCOMPARE(built[i].firstChild, expected[i].firstChild);
        QCOMPARE(built[i].nextSibling, expected[i].nextSibling);
        QCOMPARE(built[i].childCount, expected[i].childCount);
        QVERIFY(built[i].bookmark == expected[i].bookmark);
    }
}

void BookmarksTree::clickEmitsPositivePagesOnly_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("emitted");
    QTest::newRow("page 1") << 1 << 1;
    QTest::newRow("page 7") << 7 << 7;
    QTest::newRow("page 0") << 0 << -1;
    QTest::newRow("no page") << -1 << -1;
}

void BookmarksTree::clickEmitsPositivePagesOnly()
{
    QFETCH(int, page);
    QFETCH(int, emitted);
    QBookmarksTree tree;
    QTreeWidgetItem* item = tree.addBookmarkItem(1, bookmark("x", -1, page), nullptr);
    QSignalSpy spy(&tree, &QBookmarksTree::act_item_cliked);
    tree.itemClicked(item, 0);
    QCOMPARE(spy.size(), emitted > 0 ? 1 : 0);
    if (emitted > 0)
        QCOMPARE(spy.first().first().toInt(), emitted);
}

void BookmarksTree::editingCalls()
{
    QBookmarksTree tree;
    QVERIFY(tree.addBookmarkAction()->isEnabled());
    QVERIFY(tree.propertiesBookmarkAction()->isEnabled());
    QVERIFY(tree.deleteBookmarkAction()->isEnabled());
    QSignalSpy adds(&tree, &QBookmarksTree::act_add_bookmark);
    tree.addBookmarkAction()->trigger();
    QCOMPARE(adds.size(), 1);

    tree.insertBookmark(bookmark("top"));
    QCOMPARE(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    top->setSelected(true);
    tree.insertBookmark(bookmark("child"));
    QCOMPARE(top->childCount(), 1);

    // Style 3 then 0: bold and italic go again.
    pdf_bookmarks b = bookmark("renamed", -1, 2, 3);
    b.red = 300;   // taken modulo 256
    tree.updateCurrentBookmark(b);
    QVERIFY(top->font(0).bold() && top->font(0).italic());
    QCOMPARE(top->foreground(0).color(), QColor(44, 0, 0));
    b.style = 0;
    tree.updateCurrentBookmark(b);
    QVERIFY(!top->font(0).bold() && !top->font(0).italic());
    QCOMPARE(top->text(0), QStringLiteral("renamed"));

    QSignalSpy props(&tree, &QBookmarksTree::act_properties_bookmark);
    tree.properties_bookmark(false);
    QCOMPARE(props.size(), 1);
    QCOMPARE(props.first().first().value<pdf_bookmarks>().title, QStringLiteral("renamed"));

    tree.setCurrentItem(top);
    tree.deleteCurrentBookmark();
    QCOMPARE(tree.topLevelItemCount(), 0);
    tree.deleteCurrentBookmark();   // nothing current: nothing happens
}

QTEST_MAIN(BookmarksTree)
#include "tst_bookmarks_tree.moc"
