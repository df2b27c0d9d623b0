// The open reads neither the outline nor the destination names: the page
// loop reads them after handing over the first page, says so with
// outlineReady() before Exit(), and a loop stopped before any page still
// gives the whole outline (a save during the load keeps it). outline.pdf
// names two of its targets through the destination name tree.

#include "DocumentModel.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "hang_bound.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

class OutlineAfterFirstPage : public QObject {
    Q_OBJECT
private slots:
    void outlineFollowsTheFirstPage_data();
    void outlineFollowsTheFirstPage();
};

void OutlineAfterFirstPage::outlineFollowsTheFirstPage_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("loop to its end") << false << QStringList{"page 0", "outline", "page 1", "page 2", "page 3", "exit"};
    QTest::newRow("stopped before the first page") << true << QStringList{"outline", "exit"};
}

void OutlineAfterFirstPage::outlineFollowsTheFirstPage()
{
    QFETCH(bool, stopFirst);
    QFETCH(QStringList, events);
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    loader.setDocument(&document);
    QCOMPARE(loader.open(QStringLiteral(QUILL_TEST_DATA "/interactive/outline.pdf"), QString()), 0);
    QVERIFY(loader.outline.isEmpty());

    QStringList seen;
    QEventLoop loop;
    QObject::connect(&loader, &QPDFParser::updatePage, &loop,
                     [&](int i) { seen << QStringLiteral("page %1").arg(i); }, Qt::QueuedConnection);
    QObject::connect(&loader, &QPDFParser::outlineReady, &loop, [&] { seen << QStringLiteral("outline"); },
                     Qt::QueuedConnection);
    QObject::connect(&loader, &QPDFParser::Exit, &loop, [&] {
        seen << QStringLiteral("exit");
        loop.quit();
    }, Qt::QueuedConnection);
    QTimer::singleShot(kHangMs, &loop, &QEventLoop::quit);
    if (stopFirst)
        loader.abort();
    PdfThread thread;
    thread.startLoading(&loader);
    loop.exec();
    thread.wait();
    QCOMPARE(seen, events);

    // Titles and pages (from 1) in reading order; Section 1.1 and Chapter
    // 2 go to named destinations.
    QStringList got;
    for (const OutlineRow& r : std::as_const(loader.outline))
        got << QStringLiteral("%1 %2").arg(r.bookmark.title).arg(r.bookmark.page);
    QCOMPARE(got, (QStringList{"Chapter 1 1", "Section 1.1 2", "Detail 1.1.1 3", "Section 1.2 2", "Chapter 2 3",
                               QStringLiteral("Appendix \u00e9 4")}));
}

QTEST_MAIN(OutlineAfterFirstPage)
#include "tst_outline_after_first_page.moc"
