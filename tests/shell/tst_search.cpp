// Search on a three-page text file: the panel's hit list and count, the
// case rule, visiting a hit, Find Next with its wrap-around and its message
// when nothing is found.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "SearchFormTab.h"
#include "SearchLineEdit.h"
#include "ShellTestSupport.h"
#include "ui_MainWindow.h"
#include "ui_SearchFormTab.h"

#include "hang_bound.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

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
