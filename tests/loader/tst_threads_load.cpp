// A real load of a many-page file through the loader and its worker thread
// while the GUI thread zooms, navigates, searches the pages handed over so
// far and paints them. Built into the thread- and address-sanitizer trees,
// where any race or memory fault on the road fails it.
#include "DocPage.h"
#include "Document.h"
#include "ManyPagePdf.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "hang_bound.h"

#include <QtTest>

#include <utility>

class TstThreadsLoad : public QObject {
    Q_OBJECT
private slots:
    void loadWhileZoomingNavigatingSearching()
    {
        const int pageCount = 40;
        const int squares = 1500;
        const QString file = writeManyPagePdf(QStringLiteral("many.pdf"), pageCount, squares);
        QWidget view;
        view.resize(800, 600);
        Document doc(&view, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        QCOMPARE(doc.pageCount(), pageCount);
        doc.layoutPages(false);
        view.show();

        bool exited = false;
        connect(&loader, &QPDFParser::Exit, this, [&] { exited = true; });
        PdfThread thread;
        thread.startLoading(&loader);

        // Bounded by steps, not time: each step zooms or moves, searches the
        // loaded pages and paints one, then lets hand-overs in.
        int steps = 0;
        qint64 hits = 0;
        QImage thumb;
        const QPointF probe(12, 842 - 12);  // only the first square holds it, page units (y down)
        auto search = [&] {
            for (DocPage* p : std::as_const(doc.pages())) {
                if (!p->model().loaded)
                    continue;
                for (const PdfShape& s : std::as_const(p->model().shapes))
                    hits += s.unzoomedRect.contains(probe) ? 1 : 0;
            }
        };
        while (!exited && steps < 1000000) {
            ++steps;
            switch (steps % 6) {
            case 0: doc.setZoomStep(1 + steps % 24); break;
            case 1: doc.nextPage(); break;
            case 2: doc.previousPage(); break;
            case 3: doc.gotoPage(steps % pageCount); break;
            case 4: doc.lastPage(); break;
            default: doc.refreshCurrentPage(); break;
            }
            search();
            // Small enough to need no scaling step (Qt scales on its own
            // pooled threads, which the thread checker cannot follow).
            doc.renderPageAtZoom(&thumb, 0.05, steps % pageCount);
            QCoreApplication::processEvents();
        }
        // The steps ran out first on a slow machine: the rest of the load
        // is waited for without them.
        QTRY_VERIFY_WITH_TIMEOUT(exited, kHangMs);
        QVERIFY(thread.wait(kHangMs));
        QVERIFY(thread.isDone());
        QCoreApplication::processEvents();
        hits = 0;
        search();
        QCOMPARE(hits, qint64(pageCount));  // the first square of every page

        for (int i = 0; i < pageCount; ++i) {
            DocPage* p = doc.page(i);
            QVERIFY(p->model().loaded);
            QCOMPARE(p->model().shapes.size(), squares);
            QCOMPARE(p->model().shapes.last().objectId, QString::number(squares));
            for (const PdfShape& s : std::as_const(p->model().shapes))
                QCOMPARE(s.zoom, doc.zoom());
        }
    }
};

QTEST_MAIN(TstThreadsLoad)
#include "tst_threads_load.moc"
