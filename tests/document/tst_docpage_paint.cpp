// Rendering a page into an image: every kind of object against a reference
// picture, highlights with the text over them, and the thumbnail size.

#include "DocPage.h"
#include "PagePaint.h"
#include "SansFace.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <algorithm>

namespace {

const char* kReference = QUILL_TEST_DATA "/docpage/page-reference.png";

PdfShape textRun(FT_Face face, const QString& text, double x, double y, double size, const QColor& fill)
{
    PdfShape s(PdfShape::Text, fill, text, QRectF());
    s.setFont(face, 0);
    s.setTextMatrix(float(size), 0, 0, float(size), 0, 0);
    FT_Set_Char_Size(face, 1000, 1000, 72, 72);
    for (QChar ch : text) {
        const FT_UInt id = FT_Get_Char_Index(face, ch.unicode());
        FT_Load_Glyph(face, id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM);
        glyph_pos_t g;
        g.x = x;
        g.y = y;
        s.glyphPositions << g;
        s.glyphIds << int(id);
        x += face->glyph->advance.x / 1000.0 * size;
    }
    return s;
}

PdfShape pathShape(const QPainterPath& path, const QBrush& brush, const QPen& pen)
{
    PdfShape s(PdfShape::Path, Qt::black, QString(), path.boundingRect());
    s.setPath(path);
    s.brush = brush;
    s.pen = pen;
    return s;
}

// Share of pixels whose largest channel difference is above 48.
double differingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                               qAbs(qBlue(p) - qBlue(q)));
            if (d > 48)
                ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

} // namespace

class TestDocPagePaint : public QObject {
    Q_OBJECT
    SansFace sans;

    void fill(DocPage& page)
    {
        QPainterPath box;
        box.addRect(10, 10, 80, 50);
        PdfShape a = pathShape(box, QColor(150, 190, 255), QPen(QColor(20, 40, 120), 2));
        page.addShape(a, false);

        QPainterPath line;
        line.moveTo(150, 130);
        line.lineTo(230, 150);
        PdfShape b = pathShape(line, Qt::NoBrush, QPen(Qt::red, 3));
        page.addShape(b, false);

        QImage picture(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.setPixel(x, y, qRgb(x * 6, y * 8, 160));
        PdfShape c(PdfShape::Image, Qt::black, QString(), QRectF(100, 10, 40, 30));
        c.setImage(picture);
        page.addShape(c, false);

        PdfShape d(PdfShape::CheckBox, Qt::black, QString(), QRectF(160, 10, 30, 30));
        d.interactive = true;
        d.props->reset();
        page.addShape(d, false);

        // The highlight comes before the text in the list but covers it with
        // an opaque colour: the text must still be drawn on top.
        QPainterPath mark;
        mark.addRect(10, 80, 120, 40);
        PdfShape e(PdfShape::Highlight, Qt::black, QString(), mark.boundingRect());
        e.setPath(mark);
        e.props->borderColor = QColor(255, 230, 0);
        page.addShape(e, false);

        PdfShape f = textRun(sans.face, QStringLiteral("Quill"), 16, 110, 28, QColor(30, 30, 30));
        page.addShape(f, false);

        PdfShape g = textRun(sans.face, QStringLiteral("Ink"), 150, 100, 36, QColor(120, 200, 120));
        g.renderMode = 2;
        g.strokeColor = QColor(0, 90, 0);
        g.lineWidth = 1;
        page.addShape(g, false);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(sans.start());
        QVERIFY2(sans.open(), missingFontMessage(SansFace::file()).constData());
    }

    void pageMatchesTheReference()
    {
        DocPage page(nullptr, 240, 160, QString(), nullptr);
        fill(page);
        page.setHighlightFields(true); // never shown in rendered images
        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 0);
        QCOMPARE(out.size(), QSize(240, 160));
        QVERIFY(page.highlightFields());

        if (qEnvironmentVariableIsSet("QUILL_WRITE_REFERENCE"))
            QVERIFY(out.save(kReference));

        // The highlight is drawn, and the text over it stays visible.
        QCOMPARE(out.pixel(125, 85), qRgb(255, 230, 0));
        int dark = 0;
        for (int y = 80; y < 120; ++y)
            for (int x = 10; x < 130; ++x)
                dark += qGray(out.pixel(x, y)) < 80 ? 1 : 0;
        QVERIFY(dark > 100);
        // The check box shows its own colours, not the highlight colour.
        QCOMPARE(out.pixel(175, 25), QColor(Qt::yellow).rgb());

        const QImage reference(kReference);
        QCOMPARE(reference.size(), out.size());
        const double share = differingShare(out, reference.convertToFormat(out.format()));
        QVERIFY2(share < 0.005, qPrintable(QString::number(share)));
    }

    // The headless programs paint a page's data through the page painter
    // alone; the view paints its objects through the same painter, so the
    // two images are the same pixels at every zoom.
    void modelPaintsAsTheView_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("half") << 0.5;
        QTest::newRow("actual") << 1.0;
        QTest::newRow("print") << 3.3;
    }
    void modelPaintsAsTheView()
    {
        QFETCH(double, zoom);
        DocPage page(nullptr, 240, 160, QString(), nullptr);
        fill(page);
        QImage viewed(1, 1, QImage::Format_ARGB32);
        page.renderAtZoom(viewed, zoom);

        PageModel data(240, 160);
        data.shapes = page.model().shapes;
        const QImage painted = renderPageAtZoom(data, zoom, PagePaintSettings(), QImage::Format_ARGB32);
        QCOMPARE(painted.size(), viewed.size());
        QVERIFY(painted == viewed);
        // The page keeps its own zoom.
        QCOMPARE(data.zoom, 1.0);
    }

    void thumbnailKeepsThePageProportions_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<QSize>("size");
        QTest::newRow("portrait") << QSizeF(612, 792) << 350 << QSize(270, 350);
        // Asked for 350 x 270; Qt's aspect-ratio rounding takes one column.
        QTest::newRow("landscape") << QSizeF(792, 612) << 350 << QSize(349, 270);
        QTest::newRow("no scaling") << QSizeF(612, 792) << 0 << QSize(612, 792);
    }
    void thumbnailKeepsThePageProportions()
    {
        QFETCH(QSizeF, page);
        QFETCH(int, maxSide);
        QFETCH(QSize, size);
        DocPage p(nullptr, page.width(), page.height(), QString(), nullptr);
        QImage out(1, 1, QImage::Format_RGB32);
        p.paintTo(out, maxSide);
        QCOMPARE(out.size(), size);
    }

    // A one-bit picture with a black line every ten pixels, shown at a tenth
    // of its size, averages to light gray (a tenth black): point sampling
    // would miss the lines or hit them, giving white or black.
    void oneBitPictureShownSmallerTurnsGray()
    {
        QImage lines(400, 400, QImage::Format_Mono);
        lines.setColor(0, qRgb(255, 255, 255));
        lines.setColor(1, qRgb(0, 0, 0));
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                lines.setPixel(x, y, x % 10 == 0 ? 1 : 0);
        DocPage page(nullptr, 100, 100, QString(), nullptr);
        page.setAntialiasing(true);
        PdfShape s(PdfShape::Image, Qt::black, QString(), QRectF(20, 20, 40, 40));
        s.setImage(lines);
        page.addShape(s, false);
        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 0);
        int lightest = 0, darkest = 255;
        for (int y = 22; y < 58; ++y) {
            for (int x = 22; x < 58; ++x) {
                lightest = std::max(lightest, qGray(out.pixel(x, y)));
                darkest = std::min(darkest, qGray(out.pixel(x, y)));
            }
        }
        QVERIFY2(darkest >= 210 && lightest <= 245, qPrintable(QString("%1..%2").arg(darkest).arg(lightest)));
    }

    // A path object at a zoom looks as its outline scaled by the zoom drawn
    // with the pen widened by it, inside its clip scaled and rounded to
    // whole pixels: the page draws the page-unit outline under a scaled
    // painter, so a pen widened twice, a missing scale or a clip left in
    // page units shows here.
    void pathAtZoomMatchesTheScaledOutline_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPen>("pen");
        QTest::newRow("2, solid") << 2.0 << QPen(QColor(20, 40, 120), 3);
        QTest::newRow("1.5, dashed") << 1.5 << QPen(QBrush(Qt::darkRed), 2, Qt::DashLine, Qt::FlatCap);
        QTest::newRow("0.75, hairline") << 0.75 << QPen(QBrush(Qt::black), 0);
        QTest::newRow("1, no pen") << 1.0 << QPen(Qt::NoPen);
    }
    void pathAtZoomMatchesTheScaledOutline()
    {
        QFETCH(double, zoom);
        QFETCH(QPen, pen);
        QPainterPath outline;
        outline.moveTo(20, 15);
        outline.lineTo(150, 30);
        outline.cubicTo(170, 90, 60, 140, 25, 120);
        outline.closeSubpath();
        const QRectF clipBox(12.3, 14.6, 120.2, 80.9);
        QPainterPath clip;
        clip.addRect(clipBox);

        DocPage page(nullptr, 200, 160, QString(), nullptr);
        PdfShape s = pathShape(outline, QColor(150, 190, 255), pen);
        s.setClipPath(clip);
        page.addShape(s, false);
        page.setZoom(zoom, false);
        QImage out(1, 1, QImage::Format_ARGB32_Premultiplied);
        page.paintTo(out, 0);

        QImage expected(out.size(), out.format());
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            const QRectF c(QPointF(qRound(clipBox.left() * zoom), qRound(clipBox.top() * zoom)),
                           QPointF(qRound(clipBox.right() * zoom), qRound(clipBox.bottom() * zoom)));
            p.setClipRect(c);
            QPen widened = pen;
            widened.setWidthF(pen.widthF() * zoom);
            p.setPen(widened);
            p.setBrush(QColor(150, 190, 255));
            p.drawPath(QTransform::fromScale(zoom, zoom).map(outline));
        }
        const double share = differingShare(out, expected);
        QVERIFY2(share < 0.001, qPrintable(QString::number(share)));
        // Inside the outline but right of the clip: nothing drawn.
        QCOMPARE(out.pixel(int(138 * zoom), int(40 * zoom)), qRgb(255, 255, 255));
        QCOMPARE(out.pixel(int(60 * zoom), int(60 * zoom)), qRgb(150, 190, 255));
    }

    void oneBitPictureShownLargerKeepsHardEdges_data()
    {
        QTest::addColumn<bool>("stencil");
        QTest::newRow("one-bit picture") << false;
        QTest::newRow("stencil mask") << true;
    }

    void oneBitPictureShownLargerKeepsHardEdges()
    {
        // A 2 x 2 checker shown 20 times larger: each cell is one flat
        // colour up to its edge, with no gray ramp between the cells.
        QFETCH(bool, stencil);
        QImage checker(2, 2, QImage::Format_Mono);
        checker.setColor(0, qRgb(255, 255, 255));
        checker.setColor(1, qRgb(0, 0, 0));
        checker.fill(0);
        checker.setPixel(0, 0, 1);
        checker.setPixel(1, 1, 1);
        DocPage page(nullptr, 100, 100, QString(), nullptr);
        page.setAntialiasing(true);
        PdfShape s(PdfShape::Image, Qt::black, QString(), QRectF(20, 20, 40, 40));
        if (stencil) {
            QImage mask(2, 2, QImage::Format_ARGB32);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    mask.setPixel(x, y, checker.pixelIndex(x, y) ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
            s.isMask = true;
            s.fillColor = Qt::black;
            s.setImage(mask);
        } else {
            s.setImage(checker);
        }
        page.addShape(s, false);
        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 0);
        for (int y = 21; y < 59; ++y) {
            for (int x = 21; x < 59; ++x) {
                const bool dark = (x < 40) == (y < 40);
                QCOMPARE(qGray(out.pixel(x, y)), dark ? 0 : 255);
            }
        }
    }

    // A stroke is never thinner than one device pixel: a 0.1 pt hairline
    // shows as a dark line, not a faint gray one.
    void thinStrokesShowOnePixelWide_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1") << 1.0;
        QTest::newRow("0.5") << 0.5;
    }
    void thinStrokesShowOnePixelWide()
    {
        QFETCH(double, zoom);
        QPainterPath line;
        line.moveTo(10, 40.5);
        line.lineTo(180, 40.5);
        DocPage page(nullptr, 200, 80, QString(), nullptr);
        PdfShape s = pathShape(line, Qt::NoBrush, QPen(QBrush(Qt::black), 0.1, Qt::SolidLine, Qt::FlatCap));
        page.addShape(s, false);
        page.setZoom(zoom, false);
        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 0);
        int darkest = 255;
        const int x = int(100 * zoom);
        for (int y = 0; y < out.height(); ++y)
            darkest = std::min(darkest, qGray(out.pixel(x, y)));
        QVERIFY2(darkest < 128, qPrintable(QString::number(darkest)));
    }

    // Dashes keep their page lengths at every zoom: 10 on, 10 off along a
    // horizontal line is 10 x zoom pixels of ink, then as many of paper.
    void dashesScaleWithTheZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
        QTest::newRow("3") << 3.0;
    }
    void dashesScaleWithTheZoom()
    {
        QFETCH(double, zoom);
        QPainterPath line;
        line.moveTo(10, 20);
        line.lineTo(190, 20);
        DocPage page(nullptr, 200, 40, QString(), nullptr);
        PdfShape s = pathShape(line, Qt::NoBrush, QPen(QBrush(Qt::black), 2, Qt::DotLine, Qt::FlatCap));
        StrokeStyle style;
        style.line_width = 2;
        style.dash_count = 2;
        style.dashes[0] = 10;
        style.dashes[1] = 10;
        s.setStrokeStyle(style, 1.0);
        page.addShape(s, false);
        page.setZoom(zoom, false);
        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 0);
        // Runs of ink and paper along the line's middle row, from its start.
        const int y = qRound(20 * zoom);
        QList<int> runs;
        bool ink = true;
        int length = 0;
        for (int x = qRound(10 * zoom); x < qRound(190 * zoom); ++x) {
            const bool dark = qGray(out.pixel(x, y)) < 128;
            if (dark == ink) {
                ++length;
            } else {
                runs << length;
                ink = dark;
                length = 1;
            }
        }
        QVERIFY2(runs.size() >= 6, qPrintable(QString::number(runs.size())));
        for (int i = 0; i < 6; ++i)
            QVERIFY2(qAbs(runs[i] - 10 * zoom) <= 1.0, qPrintable(QString("run %1: %2").arg(i).arg(runs[i])));
    }

    // A link's border is stroked centred on its rectangle, as wide as the
    // link says at the zoom shown.
    void linkBorderLiesOnItsRectangle_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }
    void linkBorderLiesOnItsRectangle()
    {
        QFETCH(double, zoom);
        DocPage page(nullptr, 200, 100, QString(), nullptr);
        PdfShape link(PdfShape::Link, Qt::black, QString(), QRectF(20, 20, 100, 40));
        link.interactive = true;
        link.props->reset();
        link.props->fillColor = Qt::transparent;
        link.props->borderColor = Qt::red;
        link.props->linkBorderWidth = 2;
        page.addShape(link, false);
        page.setZoom(zoom, false);
        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 0);
        auto red = [&](double x, double y) {
            const QRgb p = out.pixel(int(x * zoom), int(y * zoom));
            return qRed(p) > 200 && qGreen(p) < 80;
        };
        QVERIFY(red(20, 40));    // left edge
        QVERIFY(red(120, 40));   // right edge
        QVERIFY(red(70, 20));    // top edge
        QVERIFY(red(70, 60));    // bottom edge
        QVERIFY(!red(23.5, 40)); // inside, where a shrunk border crossed the text
        QVERIFY(!red(70, 23.5));
    }

    void renderAtZoomReturnsToThePageZoom()
    {
        DocPage page(nullptr, 240, 160, QString(), nullptr);
        fill(page);
        QImage out(1, 1, QImage::Format_RGB32);
        page.renderAtZoom(out, 2.0);
        QCOMPARE(out.size(), QSize(480, 320));
        QCOMPARE(page.model().zoom, 1.0);
        QCOMPARE(page.model().shapes[2].rect, QRectF(100, 10, 40, 30));
        QVERIFY(page.shown());
    }
};

QTEST_MAIN(TestDocPagePaint)
#include "tst_docpage_paint.moc"
