// Hostile XPS packages (made by tests/data/xps/make_xps_fixtures.py): each
// loads to its end, says what it refused in one log line, and the ordinary
// content of its page still arrives.
#include "XpsLoad.h"

#include "graphics_log.h"

namespace {

QStringList g_log;

void keepLog(const char* message)
{
    g_log << QString::fromUtf8(message);
}

bool redSquare(const PdfShape& s)
{
    return s.type == PdfShape::Path && s.brush.style() == Qt::SolidPattern && s.brush.color() == QColor(255, 0, 0)
           && qAbs(s.unzoomedPath.boundingRect().width() - 30.0) < 0.01;
}

} // namespace

class TstHostileXpsPages : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        g_log.clear();
        graphics_set_log(keepLog);
    }
    void cleanup() { graphics_set_log(nullptr); }

    void endsWithTheRestOfThePage_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("logged");
        QTest::newRow("'..' in part names") << "dotdot.xps" << 2 << "";
        QTest::newRow("dictionary sourcing itself") << "self-dictionary.xps" << 1 << "sources itself";
        QTest::newRow("visual brush filled with itself") << "self-visual.xps" << 1 << "than the bound";
        QTest::newRow("billion-glyph cluster") << "glyph-cluster.xps" << 1 << "too many glyphs";
        QTest::newRow("tiles beyond the bound, singular tiling") << "many-tiles.xps" << 1 << "singular";
        QTest::newRow("canvases nested 5000 deep") << "deep-canvas.xps" << 1 << "nested deeper";
        QTest::newRow("zero and negative page sizes") << "zero-page.xps" << 2 << "";
        QTest::newRow("gradient clip far beyond the page") << "huge-gradient.xps" << 1 << "";
        QTest::newRow("radius 0, stops at one offset") << "degenerate-gradients.xps" << 1 << "";
    }
    void endsWithTheRestOfThePage()
    {
        QFETCH(QString, package);
        QFETCH(int, pages);
        QFETCH(QString, logged);
        XpsLoad x;
        QVERIFY(x.load(QStringLiteral(QUILL_TEST_DATA "/xps/hostile/") + package));
        QCOMPARE(x.document->pageCount(), pages);
        QCOMPARE(x.announced.size(), pages);
        int squares = 0;
        for (const PdfShape& s : x.shapes(0))
            squares += redSquare(s) ? 1 : 0;
        QVERIFY(squares >= 1);
        if (!logged.isEmpty())
            QVERIFY2(!g_log.filter(logged).isEmpty(), qPrintable(g_log.join(QLatin1Char('\n'))));
        // Every picture stays within the page, one pixel per point.
        for (const PdfShape& s : x.shapes(0)) {
            if (s.type != PdfShape::Image)
                continue;
            QVERIFY(s.image.width() <= 151 && s.image.height() <= 151);
        }
    }

    // The cluster that asks for a billion glyphs gives at most the bound per
    // cluster; Indices text that no rule takes is stepped over.
    void glyphCountsAreBounded()
    {
        XpsLoad x;
        QVERIFY(x.load(QStringLiteral(QUILL_TEST_DATA "/xps/hostile/glyph-cluster.xps")));
        int runs = 0;
        for (const PdfShape& s : x.shapes(0)) {
            if (s.type != PdfShape::Text)
                continue;
            ++runs;
            QVERIFY(s.glyphIds.size() <= 64 + 1);
            QCOMPARE(s.text.size(), s.glyphIds.size());
        }
        QCOMPARE(runs, 2);
    }

    // A radial brush of radius 0 draws nothing; two stops at offset 0 give
    // the later colour.
    void degenerateGradients()
    {
        XpsLoad x;
        QVERIFY(x.load(QStringLiteral(QUILL_TEST_DATA "/xps/hostile/degenerate-gradients.xps")));
        QList<const PdfShape*> images;
        for (const PdfShape& s : x.shapes(0))
            if (s.type == PdfShape::Image)
                images << &s;
        QCOMPARE(images.size(), 1);
        const QColor c = images[0]->image.pixelColor(images[0]->image.width() / 2, images[0]->image.height() / 2);
        QCOMPARE(c, QColor(0, 0, 255));
    }
};

QTEST_MAIN(TstHostileXpsPages)
#include "tst_hostile_xps_pages.moc"
