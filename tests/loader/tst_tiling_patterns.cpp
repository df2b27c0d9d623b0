// Tiling patterns: the range of cells a fill covers (a step of 0 draws
// nothing, never divides by it), cells repeated over the painted shape as
// page objects inside its clip, cells that paint with their own pattern,
// and the ghostscript fixture against ghostscript's rendering.
#include "ContentRun.h"
#include "DocPage.h"
#include "Document.h"
#include "ImageFixtures.h"
#include "OnePagePdf.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "TilingPatterns.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs content on a fresh 200 x 200 page with the given resources.
QList<PdfShape> runPage(const QByteArray& content, PdfObject* resources)
{
    Document doc(nullptr, 400, 400, QString());
    doc.insertPage(200, 200, 0, 0, 200, 200, -1);
    QPDFParser loader(nullptr, 0);
    loader.setDocument(doc.model());
    loader.device()->beginPage(200, 200, 0);
    loader.device()->clearObjects(0);
    InterpreterState* state = create_interpreter_state(&loader, nullptr, matrix_identity);
    ContentCursor cursor;
    cursor.data = content.constData();
    cursor.length = int(content.size());
    run_content_buffer(&loader, state, resources, nullptr, cursor);
    destroy_interpreter_state(&loader, state);
    if (loader.device()->clipDepth() != 0)
        qWarning("device clips left open");
    loader.device()->endPage();
    return doc.page(0)->model().shapes;
}

// Resources naming one pattern /P0 over `cell` with the given steps.
PdfObject* patternResources(const QByteArray& entries, const QByteArray& cell)
{
    PdfObject* resources = parsePdf("/Pattern << >>");
    auto* table = static_cast<PdfDictionary*>(GetDictValue(resources, "Pattern"));
    table->Set("P0", imageStream("/PatternType 1 " + entries, cell));
    return resources;
}

} // namespace

class TstTilingPatterns : public QObject {
    Q_OBJECT
private slots:
    void cellRange_data()
    {
        QTest::addColumn<float>("xStep");
        QTest::addColumn<float>("yStep");
        QTest::addColumn<bool>("draws");
        QTest::addColumn<long long>("cells");
        // Cells that only touch the area's edges are left out.
        QTest::newRow("10 x 10 steps over 40 x 20") << 10.0f << 10.0f << true << 4LL * 2;
        QTest::newRow("negative steps count as their size") << -10.0f << -10.0f << true << 4LL * 2;
        QTest::newRow("x step 0 draws nothing") << 0.0f << 10.0f << false << 0LL;
        QTest::newRow("y step 0 draws nothing") << 10.0f << 0.0f << false << 0LL;
        QTest::newRow("tiny step gives a huge count") << 1e-6f << 1e-6f << true << -1LL;
    }

    void cellRange()
    {
        QFETCH(float, xStep);
        QFETCH(float, yStep);
        QFETCH(bool, draws);
        QFETCH(long long, cells);
        TilingPattern pattern;
        pattern.xStep = xStep;
        pattern.yStep = yStep;
        pattern.bbox = rect{0, 0, 10, 10};
        PatternCellRange range;
        QCOMPARE(pattern_cell_range(&pattern, matrix_identity, rect{0, 0, 40, 20}, &range), draws);
        if (cells > 0)
            QCOMPARE(range.count(), cells);
        else if (draws)
            QVERIFY(range.count() > 4096);
    }

    // A 10 x 10 cell drawing one 5 x 5 square repeats over a 40 x 40 fill:
    // 16 squares at least, each inside the fill's clip; a pattern of step 0
    // draws none, nor do cells too small even for one picture of them.
    void cellsRepeat_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<int>("minObjects");
        QTest::addColumn<int>("maxObjects");
        QTest::newRow("repeats") << QByteArray("/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10") << 16 << 36;
        QTest::newRow("step 0") << QByteArray("/PaintType 1 /BBox [0 0 10 10] /XStep 0 /YStep 10") << 0 << 0;
        QTest::newRow("too many cells") << QByteArray("/PaintType 1 /BBox [0 0 0.01 0.01] /XStep 0.01 /YStep 0.01")
                                        << 0 << 0;
    }

    void cellsRepeat()
    {
        QFETCH(QByteArray, entries);
        QFETCH(int, minObjects);
        QFETCH(int, maxObjects);
        std::unique_ptr<PdfObject> resources(patternResources(entries, "1 0 0 rg 0 0 5 5 re f"));
        const QList<PdfShape> shapes = runPage("/Pattern cs /P0 scn 20 20 40 40 re f", resources.get());
        QVERIFY2(shapes.size() >= minObjects && shapes.size() <= maxObjects, qPrintable(QString::number(shapes.size())));
        for (const PdfShape& s : shapes) {
            QCOMPARE(s.brush.color(), QColor(255, 0, 0));
            QVERIFY(!s.unzoomedClipPath.isEmpty());
        }
    }

    // A fill needing more cells than allowed is drawn as one Image of the
    // repeated cell inside the fill's clip, in the pattern's phase: a 2 x 2
    // cell with a 1 x 1 red square at its origin over 200 x 200 (10,000
    // cells). Points are in user space (y up) on the 200 x 200 page; the
    // picture covers at least `covers` (page pixels, y down).
    void manyCellsBecomeOnePicture_data()
    {
        QTest::addColumn<QByteArray>("fill");
        QTest::addColumn<QList<QPointF>>("red");
        QTest::addColumn<QList<QPointF>>("clear");
        QTest::addColumn<QRectF>("covers");
        const QList<QPointF> red{{0.5, 0.5}, {2.5, 2.5}, {100.5, 50.5}, {198.5, 198.5}};
        const QList<QPointF> clear{{1.5, 0.5}, {0.5, 1.5}, {101.5, 51.5}, {199.5, 199.5}};
        const QRectF page(0, 0, 200, 200);
        QTest::newRow("square") << QByteArray("0 0 200 200 re f") << red << clear << page;
        QTest::newRow("pattern moved by its matrix")
            << QByteArray("0 0 200 200 re f") << QList<QPointF>{{1.5, 0.5}, {101.5, 50.5}}
            << QList<QPointF>{{0.5, 0.5}, {100.5, 50.5}} << page;
        QTest::newRow("triangle") << QByteArray("0 0 m 200 0 l 0 200 l h f") << QList<QPointF>{{0.5, 0.5}, {50.5, 100.5}}
                                  << QList<QPointF>{{1.5, 0.5}} << page;
        // The cell is drawn at the page's corner first, outside this fill's
        // clip.
        QTest::newRow("square away from the page's top left corner")
            << QByteArray("20 0 180 180 re f") << QList<QPointF>{{20.5, 0.5}, {100.5, 50.5}, {198.5, 178.5}}
            << QList<QPointF>{{21.5, 0.5}, {101.5, 51.5}} << QRectF(20, 20, 180, 180);
    }

    void manyCellsBecomeOnePicture()
    {
        QFETCH(QByteArray, fill);
        QFETCH(QList<QPointF>, red);
        QFETCH(QList<QPointF>, clear);
        QFETCH(QRectF, covers);
        const QByteArray moved = QTest::currentDataTag() == QByteArray("pattern moved by its matrix")
                                     ? " /Matrix [1 0 0 1 1 0]"
                                     : "";
        std::unique_ptr<PdfObject> resources(
            patternResources("/PaintType 1 /BBox [0 0 2 2] /XStep 2 /YStep 2" + moved, "1 0 0 rg 0 0 1 1 re f"));
        const QList<PdfShape> shapes = runPage("/Pattern cs /P0 scn " + fill, resources.get());
        QCOMPARE(shapes.size(), 1);
        const PdfShape& s = shapes[0];
        QCOMPARE(s.type, PdfShape::Image);
        QVERIFY(!s.unzoomedClipPath.isEmpty());
        const QRectF r = s.unzoomedRect;
        QVERIFY2(r.contains(covers), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y())
                                                                    .arg(r.width()).arg(r.height())));
        const QImage img = s.image.convertToFormat(QImage::Format_ARGB32);
        auto at = [&](QPointF user) {
            const double px = user.x(), py = 200 - user.y();
            return img.pixelColor(int((px - r.x()) * img.width() / r.width()), int((py - r.y()) * img.height() / r.height()));
        };
        for (const QPointF& p : red)
            QVERIFY2(at(p) == QColor(255, 0, 0), qPrintable(QStringLiteral("%1 %2").arg(p.x()).arg(p.y())));
        for (const QPointF& p : clear)
            QVERIFY2(at(p).alpha() == 0, qPrintable(QStringLiteral("%1 %2").arg(p.x()).arg(p.y())));
    }

    // An uncoloured cell takes the colour given with the pattern.
    void uncolouredTakesTheColour()
    {
        std::unique_ptr<PdfObject> resources(patternResources("/PaintType 2 /BBox [0 0 10 10] /XStep 10 /YStep 10",
                                                              "0 0 5 5 re f"));
        static_cast<PdfDictionary*>(resources.get())->Set("ColorSpace", parsePdf("/PR [/Pattern /DeviceRGB]"));
        const QList<PdfShape> shapes = runPage("/PR cs 0 0 1 /P0 scn 0 0 20 20 re f", resources.get());
        QVERIFY(!shapes.isEmpty());
        for (const PdfShape& s : shapes)
            QCOMPARE(s.brush.color(), QColor(0, 0, 255));
    }

    // A cell that selects its own pattern again (through its own
    // resources) ends: nesting and the total of cells are bounded.
    void cellPaintingItselfEnds()
    {
        const QString file = writePdfObjects("self-pattern.pdf", {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Pattern << /P0 5 0 R >> >> "
            "/Contents 4 0 R >>",
            pdfStreamObject("", "/Pattern cs /P0 scn 0 0 200 200 re f 0 0 1 rg 0 0 10 10 re f"),
            pdfStreamObject("/PatternType 1 /PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                            "/Resources << /Pattern << /P0 5 0 R >> >>",
                            "/Pattern cs /P0 scn 0 0 10 10 re f"),
        });
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.contains("pattern cell nested too deeply"));
        // The page's own square after the pattern is still drawn.
        QVERIFY(r.out.contains("#0000ffff"));
    }

    // A run of its own (a pattern cell, a form) starts with no path and the
    // path it leaves unfinished ends with it: each run below fills a 2 x 2
    // square and then leaves a 5 x 5 triangle unfinished. A path carried
    // over into the next run is filled with that run's square (a found
    // fault: carried through thousands of cells, every clip of the growing
    // path cost more than the last).
    void unfinishedPathEndsWithItsRun_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("form");
        QTest::newRow("pattern cells") << QByteArray("/Pattern cs /P0 scn 20 20 40 40 re f") << false;
        QTest::newRow("form run twice") << QByteArray("/Fm Do /Fm Do") << true;
    }

    void unfinishedPathEndsWithItsRun()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, form);
        const QByteArray leftOpen = "1 0 0 rg 0 0 2 2 re f 0 0 m 5 0 l 5 5 l h";
        std::unique_ptr<PdfObject> resources(
            patternResources("/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10", leftOpen));
        if (form) {
            auto* xobjects = static_cast<PdfDictionary*>(parsePdf(""));
            xobjects->Set("Fm", imageStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", leftOpen));
            static_cast<PdfDictionary*>(resources.get())->Set("XObject", xobjects);
        }
        const QList<PdfShape> shapes = runPage(content, resources.get());
        QVERIFY(shapes.size() >= 2);
        for (const PdfShape& s : shapes) {
            const QRectF box = s.unzoomedPath.boundingRect();
            QVERIFY2(box.width() <= 2.01 && box.height() <= 2.01,
                     qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        }
    }

    // A stencil image painted with a tiling pattern shows the pattern's
    // cells through the stencil: a disc filled with horizontal stripes,
    // against pdftoppm at 72 dpi (the stripes are wide, so that a cell phase
    // a pixel apart moves few pixels). Each cell's box is its stripe alone:
    // poppler paints the part of a cell's box that the cell leaves bare
    // black when the cell fills a stencil.
    void stencilPaintedWithPattern_data()
    {
        QTest::addColumn<QByteArray>("patternEntries");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("paint");
        QTest::newRow("coloured stripes") << QByteArray("/PaintType 1") << QByteArray("0 0 0.5 rg 0 0 40 20 re f")
                                          << QByteArray("/Pattern cs /P0 scn");
        QTest::newRow("uncoloured stripes in red") << QByteArray("/PaintType 2") << QByteArray("0 0 40 20 re f")
                                                   << QByteArray("/PR cs 0.8 0 0 /P0 scn");
    }

    void stencilPaintedWithPattern()
    {
        QFETCH(QByteArray, patternEntries);
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, paint);
        // A 64 x 64 disc: 0 samples paint.
        QByteArray disc;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; x += 8) {
                unsigned char bits = 0;
                for (int k = 0; k < 8; ++k) {
                    const double dx = x + k + 0.5 - 32, dy = y + 0.5 - 32;
                    if (dx * dx + dy * dy > 30.0 * 30.0)
                        bits |= 0x80 >> k;
                }
                disc += char(bits);
            }
        }
        const QString file = writePdfObjects(QStringLiteral("stencil-pattern-%1.pdf").arg(QTest::currentDataTag()[0]), {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << "
            "/XObject << /Disc 5 0 R >> /Pattern << /P0 6 0 R >> /ColorSpace << /PR [/Pattern /DeviceRGB] >> >> >>",
            pdfStreamObject("", paint + " q 160 0 0 160 20 20 cm /Disc Do Q"),
            pdfStreamObject("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ImageMask true", disc),
            pdfStreamObject("/PatternType 1 " + patternEntries
                                + " /TilingType 1 /BBox [0 0 40 20] /XStep 40 /YStep 40 /Resources << >>",
                            cell),
        });
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.err.contains("skipped"), qPrintable(r.err));
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 72, scratch.path());
        const QImage theirs = renderWithPdftoppm(file, 1, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        qInfo("%s: mean %.2f, p99 %d", QTest::currentDataTag(), d.mean, d.p99);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 10.0, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }

    // The ghostscript fixture painted against ghostscript's own rendering at
    // 72 dpi. pdftoppm is not the reference here: it places pattern cells
    // one pixel off the phase ghostscript and the pattern matrix give (its
    // mean difference from ghostscript on this page is about 20 of 255).
    // Several thousand small squares, dots and hatch crossings make more
    // than one pixel in a hundred an edge pixel, where our smoothing and
    // ghostscript's unsmoothed edges differ: the 99th percentile is bounded
    // loosely, the mean tightly.
    void fixtureMatchesGhostscript()
    {
        const QString file = QStringLiteral(QUILL_TEST_DATA "/effects/patterns.pdf");
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 72, scratch.path());
        const QString png = scratch.filePath("gs.png");
        const Run gs = run(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                                                  "-o", png, file});
        QCOMPARE(gs.exitCode, 0);
        const PixelDifference d = compareGray(ours, QImage(png));
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 4.0 && d.p99 <= 128, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }
};

QTEST_MAIN(TstTilingPatterns)
#include "tst_tiling_patterns.moc"
