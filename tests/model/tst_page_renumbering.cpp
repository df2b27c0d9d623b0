// The page operations on the document model keep every GoTo target naming
// the page it named: links on the pages, the copies undo steps keep, the
// outline and the page shown by a bookmark, whatever the operation does to
// the order. A target on a deleted page becomes none; targets of other
// kinds and targets that named no page are left alone. The actions of the
// field above a widget follow as the widget's own do; the opening page and
// the page labels follow the pages too. Named destinations stay on their
// pages the same way, and a save leaves out those whose page went.

#include "DocumentModel.h"
#include "PageRetarget.h"
#include "pdf_page_settings.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

constexpr int kPages = 6;

// Page n (from 1) is 100 + 10n wide: the width tells the pages apart.
double widthOf(int number)
{
    return 100 + 10 * number;
}

pdf_action_t goTo(int page)
{
    pdf_action_t a;
    a.kind = QStringLiteral("GoTo");
    a.trigger = QStringLiteral("A");
    a.page = page;
    return a;
}

PdfShape link(const QVector<pdf_action_t>& actions)
{
    PdfShape s(PdfShape::Link, Qt::black, QString(), QRectF(10, 10, 40, 20));
    s.setRect(s.unzoomedRect);
    s.props->actions = actions;
    return s;
}

// The width of the page a target names now, 0 for none.
double targetWidth(const DocumentModel& document, int page)
{
    const PageModel* p = page >= 1 ? document.pageModel(page - 1) : nullptr;
    return p ? p->pageWidth : 0;
}

using Operation = std::function<void(DocumentModel&)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestPageRenumbering : public QObject {
    Q_OBJECT
private slots:
    void targetsFollowTheirPages_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QList<int>>("gone");   // page numbers deleted
        QTest::newRow("delete a range") << Operation([](DocumentModel& d) { d.deletePageRange(1, 2); })
                                        << QList<int>{2, 3};
        QTest::newRow("delete a list") << Operation([](DocumentModel& d) { d.deletePages({0, 3, 5}); })
                                       << QList<int>{1, 4, 6};
        QTest::newRow("move toward the end")
            << Operation([](DocumentModel& d) { QCOMPARE(d.movePageRange(1, 2, 5), 0); }) << QList<int>{};
        QTest::newRow("move toward the start")
            << Operation([](DocumentModel& d) { QCOMPARE(d.movePageRange(4, 6, 1), 0); }) << QList<int>{};
        QTest::newRow("drag a list") << Operation([](DocumentModel& d) { QVERIFY(d.movePages({0, 3, 4}, 2)); })
                                     << QList<int>{};
        QTest::newRow("insert blank pages")
            << Operation([](DocumentModel& d) { d.insertBlankPages(2, 50, 50, 0, 0, 50, 50, 1); }) << QList<int>{};
        QTest::newRow("insert at the front, then move and delete")
            << Operation([](DocumentModel& d) {
                   d.insertBlankPages(1, 50, 50, 0, 0, 50, 50, 0);
                   QCOMPARE(d.movePageRange(5, 5, 2), 0);
                   d.deletePageRange(6, 6);
               })
            << QList<int>{6};
    }
    void targetsFollowTheirPages()
    {
        QFETCH(Operation, operation);
        QFETCH(QList<int>, gone);
        DocumentModel document;
        QVector<pdf_outline_item_t> outline;
        for (int n = 1; n <= kPages; ++n) {
            document.addPage(widthOf(n), 300, 0, 0, 0, 0);
            document.pageModel(n - 1)->loaded = true;
        }
        for (int n = 1; n <= kPages; ++n) {
            // Page n links to the page after it and to page 1; a URI action
            // and a target outside the document stay as they are.
            pdf_action_t uri;
            uri.kind = QStringLiteral("URI");
            uri.page = n;
            PdfShape s = link({goTo(n % kPages + 1), goTo(1), uri, goTo(kPages + 3)});
            // The field above it (a radio group, say) goes to the page
            // before it.
            s.props->parentActions = {goTo((n + kPages - 2) % kPages + 1)};
            document.addShape(s, n - 1);
            // An undo step keeps a copy of the link naming page n, its
            // field's action naming page n too.
            PageModel* page = document.pageModel(n - 1);
            page_undo_t step;
            PdfShape kept = link({goTo(n)});
            kept.props->parentActions = {goTo(n)};
            step.append(0, kept, false);
            page->recordUndo(step);
            pdf_outline_item_t item;
            item.text = QString::number(n);
            item.bookmark.page = n;
            item.bookmark.actions = {goTo(n)};
            outline.append(item);
        }
        document.setOutline(outline);
        // A named destination on every page, named by the page's number.
        QVector<NamedDestinationRow> names;
        for (int n = 1; n <= kPages; ++n)
            names.append({QByteArray::number(n), n, DestinationView()});
        document.setNamedDestinations(namedDestinationsOnPages(names, document.pageIds()));
        QSignalSpy renumbered(&document, &DocumentModel::pagesRenumbered);

        operation(document);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(renumbered.count() >= 1);

        auto expected = [&](int number) { return gone.contains(number) ? 0.0 : widthOf(number); };
        for (int i = 0; i < document.pageCount(); ++i) {
            const PageModel* page = document.pageModel(i);
            if (page->shapes.isEmpty())
                continue;   // an inserted page
            const int n = int(std::lround((page->pageWidth - 100) / 10));
            const QVector<pdf_action_t>& actions = page->shapes[0].props->actions;
            QCOMPARE(targetWidth(document, actions[0].page), expected(n % kPages + 1));
            QCOMPARE(targetWidth(document, actions[1].page), expected(1));
            QCOMPARE(actions[2].page, n);                // not a GoTo
            QCOMPARE(actions[3].page, -1);              // named no page before
            QCOMPARE(targetWidth(document, page->shapes[0].props->parentActions[0].page),
                     expected((n + kPages - 2) % kPages + 1));
            QCOMPARE(page->undoStack.size(), 1);
            const PdfShape& kept = page->undoStack[0].shapes[0];
            QCOMPARE(targetWidth(document, kept.props->actions[0].page), expected(n));
            QCOMPARE(targetWidth(document, kept.props->parentActions[0].page), expected(n));
        }
        const QVector<pdf_outline_item_t> items = document.outline();
        for (const pdf_outline_item_t& item : items) {
            const int n = item.text.toInt();
            QCOMPARE(targetWidth(document, item.bookmark.page), expected(n));
            QCOMPARE(targetWidth(document, item.bookmark.actions[0].page), expected(n));
            if (gone.contains(n)) {
                QCOMPARE(item.bookmark.page, -1);
                QCOMPARE(item.bookmark.actions[0].page, -1);
            }
        }
        // The names a save writes: each on its page's new number, none for
        // a page that is gone.
        const QVector<NamedDestinationRow> written =
            namedDestinationsToWrite(document.namedDestinations(), document.pageIds(), 0, document.pageCount());
        QCOMPARE(written.size(), kPages - gone.size());
        for (const NamedDestinationRow& row : written) {
            const int n = row.name.toInt();
            QVERIFY(!gone.contains(n));
            QCOMPARE(targetWidth(document, row.page), widthOf(n));
        }
    }

    // A save of a page range writes the names of its pages only, numbered
    // within the range.
    void namesOfAPageRange()
    {
        DocumentModel document;
        QVector<NamedDestinationRow> names;
        for (int n = 1; n <= kPages; ++n) {
            document.addPage(widthOf(n), 300, 0, 0, 0, 0);
            names.append({QByteArray::number(n), n, DestinationView()});
        }
        document.setNamedDestinations(namedDestinationsOnPages(names, document.pageIds()));
        const QVector<NamedDestinationRow> written =
            namedDestinationsToWrite(document.namedDestinations(), document.pageIds(), 2, 4);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].name, QByteArray("3"));
        QCOMPARE(written[0].page, 1);
        QCOMPARE(written[1].name, QByteArray("4"));
        QCOMPARE(written[1].page, 2);
    }

    // The settings a save writes follow the pages as the window keeps them
    // (through pagesRenumbered): the opening page goes with its page, to the
    // first when it is gone; each page keeps its label and a new page
    // continues the numbering of the page before it (a block ahead of every
    // old page is numbered from 1 in the first old page's style).
    void settingsFollowTheirPages_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("opening");
        QTest::addColumn<QStringList>("labels");
        // Before: i ii 1 2 3 A-1, opening on page 4 ("2").
        QTest::newRow("delete a range") << Operation([](DocumentModel& d) { d.deletePageRange(1, 2); }) << 2
                                        << QStringList{"i", "2", "3", "A-1"};
        QTest::newRow("move toward the end")
            << Operation([](DocumentModel& d) { QCOMPARE(d.movePageRange(1, 2, 5), 0); }) << 2
            << QStringList{"1", "2", "3", "i", "ii", "A-1"};
        QTest::newRow("drag a list") << Operation([](DocumentModel& d) { QVERIFY(d.movePages({0, 5}, 3)); }) << 3
                                     << QStringList{"ii", "1", "2", "i", "A-1", "3"};
        QTest::newRow("insert blank pages")
            << Operation([](DocumentModel& d) { d.insertBlankPages(2, 50, 50, 0, 0, 50, 50, 1); }) << 6
            << QStringList{"i", "ii", "iii", "ii", "1", "2", "3", "A-1"};
        QTest::newRow("insert blank pages at the front")
            << Operation([](DocumentModel& d) {
                   QCOMPARE(d.movePageRange(4, 4, 1), 0);
                   d.insertBlankPages(2, 50, 50, 0, 0, 50, 50, 0);
               })
            << 3 << QStringList{"1", "2", "2", "i", "ii", "1", "3", "A-1"};
        QTest::newRow("insert three at the front, then delete the first")
            << Operation([](DocumentModel& d) {
                   d.insertBlankPages(3, 50, 50, 0, 0, 50, 50, 0);
                   d.deletePageRange(0, 0);
               })
            << 6 << QStringList{"ii", "iii", "i", "ii", "1", "2", "3", "A-1"};
        QTest::newRow("insert three at the front, then move the first old page first")
            << Operation([](DocumentModel& d) {
                   d.insertBlankPages(3, 50, 50, 0, 0, 50, 50, 0);
                   QCOMPARE(d.movePageRange(4, 4, 1), 0);
               })
            << 7 << QStringList{"i", "i", "ii", "iii", "ii", "1", "2", "3", "A-1"};
        QTest::newRow("delete the opening page") << Operation([](DocumentModel& d) { d.deletePageRange(3, 3); }) << 1
                                                 << QStringList{"i", "ii", "1", "3", "A-1"};
    }
    void settingsFollowTheirPages()
    {
        QFETCH(Operation, operation);
        QFETCH(int, opening);
        QFETCH(QStringList, labels);
        DocumentModel document;
        for (int n = 1; n <= kPages; ++n)
            document.addPage(widthOf(n), 300, 0, 0, 0, 0);
        file_settings_t settings;
        settings.open_page = 4;
        settings.page_count = kPages;
        settings.page_labels = {{0, QStringLiteral("r"), QString(), 1},
                                {2, QStringLiteral("D"), QString(), 1},
                                {5, QStringLiteral("D"), QStringLiteral("A-"), 1}};
        file_settings_t unlabelled = settings;
        unlabelled.page_labels.clear();
        connect(&document, &DocumentModel::pagesRenumbered, this, [&](const QVector<int>& newNumbers) {
            settings.followPages(newNumbers, document.pageCount());
            unlabelled.followPages(newNumbers, document.pageCount());
        });

        operation(document);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(settings.open_page, opening);
        QCOMPARE(settings.page_count, document.pageCount());
        QCOMPARE(pageLabelTexts(settings.page_labels, document.pageCount()), labels);
        // Ranges that run on are one range.
        for (qsizetype i = 1; i < settings.page_labels.size(); ++i) {
            const page_label_t& a = settings.page_labels[i - 1];
            const page_label_t& b = settings.page_labels[i];
            QVERIFY(a.style != b.style || a.prefix != b.prefix || a.start + (b.firstPage - a.firstPage) != b.start);
        }
        // A document without labels gets none: its pages are numbered by
        // their places.
        QVERIFY(unlabelled.page_labels.isEmpty());
        QCOMPARE(unlabelled.open_page, opening);
    }

    // A turn keeps the page's undo copies in step with its objects: undoing
    // a move made before the turn puts the object back turned.
    void rotationTurnsTheUndoCopies()
    {
        PageModel page(200, 100);
        PdfShape box(PdfShape::Path, Qt::black, QString(), QRectF(10, 20, 30, 40));
        box.setRect(box.unzoomedRect);
        const QString id = page.appendObject(box);
        QVERIFY(page.moveObjectBy(id, 5, 0));
        page.rotateObjects(0);   // clockwise: (x, y, w, h) -> (H - y - h, x, h, w)
        QCOMPARE(page.pageWidth, 100.0);
        QCOMPARE(page.shapeById(id).unzoomedRect, QRectF(40, 15, 40, 30));
        QVERIFY(page.undoStep().applied);
        QCOMPARE(page.shapeById(id).unzoomedRect, QRectF(40, 10, 40, 30));
        QVERIFY(page.redoStep().applied);
        QCOMPARE(page.shapeById(id).unzoomedRect, QRectF(40, 15, 40, 30));
    }
};

QTEST_GUILESS_MAIN(TestPageRenumbering)
#include "tst_page_renumbering.moc"
