// Objects drawn under one clip hold one clip record, on pages turned or
// not: before and after an inner clip, whatever the page's rotation, so
// that the page painter sets the clip once for their run.
#include "ContentRun.h"
#include "DocPage.h"
#include "Document.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"

#include <QtTest>

class TstClipRecords : public QObject {
    Q_OBJECT

    // Runs `content` on a fresh 200 x 200 page turned by `rotation`.
    static QList<PdfShape> run(const QByteArray& content, int rotation)
    {
        Document doc(nullptr, 400, 400, QString());
        doc.insertPage(200, 200, 0, 0, 200, 200, -1);
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        loader.device()->beginPage(200, 200, rotation);
        loader.device()->clearObjects(0);
        InterpreterState* state = create_interpreter_state(&loader, nullptr, matrix_identity);
        ContentCursor cursor;
        cursor.data = content.constData();
        cursor.length = int(content.size());
        run_content_buffer(&loader, state, nullptr, nullptr, cursor);
        destroy_interpreter_state(&loader, state);
        loader.device()->endPage();
        return doc.page(0)->model().shapes;
    }

private slots:
    void objectsUnderOneClipShareItsRecord_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("upright") << 0;
        QTest::newRow("turned 90") << 90;
        QTest::newRow("turned 180") << 180;
    }
    void objectsUnderOneClipShareItsRecord()
    {
        QFETCH(int, rotation);
        // Outer clip: fills 0 and 1; inner clip: 2 and 3; outer again: 4;
        // no clip: 5.
        const QList<PdfShape> shapes = run("q 10 10 150 150 re W n 20 20 5 5 re f 30 20 5 5 re f "
                                           "q 40 40 170 20 re W n 50 50 5 5 re f 60 50 5 5 re f Q "
                                           "70 70 5 5 re f Q 80 80 5 5 re f",
                                           rotation);
        QCOMPARE(shapes.size(), 6);
        QVERIFY(!shapes[0].unzoomedClipPath.isEmpty());
        QVERIFY(shapes[0].sharesClipWith(shapes[1]));
        QVERIFY(shapes[0].sharesClipWith(shapes[4]));
        QVERIFY(shapes[2].sharesClipWith(shapes[3]));
        QVERIFY(!shapes[2].sharesClipWith(shapes[0]));
        QVERIFY(shapes[5].unzoomedClipPath.isEmpty());
        // A copy changed by one holder is a record of its own.
        PdfShape moved = shapes[1];
        moved.unzoomedClipPath.translate(5, 0);
        QVERIFY(!moved.sharesClipWith(shapes[0]));
        QCOMPARE(shapes[1].unzoomedClipPath, shapes[0].unzoomedClipPath);
    }
};

QTEST_MAIN(TstClipRecords)
#include "tst_clip_records.moc"
