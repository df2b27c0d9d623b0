// Glyph outlines as painter paths, checked against FreeType's own outline
// decomposition for real glyphs (cubic outlines of the program's Helvetica
// substitute, quadratic TrueType outlines of its fallback font), plus small
// hand-made contours; and glyph bitmaps as tinted images.
#include "GlyphOutline.h"
#include "ProgramFonts.h"

#include <QtTest>

#include FT_OUTLINE_H

namespace {


// The path FreeType's decomposition describes, with each conic raised to
// the cubic of the same curve.
struct Oracle {
    QPainterPath path;
    QPointF origin;
    QPointF at(const FT_Vector* v) const { return origin + QPointF(v->x / 64.0, -v->y / 64.0); }
};

int moveTo(const FT_Vector* to, void* user)
{
    auto* o = static_cast<Oracle*>(user);
    o->path.moveTo(o->at(to));
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto* o = static_cast<Oracle*>(user);
    o->path.lineTo(o->at(to));
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* o = static_cast<Oracle*>(user);
    const QPointF p0 = o->path.currentPosition();
    const QPointF c = o->at(control);
    const QPointF p1 = o->at(to);
    o->path.cubicTo(p0 + 2.0 / 3.0 * (c - p0), p1 + 2.0 / 3.0 * (c - p1), p1);
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* o = static_cast<Oracle*>(user);
    o->path.cubicTo(o->at(c1), o->at(c2), o->at(to));
    return 0;
}

// Elements without lines that go nowhere (FreeType closes each contour with
// a line to its start even when it is already there).
QList<QPainterPath::Element> significant(const QPainterPath& path)
{
    QList<QPainterPath::Element> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::LineToElement && !out.isEmpty()
            && QPointF(out.last()) == QPointF(e))
            continue;
        out.append(e);
    }
    return out;
}

// A slot-like record over hand-made points, for contours no font needs to hold.
struct HandOutline {
    FT_FaceRec face{};
    FT_GlyphSlotRec slot{};
    QList<FT_Vector> points;
    QByteArray tags;
    QList<short> ends;

    void add(long x, long y, char tag)
    {
        points.append(FT_Vector{x * 64, y * 64});
        tags.append(tag);
    }
    QPainterPath path()
    {
        face.units_per_EM = 1000;
        slot.outline.n_contours = short(ends.size());
        slot.outline.n_points = short(points.size());
        slot.outline.points = points.data();
        slot.outline.tags = tags.data();
        slot.outline.contours = ends.data();
        QPainterPath p;
        outlineToPainterPath(&face, &slot, QPointF(0, 0), &p, 64000, 64000);
        return p;
    }
};

const char kOn = FT_CURVE_TAG_ON, kConic = FT_CURVE_TAG_CONIC;

} // namespace

class TestGlyphOutline : public QObject {
    Q_OBJECT
private slots:
    void againstFreeType_data();
    void againstFreeType();
    void squareContour();
    void conicContour();
    void endsInConicControl();
    void startsOffCurve();
    void bitmapImage();
};

void TestGlyphOutline::againstFreeType_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");  // scale argument in units of units-per-em * 64
    QTest::addColumn<int>("curveTag");  // the control-point kind the font must show
    const QString cubicFont = QFile::decodeName(programFontFile("Standart Font: Helvetica"));
    const QString conicFont = QFile::decodeName(programFallbackFontFile());
    QTest::newRow("cubic glyphs") << cubicFont << "aSg@8" << 1 << int(FT_CURVE_TAG_CUBIC);
    QTest::newRow("cubic doubled") << cubicFont << "Q" << 2 << int(FT_CURVE_TAG_CUBIC);
    QTest::newRow("truetype glyphs") << conicFont << QStringLiteral("\u6c38\u570b\u9f8d") << 1
                                       << int(FT_CURVE_TAG_CONIC);
    QTest::newRow("truetype doubled") << conicFont << QStringLiteral("\u9f8d") << 2
                                        << int(FT_CURVE_TAG_CONIC);
}

void TestGlyphOutline::againstFreeType()
{
    QFETCH(QString, font);
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(int, curveTag);
    QVERIFY2(QFile::exists(font), missingFontMessage(QFile::encodeName(font)).constData());

    FT_Library library = nullptr;
    QCOMPARE(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    QCOMPARE(FT_New_Face(library, font.toLocal8Bit().constData(), 0, &face), 0);
    QCOMPARE(FT_Set_Char_Size(face, 0, 48 * 64, 72, 72), 0);

    const QPointF origin(30.5, 70.25);
    int curveControls = 0;
    for (const QChar ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, ch.unicode());
        QVERIFY(index != 0);
        QCOMPARE(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        QVERIFY(face->glyph->outline.n_contours > 0);
        for (int i = 0; i < face->glyph->outline.n_points; ++i)
            if ((face->glyph->outline.tags[i] & 3) == curveTag) ++curveControls;

        Oracle oracle;
        oracle.origin = origin;
        FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
        QCOMPARE(FT_Outline_Decompose(&face->glyph->outline, &funcs, &oracle), 0);

        QPainterPath path;
        const FT_Fixed units = FT_Fixed(face->units_per_EM) * 64 * scale;
        outlineToPainterPath(face, face->glyph, origin, &path, units, units);

        const QList<QPainterPath::Element> want = significant(oracle.path);
        const QList<QPainterPath::Element> got = significant(path);
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].type, want[i].type);
            const QPointF expected = origin + scale * (QPointF(want[i]) - origin);
            // FreeType halves between conic controls in whole 26.6 units.
            QVERIFY2((QPointF(got[i]) - expected).manhattanLength() < 0.02,
                     qPrintable(QStringLiteral("glyph %1 element %2").arg(ch).arg(i)));
        }
    }
    QVERIFY(curveControls > 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void TestGlyphOutline::squareContour()
{
    HandOutline h;
    h.add(0, 0, kOn);
    h.add(10, 0, kOn);
    h.add(10, 10, kOn);
    h.add(0, 10, kOn);
    h.ends = {3};
    const QPainterPath p = h.path();
    // move, three lines, and the closing line Qt adds.
    QCOMPARE(p.elementCount(), 5);
    QCOMPARE(p.elementAt(0).type, QPainterPath::MoveToElement);
    for (int i = 1; i < 5; ++i) QCOMPARE(p.elementAt(i).type, QPainterPath::LineToElement);
    QCOMPARE(QPointF(p.elementAt(2)), QPointF(10, -10));  // y flipped
    QCOMPARE(QPointF(p.elementAt(4)), QPointF(0, 0));
}

void TestGlyphOutline::conicContour()
{
    HandOutline h;
    h.add(0, 0, kOn);
    h.add(30, 60, kConic);
    h.add(60, 0, kOn);
    h.ends = {2};
    const QPainterPath p = h.path();
    QCOMPARE(p.elementCount(), 5);  // move, cubic (3), closing line
    QCOMPARE(p.elementAt(1).type, QPainterPath::CurveToElement);
    QCOMPARE(QPointF(p.elementAt(1)), QPointF(20, -40));  // (2 p1 + p0) / 3
    QCOMPARE(QPointF(p.elementAt(2)), QPointF(40, -40));  // (2 p1 + p2) / 3
    QCOMPARE(QPointF(p.elementAt(3)), QPointF(60, 0));
    QCOMPARE(p.elementAt(4).type, QPainterPath::LineToElement);
}

void TestGlyphOutline::endsInConicControl()
{
    HandOutline h;
    h.add(0, 0, kOn);
    h.add(60, 0, kOn);
    h.add(30, 60, kConic);
    h.ends = {2};
    const QPainterPath p = h.path();
    // move, line, cubic back to the start, and nothing after it.
    QCOMPARE(p.elementCount(), 5);
    QCOMPARE(p.elementAt(2).type, QPainterPath::CurveToElement);
    QCOMPARE(QPointF(p.elementAt(2)), QPointF(40, -40));
    QCOMPARE(QPointF(p.elementAt(4)), QPointF(0, 0));
}

void TestGlyphOutline::startsOffCurve()
{
    // conic first, last on the curve: the contour starts at the last point;
    // two contours, the second all off the curve, starting between its ends.
    HandOutline h;
    h.add(30, 60, kConic);
    h.add(60, 0, kOn);
    h.add(0, 0, kOn);
    h.add(100, 0, kConic);
    h.add(100, 100, kConic);
    h.ends = {2, 4};
    const QPainterPath p = h.path();
    QCOMPARE(QPointF(p.elementAt(0)), QPointF(0, 0));
    QCOMPARE(p.elementAt(1).type, QPainterPath::CurveToElement);
    QCOMPARE(QPointF(p.elementAt(3)), QPointF(60, 0));
    // First contour: move, cubic to (60, 0), closing line to (0, 0).
    QCOMPARE(p.elementAt(4).type, QPainterPath::LineToElement);
    QCOMPARE(p.elementAt(5).type, QPainterPath::MoveToElement);
    QCOMPARE(QPointF(p.elementAt(5)), QPointF(100, -50));
    // Ends back at its start with a curve.
    QCOMPARE(QPointF(p.elementAt(p.elementCount() - 1)), QPointF(100, -50));
}

void TestGlyphOutline::bitmapImage()
{
    uchar pixels[8] = {0, 128, 255, 0, 10, 20, 30, 0};  // pitch 4, 3 x 2
    FT_Bitmap bitmap{};
    bitmap.rows = 2;
    bitmap.width = 3;
    bitmap.pitch = 4;
    bitmap.buffer = pixels;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    const QImage image = glyphBitmapToImage(&bitmap, QColor(Qt::red));
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.constBits(), static_cast<const uchar*>(pixels));  // laid over, not copied
    QCOMPARE(image.pixel(1, 0), qRgba(255, 0, 0, 128));
    QCOMPARE(qAlpha(image.pixel(2, 1)), 30);

    FT_Bitmap none{};
    QVERIFY(glyphBitmapToImage(&none, QColor(Qt::red)).isNull());
    // A 1-bit bitmap is not coverage; laying 8-bit rows over it would read past it.
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.pitch = 1;
    QVERIFY(glyphBitmapToImage(&bitmap, QColor(Qt::red)).isNull());
}

QTEST_MAIN(TestGlyphOutline)
#include "tst_glyph_outline.moc"
