// The page loop on its worker thread: pages are announced in order, then
// Exit(), then endRead(); a stop ends the loop with Exit() and no endRead();
// a stop right after the start still delivers Exit(); a stop reaches inside
// a page's content run; a file without pages fails to open.
#include "ContentRun.h"
#include "DocPage.h"
#include "Document.h"
#include "ManyPagePdf.h"
#include "OnePagePdf.h"
#include "PdfThread.h"
#include "QPDFParser.h"

#include <QSignalSpy>
#include <QtTest>

class TstLoaderThreads : public QObject {
    Q_OBJECT

    static QString pagesFile() { return QStringLiteral(QUILL_TEST_DATA "/loader/pages.pdf"); }

private slots:
    void pagesInOrderThenExitThenEndRead()
    {
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(pagesFile(), QString()), 0);
        QCOMPARE(doc.pageCount(), 12);
        PdfThread thread;
        QStringList events;
        connect(&loader, &QPDFParser::updatePage, this, [&](int i) { events << QString::number(i); });
        connect(&loader, &QPDFParser::Exit, this, [&] { events << "Exit"; });
        connect(&thread, &PdfThread::endRead, this, [&] { events << "endRead"; });
        thread.startLoading(&loader);
        // The loop's signals are all sent once the thread has ended; the
        // queued ones then reach this thread. No clock: a hang is the test
        // runner's to catch.
        QVERIFY(thread.wait());
        QCoreApplication::sendPostedEvents();
        QStringList expected;
        for (int i = 0; i < 12; ++i)
            expected << QString::number(i);
        expected << "Exit" << "endRead";
        QCOMPARE(events, expected);
        // Every page got its objects: 150 fills, 150 strokes, one clipped fill.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(doc.page(i)->model().shapes.size(), 301);
    }

    // The stop is made on the worker right after page 0 is announced, so the
    // loop sees it before page 1.
    void stopBetweenPages()
    {
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(pagesFile(), QString()), 0);
        PdfThread thread;
        connect(&loader, &QPDFParser::updatePage, &thread, [&](int i) { if (i == 0) thread.stopProcess(); },
                Qt::DirectConnection);
        QSignalSpy pages(&loader, &QPDFParser::updatePage);
        QSignalSpy exits(&loader, &QPDFParser::Exit);
        QSignalSpy ends(&thread, &PdfThread::endRead);
        thread.startLoading(&loader);
        QVERIFY(thread.wait());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(exits.size(), 1);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0][0].toInt(), 0);
        QCOMPARE(ends.size(), 0);
        QVERIFY(doc.page(1)->model().shapes.isEmpty());
    }

    void stopBeforeStart()
    {
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(pagesFile(), QString()), 0);
        PdfThread thread;
        QSignalSpy exits(&loader, &QPDFParser::Exit);
        QSignalSpy pages(&loader, &QPDFParser::updatePage);
        QSignalSpy ends(&thread, &PdfThread::endRead);
        // The stop is made on the new thread before its body runs, so the
        // loop never starts a page, however the machine schedules threads.
        connect(&thread, &QThread::started, &thread, [&] { thread.stopProcess(); }, Qt::DirectConnection);
        thread.startLoading(&loader);
        QVERIFY(thread.wait());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(exits.size(), 1);
        // A stopped loop never reports a normal end.
        QCOMPARE(pages.size(), 0);
        QCOMPARE(ends.size(), 0);
    }

    // A loader whose file has no pages (or failed to open) still ends with
    // Exit() and endRead().
    void emptyLoopStillExits()
    {
        QPDFParser loader(nullptr, 0);
        PdfThread thread;
        QSignalSpy exits(&loader, &QPDFParser::Exit);
        QSignalSpy ends(&thread, &PdfThread::endRead);
        thread.startLoading(&loader);
        QVERIFY(thread.wait());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(exits.size(), 1);
        QCOMPARE(ends.size(), 1);
    }

    // A stop during one huge page ends its content run within a few
    // thousand operators instead of at the end of the page.
    void stopInsideAPage()
    {
        const int squares = 20 * kContentStopCheck;
        const QString file = writeManyPagePdf(QStringLiteral("huge.pdf"), 1, squares);
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);

        QList<PdfShape> whole;
        DocumentModel::setBuildTarget(0, &whole);
        loader.setupPage(false, 0);
        loader.beginPageRender();
        QCOMPARE(loader.loadPageContent(0), 0);
        loader.endPageRender();
        QCOMPARE(whole.size(), squares);

        QList<PdfShape> stopped;
        DocumentModel::setBuildTarget(0, &stopped);
        loader.abort();
        loader.beginPageRender();
        QCOMPARE(loader.loadPageContent(0), -1);
        loader.endPageRender();
        DocumentModel::setBuildTarget(0, nullptr);
        QVERIFY(stopped.size() <= kContentStopCheck);
        QVERIFY(doc.page(0)->model().shapes.isEmpty());  // the page was never touched
    }

    // A file whose page tree holds no page opens as a failure.
    void noPagesFailsToOpen()
    {
        const QString one = writeOnePagePdf(QStringLiteral("one.pdf"), "/MediaBox [0 0 100 100]", "");
        QFile f(one);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // Same length, so the cross-reference offsets stay right.
        bytes.replace("/Kids [3 0 R] /Count 1", "/Kids [     ] /Count 0");
        // and no page object a scan of the file could fall back on.
        bytes.replace("<< /Type /Page /Parent", "<< /Type /Xage /Parent");
        const QString none = QStringLiteral(QUILL_TEST_TMP "/none.pdf");
        QFile out(none);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(none, QString()), -1);
        QCOMPARE(doc.pageCount(), 0);
        QCOMPARE(loader.open(one, QString()), 0);
        QCOMPARE(doc.pageCount(), 1);
    }
};

QTEST_MAIN(TstLoaderThreads)
#include "tst_loader_threads.moc"
