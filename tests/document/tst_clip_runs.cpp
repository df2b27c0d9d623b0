// Objects under one clip are painted with the clip set once for their run,
// as a clip rectangle where it is one, and without it where an object lies
// wholly inside: the page image and the view are the same pixels as each
// object painted under its own clip. Each object keeps its own clip in the
// model: moving one of a run changes nothing for the others.

#include "DocPage.h"
#include "PagePaint.h"
#include "SansFace.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cmath>

namespace {

constexpr double kWidth = 200, kHeight = 160;

PdfShape fill(const QRectF& box, const QColor& colour, const QPainterPath& clip)
{
    QPainterPath path;
    path.addRect(box);
    PdfShape s(PdfShape::Path, Qt::black, QString(), box);
    s.setPath(path);
    s.brush = colour;
    s.pen = QPen(Qt::NoPen);
    s.setClipPath(clip);
    return s;
}

// Small fills in a grid over `area`, every one under `clip` (one record).
void grid(PageModel& page, const QRectF& area, double step, const QPainterPath& clip, int hue)
{
    int k = 0;
    for (double y = area.top(); y < area.bottom(); y += step) {
        for (double x = area.left(); x < area.right(); x += step, ++k) {
            PdfShape s = fill(QRectF(x, y, step * 0.7, step * 0.7),
                              QColor::fromHsv((hue + k * 7) % 360, 200, 230, k % 3 ? 255 : 160), clip);
            page.appendObject(s);
        }
    }
}

PdfShape textRun(FT_Face face, const QString& text, double x, double y, double size, const QPainterPath& clip)
{
    PdfShape s(PdfShape::Text, QColor(30, 30, 30), text, QRectF());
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
    s.setClipPath(clip);
    return s;
}

// Objects whose paint reaches past their outline, each near an edge of the
// page's clips: a thick mitred stroke around a spike, a hairline, an
// upright and a slanted picture, a text run, and a field between them,
// which takes no clip.
void reachingObjects(PageModel& page, FT_Face face, const QPainterPath& clip)
{
    // The outline lies inside every clip here, the miter at its tip reaches
    // about 20 units past the clip's right edge.
    QPainterPath spike;
    spike.moveTo(118, 74);
    spike.lineTo(158, 80);
    spike.lineTo(118, 86);
    PdfShape stroke(PdfShape::Path, Qt::black, QString(), spike.boundingRect());
    stroke.setPath(spike);
    stroke.pen = QPen(QBrush(QColor(200, 40, 40)), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    stroke.pen.setMiterLimit(10);
    stroke.setClipPath(clip);
    page.appendObject(stroke);

    QPainterPath line;
    line.moveTo(10, 150);
    line.lineTo(190, 12);
    PdfShape hairline(PdfShape::Path, Qt::black, QString(), line.boundingRect());
    hairline.setPath(line);
    hairline.pen = QPen(QBrush(Qt::black), 0);
    hairline.setClipPath(clip);
    page.appendObject(hairline);

    QImage picture(12, 9, QImage::Format_RGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            picture.setPixel(x, y, qRgb(x * 20, y * 28, 160));
    PdfShape upright(PdfShape::Image, Qt::black, QString(), QRectF(140.4, 100.2, 40.3, 30.1));
    upright.setImage(picture);
    upright.setClipPath(clip);
    page.appendObject(upright);

    PdfShape field(PdfShape::CheckBox, Qt::black, QString(), QRectF(2, 2, 40, 30));
    field.interactive = true;
    field.props->reset();
    field.props->fillColor = QColor(250, 220, 120);
    page.appendObject(field);

    PdfShape slanted(PdfShape::Image, Qt::black, QString(), QRectF(20, 90, 50, 50));
    slanted.setImage(picture);
    slanted.setPictureInBox(QTransform(0.7, 0.3, -0.3, 0.7, 0.3, 0.0));
    slanted.setClipPath(clip);
    page.appendObject(slanted);

    page.appendObject(textRun(face, QStringLiteral("Clip"), 120, 40, 30, clip));
}

// The page painted as before runs: each object under its own clip, by a
// painter that starts with `hints` (the page image smooths; the view leaves
// that to each object, so its fields come out hard-edged).
QImage eachUnderItsOwnClip(PageModel& page, double zoom, QPainter::RenderHints hints)
{
    const double remembered = page.zoom;
    page.applyZoom(zoom);
    measureDirtyText(page);
    QImage image(qRound(page.pageWidth * zoom), qRound(page.pageHeight * zoom), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(hints);
        for (const PdfShape& s : std::as_const(page.shapes)) {
            QRectF local = s.rect;
            paintPageObject(painter, s, zoom, PagePaintSettings(), local);
        }
    }
    page.applyZoom(remembered);
    return image;
}

// "" when a and b agree inside `area`, else where they first differ.
QString firstDifference(const QImage& a, const QImage& b, const QRect& area)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
        }
    }
    return QString();
}

QPainterPath rectangleClip()
{
    QPainterPath clip;
    clip.addRect(40.3, 30.6, 120.2, 90.9);
    return clip;
}

QPainterPath diamondClip()
{
    QPainterPath clip;
    clip.moveTo(100, 12);
    clip.lineTo(172, 80);
    clip.lineTo(100, 148);
    clip.lineTo(28, 80);
    clip.closeSubpath();
    return clip;
}

} // namespace

class TestClipRuns : public QObject {
    Q_OBJECT
    SansFace sans;

    // The page of one case; `moved` names the object moved out of its clip.
    void build(PageModel& page, const QString& kind, QString* moved)
    {
        const QRectF area(10, 6, 182, 150);
        if (kind == QLatin1String("rectangle") || kind == QLatin1String("moved out of the clip")) {
            const QPainterPath clip = rectangleClip();
            grid(page, area, 6.5, clip, 0);
            reachingObjects(page, sans.face, clip);
            if (moved)
                *moved = page.shapes[int(page.shapes.size()) / 3].objectId;
        } else if (kind == QLatin1String("polygon")) {
            const QPainterPath clip = diamondClip();
            grid(page, area, 6.5, clip, 40);
            reachingObjects(page, sans.face, clip);
        } else if (kind == QLatin1String("curved")) {
            QPainterPath clip;
            clip.addEllipse(QRectF(22.5, 18.2, 150.3, 118.7));
            clip.addEllipse(QRectF(80, 60, 40, 30));   // a hole under odd-even
            grid(page, area, 6.5, clip, 120);
            reachingObjects(page, sans.face, clip);
        } else if (kind == QLatin1String("nested")) {
            // Outer, inner (outer cut by an ellipse), outer again: three runs,
            // the first and last of one record.
            const QPainterPath outer = rectangleClip();
            QPainterPath ellipse;
            ellipse.addEllipse(QRectF(30, 20, 110, 100));
            const QPainterPath inner = outer.intersected(ellipse);
            grid(page, QRectF(10, 6, 182, 50), 6.5, outer, 0);
            grid(page, QRectF(10, 56, 182, 50), 6.5, inner, 90);
            reachingObjects(page, sans.face, inner);
            grid(page, QRectF(10, 106, 182, 50), 6.5, outer, 180);
        } else if (kind == QLatin1String("equal clips of their own")) {
            int k = 0;
            for (double y = area.top(); y < area.bottom(); y += 9) {
                for (double x = area.left(); x < area.right(); x += 9, ++k)
                    page.appendObject(fill(QRectF(x, y, 7, 7), QColor::fromHsv(k * 11 % 360, 180, 220),
                                           k % 5 ? rectangleClip() : diamondClip()));
            }
        } else if (kind == QLatin1String("no area")) {
            QPainterPath point;
            point.moveTo(50, 50);
            point.lineTo(50, 50);
            grid(page, area, 13, point, 0);
            grid(page, area, 13, QPainterPath(), 200);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(sans.start());
        QVERIFY2(sans.open(), missingFontMessage(SansFace::file()).constData());
    }

    void runsPaintAsEachObjectUnderItsOwnClip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("zoom");
        QTest::newRow("rectangle") << QStringLiteral("rectangle") << 1.0;
        QTest::newRow("rectangle at 1.5") << QStringLiteral("rectangle") << 1.5;
        QTest::newRow("polygon") << QStringLiteral("polygon") << 1.0;
        QTest::newRow("polygon at 0.75") << QStringLiteral("polygon") << 0.75;
        QTest::newRow("curved, with a hole, at 1.25") << QStringLiteral("curved") << 1.25;
        QTest::newRow("nested") << QStringLiteral("nested") << 1.0;
        QTest::newRow("nested at 2") << QStringLiteral("nested") << 2.0;
        QTest::newRow("moved out of the clip") << QStringLiteral("moved out of the clip") << 1.0;
        QTest::newRow("equal clips of their own") << QStringLiteral("equal clips of their own") << 1.0;
        QTest::newRow("no area") << QStringLiteral("no area") << 1.0;
    }
    void runsPaintAsEachObjectUnderItsOwnClip()
    {
        QFETCH(QString, kind);
        QFETCH(double, zoom);
        DocPage view(nullptr, kWidth, kHeight, QString(), nullptr);
        PageModel& page = view.model();
        QString moved;
        build(page, kind, &moved);
        if (!moved.isEmpty()) {
            const int i = page.findShapeById(moved);
            QVERIFY(i > 0 && i + 1 < page.shapes.size());
            const QPainterPath before = page.shapes[i].unzoomedClipPath;
            QVERIFY(page.shapes[i].sharesClipWith(page.shapes[i - 1]));
            page.moveObject(moved, page.shapes[i].rect.translated(55, 37));
            // The moved object takes its clip along; its neighbours keep
            // theirs, still one record.
            QVERIFY(!page.shapes[i].sharesClipWith(page.shapes[i - 1]));
            QCOMPARE(page.shapes[i].unzoomedClipPath.boundingRect(), before.boundingRect().translated(55, 37));
            QVERIFY(page.shapes[i - 1].sharesClipWith(page.shapes[i + 1]));
            QCOMPARE(page.shapes[i - 1].unzoomedClipPath, before);
        }

        const QImage expected =
            eachUnderItsOwnClip(page, zoom, QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QImage painted = renderPageAtZoom(page, zoom, PagePaintSettings());
        const QString paintedDiffers = firstDifference(painted, expected, expected.rect());
        QVERIFY2(paintedDiffers.isEmpty(), qPrintable(paintedDiffers));

        // The view: the same objects inside its border.
        const QImage expectedShown = eachUnderItsOwnClip(page, zoom, {});
        view.model().loaded = true;
        view.setShown(true);
        view.setZoom(zoom, false);
        view.resize(expected.size());
        QImage shown(expected.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        view.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        const QString shownDiffers =
            firstDifference(shown, expectedShown, expectedShown.rect().adjusted(2, 2, -3, -3));
        QVERIFY2(shownDiffers.isEmpty(), qPrintable(shownDiffers));
    }

    // A painter that scales (a view on a screen of more than one device
    // pixel per unit): a rectangle clip whose corners fall between device
    // pixels stays an outline, and the objects are tested against the clip
    // in device pixels.
    void runsUnderAScaledPainter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("scale");
        QTest::newRow("rectangle, 1.5") << QStringLiteral("rectangle") << 1.5;
        QTest::newRow("rectangle, 2") << QStringLiteral("rectangle") << 2.0;
        QTest::newRow("polygon, 0.6") << QStringLiteral("polygon") << 0.6;
    }
    void runsUnderAScaledPainter()
    {
        QFETCH(QString, kind);
        QFETCH(double, scale);
        PageModel page(kWidth, kHeight);
        build(page, kind, nullptr);
        measureDirtyText(page);
        const auto paint = [&](bool runs) {
            QImage image(qCeil(kWidth * scale), qCeil(kHeight * scale), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.scale(scale, scale);
            PageObjectPainter objects(painter, 1.0, PagePaintSettings());
            for (const PdfShape& s : std::as_const(page.shapes)) {
                QRectF local = s.rect;
                if (runs)
                    objects.paint(s, local);
                else
                    paintPageObject(painter, s, 1.0, PagePaintSettings(), local);
            }
            objects.finish();
            return image;
        };
        const QImage expected = paint(false);
        const QString differs = firstDifference(paint(true), expected, expected.rect());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The view draws an object's selection frame after the object, with no
    // clip of the run on it: the frame of an object cut by its clip shows
    // outside the clip, and the run's next objects are still clipped.
    void selectionFrameIsNotClipped()
    {
        DocPage view(nullptr, kWidth, kHeight, QString(), nullptr);
        const QPainterPath clip = rectangleClip();   // 40.3, 30.6 - 160.5, 121.5
        view.model().appendObject(fill(QRectF(20, 50, 40, 20), QColor(0, 160, 0), clip));
        view.model().appendObject(fill(QRectF(10, 80, 40, 30), QColor(0, 160, 0), clip));
        view.model().shapes[0].selected = true;
        view.model().loaded = true;
        view.setShown(true);
        view.resize(int(kWidth), int(kHeight));
        QImage shown(view.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        view.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        // The frame's left edge, outside the clip, dotted blue.
        int blue = 0;
        for (int y = 50; y < 68; ++y)
            blue += shown.pixel(20, y) == qRgb(0, 0, 255);
        QVERIFY(blue > 3);
        // The next object is cut at the clip's left edge.
        QCOMPARE(shown.pixel(30, 95), qRgb(255, 255, 255));
        QCOMPARE(shown.pixel(45, 95), qRgb(0, 160, 0));
    }
};

QTEST_MAIN(TestClipRuns)
#include "tst_clip_runs.moc"
