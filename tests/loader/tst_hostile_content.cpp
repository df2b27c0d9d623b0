// Hostile page content and page geometry: mutated and crafted content runs
// end without crashing, hanging or keeping device clips open; absurd boxes
// and rotations give pages of sane size.
#include "ContentRun.h"
#include "OnePagePdf.h"
#include "DocPage.h"
#include "Document.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "input_bounds.h"
#include "PdfObject.h"
#include "PdfParser.h"

#include <QRandomGenerator>
#include <QtTest>

// Feeds broken content and odd page boxes to the loader and checks that it comes back with a
// balanced clip stack and pages of bounded size. The crafted and mutated tests skip the PDF file:
// run() hands bytes straight to the content interpreter on page 0 of a Document made by hand. The
// geometry tests write a one-page PDF, open it, load its pages and measure the page and the drawn
// square. The last two tests check the return values of the stream and open functions. Each test
// builds its own loader.
class TstHostileContent : public QObject {
    Q_OBJECT

    // Runs content on a fresh page; the number of objects made.
    static int run(Document& doc, QPDFParser& loader, const QByteArray& content)
    {
        // The page has to be open on the device before content runs and closed afterwards, also
        // when the result is a failure; mutated() calls this thousands of times on one loader.
        loader.device()->beginPage(200, 200, 0);
        loader.device()->clearObjects(0);
        const int before = int(doc.page(0)->model().shapes.size());
        InterpreterState* state = create_interpreter_state(&loader, nullptr, matrix_identity);
        ContentCursor cursor;
        // The cursor only borrows the bytes of content, which must outlive the run, and nothing is
        // freed here.
        cursor.data = content.constData();
        cursor.length = int(content.size());
        run_content_buffer(&loader, state, nullptr, nullptr, cursor);
        destroy_interpreter_state(&loader, state);
        // Read after the interpreter state is gone but while the page is still open, so it shows
        // what the run itself left behind. A clip left over gives -1, since 0 is a valid count for
        // content that draws nothing.
        const int clipsLeft = loader.device()->clipDepth();
        loader.device()->endPage();
        if (clipsLeft != 0)
            return -1;
        return int(doc.page(0)->model().shapes.size()) - before;
    }

private slots:
    void crafted_data()
    {
        QTest::addColumn<QByteArray>("content");
        // About a million opening brackets and no closing one: a parser that recursed once for
        // each level without a limit would run out of stack.
        QTest::newRow("deep arrays") << QByteArray(1 << 20, '[');
        QTest::newRow("deep dictionaries") << QByteArray("<< /A ").repeated(100000);
        // Every q saves a state with a clip and no Q follows, so all 20000 have to be undone when
        // the state is destroyed. The next row piles up clips in a single state, and the one after
        // it restores with nothing saved.
        QTest::newRow("many q") << QByteArray("q 0 0 1 1 re W n ").repeated(20000);
        QTest::newRow("many clips") << QByteArray("0 0 9 9 re W n ").repeated(20000) + "0 0 1 1 re f";
        QTest::newRow("many Q") << QByteArray("Q ").repeated(20000);
        QTest::newRow("long string") << "(" + QByteArray(200000, 'x') + ") Tj";
        // The content ends in a single backslash, so the escape has no character after it and none
        // of the six parentheses is closed.
        QTest::newRow("unterminated string") << QByteArray("((((((\\");
        QTest::newRow("unterminated hex") << QByteArray("<41424");
        QTest::newRow("long name with control bytes") << "/" + QByteArray(300, '\x01') + " cs 0 0 1 1 re f";
        // Covers escapes for a zero byte and a line feed, one with a digit that is not hexadecimal
        // (#g), and one cut short by a space (#4).
        QTest::newRow("escaped name") << QByteArray("/A#00#0a#ff#g cs /#4 CS 0 0 1 1 re f");
        // Each factor is about 1e11, so eight of them reach about 1e88: past the range of a float,
        // though not of a double.
        QTest::newRow("huge matrix") << QByteArray("99999999999 0 0 99999999999 0 0 cm ").repeated(8) + "0 0 m 1 1 l S 0 0 1 1 re f";
        // The zero matrix has no inverse and shrinks the clip and the square to a point.
        QTest::newRow("degenerate clip") << QByteArray("0 0 0 0 0 0 cm 0 0 1 1 re W n 0 0 1 1 re f");
        QTest::newRow("BI at end") << QByteArray("BI");
        QTest::newRow("BI ID at end") << QByteArray("BI /W 1 ID");
        QTest::newRow("many operands") << QByteArray("1 ").repeated(100000) + "m";
        QTest::newRow("dash array of 100") << "[" + QByteArray("1 ").repeated(100) + "] 0 d 0 0 m 5 5 l S";
        QTest::newRow("references in arrays") << QByteArray("[1 0 R 2 R R] 0 d << /A 1 0 R /B 2 >> BDC EMC");
        // A number of 70000 digits lies far beyond the range of a double.
        QTest::newRow("number overflow") << QByteArray("1").repeated(70000) + " w";
    }

    void crafted()
    {
        QFETCH(QByteArray, content);
        Document doc(nullptr, 400, 400, QString());
        doc.insertPage(200, 200, 0, 0, 200, 200, -1);
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        // Any count passes, even zero: what is tested is that the run ends and leaves no clip
        // open.
        QVERIFY(run(doc, loader, content) >= 0);
    }

    // Byte mutations of a content stream that uses every kind of token.
    void mutated()
    {
        // The four bytes after ID are exactly the samples of a 2 x 2 image in 8-bit gray. None of
        // them is zero, because the QByteArray is made from a C string and would end there.
        const QByteArray seed =
            "q 1 0 0 1 10 10 cm 0.5 g 0 0 50 50 re f 1 0 0 RG 2 w [3 1] 0 d 0 0 m 50 50 l 20 0 30 40 10 40 c h S "
            "q 5 5 20 20 re W* n 0 0 1 rg 0 0 100 100 re f Q /DeviceCMYK cs 0 1 0 0 sc 10 10 m 20 20 l 30 10 v b* "
            "BT /F1 12 Tf 10 10 Td [(A) -50 <4142> 3] TJ (x\\)y\\101) Tj ET /P <</MCID 3 /K [1 2 (s)]>> BDC EMC "
            "BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02\x03\x04\nEI Q 0 0 10 10 re B";
        Document doc(nullptr, 400, 400, QString());
        doc.insertPage(200, 200, 0, 0, 200, 200, -1);
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        // The fixed seed gives the same 3000 mutants each time, so a failure can be repeated.
        QRandomGenerator rng(20261214);
        for (int k = 0; k < 3000; ++k) {
            QByteArray c = seed;
            const int edits = 1 + int(rng.bounded(8));
            for (int e = 0; e < edits; ++e) {
                const int at = int(rng.bounded(c.size()));
                switch (rng.bounded(4)) {
                case 0: c[at] = char(rng.bounded(256)); break;
                // The literal has 11 characters, so the index 0 to 10 never picks its terminating
                // zero.
                case 1: c.insert(at, "[(<</#%)>>]"[rng.bounded(11)]); break;
                case 2: c.remove(at, 1 + int(rng.bounded(6))); break;
                default: c.truncate(at); break;
                }
                // The breaks above leave only the switch. This one ends the edits, because the
                // next round needs a position inside a string that is not empty; the empty content
                // is still run.
                if (c.isEmpty()) break;
            }
            QVERIFY2(run(doc, loader, c) >= 0, c.constData());
            // Without this the shapes of all the runs would pile up in the one document.
            doc.page(0)->model().shapes.clear();
        }
    }

    void pageGeometry_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("absurd box") << QByteArray("/MediaBox [0 0 9000000000 9000000000]") << bounds::kMaxPageSide << bounds::kMaxPageSide;
        QTest::newRow("absurd negative origin") << QByteArray("/MediaBox [-9000000000 -9000000000 10 10]") << bounds::kMaxPageSide << bounds::kMaxPageSide;
        // 450 is one full turn plus 90, and -90 is the same as 270, so both swap the sides. 45 is
        // no quarter turn and leaves the page as it is.
        QTest::newRow("rotate 450") << QByteArray("/MediaBox [0 0 300 200] /Rotate 450") << 200.0 << 300.0;
        QTest::newRow("rotate -90") << QByteArray("/MediaBox [0 0 300 200] /Rotate -90") << 200.0 << 300.0;
        QTest::newRow("rotate 360") << QByteArray("/MediaBox [0 0 300 200] /Rotate 360") << 300.0 << 200.0;
        QTest::newRow("rotate 45") << QByteArray("/MediaBox [0 0 300 200] /Rotate 45") << 300.0 << 200.0;
        QTest::newRow("negative origin turned")
            << QByteArray("/MediaBox [-100 -50 300 250] /Rotate 90") << 300.0 << 400.0;
    }

    void pageGeometry()
    {
        QFETCH(QByteArray, entries);
        QFETCH(double, width);
        QFETCH(double, height);
        // The row's tag goes into the file name, so every row writes a file of its own.
        const QString file = writeOnePagePdf(QString("geometry-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_'),
                                      entries, "0 0 1 rg 0 0 10 10 re f");
        Document doc(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        QCOMPARE(doc.pageCount(), 1);
        // The size is checked before loadPages, so it has to be known as soon as the file is open.
        QCOMPARE(doc.page(0)->model().pageWidth, width);
        QCOMPARE(doc.page(0)->model().pageHeight, height);
        loader.loadPages();
        QCOMPARE(doc.page(0)->model().shapes.size(), 1);
        // The square drawn at the page's origin lies on the page (a box cut to
        // the bound may leave it outside).
        if (width == bounds::kMaxPageSide)
            return;
        // In the turned row the box starts at (-100, -50), so the square at the origin lies 100
        // and 50 inside it. Half a unit is allowed for rounding.
        const QRectF r = doc.page(0)->model().shapes[0].unzoomedPath.boundingRect();
        QVERIFY2(r.left() >= -0.5 && r.top() >= -0.5 && r.right() <= width + 0.5 && r.bottom() <= height + 0.5,
                 qPrintable(QString("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom())));
    }

    // The square at the MediaBox's lower-left corner lands at the page's
    // lower-left corner for every turn.
    void negativeOriginEveryRotation_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QRectF>("square");
        // Box 400 x 300; the square is 10 x 10 at (-100, -50).
        QTest::newRow("0") << 0 << QRectF(0, 290, 10, 10);
        // Positions count from the top left, so unturned the square starts at 300 - 10 = 290.
        // Clockwise turns carry the box's lower-left corner to the top left, the top right (400 -
        // 10 = 390) and the bottom right; the page is 300 x 400 at 90 and 270.
        QTest::newRow("90") << 90 << QRectF(0, 0, 10, 10);
        QTest::newRow("180") << 180 << QRectF(390, 0, 10, 10);
        QTest::newRow("270") << 270 << QRectF(290, 390, 10, 10);
    }

    void negativeOriginEveryRotation()
    {
        QFETCH(int, rotate);
        QFETCH(QRectF, square);
        const QString file = writeOnePagePdf(QString("negorigin-%1.pdf").arg(rotate),
                                      "/MediaBox [-100 -50 300 250] /Rotate " + QByteArray::number(rotate),
                                      "0 0 1 rg -100 -50 10 10 re f");
        Document doc(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        QCOMPARE(doc.page(0)->model().shapes.size(), 1);
        QCOMPARE(doc.page(0)->model().shapes[0].unzoomedPath.boundingRect(), square);
    }

    // The stream helpers of the resource loaders: streams and references to
    // them give their decoded data; anything else is refused.
    void streamHelpers()
    {
        QPDFParser loader(nullptr, 0);
        QCOMPARE(loader.open(QStringLiteral(QUILL_TEST_DATA "/loader/negorigin.pdf"), QString()), 0);
        // The object from GetObject belongs to the caller and is deleted at the end of the test,
        // after its last use.
        PdfObject* content = loader.reader()->GetObject(4);
        QVERIFY(content);
        ContentCursor cursor;
        QCOMPARE(loader.loadStreamBuffer(cursor, content), 0);
        QCOMPARE(QByteArray(cursor.data, 10), QByteArray("0 0 1 rg -"));
        QCOMPARE(cursor.position, 0);
        // On success loadStreamBuffer leaves an array from new[] in the cursor, and the caller has
        // to free it.
        delete[] cursor.data;
        PdfIndirectReference ref(4, 0);
        char head[7] = {};
        // readStreamData copies into the caller's buffer and follows a reference, which
        // loadStreamBuffer refuses below. The seventh byte of head stays zero and ends the string.
        QCOMPARE(loader.readStreamData(head, 6, &ref), 0);
        QCOMPARE(QByteArray(head), QByteArray("0 0 1 "));
        QCOMPARE(loader.loadStreamBuffer(cursor, &ref), -1);   // references are not followed
        PdfNumber number(3);
        QCOMPARE(loader.readStreamData(head, 6, &number), -1);
        delete content;
    }

    void openResults()
    {
        QPDFParser loader(nullptr, 0);
        // One loader serves all four calls, so a failed open must leave it able to open the next
        // file.
        QCOMPARE(loader.openForPageCount(QStringLiteral(QUILL_TEST_DATA "/loader/notpdf.pdf"), QString()), -1);
        QCOMPARE(loader.openForPageCount(QStringLiteral(QUILL_TEST_DATA "/loader/pages.pdf"), QString()), 12);
        QCOMPARE(loader.importPageContent(QStringLiteral(QUILL_TEST_DATA "/loader/notpdf.pdf"), 0, 0), -1);
        QCOMPARE(loader.importPageContent(QStringLiteral(QUILL_TEST_DATA "/loader/paths.pdf"), 5, 0), -1);
    }
};

QTEST_MAIN(TstHostileContent)
#include "tst_hostile_content.moc"
