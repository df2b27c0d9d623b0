// The side panel's bookmark and attachment commands through the window: a
// bookmark click shows its page; deleting a bookmark, adding one, changing
// its properties or changing the attachments marks the document modified;
// and the page object of a page's file follows the panel (renamed,
// deleted).

#include "BookmarksDialogProp.h"
#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "QThumbnailsList.h"
#include "ShellTestSupport.h"
#include "ui_BookmarksDialogProp.h"

#include "hang_bound.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <memory>

class TestSidePanelCommands : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    static QString data(const QString& name) { return QStringLiteral(QUILL_TEST_DATA "/interactive/") + name; }

    std::unique_ptr<MainWindow> openFile(const QString& path)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        w->openPdfFile(path);
        if (!QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }

    // The page object holding the file of attachment number id: its
    // description, or a null string when no page has it.
    static QString pageAttachmentCaption(const MainWindow& w, int id)
    {
        for (int i = 0; i < w.document()->pageCount(); ++i) {
            for (const PdfShape& s : std::as_const(w.document()->page(i)->model().shapes)) {
                if (s.type == PdfShape::Attach && s.props->alignment == id)
                    return s.props->caption.isNull() ? QStringLiteral("") : s.props->caption;
            }
        }
        return QString();
    }

    static int rowOfId(QAttachment* panel, int id)
    {
        const QVector<AttachmentRecord> records = panel->attachments();
        for (int row = 0; row < records.size(); ++row) {
            if (records[row].id == id)
                return row;
        }
        return -1;
    }

    // Types text into the description cell of row, as the cell editor ends.
    static void editDescription(QAttachment* panel, int row, const QString& text)
    {
        QTableWidgetItem* cell = panel->table()->item(row, 1);
        cell->setText(text);
        panel->table()->setCurrentItem(cell);
        panel->editingFinished();
    }

private slots:
    void init() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void bookmarkClickShowsItsPage()
    {
        auto w = openFile(data(QStringLiteral("outline.pdf")));
        QVERIFY(w);
        QTreeWidgetItem* target = nullptr;
        int page = 0;
        for (QTreeWidgetItemIterator it(w->bookmarksTree()); *it && !target; ++it) {
            const pdf_bookmarks b = (*it)->data(0, Qt::UserRole).value<pdf_bookmarks>();
            if (b.page >= 2) {
                target = *it;
                page = b.page;
            }
        }
        QVERIFY(target);
        w->document()->gotoPage(0);  // the file opens on another page
        w->PageChange();
        QCOMPARE(w->thumbnails()->currentIndex, 0);
        w->bookmarksTree()->itemClicked(target, 0);
        QCOMPARE(w->document()->currentPageIndex(), page - 1);
        QCOMPARE(w->thumbnails()->currentIndex, page - 1);
        QVERIFY(!w->isModified());
    }

    void deletingABookmarkMarksTheDocument()
    {
        auto w = openFile(data(QStringLiteral("outline.pdf")));
        QVERIFY(w);
        const int top = w->bookmarksTree()->topLevelItemCount();
        QVERIFY(top > 0);
        // Nothing current: nothing goes.
        w->bookmarksTree()->setCurrentItem(nullptr);
        w->bookmarksTree()->deleteBookmarkAction()->trigger();
        QCOMPARE(w->bookmarksTree()->topLevelItemCount(), top);
        QVERIFY(!w->isModified());
        w->bookmarksTree()->setCurrentItem(w->bookmarksTree()->topLevelItem(0));
        w->bookmarksTree()->deleteBookmarkAction()->trigger();
        QCOMPARE(w->bookmarksTree()->topLevelItemCount(), top - 1);
        QVERIFY(w->isModified());
    }

    // Add Bookmark and Bookmark Properties run the bookmark dialog: after
    // OK the tree takes the record and the document is modified (not when
    // the record came back unchanged); after Cancel nothing changes.
    void bookmarkDialogCommands_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("title");   // typed; empty: nothing typed
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("changes");
        QTest::newRow("add, OK") << true << "Index" << true << true;
        QTest::newRow("add untouched, OK") << true << "" << true << true;
        QTest::newRow("add, Cancel") << true << "Index" << false << false;
        QTest::newRow("properties, OK") << false << "Renamed" << true << true;
        QTest::newRow("properties untouched, OK") << false << "" << true << false;
        QTest::newRow("properties, Cancel") << false << "Renamed" << false << false;
    }

    void bookmarkDialogCommands()
    {
        QFETCH(bool, add);
        QFETCH(QString, title);
        QFETCH(bool, accept);
        QFETCH(bool, changes);
        auto w = openFile(data(QStringLiteral("outline.pdf")));
        QVERIFY(w);
        QBookmarksTree* tree = w->bookmarksTree();
        QTreeWidgetItem* chapter1 = tree->topLevelItem(0);
        QVERIFY(chapter1);
        tree->clearSelection();
        chapter1->setSelected(true);
        tree->setCurrentItem(chapter1);
        const pdf_bookmarks before = chapter1->data(0, Qt::UserRole).value<pdf_bookmarks>();
        const int children = chapter1->childCount();
        QStringList shown;
        w->setRunDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<BookmarksDialogProp*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            shown << dialog->ui->lineEdit->text();
            if (!title.isEmpty()) {
                dialog->ui->lineEdit->selectAll();
                QTest::keyClicks(dialog->ui->lineEdit, title);
            }
            QDialogButtonBox::StandardButton button = accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
            dialog->ui->buttonBox->button(button)->click();
            return dialog->result();
        });
        (add ? tree->addBookmarkAction() : tree->propertiesBookmarkAction())->trigger();
        QCOMPARE(shown, QStringList{add ? QStringLiteral("untitled") : before.title});
        QCOMPARE(w->isModified(), changes);
        const pdf_bookmarks after = chapter1->data(0, Qt::UserRole).value<pdf_bookmarks>();
        if (add) {
            QCOMPARE(after, before);
            QCOMPARE(chapter1->childCount(), children + (changes ? 1 : 0));
            if (changes) {
                QTreeWidgetItem* added = chapter1->child(children);
                const pdf_bookmarks b = added->data(0, Qt::UserRole).value<pdf_bookmarks>();
                QCOMPARE(added->text(0), title.isEmpty() ? QStringLiteral("untitled") : title);
                QCOMPARE(b.level, -1);
                QCOMPARE(b.page, 1);
                QCOMPARE(b.actions.size(), 1);
            }
        } else {
            QCOMPARE(chapter1->childCount(), children);
            QCOMPARE(chapter1->text(0), changes ? title : before.title);
            pdf_bookmarks expected = before;
            if (changes)
                expected.title = title;
            QCOMPARE(after, expected);
        }
    }

    // A file attached to a page object: a new description reaches the
    // object, the same description again changes nothing, and deleting
    // the row deletes the object.
    void pageFileFollowsThePanel()
    {
        auto w = openFile(data(QStringLiteral("annots.pdf")));
        QVERIFY(w);
        const int row = rowOfId(w->attachments(), 1);
        QVERIFY(row >= 0);
        QCOMPARE(pageAttachmentCaption(*w, 1), QStringLiteral("Data file"));

        editDescription(w->attachments(), row, QStringLiteral("Data file"));
        QVERIFY(!w->isModified());
        editDescription(w->attachments(), row, QStringLiteral("Figures"));
        QCOMPARE(pageAttachmentCaption(*w, 1), QStringLiteral("Figures"));
        QVERIFY(w->isModified());

        w->setModified(false);
        w->attachments()->deleteRow(row);
        QVERIFY(pageAttachmentCaption(*w, 1).isNull());
        QCOMPARE(rowOfId(w->attachments(), 1), -1);
        QVERIFY(w->isModified());
    }

    // Document-level files: adding, deleting and describing one each mark
    // the document modified; a file that cannot be read does not.
    void documentFilesMarkTheDocument()
    {
        auto w = openFile(data(QStringLiteral("outline.pdf")));
        QVERIFY(w);
        const int rows = w->attachments()->table()->rowCount();
        QVERIFY(rows > 0);
        QVERIFY(!w->attachments()->insertFile(QStringLiteral(QUILL_TEST_TMP "/no-such-file.bin")));
        QVERIFY(!w->isModified());
        QVERIFY(w->attachments()->insertFile(data(QStringLiteral("make.py"))));
        QCOMPARE(w->attachments()->table()->rowCount(), rows + 1);
        QVERIFY(w->isModified());
        w->setModified(false);
        editDescription(w->attachments(), 0, QStringLiteral("Renamed"));
        QVERIFY(w->isModified());
        w->setModified(false);
        w->attachments()->deleteRow(0);
        QCOMPARE(w->attachments()->table()->rowCount(), rows);
        QVERIFY(w->isModified());
    }
};

QTEST_MAIN(TestSidePanelCommands)
#include "tst_side_panel_commands.moc"
