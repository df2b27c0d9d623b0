// Page objects: construction, rotation with the page, text scaling, synthetic
// italic and bold, font size, zoom and the resize handles.
#include "PdfShape.h"
#include "ProgramFonts.h"

#include <QtTest>

#include <utility>

namespace {

// Builds small page objects, changes them with one operation after another and compares geometry,
// matrix and shared records with values worked out by hand. An object holds its rectangle and
// paths in page units and also gives them in display units, which are the page units times the
// zoom, so many checks look at both. Stroke style and field properties sit in records that copies
// share until one side writes. Most tests need no font; the last opens a real face to see a
// picture cut out by a glyph.
PdfShape textShape(const QRectF& r)
{
    PdfShape s(PdfShape::Text, QColor(Qt::blue), QStringLiteral("ab"), r);
    s.setTextMatrix(12, 0, 0, 12, 0, 0);
    return s;
}

// Sets the position alone; the other members keep what glyph_pos_t starts with.
glyph_pos_t glyphAt(double x, double y)
{
    glyph_pos_t g;
    g.x = x;
    g.y = y;
    return g;
}

} // namespace

// Slots ending in _data fill the table of rows for the slot of the same name, which runs once for
// each row with new objects, so no state passes between rows.
class TestPdfShape : public QObject {
    Q_OBJECT
private slots:
    void construction();
    void typeNames();
    void fieldRecord();
    void strokeStyle();
    void sharedProperties();
    void rotate_data();
    void rotate();
    void rotateZoomedPathsAndImage();
    void rotateWithoutGlyphsKeepsMatrix();
    void scaleText();
    void italic_data();
    void italic();
    void bold();
    void fontSize_data();
    void fontSize();
    void zoom();
    void clipRounding();
    void handles_data();
    void handles();
    void rotatePathQuarterOther();
    void renderClipImageTextWithoutGlyphs();
    void renderClipImageTextFollowsGlyphOutline();
};

// Pins the state the other tests start from: page and display rectangles are equal because the
// zoom starts at 1, and the stroke is black whatever the fill colour is.
void TestPdfShape::construction()
{
    const QRectF r(1, 2, 3, 4);
    PdfShape s(PdfShape::Image, QColor(Qt::red), QStringLiteral("t"), r);
    QCOMPARE(s.fillColor, QColor(Qt::red));
    QCOMPARE(s.strokeColor, QColor(Qt::black));
    QCOMPARE(s.rect, r);
    QCOMPARE(s.unzoomedRect, r);
    QCOMPARE(s.annotKey, -1);
    QVERIFY(s.isContent && s.boundsDirty && s.pendingPlacement);
    QCOMPARE(s.lineWidth, 0.3);
    QCOMPARE(s.strokeStyle->miter_limit, 10.0f);
    QCOMPARE(s.brush.style(), Qt::NoBrush);
    QCOMPARE(s.alpha, quint8(255));
    QVERIFY(!s.props->fillColor.isValid());

    // An invalid colour must stay invalid and not turn into black, or an object without a fill
    // could not be told from a black one.
    PdfShape invalid(PdfShape::Path, QColor(), QString(), r);
    QVERIFY(!invalid.fillColor.isValid());

    // Copies are independent values.
    PdfShape copy = s;
    // The arrow on a non-const object gives it its own record before the append, so the list of s
    // stays empty.
    copy.props->items.append(QStringLiteral("x"));
    QVERIFY(s.props->items.isEmpty());
}

// Numbers outside the table, on either side, answer "None" like type 0, so a caller may pass an
// unchecked number.
void TestPdfShape::typeNames()
{
    QCOMPARE(PdfShape::typeName(0), QStringLiteral("None"));
    QCOMPARE(PdfShape::typeName(16), QStringLiteral("None"));
    QCOMPARE(PdfShape::typeName(-1), QStringLiteral("None"));
    QCOMPARE(PdfShape::typeName(10), QStringLiteral("PushButton"));
    QCOMPARE(PdfShape::typeName(3), QStringLiteral("ClipImageText"));
}

// The members are first set to other values, so that reset() has something to undo, and opacity is
// the one it must not touch.
void TestPdfShape::fieldRecord()
{
    pdf_field_prop_t p;
    p.opacity = 0.6;
    p.kind = 5;
    p.name = QStringLiteral("field");
    p.reset();
    QCOMPARE(p.fieldFlags, 4);
    QCOMPARE(p.borderStyle, QStringLiteral("S"));
    QCOMPARE(p.borderWidth, 1);
    QVERIFY(p.visible && p.printable && !p.locked && !p.checked);
    QCOMPARE(p.fillColor, QColor(Qt::yellow));
    QCOMPARE(p.borderColor, QColor(Qt::red));
    QCOMPARE(p.textColor, QColor(Qt::black));
    QCOMPARE(p.kind, 0);
    // QString tells an empty string from a null one, and reset() leaves the name empty but not
    // null.
    QVERIFY(p.name.isEmpty() && !p.name.isNull());
    QCOMPARE(p.opacity, 0.6);  // reset leaves the opacity alone

    pdf_action_t action;
    action.kind = QStringLiteral("URI");
    p.actions.append(action);
    p.items = {QStringLiteral("one")};
    // Copying the record copies its lists by value: changing an element of the copy's action list
    // must not reach the action held by p.
    pdf_field_prop_t copy = p;
    copy.items.append(QStringLiteral("two"));
    copy.actions[0].uri = QStringLiteral("https://example.org");
    QCOMPARE(p.items.size(), 1);
    QVERIFY(p.actions[0].uri.isEmpty());
}

// The second argument of setStrokeStyle scales all lengths: at 1.5 the width 2 becomes 3, the
// phase 1 becomes 1.5 and the dashes 3 and 4 become 4.5 and 6. Cap and join are not lengths and
// stay as they are.
void TestPdfShape::strokeStyle()
{
    StrokeStyle style;
    style.start_cap = 1;
    style.line_join = 2;
    style.line_width = 2;
    style.dash_phase = 1;
    style.dash_count = 2;
    style.dashes[0] = 3;
    style.dashes[1] = 4;
    PdfShape s(PdfShape::Path, QColor(), QString(), QRectF());
    // Puts a third dash in place beforehand, to see that a style with two dashes overwrites only
    // the first two.
    s.strokeStyle.edit().dashes = {0, 0, 9};
    s.setStrokeStyle(style, 1.5);
    QCOMPARE(s.strokeStyle->start_cap, 1);
    QCOMPARE(s.strokeStyle->line_join, 2);
    QCOMPARE(s.strokeStyle->line_width, 3.0f);
    QCOMPARE(s.strokeStyle->dash_phase, 1.5f);
    QCOMPARE(s.strokeStyle->dash_count, 2);
    QCOMPARE(s.strokeStyle->dashes[1], 6.0f);
    QCOMPARE(s.strokeStyle->dashes[2], 9.0f);  // beyond the count: kept

    // The graphics core's record of it, and a solid stroke with no pattern.
    const StrokeStyle back = s.strokeStyle->toStrokeStyle();
    // Only the counted dashes go back: 4.5, 6 and 9 are stored with a count of 2, so the third
    // comes out as 0.
    QCOMPARE(back.dash_count, 2);
    QCOMPARE(back.dashes[0], 4.5f);
    QCOMPARE(back.dashes[2], 0.0f);
    PdfShape solid(PdfShape::Path, QColor(), QString(), QRectF());
    solid.setStrokeStyle(StrokeStyle(), 2.0);
    // No dashes means an empty list, not a list of zeros.
    QVERIFY(solid.strokeStyle->dashes.isEmpty());

    // Objects that are not stroked share the default record; paths stroked
    // alike one after another share one record; a copy shares until one
    // side changes it, and the other keeps the old stroke.
    const PdfShape plain(PdfShape::Image, QColor(), QString(), QRectF());
    QVERIFY(plain.strokeStyle.sharesWith(PdfShape().strokeStyle));
    PdfShape t(PdfShape::Path, QColor(), QString(), QRectF());
    t.setStrokeStyle(style, 1.5);
    PdfShape u(PdfShape::Path, QColor(), QString(), QRectF());
    u.setStrokeStyle(style, 1.5);
    QVERIFY(t.strokeStyle.sharesWith(u.strokeStyle));
    QVERIFY(!t.strokeStyle.sharesWith(plain.strokeStyle));
    // The factor 3.0 gives a width of 2 * 3 = 6 in another record; t must still read 3 from the
    // one the two shared before.
    u.setStrokeStyle(style, 3.0);
    QCOMPARE(u.strokeStyle->line_width, 6.0f);
    QCOMPARE(t.strokeStyle->line_width, 3.0f);
    PdfShape v = t;
    QVERIFY(v.strokeStyle.sharesWith(t.strokeStyle));
    // edit() is the way to write: it separates v from t first.
    v.strokeStyle.edit().dash_count = 0;
    QCOMPARE(v.strokeStyle->dash_count, 0);
    QCOMPARE(t.strokeStyle->dash_count, 2);
    // The default record is shared by unstroked objects, so a write that reached it would show up
    // here.
    QCOMPARE(plain.strokeStyle->dash_count, 0);
    QCOMPARE(plain.strokeStyle->line_width, 0.0f);
}

// Whether a record is copied depends on the constness of the object it is reached through: the
// arrow on a non-const object counts as a write, even if the caller only reads. Hence the const
// objects and std::as_const here.
void TestPdfShape::sharedProperties()
{
    // New objects share one empty record; reading through a const object
    // never copies it.
    PdfShape a(PdfShape::Path, QColor(), QString(), QRectF());
    const PdfShape b(PdfShape::Text, QColor(), QString(), QRectF());
    QVERIFY(a.props.sharesWith(b.props));
    QVERIFY(b.props->name.isEmpty());
    QVERIFY(a.props.sharesWith(b.props));

    // Writing through a non-const object gives it its own record; the other
    // holders keep the old one.
    a.props->name = QStringLiteral("field");
    QVERIFY(!a.props.sharesWith(b.props));
    QVERIFY(b.props->name.isEmpty());
    // A new object still finds an empty name, so the write above did not land in the record that
    // new objects share.
    QVERIFY(PdfShape().props->name.isEmpty());

    // A copy shares until one side writes.
    PdfShape c = a;
    QVERIFY(std::as_const(c).props.sharesWith(a.props));
    // A new record has fieldFlags 0 and reset() sets 4, so the two values show which object was
    // reset.
    c.props->reset();
    QCOMPARE(c.props->fieldFlags, 4);
    QCOMPARE(std::as_const(a).props->fieldFlags, 0);
    QCOMPARE(std::as_const(a).props->name, QStringLiteral("field"));

    // Assigning a whole record leaves a shared one to its other holders.
    PdfShape d = a;
    pdf_field_prop_t record;
    record.caption = QStringLiteral("other");
    // d still shares the record of a at this point, so the assignment must replace the record and
    // not write into it.
    d.props = record;
    QCOMPARE(std::as_const(d).props->caption, QStringLiteral("other"));
    QVERIFY(std::as_const(a).props->caption.isEmpty());
}

// The sizes 612 and 792 act as width and height of the page after the turn. At 90 degrees (x, y)
// goes to (612 - y, x), so the rectangle's left edge is 612 - 20 - 40 = 552 and its sides swap; at
// 180 it goes to (612 - x, 792 - y); at 270 to (y, 792 - x), so the top is 792 - 10 - 30 = 752.
void TestPdfShape::rotate_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<QPointF>("glyph");     // (110, 25) after the turn
    QTest::addColumn<QList<float>>("matrix");  // a b c d of 12 0 3 12 after the turn
    QTest::newRow("90") << 90 << QRectF(552, 10, 40, 30) << QPointF(612 - 25, 110)
                        << QList<float>{0, -12, 12, -3};
    QTest::newRow("180") << 180 << QRectF(572, 732, 30, 40) << QPointF(502, 767)
                         << QList<float>{-12, 0, -3, -12};
    QTest::newRow("270") << 270 << QRectF(20, 752, 40, 30) << QPointF(25, 792 - 110)
                         << QList<float>{0, 12, -12, 3};
}

void TestPdfShape::rotate()
{
    QFETCH(int, angle);
    QFETCH(QRectF, expected);
    QFETCH(QPointF, glyph);
    QFETCH(QList<float>, matrix);

    PdfShape s = textShape(QRectF(10, 20, 30, 40));
    // A skew of 3 makes the two rows of the matrix differ, so swapped entries or a wrong sign show
    // up. At 90 degrees each pair (a, b) becomes (b, -a): (3, 12) turns into (12, -3).
    s.textMatrix.c = 3;
    // The matrix turns only if the object has glyphs, as rotateWithoutGlyphsKeepsMatrix shows, so
    // one is needed here.
    s.glyphPositions.append(glyphAt(110, 25));
    s.rotate(angle, 612, 792);
    QCOMPARE(s.unzoomedRect, expected);
    QCOMPARE(s.rect, expected);
    QCOMPARE(QPointF(s.glyphPositions[0].x, s.glyphPositions[0].y), glyph);
    // Quarter turns give exact matrices.
    QCOMPARE(s.textMatrix.a, matrix[0]);
    QCOMPARE(s.textMatrix.b, matrix[1]);
    QCOMPARE(s.textMatrix.c, matrix[2]);
    QCOMPARE(s.textMatrix.d, matrix[3]);
}

// Zooming before the turn checks that page and display geometry stay in step: the page rectangle
// starts at x 552 after the turn and the display one at 552 * 1.5 = 828.
void TestPdfShape::rotateZoomedPathsAndImage()
{
    PdfShape s(PdfShape::Path, QColor(), QString(), QRectF(10, 20, 30, 40));
    QPainterPath p;
    p.moveTo(10, 20);
    p.lineTo(40, 60);
    s.setPath(p);
    s.applyZoom(1.5);
    s.setImage(QImage(3, 2, QImage::Format_ARGB32));
    s.rotate(90, 612, 792);

    QCOMPARE(s.rect, QRectF(552 * 1.5, 15, 60, 45));
    // A quarter turn swaps the sides of the picture as well, and imageRect has to follow or it
    // would cover the wrong pixels.
    QCOMPARE(s.image.size(), QSize(2, 3));
    QCOMPARE(s.imageRect, QRect(0, 0, 2, 3));
    // Page units: (x, y) -> (612 - y, x); display: the same times the zoom.
    QCOMPARE(QPointF(s.unzoomedPath.elementAt(0)), QPointF(592, 10));
    QCOMPARE(QPointF(s.unzoomedPath.elementAt(1)), QPointF(552, 40));
    // 918 is the page width 612 at zoom 1.5, so the page point (592, 10) is shown at (888, 15).
    QCOMPARE(QPointF(s.path().elementAt(0)), QPointF(918 - 30, 15));
    QCOMPARE(QPointF(s.path().elementAt(1)), QPointF(918 - 90, 60));

    // Turning an object that never had a path must leave both its paths empty.
    PdfShape empty(PdfShape::Path, QColor(), QString(), QRectF(0, 0, 1, 1));
    empty.rotate(270, 612, 792);
    QVERIFY(empty.path().isEmpty());
    QVERIFY(empty.clipPath().isEmpty());
}

// With no glyphs to turn, the matrix keeps its values although the call is the same quarter turn
// as above.
void TestPdfShape::rotateWithoutGlyphsKeepsMatrix()
{
    PdfShape s = textShape(QRectF(10, 20, 30, 40));
    s.rotate(90, 612, 792);
    QCOMPARE(s.textMatrix.a, 12.0f);
    QCOMPARE(s.textMatrix.b, 0.0f);
}

// An argument of -1 shrinks by a factor of 0.9 and 0 grows by 1.1. Glyphs keep their place
// relative to the top left corner of the rectangle: the one at x 110 is 10 from the corner at 100,
// so it moves to 100 + 9 = 109.
void TestPdfShape::scaleText()
{
    PdfShape s = textShape(QRectF(100, 200, 50, 10));
    s.glyphPositions.append(glyphAt(110, 205));
    s.scaleText(-1);
    QCOMPARE(s.unzoomedRect, QRectF(100, 200, 45, 9));
    QCOMPARE(s.glyphPositions[0].x, 109.0);
    QCOMPARE(s.glyphPositions[0].y, 204.5);
    QCOMPARE(s.textMatrix.a, float(12 * 0.9));

    // Growing at zoom 2: the display size follows, its corner stays.
    PdfShape z = textShape(QRectF(100, 200, 50, 10));
    z.applyZoom(2.0);
    z.scaleText(0);
    QCOMPARE(z.unzoomedRect.topLeft(), QPointF(100, 200));
    QCOMPARE(z.rect.topLeft(), QPointF(200, 400));
    // Page width 50 * 1.1 = 55, shown at zoom 2 as 110.
    QCOMPARE(z.rect.width(), 110.0);
    QCOMPARE(z.textMatrix.d, float(12 * 1.1));
}

// The slant may be added only once: c goes from 0 to 3, stays 3 when italic is switched on again,
// and returns to 0 when it is switched off. Without apply only the flag changes and the matrix is
// left alone.
void TestPdfShape::italic_data()
{
    QTest::addColumn<float>("c");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<float>("on");      // c after switching on
    QTest::addColumn<float>("onTwice"); // c after switching on again
    QTest::addColumn<float>("off");     // c after switching off
    QTest::newRow("plain") << 0.0f << true << 3.0f << 3.0f << 0.0f;
    QTest::newRow("negative skew") << -12.0f << true << -3.0f << -3.0f << -11.0f;
    QTest::newRow("no apply") << 0.0f << false << 0.0f << 0.0f << 0.0f;
}

void TestPdfShape::italic()
{
    QFETCH(float, c);
    QFETCH(bool, apply);
    PdfShape s = textShape(QRectF(0, 0, 10, 10));
    s.textMatrix.c = c;
    s.setItalic(true, apply);
    QVERIFY(s.italic);
    // QTEST compares with the named column of the current row, so the order of the three calls has
    // to match the columns on, onTwice and off.
    QTEST(s.textMatrix.c, "on");
    s.setItalic(true, apply);
    QTEST(s.textMatrix.c, "onTwice");
    s.setItalic(false, apply);
    QVERIFY(!s.italic);
    QTEST(s.textMatrix.c, "off");
}

// Bold is drawn by stroking the glyphs as well as filling them: render mode 2, with the stroke in
// the fill colour so that the outline does not show as a border.
void TestPdfShape::bold()
{
    PdfShape s = textShape(QRectF(0, 0, 10, 10));
    s.fillColor = QColor(Qt::green);
    s.textMatrix.a = 10;
    s.setBold(true, true);
    QVERIFY(s.bold);
    QCOMPARE(s.renderMode, 2);
    QCOMPARE(s.strokeColor, QColor(Qt::green));
    // This is 0.3 stored as a float and widened to double. The comparison of doubles is fine
    // enough to tell it from the 0.3 a new object has.
    QCOMPARE(s.lineWidth, 0.30000001192092896);

    s.setBold(false, true);
    QVERIFY(!s.bold);
    QCOMPARE(s.renderMode, 0);
    // Switching off restores the render mode but leaves the stroke width.
    QCOMPARE(s.lineWidth, 0.30000001192092896);

    s.textMatrix.a = 0.5f;
    s.setBold(true, true);
    // The width depends on the size of the text: with a matrix entry of 0.5 it is 0.02, again as a
    // float, where 10 gave 0.3.
    QCOMPARE(s.lineWidth, 0.019999999552965164);

    PdfShape quiet = textShape(QRectF(0, 0, 10, 10));
    quiet.setBold(true, false);
    QVERIFY(quiet.bold);
    QCOMPARE(quiet.renderMode, 0);
    // Without apply only the flag is set, so the width is still the constructor's.
    QCOMPARE(quiet.lineWidth, 0.3);
}

// The matrix entries move by the difference between the new and the old size and are not scaled by
// their ratio: a start of 5 going from 12 to 2 gives 5 - 10 = -5, and a result below 0 is replaced
// by 1. A result of exactly 0 is kept.
void TestPdfShape::fontSize_data()
{
    QTest::addColumn<double>("startSize");
    QTest::addColumn<float>("startA");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("adjust");
    QTest::addColumn<float>("a");
    QTest::newRow("same size") << 12.0 << 12.0f << 12.0 << true << 12.0f;
    QTest::newRow("to 30") << 12.0 << 12.0f << 30.0 << true << 30.0f;
    QTest::newRow("to 0") << 12.0 << 12.0f << 0.0 << true << 0.0f;
    QTest::newRow("below 0 becomes 1") << 12.0 << 5.0f << 2.0 << true << 1.0f;
    QTest::newRow("matrix kept") << 12.0 << 12.0f << 30.0 << false << 12.0f;
}

void TestPdfShape::fontSize()
{
    QFETCH(double, startSize);
    QFETCH(float, startA);
    QFETCH(double, size);
    PdfShape s = textShape(QRectF(0, 0, 10, 10));
    s.fontSize = startSize;
    s.textMatrix.a = startA;
    s.textMatrix.d = startA;
    QFETCH(bool, adjust);
    s.setFontSize(size, adjust);
    // The size is recorded even when the matrix is not adjusted.
    QCOMPARE(s.fontSize, size);
    QTEST(s.textMatrix.a, "a");
    QTEST(s.textMatrix.d, "a");
}

// The first argument of setZoom is not always the resulting zoom: 0 gives 1.0 and 0.5 gives 1.5,
// while 2.0 doubles the size further down.
void TestPdfShape::zoom()
{
    PdfShape s(PdfShape::Path, QColor(), QString(), QRectF(10, 20, 30, 40));
    s.setZoom(0, false, false);
    QCOMPARE(s.zoom, 1.0);
    s.setZoom(0.5, true, false);
    QCOMPARE(s.zoom, 1.5);
    QCOMPARE(s.rect, QRectF(15, 30, 45, 60));
    // The display path is the page path at the current zoom, fill rule
    // included; at zoom 1 it is the page path itself.
    QPainterPath p;
    // Winding is not the default rule of QPainterPath, so a rule lost in scaling would be noticed.
    p.setFillRule(Qt::WindingFill);
    p.moveTo(1, 1);
    p.lineTo(2, 3.5);
    s.setPath(p);
    s.applyZoom(2.0);
    QCOMPARE(s.path().elementCount(), 2);
    QCOMPARE(QPointF(s.path().elementAt(1)), QPointF(4, 7));
    QCOMPARE(s.path().fillRule(), Qt::WindingFill);
    s.applyZoom(1.0);
    QCOMPARE(s.path(), p);

    // Without fromUnzoomed the display corner stays and the page corner follows it.
    PdfShape pasted(PdfShape::Image, QColor(), QString(), QRectF(100, 50, 20, 10));
    pasted.setZoom(2.0, false, false);
    QCOMPARE(pasted.rect, QRectF(100, 50, 40, 20));
    // The display corner (100, 50) divided by the zoom of 2 gives the page corner (50, 25); the
    // page size stays 20 x 10.
    QCOMPARE(pasted.unzoomedRect, QRectF(50, 25, 20, 10));
}

// With the last argument of setZoom true, the display clip is scaled and then rounded to whole
// units, each coordinate by itself. The rounding must not change the kind of an element.
void TestPdfShape::clipRounding()
{
    PdfShape s(PdfShape::Image, QColor(), QString(), QRectF(0, 0, 10, 10));
    QPainterPath clip;
    clip.moveTo(1.5, 2.5);
    clip.lineTo(-1.5, 3.0);
    clip.cubicTo(1, 1, 2, 2, 3, 3);
    s.setClipPath(clip);
    s.setZoom(1.5, false, true);
    QCOMPARE(QPointF(s.clipPath().elementAt(0)), QPointF(2, 4));    // 2.25, 3.75
    QCOMPARE(QPointF(s.clipPath().elementAt(1)), QPointF(-2, 5));   // -2.25, 4.5
    QCOMPARE(s.clipPath().elementAt(2).type, QPainterPath::CurveToElement);
    // Element 4 is the end point of the curve, since a cubic takes up three elements, here 2 to 4.
    QCOMPARE(QPointF(s.clipPath().elementAt(4)), QPointF(5, 5));    // 4.5 rounds up
    // The unzoomed clip is untouched.
    QCOMPARE(QPointF(s.unzoomedClipPath.elementAt(0)), QPointF(1.5, 2.5));
}

// Handles are 6 x 6 squares lying inside the rectangle, and the column holds their top left
// corners. For 40x20 the right ones start at 10 + 40 - 6 = 44 and the middle ones at 10 + (40 - 6)
// / 2 = 27. A side shorter than 6 is not treated specially: with width 4 the right handle starts
// at 10 + 4 - 6 = 8, left of the rectangle.
void TestPdfShape::handles_data()
{
    QTest::addColumn<QRectF>("r");
    QTest::addColumn<QList<QPointF>>("corners");  // BL BR BM TL TR TM RM LM
    QTest::newRow("40x20") << QRectF(10, 20, 40, 20)
                           << QList<QPointF>{{10, 34}, {44, 34}, {27, 34}, {10, 20},
                                             {44, 20}, {27, 20}, {44, 27}, {10, 27}};
    QTest::newRow("6x6 coincide") << QRectF(0, 0, 6, 6)
                                  << QList<QPointF>{{0, 0}, {0, 0}, {0, 0}, {0, 0},
                                                    {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    QTest::newRow("narrow reaches out") << QRectF(10, 10, 4, 4)
                                        << QList<QPointF>{{10, 8}, {8, 8}, {9, 8}, {10, 10},
                                                          {8, 10}, {9, 10}, {8, 9}, {10, 9}};
}

void TestPdfShape::handles()
{
    QFETCH(QRectF, r);
    QFETCH(QList<QPointF>, corners);
    PdfShape s(PdfShape::Image, QColor(), QString(), r);
    // The order must match the one given for the corners column, because the two lists are
    // compared by index.
    const QList<QRectF> got{s.bottomLeftHandle(), s.bottomRightHandle(), s.bottomMiddleHandle(),
                            s.topLeftHandle(),    s.topRightHandle(),    s.topMiddleHandle(),
                            s.rightMiddleHandle(), s.leftMiddleHandle()};
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].size(), QSizeF(6, 6));
        QCOMPARE(got[i].topLeft(), corners[i]);
    }
}

// An angle that is no quarter turn rotates about the origin and ignores the page size: (10, 0) at
// 45 degrees lands at 10 * cos 45 = 7.07 in both coordinates.
void TestPdfShape::rotatePathQuarterOther()
{
    QPainterPath p;
    p.moveTo(10, 0);
    PdfShape::rotatePathQuarter(612, 792, 45, p);
    const QPointF q = p.elementAt(0);
    QVERIFY(qAbs(q.x() - 7.0710678) < 1e-6 && qAbs(q.y() - 7.0710678) < 1e-6);
}

// The glyphs are the clip, so with none of them the whole picture is transparent rather than fully
// shown. The size comes from the rectangle rounded to whole pixels, 7.4 x 3.6 giving 7 x 4.
void TestPdfShape::renderClipImageTextWithoutGlyphs()
{
    PdfShape s(PdfShape::ClipImageText, QColor(), QString(), QRectF(0, 0, 7.4, 3.6));
    QImage img(7, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    s.setImage(img);
    const QImage out = s.renderClipImageText();
    QCOMPARE(out.size(), QSize(7, 4));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) QCOMPARE(qAlpha(out.pixel(x, y)), 0);

    // A rectangle too large for an image must end in a null image.
    PdfShape huge(PdfShape::ClipImageText, QColor(), QString(), QRectF(0, 0, 1e9, 1e9));
    QVERIFY(huge.renderClipImageText().isNull());
}

// Checks pixels on each side of a simple stem, which tells whether both the position and the
// upward direction of the glyph are right.
void TestPdfShape::renderClipImageTextFollowsGlyphOutline()
{
    const QByteArray file = programFontFile("Standart Font: Helvetica");
    QVERIFY2(QFile::exists(QFile::decodeName(file)), missingFontMessage(file).constData());
    // Points into the byte array, which therefore has to stay alive until the face is opened.
    const char* font = file.constData();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    QCOMPARE(FT_Init_FreeType(&library), 0);
    QCOMPARE(FT_New_Face(library, font, 0, &face), 0);

    // An "l" at 48 px: its stem spans about 3.3 to 7.3 px right of the origin
    // and 35 px above the baseline.
    PdfShape s(PdfShape::ClipImageText, QColor(), QString(), QRectF(0, 0, 40, 60));
    s.setFont(face, 0);
    s.setTextMatrix(48, 0, 0, 48, 0, 0);
    s.glyphIds.append(int(FT_Get_Char_Index(face, 'l')));
    // With the origin at (10, 50) the stem covers about x 13.3 to 17.3 and y 15 to 50. That puts x
    // 15 inside, x 11 and 19 on either side, and y 10 above the top.
    s.glyphPositions.append(glyphAt(10, 50));
    QImage red(40, 60, QImage::Format_ARGB32);
    red.fill(Qt::red);
    s.setImage(red);
    const QImage out = s.renderClipImageText();
    QCOMPARE(out.size(), QSize(40, 60));
    QCOMPARE(qAlpha(out.pixel(15, 30)), 255);  // inside the stem
    QCOMPARE(qAlpha(out.pixel(11, 30)), 0);    // left of it
    QCOMPARE(qAlpha(out.pixel(19, 30)), 0);    // right of it
    QCOMPARE(qAlpha(out.pixel(15, 10)), 0);    // above the glyph
    QCOMPARE(qRed(out.pixel(15, 30)), 255);

    // The face is released before its library, because FT_Done_FreeType also frees the faces still
    // open and the handle would then be stale.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

QTEST_MAIN(TestPdfShape)
#include "tst_pdf_shape.moc"
