// The page-range boxes of every page dialog take a number typed into them
// as a whole: typing 10 as the last page of the range 5 to 5 gives 5 to 10.
// Taken digit by digit, the 1 typed first moved the first page down to 1
// (the boxes that follow each other) or was held back at 5 (the boxes that
// hold each other back), so a range meant to end at page 10 took every page
// or stopped at 5.

#include "DialogDeletePages.h"
#include "DialogRotatePage.h"
#include "ExportPageDialog.h"
#include "ImportPageDialog.h"
#include "MovePagesDlg.h"
#include "PageLayoutDialog.h"
#include "SaveImageDialog.h"
#include "ui_ImportPageDialog.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A dialog opened on ten pages or more (Insert Pages counts a 12-page
// file), with its range boxes and its "Pages from" button.
struct Opened {
    std::unique_ptr<QDialog> dialog;
    QSpinBox* from = nullptr;
    QSpinBox* to = nullptr;
    QRadioButton* select = nullptr;
};

template <typename D> Opened opened(std::function<void(D*)> open)
{
    auto* d = new D(nullptr);
    open(d);
    return Opened{std::unique_ptr<QDialog>(d), d->template findChild<QSpinBox*>(QStringLiteral("sp_from")),
                  d->template findChild<QSpinBox*>(QStringLiteral("sp_to")),
                  d->template findChild<QRadioButton*>(QStringLiteral("rb_select"))};
}

Opened open(const QString& name)
{
    if (name == "delete")
        return opened<DialogDeletePages>([](DialogDeletePages* d) { d->setPages(5, 10, {}); });
    if (name == "rotate")
        return opened<DialogRotatePage>([](DialogRotatePage* d) { d->setPages(5, 10); });
    if (name == "move")
        return opened<MovePagesDlg>([](MovePagesDlg* d) { d->setPages(5, 10); });
    if (name == "extract")
        return opened<ExportPageDialog>([](ExportPageDialog* d) { d->setPageCount(10); });
    if (name == "layout") {
        return opened<PageLayoutDialog>([](PageLayoutDialog* d) {
            const float box[4] = {0, 0, 600, 800};
            d->setLayout(600, 800, box, 10);
        });
    }
    if (name == "image")
        return opened<SaveImageDialog>([](SaveImageDialog* d) { d->setPageCount(10); });
    return opened<ImportPageDialog>([](ImportPageDialog* d) {
        d->askFileName = [](const QString&) { return QStringLiteral(QUILL_TEST_DATA "/loader/pages.pdf"); };
        d->ui->pb_Browse->click();
    });
}

// Types text into box as the user does, key by key, and ends with Return.
void type(QSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class PageRangeTypingTest : public QObject {
    Q_OBJECT
private slots:
    void typedNumberCountsWhole_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"delete", "rotate", "move", "extract", "layout", "image", "import"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void typedNumberCountsWhole()
    {
        QFETCH(QString, dialog);
        Opened d = open(dialog);
        QVERIFY(d.to->maximum() >= 10);
        d.select->click();
        QVERIFY(d.from->isEnabled() && d.to->isEnabled());
        d.to->setValue(5);
        d.from->setValue(5);
        QCOMPARE(d.from->value(), 5);
        type(d.to, QStringLiteral("10"));
        QCOMPARE(d.to->value(), 10);
        QCOMPARE(d.from->value(), 5);
        // A first page typed past the last still moves or holds as before.
        type(d.from, QStringLiteral("12"));
        QVERIFY(d.from->value() <= d.to->value());
    }
};

QTEST_MAIN(PageRangeTypingTest)
#include "tst_page_range_typing.moc"
