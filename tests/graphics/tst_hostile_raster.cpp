// The rasteriser on values no sane producer sends: coordinates, widths,
// flatness and dash patterns that are not finite or out of range, truncated
// paths, degenerate image matrices. Nothing may crash, hang or write outside
// its pixmap; what is drawn stays inside the scissor.

#include "path.h"
#include "pixmap.h"
#include "raster/blend_pixmap.h"
#include "raster/edge_list.h"
#include "raster/image_paint.h"
#include "raster/pixmap_scale.h"
#include "raster/stroke.h"
#include "stroke_style.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Fills or strokes p into a 32 x 32 mask placed at (8, 8) with a scissor of
// 12..28 and returns how many pixels outside the scissor changed.
int drawOutsideScissor(const path* p, const StrokeStyle* st, matrix m, float flatness)
{
    // The list gets its scissor before any edge is added, and is sorted once flattening is done
    // and before it is rasterised. The scissor lies wholly inside the mask, which spans 8..40 on
    // both axes, so a stray write to the surrounding pixels lands in readable memory and can be
    // counted.
    EdgeList* list = edge_list_create();
    pixmap* mask = pixmap_create(nullptr, 32, 32);
    mask->x = mask->y = 8;
    pixmap_clear(mask);
    const bbox scissor{12, 12, 28, 28};
    edge_list_reset(list, scissor);
    // A null style means fill. A dash count of zero or less takes the plain stroke, so a negative
    // count from a test row never reaches the dashing code.
    if (!st)
        path_fill_flatten(list, p, m, flatness);
    else if (st->dash_count >= 1)
        path_stroke_dashed(list, p, st, m, flatness, st->line_width);
    else
        path_stroke_flatten(list, p, st, m, flatness, st->line_width);
    edge_list_sort(list);
    // Strange input may leave no edges, or edges wholly outside the scissor. The area is then
    // empty, rasterising is skipped and the cleared mask yields 0, which counts as a pass.
    const bbox area = bbox_intersect(edge_list_bounds(list), scissor);
    if (area.x0 < area.x1 && area.y0 < area.y1)
        edge_list_rasterize(list, false, area, mask, nullptr);
    // The mask has one byte per pixel and its own origin, hence the - 8 on both axes: pixel (12,
    // 12) is sample 4*32 + 4 = 132.
    int outside = 0;
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 40; ++x)
            if (!(x >= 12 && x < 28 && y >= 12 && y < 28))
                outside += mask->samples[(y - 8) * 32 + (x - 8)] != 0;
    pixmap_release(mask);
    edge_list_release(list);
    return outside;
}

// Uses a and b both as x and as y, so one odd value reaches the start point, the line and the
// curve's control and end points. With 14 and 26 the curve ends at (14, 26), exactly where the
// next line goes, which also gives a segment of zero length.
path* zigzag(float a, float b)
{
    path* p = path_create();
    path_move_to(p, a, 15);
    path_line_to(p, 20, b);
    path_curve_to(p, b, a, 25, 25, a, b);
    path_line_to(p, 14, 26);
    path_close(p);
    return p;
}

} // namespace

// Most tests here pass when nothing is drawn outside the scissor or clip and the call returns;
// they do not check what the drawing looks like inside.
class TestHostileRaster : public QObject {
    Q_OBJECT
private slots:
    void strangeCoordinates_data();
    void strangeCoordinates();
    void strangeStrokeStyles_data();
    void strangeStrokeStyles();
    void truncatedPath();
    void strangeImageMatrices_data();
    void strangeImageMatrices();
    void shapeSmallerThanLayer();
    void extremeReduction();
};

void TestHostileRaster::strangeCoordinates_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("flatness");
    QTest::newRow("not a number") << kNan << 20.0f << 0.3f;
    QTest::newRow("infinite") << kInf << -kInf << 0.3f;
    // Both values are finite, but their difference, 6e38, overflows a float to infinity, so
    // checking the inputs alone is not enough.
    QTest::newRow("huge") << 3e38f << -3e38f << 0.3f;
    // The coordinates are ordinary in the flatness rows, but 10 and 30 lie outside the scissor of
    // 12..28 and inside the mask, so lost clipping would show up in the count.
    QTest::newRow("flatness not a number") << 10.0f << 30.0f << kNan;
    QTest::newRow("negative flatness") << 10.0f << 30.0f << -1.0f;
}

void TestHostileRaster::strangeCoordinates()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, flatness);
    path* p = zigzag(a, b);
    // The same path goes through the fill, the solid round stroke, the dashed stroke and last a
    // matrix with a NaN in it. The style is built up between the calls, so their order matters.
    QCOMPARE(drawOutsideScissor(p, nullptr, matrix_identity, flatness), 0);
    StrokeStyle st;
    st.line_width = 3;
    st.start_cap = st.end_cap = st.dash_cap = STROKE_CAP_ROUND;
    st.line_join = STROKE_JOIN_ROUND;
    QCOMPARE(drawOutsideScissor(p, &st, matrix_identity, flatness), 0);
    st.dash_count = 2;
    st.dashes[0] = 2;
    st.dashes[1] = 1;
    QCOMPARE(drawOutsideScissor(p, &st, matrix_identity, flatness), 0);
    QCOMPARE(drawOutsideScissor(p, &st, matrix{kNan, 0, 0, 1, 0, 0}, flatness), 0);
    path_release(p);
}

void TestHostileRaster::strangeStrokeStyles_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("miter");
    QTest::addColumn<int>("dashCount");
    QTest::addColumn<float>("phase");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("join");
    // Each row spoils one property and leaves the others ordinary, so a failure points at the
    // field that caused it.
    QTest::newRow("width not a number") << kNan << 10.0f << 0 << 0.0f << 1 << 1;
    QTest::newRow("negative width") << -4.0f << 10.0f << 0 << 0.0f << 1 << 1;
    QTest::newRow("infinite width") << kInf << 10.0f << 0 << 0.0f << 2 << 0;
    // Round caps and joins are approximated by short lines, and a count that grows with the radius
    // must stay bounded at this width.
    QTest::newRow("huge width, round") << 1e30f << 10.0f << 0 << 0.0f << 1 << 1;
    QTest::newRow("miter limit not a number") << 3.0f << kNan << 0 << 0.0f << 0 << 0;
    QTest::newRow("unknown cap and join") << 3.0f << 10.0f << 0 << 0.0f << -7 << 99;
    QTest::newRow("dash count past 32") << 3.0f << 10.0f << 1000 << 0.0f << 0 << 0;
    QTest::newRow("negative dash count") << 3.0f << 10.0f << -5 << 0.0f << 0 << 0;
    QTest::newRow("phase not a number") << 3.0f << 10.0f << 2 << kNan << 1 << 1;
    QTest::newRow("infinite phase") << 3.0f << 10.0f << 2 << kInf << 1 << 1;
    // The pattern in use is 1 + 2 = 3 long. Stepping a phase of -3e38 by 3 would not change it,
    // since neighbouring floats there are about 2e31 apart, so such a loop would not end.
    QTest::newRow("huge negative phase") << 3.0f << 10.0f << 2 << -3e38f << 1 << 1;
}

void TestHostileRaster::strangeStrokeStyles()
{
    QFETCH(float, width);
    QFETCH(float, miter);
    QFETCH(int, dashCount);
    QFETCH(float, phase);
    QFETCH(int, cap);
    QFETCH(int, join);
    StrokeStyle st;
    st.line_width = width;
    st.miter_limit = miter;
    st.start_cap = st.end_cap = st.dash_cap = cap;
    st.line_join = join;
    st.dash_count = dashCount;
    st.dash_phase = phase;
    // Fills the whole array with 1, 2, 3 repeating, so every entry is a valid length. A count of
    // 1000 still claims more entries than STROKE_MAX_DASHES provides.
    for (int i = 0; i < STROKE_MAX_DASHES; ++i)
        st.dashes[i] = 1.0f + i % 3;
    path* p = zigzag(14, 26);
    QCOMPARE(drawOutsideScissor(p, &st, matrix_identity, 0.3f), 0);
    path_release(p);
}

void TestHostileRaster::truncatedPath()
{
    path* p = zigzag(14, 26);
    // Cut the path inside the curve's coordinates, then spoil an opcode.
    p->len = 9;
    QCOMPARE(drawOutsideScissor(p, nullptr, matrix_identity, 0.3f), 0);
    StrokeStyle st;
    st.line_width = 2;
    QCOMPARE(drawOutsideScissor(p, &st, matrix_identity, 0.3f), 0);
    // A length of 6 ends right after the first line, and item 3 is that line's opcode, so the
    // unknown opcode is met inside the valid length.
    p->len = 6;
    p->items[3].op = 77;
    QCOMPARE(drawOutsideScissor(p, nullptr, matrix_identity, 0.3f), 0);
    QCOMPARE(drawOutsideScissor(p, &st, matrix_identity, 0.3f), 0);
    path_release(p);
}

void TestHostileRaster::strangeImageMatrices_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("d");
    QTest::addColumn<float>("e");
    QTest::newRow("infinite scale") << kInf << -8.0f << 0.0f;
    QTest::newRow("not a number") << kNan << kNan << 0.0f;
    QTest::newRow("huge offset") << 8.0f << -8.0f << 3e38f;
    QTest::newRow("huge scale") << 1e30f << -1e30f << 0.0f;
    // The image shrinks to almost a point at (4, 8), inside the clip, so it cannot be dismissed as
    // lying outside.
    QTest::newRow("tiny scale") << 1e-20f << -1e-20f << 4.0f;
}

void TestHostileRaster::strangeImageMatrices()
{
    QFETCH(float, a);
    QFETCH(float, d);
    QFETCH(float, e);
    pixmap* image = pixmap_create(colorspace_device_gray, 3, 3);
    pixmap_fill(image, 200);
    pixmap* dst = pixmap_create(colorspace_device_gray, 16, 16);
    pixmap_clear(dst);
    pixmap* shape = pixmap_create(nullptr, 16, 16);
    pixmap_clear(shape);
    // Painting must report success even when the matrix leaves nothing sensible to draw. Gray
    // pixels take two bytes, gray then alpha, so the loop below reads the alpha and expects it
    // still cleared outside 2..14.
    QVERIFY(image_paint(dst, bbox{2, 2, 14, 14}, shape, image, matrix{a, 0, 0, d, e, 8}, 255));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (x < 2 || x >= 14 || y < 2 || y >= 14)
                QCOMPARE(int(dst->samples[(y * 16 + x) * 2 + 1]), 0);
    // An image with no columns has no sample to read, even under an ordinary matrix, and must also
    // count as success.
    pixmap* empty = pixmap_create(colorspace_device_gray, 0, 5);
    QVERIFY(image_paint(dst, bbox{2, 2, 14, 14}, nullptr, empty, matrix{8, 0, 0, -8, 0, 8}, 255));
    pixmap_release(empty);
    pixmap_release(shape);
    pixmap_release(dst);
    pixmap_release(image);
}

void TestHostileRaster::shapeSmallerThanLayer()
{
    pixmap* dst = pixmap_create(colorspace_device_rgb, 8, 8);
    pixmap_fill(dst, 10);
    pixmap* src = pixmap_create(colorspace_device_rgb, 8, 8);
    pixmap_fill(src, 200);
    // The shape covers pixels 6 and 7 on each axis and holds four bytes. Layer pixel (7, 7) must
    // read its sample 1*2 + 1 = 3; indexing it with layer coordinates would run past the block.
    pixmap* shape = pixmap_create(nullptr, 2, 2);
    shape->x = 6;
    shape->y = 6;
    for (int i = 0; i < 4; ++i)
        shape->samples[i] = 255;
    QVERIFY(blend_pixmap(dst, src, 200, BLEND_SCREEN, 0, shape));
    QCOMPARE(int(dst->samples[0]), 10); // outside the shape: untouched
    // Screen blending lightens, so a value above 10 in the last pixel shows that the blend did
    // happen under the shape.
    QVERIFY(dst->samples[(7 * 8 + 7) * 4] > 10);
    pixmap_release(shape);
    pixmap_release(src);
    pixmap_release(dst);
}

void TestHostileRaster::extremeReduction()
{
    pixmap* src = pixmap_create(colorspace_device_gray, 100000, 1);
    pixmap_fill(src, 90);
    // The target runs from 0.25 to 0.251, within a single pixel, so the result is one pixel wide
    // although 100000 source pixels feed it. Full coverage would be 255 and a thousandth of that
    // is about 0.26; the limit of 5 leaves room for rounding.
    pixmap* out = pixmap_scale(src, 0.25f, 0, 1e-3f, 1);
    QVERIFY(out);
    QCOMPARE(out->w, 1);
    QVERIFY(out->samples[1] < 5); // a thousandth of a pixel covers almost nothing
    pixmap_release(out);
    pixmap_release(src);
}

// The test class is defined in a source file, so the moc output for its slots has to be included
// after it.
QTEST_APPLESS_MAIN(TestHostileRaster)
#include "tst_hostile_raster.moc"
