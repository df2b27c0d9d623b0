// Drawings gathered as one outline (what a Type 3 glyph procedure becomes):
// filled by the non-zero rule, the outline covers exactly what the drawing
// paints, whichever way its contours turn, whatever fill rule each part had,
// under a flipping matrix, through a clip; what an outline cannot stand for
// makes the capture unusable.
#include "GlyphCapture.h"

#include "colorspace.h"
#include "path.h"
#include "pixmap.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

namespace {

constexpr int kSide = 64;

// A path the test owns.
struct Path {
    path* p = path_create();
    ~Path() { path_release(p); }
    Path& rect(float x0, float y0, float x1, float y1, bool clockwise)
    {
        path_move_to(p, x0, y0);
        if (clockwise) {
            path_line_to(p, x0, y1);
            path_line_to(p, x1, y1);
            path_line_to(p, x1, y0);
        } else {
            path_line_to(p, x1, y0);
            path_line_to(p, x1, y1);
            path_line_to(p, x0, y1);
        }
        path_close(p);
        return *this;
    }
};

// The pixels of a kSide square that `area` covers (filled by its own rule).
QImage coverage(const QPainterPath& area)
{
    QImage image(kSide, kSide, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(area);
    return image;
}

// A 4 x 4 stencil: a frame of set pixels around two unset ones, and one set
// pixel alone (rows top first, alpha 255 where set).
pixmap* stencil()
{
    static const char* rows[] = {"###.", "#..#", "####", "...."};
    pixmap* mask = pixmap_create(nullptr, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            mask->samples[y * 4 + x] = rows[y][x] == '#' ? 255 : 0;
    return mask;
}

using Draw = std::function<void(GlyphCapture&)>;

} // namespace

Q_DECLARE_METATYPE(Draw)

class TstGlyphCapture : public QObject {
    Q_OBJECT
private slots:
    void outlineCoversWhatIsPainted_data()
    {
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<QPainterPath>("painted");   // the expected area, in its own fill rule
        QPainterPath ring;
        ring.addRect(8, 8, 48, 48);
        ring.addRect(20, 20, 24, 24);
        ring.setFillRule(Qt::OddEvenFill);
        QTest::newRow("even-odd ring, both contours one way") << Draw([](GlyphCapture& c) {
            Path p;
            p.rect(8, 8, 56, 56, false).rect(20, 20, 44, 44, false);
            c.fill(p.p, 1, matrix_identity, nullptr);
        }) << ring;
        QPainterPath both;
        both.addRect(8, 8, 32, 32);
        both.addRect(24, 24, 32, 32);
        both.setFillRule(Qt::WindingFill);
        QTest::newRow("two fills turning opposite ways") << Draw([](GlyphCapture& c) {
            Path a, b;
            a.rect(8, 8, 40, 40, false);
            b.rect(24, 24, 56, 56, true);
            c.fill(a.p, 0, matrix_identity, nullptr);
            c.fill(b.p, 0, matrix_identity, nullptr);
        }) << both;
        QTest::newRow("non-zero hole under a flipping matrix") << Draw([](GlyphCapture& c) {
            Path p;
            p.rect(8, 8, 56, 56, false).rect(20, 20, 44, 44, true);
            c.fill(p.p, 0, matrix{1, 0, 0, -1, 0, 64}, nullptr);
            Path q;
            q.rect(0, 0, 4, 4, true);
            c.fill(q.p, 0, matrix_identity, nullptr);
        }) << [] {
            QPainterPath r;
            r.addRect(8, 8, 48, 48);
            r.addRect(20, 20, 24, 24);
            r.addRect(0, 0, 4, 4);
            r.setFillRule(Qt::OddEvenFill);
            return r;
        }();
        QTest::newRow("fill through a clip") << Draw([](GlyphCapture& c) {
            Path clip, p;
            clip.rect(0, 0, 32, 64, false);
            p.rect(8, 8, 56, 56, true);
            c.clip(clip.p, 0, matrix_identity);
            c.fill(p.p, 0, matrix_identity, nullptr);
            c.pop();
            Path after;
            after.rect(40, 0, 48, 8, false);
            c.fill(after.p, 0, matrix_identity, nullptr);
        }) << [] {
            QPainterPath r;
            r.addRect(8, 8, 24, 48);
            r.addRect(40, 0, 8, 8);
            return r;
        }();
        // The stencil's unit square placed 16 pixels a stencil pixel by a
        // matrix that turns y over: its top row lands at y 0.
        QTest::newRow("stencil, flipped") << Draw([](GlyphCapture& c) {
            pixmap* mask = stencil();
            c.stencil(mask, matrix{64, 0, 0, -64, 0, 64}, nullptr);
            pixmap_release(mask);
        }) << [] {
            QPainterPath r;
            r.setFillRule(Qt::WindingFill);
            static const char* rows[] = {"###.", "#..#", "####", "...."};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if (rows[y][x] == '#')
                        r.addRect(16 * x, 16 * y, 16, 16);
            return r.simplified();
        }();
    }
    void outlineCoversWhatIsPainted()
    {
        QFETCH(Draw, draw);
        QFETCH(QPainterPath, painted);
        GlyphCapture capture(colorspace_device_gray, false);
        draw(capture);
        QVERIFY(capture.usable());
        QPainterPath outline = capture.outline();
        QCOMPARE(outline.fillRule(), Qt::WindingFill);
        QCOMPARE(coverage(outline), coverage(painted));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("ownColours");
        QTest::addColumn<Draw>("draw");
        QTest::newRow("a paint of its own") << true << Draw([](GlyphCapture& c) {
            Path p;
            p.rect(0, 0, 8, 8, true);
            c.fill(p.p, 0, matrix_identity, colorspace_device_rgb);
        });
        QTest::newRow("a stroke of no width") << false << Draw([](GlyphCapture& c) {
            Path p;
            p.rect(0, 0, 8, 8, true);
            StrokeStyle hairline;
            c.stroke(p.p, &hairline, matrix_identity, nullptr);
        });
    }
    void refusals()
    {
        QFETCH(bool, ownColours);
        QFETCH(Draw, draw);
        GlyphCapture capture(colorspace_device_gray, ownColours);
        draw(capture);
        QVERIFY(!capture.usable());
    }
};

QTEST_MAIN(TstGlyphCapture)
#include "tst_glyph_capture.moc"
