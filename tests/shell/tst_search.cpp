// Search on a three-page text file: the panel's hit list and count, the
// case rule, visiting a hit, Find Next with its wrap-around and its message
// when nothing is found; one hit marked at a time, the mark over the found
// characters on turned pages too, and hits dropped when pages move.

#include "DialogDeletePages.h"
#include "DialogRotatePage.h"
#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "MovePagesDlg.h"
#include "NewPageDialog.h"
#include "SearchFormTab.h"
#include "SearchLineEdit.h"
#include "ShellTestSupport.h"
#include "ui_DialogDeletePages.h"
#include "ui_DialogRotatePage.h"
#include "ui_MainWindow.h"
#include "ui_MovePagesDlg.h"
#include "ui_SearchFormTab.h"

#include "hang_bound.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

class TestSearch : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    std::unique_ptr<MainWindow> openFixture()
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_PROGRAM_DIR),
                                              QStringLiteral(QUILL_TEST_DATA "/shell/search-pages.pdf"),
                                              &credentials);
        if (!QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }

    static void panelSearch(MainWindow& w, const QString& text, bool caseSensitive)
    {
        w.searchTab()->caseSensitiveCheck->setChecked(caseSensitive);
        w.searchTab()->searchField->setText(text);
        emit w.searchTab()->searchField->returnPressed();
    }

    // Shows hit `row` of the panel's list, as a click on its line does.
    static void showHit(MainWindow& w, int row)
    {
        QListWidget* list = w.searchTab()->ui->searchList;
        list->setCurrentRow(row);
        w.searchTab()->itemClicked(list->item(row));
    }

    // Answers the next page dialog of type D with `fill`, accepting it.
    template <typename D> static void answer(MainWindow& w, std::function<void(D*)> fill)
    {
        w.setRunDialog([fill](QDialog* dialog) {
            auto* d = qobject_cast<D*>(dialog);
            if (!d)
                return int(QDialog::Rejected);
            fill(d);
            return int(QDialog::Accepted);
        });
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void panelListsHits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("lines");
        QTest::newRow("case off finds both") << "abc" << false << "2 results" << 2;
        QTest::newRow("case on finds the lower case one") << "abc" << true << "1 result" << 1;
        QTest::newRow("no hit") << "zzz" << false << "0 result" << 0;
    }
    void panelListsHits()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, label);
        QFETCH(int, lines);
        auto w = openFixture();
        QVERIFY(w);
        QCOMPARE(w->document()->pageCount(), 3);
        panelSearch(*w, text, caseSensitive);
        QCOMPARE(w->searchTab()->ui->label->text(), label);
        QCOMPARE(w->searchTab()->ui->searchList->count(), lines);
        if (lines > 0)
            QVERIFY(w->searchTab()->ui->searchList->item(0)->text().contains(text, Qt::CaseInsensitive));
    }

    void clickedHitIsShown()
    {
        auto w = openFixture();
        QVERIFY(w);
        panelSearch(*w, QStringLiteral("abc"), false);
        w->document()->lastPage();
        QListWidget* list = w->searchTab()->ui->searchList;
        list->setCurrentRow(1);
        w->searchTab()->itemClicked(list->item(1));
        QCOMPARE(w->document()->currentPageIndex(), 0);
        // The panel's clear button empties the list.
        w->searchTab()->searchField->clearButton->click();
        QCOMPARE(list->count(), 0);
        QCOMPARE(w->searchTab()->ui->label->text(), QStringLiteral("0 result"));
    }

    void findNextWrapsAround()
    {
        auto w = openFixture();
        QVERIFY(w);
        w->document()->lastPage();
        QCOMPARE(w->document()->currentPageIndex(), 2);
        w->findChild<SearchLineEdit*>(QStringLiteral("searchEdit"))->setText(QStringLiteral("abc"));
        w->form().actionFind_Next->trigger();
        QCOMPARE(w->document()->currentPageIndex(), 0);
    }

    void findWithoutHitSaysSo()
    {
        auto w = openFixture();
        QVERIFY(w);
        w->findChild<SearchLineEdit*>(QStringLiteral("searchEdit"))->setText(QStringLiteral("zzz"));
        ModalCloser closer;
        w->form().actionFind->trigger();
        QCOMPARE(closer.texts, QStringList{QStringLiteral("Can't find : zzz")});
    }

    // After pages moved, went, came or turned, no listed hit names a page
    // by its old number or a place of its old layout: the list is emptied
    // with the operation; a turned page's mark goes with it.
    void pageOperationsDropTheHits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("move") << "move";
        QTest::newRow("rotate") << "rotate";
        QTest::newRow("delete") << "delete";
        QTest::newRow("insert") << "insert";
        QTest::newRow("drag in the thumbnail strip") << "drag";
    }
    void pageOperationsDropTheHits()
    {
        QFETCH(QString, operation);
        auto w = openFixture();
        QVERIFY(w);
        panelSearch(*w, QStringLiteral("page"), false);
        QCOMPARE(w->searchTab()->ui->searchList->count(), 2);
        const int marked = w->searchTab()->results[0].page;
        showHit(*w, 0);
        QCOMPARE(w->document()->page(marked)->selectedTextRects().size(), 1);
        if (operation == "move") {
            answer<MovePagesDlg>(*w, [](MovePagesDlg* d) { d->ui->rb_last->click(); });
            w->form().actionMove_Pages->trigger();
        } else if (operation == "rotate") {
            answer<DialogRotatePage>(*w, [](DialogRotatePage* d) { d->ui->rb_current->click(); });
            w->form().actionRotate_Pages->trigger();
        } else if (operation == "delete") {
            answer<DialogDeletePages>(*w, [](DialogDeletePages* d) { d->ui->rb_current->click(); });
            w->form().actionDelete_Page->trigger();
        } else if (operation == "insert") {
            answer<NewPageDialog>(*w, [](NewPageDialog*) {});
            w->form().actionInsert_Page->trigger();
        } else {
            w->document()->movePages({0}, 2);  // what a drop in the strip asks for
        }
        QCOMPARE(w->searchTab()->ui->searchList->count(), 0);
        QVERIFY(w->searchTab()->results.isEmpty());
        QCOMPARE(w->searchTab()->ui->label->text(), QStringLiteral("0 result"));
        // A moved page keeps its mark over the text; a turned one's text went
        // elsewhere, and so does the mark.
        if (operation == "rotate")
            QVERIFY(w->document()->page(marked)->selectedTextRects().isEmpty());
    }

    // Showing a hit on another page takes the mark of the one shown before
    // off its page, whether it is shown from the list or by Find Next.
    void oneHitMarkedAtATime()
    {
        auto w = openFixture();
        QVERIFY(w);
        panelSearch(*w, QStringLiteral("page"), false);
        QCOMPARE(w->searchTab()->results.size(), 2);
        const int first = w->searchTab()->results[0].page, second = w->searchTab()->results[1].page;
        QVERIFY(first != second);
        showHit(*w, 0);
        QCOMPARE(w->document()->page(first)->selectedTextRects().size(), 1);
        showHit(*w, 1);
        QCOMPARE(w->document()->page(second)->selectedTextRects().size(), 1);
        QVERIFY(w->document()->page(first)->selectedTextRects().isEmpty());
        // Find Next from the first page finds that page's hit again and
        // takes the mark off the other one.
        w->document()->gotoPage(0);
        w->findChild<SearchLineEdit*>(QStringLiteral("searchEdit"))->setText(QStringLiteral("page"));
        w->form().actionFind_Next->trigger();
        QCOMPARE(w->document()->page(first)->selectedTextRects().size(), 1);
        QVERIFY(w->document()->page(second)->selectedTextRects().isEmpty());
    }

    // The mark covers the found characters along the run and the run's
    // height across it, whichever way the turned page makes the run go:
    // "abc" stands at characters 5 to 7 of "Find abc in lower case".
    void hitMarkedOnTurnedPages_data()
    {
        QTest::addColumn<int>("direction");  // -1 upright; else the Rotate Pages choice
        QTest::addColumn<int>("runGoes");    // 0 right, 1 down, 2 left, 3 up
        QTest::newRow("upright") << -1 << 0;
        QTest::newRow("clockwise") << 0 << 1;
        QTest::newRow("half turn") << 1 << 2;
        QTest::newRow("counterclockwise") << 2 << 3;
    }
    void hitMarkedOnTurnedPages()
    {
        QFETCH(int, direction);
        QFETCH(int, runGoes);
        auto w = openFixture();
        QVERIFY(w);
        if (direction >= 0) {
            answer<DialogRotatePage>(*w, [direction](DialogRotatePage* d) {
                d->ui->comboBox->setCurrentIndex(direction);
            });
            w->form().actionRotate_Pages->trigger();
        }
        panelSearch(*w, QStringLiteral("abc"), true);
        QCOMPARE(w->searchTab()->results.size(), 1);
        const search_st_t hit = w->searchTab()->results[0];
        showHit(*w, 0);
        const DocPage* page = w->document()->page(hit.page);
        QCOMPARE(page->selectedTextRects().size(), 1);
        const QRect mark = page->selectedTextRects()[0];
        const QRectF box = page->model().shapes[hit.shapeNo].rect;
        QVERIFY2(mark.isValid(), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(mark.x()).arg(mark.y())
                                                .arg(mark.width()).arg(mark.height())));
        const bool across = runGoes % 2 == 1;
        const double runLength = across ? box.height() : box.width();
        const double markLength = across ? mark.height() : mark.width();
        const double markThickness = across ? mark.width() : mark.height();
        const double runThickness = across ? box.width() : box.height();
        // 3 of 22 characters: well under a third of the run, more than nothing.
        QVERIFY2(markLength > runLength / 22 && markLength < runLength / 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(markLength).arg(runLength)));
        QVERIFY(std::abs(markThickness - runThickness) <= 2);
        // Its start lies about 5/22 of the run from where the run begins.
        double offset = 0;
        switch (runGoes) {
        case 0: offset = mark.left() - box.left(); break;
        case 1: offset = mark.top() - box.top(); break;
        case 2: offset = box.right() - mark.right(); break;
        default: offset = box.bottom() - mark.bottom(); break;
        }
        QVERIFY2(offset > runLength * 0.1 && offset < runLength * 0.4,
                 qPrintable(QStringLiteral("%1 of %2").arg(offset).arg(runLength)));
    }

    void clearButtonFollowsText()
    {
        SearchLineEdit field;
        field.show();
        QVERIFY(field.clearButton->isHidden());
        field.setText(QStringLiteral("a"));
        QVERIFY(!field.clearButton->isHidden());
        field.clearButton->click();
        QVERIFY(field.text().isEmpty());
        QVERIFY(field.clearButton->isHidden());
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
