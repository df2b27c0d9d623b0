// Paths, text spans and shading records: building, growth, bounds, copies.
#include "font.h"
#include "input_bounds.h"
#include "memory.h"
#include "path.h"
#include "shading.h"
#include "text_span.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>

Q_DECLARE_METATYPE(matrix)

namespace {

QList<float> cells(const path* p)
{
    QList<float> out;
    for (int i = 0; i < p->len; ++i)
        out << p->items[i].v;
    return out;
}

float op_at(const path* p, int i)
{
    return float(p->items[i].op);
}

bool near(rect r, float x0, float y0, float x1, float y1)
{
    const float e = 1e-3f;
    return qAbs(r.x0 - x0) < e && qAbs(r.y0 - y0) < e && qAbs(r.x1 - x1) < e && qAbs(r.y1 - y1) < e;
}

QByteArray show(rect r)
{
    return QByteArray::number(r.x0) + " " + QByteArray::number(r.y0) + " " + QByteArray::number(r.x1) + " " +
           QByteArray::number(r.y1);
}

} // namespace

class TestPath : public QObject {
    Q_OBJECT
private slots:
    void emptyPathDropsSegments();
    void growthByThirtySixCells();
    void largePathGrowthSteps();
    void shortCurveForms();
    void bounds();
    void transformInPlace();
    void spanGrowthAndClone();
    void spanBoundsWithoutFontBox_data();
    void spanBoundsWithoutFontBox();
    void spanBoundsWithFontBox();
    void shadingBounds();
};

void TestPath::emptyPathDropsSegments()
{
    path* p = path_create();
    path_line_to(p, 1, 2);
    path_curve_to(p, 1, 2, 3, 4, 5, 6);
    path_curve_to_start_control(p, 3, 4, 5, 6);
    path_curve_to_end_control(p, 1, 2, 5, 6);
    path_close(p);
    QCOMPARE(p->len, 0);
    QCOMPARE(p->cap, 0);
    QVERIFY(!p->items);

    path_move_to(p, 1, 2);
    path_move_to(p, 3, 4);
    QCOMPARE(p->len, 6);
    QCOMPARE(p->items[0].op, int(PATH_MOVE));
    QCOMPARE(p->items[3].op, int(PATH_MOVE));
    QCOMPARE(p->items[4].v, 3.0f);

    path_close(p);
    path_close(p);
    QCOMPARE(p->len, 8);
    QCOMPARE(p->items[7].op, int(PATH_CLOSE));
    path_release(p);
    path_release(nullptr);
}

void TestPath::growthByThirtySixCells()
{
    // The array grows only when the new cells would not fit: twelve moves
    // fill 36 cells exactly, the thirteenth needs a second step (twice the
    // cells, which is 36 more the first time).
    path* p = path_create();
    path_move_to(p, 0, 0);
    QCOMPARE(p->cap, 36);
    for (int i = 1; i < 12; ++i)
        path_move_to(p, float(i), 0);
    QCOMPARE(p->len, 36);
    QCOMPARE(p->cap, 36);
    path_move_to(p, 12, 0);
    QCOMPARE(p->len, 39);
    QCOMPARE(p->cap, 72);
    // Earlier cells survive the move to the larger array.
    QCOMPARE(p->items[33].op, int(PATH_MOVE));
    QCOMPARE(p->items[34].v, 11.0f);

    // A curve (7 cells) on 33 cells in use fits 36 only after growth too.
    path* q = path_create();
    for (int i = 0; i < 11; ++i)
        path_move_to(q, 0, 0);
    path_curve_to(q, 1, 2, 3, 4, 5, 6);
    QCOMPARE(q->len, 40);
    QCOMPARE(q->cap, 72);
    path_release(q);

    // Later steps double: a long path is copied a few dozen times, not once
    // every 36 cells.
    for (int i = 13; i < 25; ++i)
        path_move_to(p, float(i), 0);
    QCOMPARE(p->len, 75);
    QCOMPARE(p->cap, 144);
    path_release(p);
}

void TestPath::largePathGrowthSteps()
{
    // A path of millions of segments is copied at every growth step (under
    // the address sanitizer realloc always copies): doubling up to
    // PATH_LARGE_CELLS, eightfold past it, cut to the bound. Filled to the
    // bound it takes 18 steps that copy 11.8 Mi cells, where doubling all
    // the way took 21 that copied 37.7 Mi.
    path* p = path_create();
    int steps = 0;
    std::int32_t cap = 0;
    while (p->len + 3 <= bounds::kMaxPathCells) {
        path_move_to(p, 1, 2);
        if (p->cap == cap)
            continue;
        ++steps;
        if (cap >= PATH_LARGE_CELLS)
            QCOMPARE(p->cap, std::int32_t(qMin<std::int64_t>(std::int64_t(cap) * 8, bounds::kMaxPathCells)));
        else if (cap > 0)
            QCOMPARE(p->cap, cap * 2);
        cap = p->cap;
    }
    QCOMPARE(steps, 18);
    QCOMPARE(p->cap, std::int32_t(bounds::kMaxPathCells));
    // The cells written before the last step survive it.
    QCOMPARE(p->items[p->len - 3].op, int(PATH_MOVE));
    QCOMPARE(p->items[p->len - 1].v, 2.0f);
    path_release(p);
}

void TestPath::shortCurveForms()
{
    path* p = path_create();
    path_move_to(p, 1, 2);
    path_curve_to_start_control(p, 3, 4, 5, 6);
    QCOMPARE(cells(p).mid(4), (QList<float>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(op_at(p, 3), float(PATH_CURVE));

    // After a close the current point is the start of the closed subpath.
    path* q = path_create();
    path_move_to(q, 5, 5);
    path_line_to(q, 9, 5);
    path_line_to(q, 9, 9);
    path_close(q);
    path_curve_to_start_control(q, 7, 8, 9, 10);
    QCOMPARE(cells(q).mid(q->len - 6), (QList<float>{5, 5, 7, 8, 9, 10}));

    // "y": the second control point is the end point.
    path_curve_to_end_control(q, 1, 2, 3, 4);
    QCOMPARE(cells(q).mid(q->len - 6), (QList<float>{1, 2, 3, 4, 3, 4}));
    path_release(q);
    path_release(p);
}

void TestPath::bounds()
{
    path* p = path_create();
    QVERIFY(near(path_bounds(p, nullptr, matrix_identity), 0, 0, 0, 0));
    path_move_to(p, 0, 0);
    path_curve_to(p, 10, 10, 20, -10, 30, 0);
    // The control points count, not only the curve.
    rect r = path_bounds(p, nullptr, matrix_identity);
    QVERIFY2(near(r, 0, -10, 30, 10), show(r).constData());

    StrokeStyle stroke;
    stroke.line_width = 4;
    stroke.miter_limit = 10;
    r = path_bounds(p, &stroke, matrix_identity);
    QVERIFY2(near(r, -5, -15, 35, 15), show(r).constData());

    // The stroke widening is not scaled by the matrix.
    r = path_bounds(p, &stroke, matrix_scaling(2, 2));
    QVERIFY2(near(r, -5, -25, 65, 25), show(r).constData());

    path* empty = path_create();
    r = path_bounds(empty, &stroke, matrix_identity);
    QVERIFY2(near(r, -5, -5, 5, 5), show(r).constData());
    path_release(empty);
    path_release(p);
}

void TestPath::transformInPlace()
{
    path* p = path_create();
    path_move_to(p, 1, 0);
    path_line_to(p, 2, 0);
    path_curve_to(p, 3, 0, 4, 0, 5, 0);
    path_close(p);
    path_transform(p, matrix_multiply(matrix_rotation(90), matrix_translation(10, 20)));
    QCOMPARE(cells(p).mid(1, 2), (QList<float>{10, 21}));
    QCOMPARE(cells(p).mid(4, 2), (QList<float>{10, 22}));
    QCOMPARE(cells(p).mid(7, 6), (QList<float>{10, 23, 10, 24, 10, 25}));
    QCOMPARE(p->items[13].op, int(PATH_CLOSE));
    // The "v" form after the transform starts from the transformed point.
    path_curve_to_start_control(p, 0, 0, 0, 0);
    QCOMPARE(cells(p).mid(15, 2), (QList<float>{10, 21}));
    path_release(p);
}

void TestPath::spanGrowthAndClone()
{
    text_span* span = text_span_create(nullptr, matrix_identity, 0);
    QCOMPARE(span->len, 0);
    QVERIFY(!span->items);
    text_span_add_glyph(span, 1, 'A', 0, 0, 500);
    QCOMPARE(span->cap, 64);
    for (int i = 1; i < 64; ++i)
        text_span_add_glyph(span, i, 'a', float(i), 0, 500);
    QCOMPARE(span->cap, 64);
    text_span_add_glyph(span, 64, 'b', 64, 0, 500);
    QCOMPARE(span->len, 65);
    QCOMPARE(span->cap, 128);

    text_span* copy = text_span_clone(span);
    QCOMPARE(copy->len, 65);
    QCOMPARE(copy->cap, 65);
    QVERIFY(copy->items != span->items);
    QCOMPARE(copy->items[64].glyph_id, 64);
    QCOMPARE(copy->items[64].unicode, int('b'));
    QCOMPARE(copy->items[0].advance, 500.0f);
    text_span_release(span);
    QCOMPARE(copy->items[10].x, 10.0f);
    text_span_release(copy);
}

void TestPath::spanBoundsWithoutFontBox_data()
{
    QTest::addColumn<matrix>("ctm");
    QTest::newRow("y up") << matrix{1, 0, 0, 1, 0, 0};
    QTest::newRow("y down") << matrix{1, 0, 0, -1, 0, 792};
}

void TestPath::spanBoundsWithoutFontBox()
{
    // No font: a box of all zeros, each side taken as five units.
    QFETCH(matrix, ctm);
    text_span* span = text_span_create(nullptr, matrix_scaling(12, 12), 0);
    QVERIFY(near(text_span_bounds(span, ctm), 0, 0, 0, 0));
    text_span_add_glyph(span, 1, 'A', 100, 200, 500);
    text_span_add_glyph(span, 2, 'B', 110, 200, 500);
    const rect p = rect_transform(ctm, {100, 200, 110, 200});
    const rect r = text_span_bounds(span, ctm);
    QVERIFY2(near(r, p.x0 - 7, p.y0 - 12, p.x1 + 8, p.y1 + 13), show(r).constData());
    text_span_release(span);
}

void TestPath::spanBoundsWithFontBox()
{
    // A font box of -100, -200, 900, 800 thousandths at 10 units per em.
    font f = {};
    f.refs = 1;
    f.bbox = {-100, -200, 900, 800};
    text_span* span = text_span_create(&f, matrix_scaling(10, 10), 0);
    QCOMPARE(f.refs, 2);
    text_span_add_glyph(span, 1, 'A', 50, 60, 500);

    // y up: F = -1, -2, 9, 8, so y0 = 60 - 2 - 8 - 2 and y1 = 60 + 8 + 2 + 3.
    rect r = text_span_bounds(span, matrix_identity);
    QVERIFY2(near(r, 50 - 1 - 2, 48, 50 + 9 + 3, 73), show(r).constData());

    // y down: F = -1, -8, 9, 2; y0 = P.y0 + 2 F.y0 - 2, y1 = P.y1 + 2 F.y1 + 3.
    const matrix flip = {1, 0, 0, -1, 0, 100};
    r = text_span_bounds(span, flip);
    QVERIFY2(near(r, 47, 40 - 16 - 2, 62, 40 + 4 + 3), show(r).constData());

    text_span* copy = text_span_clone(span);
    QCOMPARE(f.refs, 3);
    text_span_release(span);
    text_span_release(copy);
    QCOMPARE(f.refs, 1);
}

void TestPath::shadingBounds()
{
    shading* s = static_cast<shading*>(mem_alloc(sizeof(shading)));
    std::memset(s, 0, sizeof *s);
    s->refs = 1;
    s->matrix = matrix_identity;
    s->colorspace = colorspace_create("CalRGB", 3);

    s->kind = SHADING_AXIAL;
    rect r = shading_bounds(s, matrix_rotation(30));
    QVERIFY(rect_is_infinite(r));
    s->kind = SHADING_RADIAL;
    QVERIFY(rect_is_infinite(shading_bounds(s, matrix_identity)));

    s->kind = SHADING_TRIANGLES;
    QVERIFY(near(shading_bounds(s, matrix_identity), 0, 0, 0, 0));

    // Colour vertices: x, y and three components, plus a stray float that
    // makes no vertex.
    const float mesh[] = {1, 2, 0, 0, 0, 5, -3, 1, 1, 1, 4, 8, 0, 1, 0, 99};
    s->mesh = static_cast<float*>(mem_alloc(sizeof mesh));
    std::memcpy(s->mesh, mesh, sizeof mesh);
    s->mesh_len = s->mesh_cap = 16;
    s->matrix = matrix_translation(10, 0);
    r = shading_bounds(s, matrix_scaling(2, 2));
    QVERIFY2(near(r, 22, -6, 30, 16), show(r).constData());

    // With a function each vertex is x, y, t: now 5 vertices are read.
    s->use_function = 1;
    r = shading_bounds(s, matrix_identity);
    QVERIFY2(near(r, 7, 0, 11, 4), show(r).constData());

    colorspace* cs = colorspace_retain(s->colorspace);
    QCOMPARE(shading_retain(s)->refs, 2);
    shading_release(s);
    QCOMPARE(cs->refs, 2);
    shading_release(s);
    QCOMPARE(cs->refs, 1);
    colorspace_release(cs);
    shading_release(nullptr);
}

QTEST_APPLESS_MAIN(TestPath)
#include "tst_path.moc"
