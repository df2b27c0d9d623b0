/*
 * Checks the matrix, rect and bbox functions against worked values. Qt Test runs each _data
 * function first to build a table, then calls the test of the same name once per row, which
 * fetches its columns by name; the other tests hold their values inline. Results that must match
 * exactly go through same(), with show() supplying the text for a failure, while points that pass
 * through rounded arithmetic are allowed an error of 1e-4.
 */
#include "geometry.h"

#include <QtTest>

// Test tables store their cells as Qt meta types, so these declarations must come before the first
// addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(matrix)
Q_DECLARE_METATYPE(rect)
Q_DECLARE_METATYPE(bbox)

namespace {

// Compares with == and no tolerance: 0 and -0 count as equal, and a NaN in either matrix makes the
// result false.
bool same(matrix x, matrix y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f;
}

bool same(bbox x, bbox y)
{
    return x.x0 == y.x0 && x.y0 == y.y0 && x.x1 == y.x1 && x.y1 == y.y1;
}

QByteArray show(matrix m)
{
    return QByteArray::number(m.a) + " " + QByteArray::number(m.b) + " " + QByteArray::number(m.c) + " " +
           QByteArray::number(m.d) + " " + QByteArray::number(m.e) + " " + QByteArray::number(m.f);
}

QByteArray show(bbox b)
{
    return QByteArray::number(b.x0) + " " + QByteArray::number(b.y0) + " " + QByteArray::number(b.x1) + " " +
           QByteArray::number(b.y1);
}

} // namespace

class TestGeometry : public QObject {
    Q_OBJECT
private slots:
    void rotation_data();
    void rotation();
    void multiplyAppliesFirstThenSecond();
    void inverseUndoes();
    void axisAligned();
    void roundOut_data();
    void roundOut();
    void transformRect();
    void intersect_data();
    void intersect();
};

// Angles outside one turn must fold back: 630 is 360 + 270, and -90 equals 270. With no tolerance
// in same(), quarter turns must give true zeros, where a plain float cosine of 90 degrees leaves
// about -4e-8.
void TestGeometry::rotation_data()
{
    QTest::addColumn<float>("degrees");
    QTest::addColumn<matrix>("expected");
    QTest::newRow("0") << 0.0f << matrix{1, 0, 0, 1, 0, 0};
    QTest::newRow("90") << 90.0f << matrix{0, 1, -1, 0, 0, 0};
    QTest::newRow("180") << 180.0f << matrix{-1, 0, -0.0f, -1, 0, 0};
    QTest::newRow("270") << 270.0f << matrix{0, -1, 1, 0, 0, 0};
    QTest::newRow("-90") << -90.0f << matrix{0, -1, 1, 0, 0, 0};
    QTest::newRow("630") << 630.0f << matrix{0, -1, 1, 0, 0, 0};
    QTest::newRow("360") << 360.0f << matrix{1, 0, 0, 1, 0, 0};
    QTest::newRow("-720") << -720.0f << matrix{1, 0, 0, 1, 0, 0};
}

void TestGeometry::rotation()
{
    QFETCH(float, degrees);
    QFETCH(matrix, expected);
    const matrix m = matrix_rotation(degrees);
    QVERIFY2(same(m, expected), show(m).constData());
}

void TestGeometry::multiplyAppliesFirstThenSecond()
{
    const matrix one = {2, 0.5f, -1, 3, 10, -4};
    const matrix two = matrix_multiply(matrix_rotation(30), matrix_translation(7, 9));
    // one takes p to (2*3 + 1*2 + 10, 0.5*3 - 3*2 - 4) = (18, -8.5), which two then turns and
    // shifts. Swapping the arguments of the product would give a different point.
    const point p = {3, -2};
    const point via_product = point_transform(matrix_multiply(one, two), p);
    const point step_by_step = point_transform(two, point_transform(one, p));
    QVERIFY(qAbs(via_product.x - step_by_step.x) < 1e-4f);
    QVERIFY(qAbs(via_product.y - step_by_step.y) < 1e-4f);
    QVERIFY(same(matrix_multiply(one, matrix_identity), one));
}

void TestGeometry::inverseUndoes()
{
    // The determinant is 2*3 - 1*(-1) = 7, so an inverse exists. p goes to (14, 19) and must come
    // back as (5, 6); the expansion is the square root of the 7.
    const matrix m = {2, 1, -1, 3, 10, -4};
    const point p = {5, 6};
    const point back = point_transform(matrix_inverse(m), point_transform(m, p));
    QVERIFY(qAbs(back.x - p.x) < 1e-4f);
    QVERIFY(qAbs(back.y - p.y) < 1e-4f);
    QCOMPARE(matrix_expansion(m), std::sqrt(7.0f));
}

void TestGeometry::axisAligned()
{
    QVERIFY(matrix_is_axis_aligned(matrix_scaling(3, -2)));
    QVERIFY(matrix_is_axis_aligned(matrix_rotation(90)));
    QVERIFY(matrix_is_axis_aligned(matrix_rotation(270)));
    QVERIFY(!matrix_is_axis_aligned(matrix_rotation(45)));
}

void TestGeometry::roundOut_data()
{
    QTest::addColumn<rect>("in");
    QTest::addColumn<bbox>("expected");
    // An edge a hair past an integer snaps to it instead of claiming another pixel: 10.0008 gives
    // 10, not 11. In the last row but one, 0.002 exceeds that slack and grows to 1.
    QTest::newRow("slack on both sides") << rect{0.3f, 0.2f, 9.9995f, 10.0008f} << bbox{0, 0, 10, 10};
    QTest::newRow("sliver stays empty") << rect{2.9995f, 0, 3.0008f, 1} << bbox{3, 0, 3, 1};
    QTest::newRow("infinite stays infinite") << rect_infinite << bbox_infinite;
    QTest::newRow("empty stays empty") << rect_empty << bbox_empty;
    QTest::newRow("negative") << rect{-1.5f, -2.0005f, -0.5f, 0.002f} << bbox{-2, -2, 0, 1};
    // 2147483520 is 2^31 - 128, the largest float below 2^31. INT32_MAX has no exact float and
    // would round up to 2^31, which an int cannot hold.
    QTest::newRow("beyond int range is clamped") << rect{-1e20f, 0, 1e20f, 1} << bbox{INT32_MIN, 0, 2147483520, 1};
}

void TestGeometry::roundOut()
{
    QFETCH(rect, in);
    QFETCH(bbox, expected);
    const bbox b = rect_round_out(in);
    QVERIFY2(same(b, expected), show(b).constData());
}

void TestGeometry::transformRect()
{
    const matrix m = {0, 2, -3, 0, 7, 8};
    // The infinite rect is marked by x0 > x1, so it must pass through untransformed; sorting its
    // corners would turn it into a small finite box.
    const rect inf = rect_transform(m, rect_infinite);
    QCOMPARE(inf.x0, 1.0f);
    QCOMPARE(inf.x1, -1.0f);
    const rect e = rect_transform(m, rect_empty);
    QCOMPARE(e.x0, 7.0f);
    QCOMPARE(e.y0, 8.0f);
    QCOMPARE(e.x1, 7.0f);
    QCOMPARE(e.y1, 8.0f);
    // A quarter turn swaps the extents: x from -3*y, y from 2*x.
    const rect r = rect_transform(m, {1, 1, 2, 3});
    // The factor -3 reverses the order, so the smallest x comes from the largest y: 7 - 3*3 = -2.
    QCOMPARE(r.x0, 7.0f - 9);
    QCOMPARE(r.x1, 7.0f - 3);
    QCOMPARE(r.y0, 8.0f + 2);
    QCOMPARE(r.y1, 8.0f + 4);
}

void TestGeometry::intersect_data()
{
    QTest::addColumn<bbox>("a");
    QTest::addColumn<bbox>("b");
    QTest::addColumn<bbox>("expected");
    const bbox b = {2, 3, 10, 12};
    QTest::newRow("infinite with box") << bbox_infinite << b << b;
    QTest::newRow("box with infinite") << b << bbox_infinite << b;
    QTest::newRow("infinite with empty") << bbox_infinite << bbox{5, 5, 5, 9} << bbox{5, 5, 5, 9};
    // An empty box against a finite one collapses to bbox_empty, yet the row above keeps its
    // coordinates when the other side is infinite. Boxes that merely touch keep their zero-width
    // strip, {4, 0, 4, 4}.
    QTest::newRow("empty with box") << bbox{5, 5, 5, 9} << b << bbox_empty;
    QTest::newRow("overlap") << b << bbox{8, 0, 20, 5} << bbox{8, 3, 10, 5};
    QTest::newRow("touching") << bbox{0, 0, 4, 4} << bbox{4, 0, 8, 4} << bbox{4, 0, 4, 4};
    QTest::newRow("disjoint") << bbox{0, 0, 4, 4} << bbox{5, 0, 8, 4} << bbox_empty;
    QTest::newRow("disjoint in y") << bbox{0, 0, 4, 4} << bbox{0, 6, 4, 8} << bbox_empty;
}

void TestGeometry::intersect()
{
    QFETCH(bbox, a);
    QFETCH(bbox, b);
    QFETCH(bbox, expected);
    const bbox r = bbox_intersect(a, b);
    QVERIFY2(same(r, expected), show(r).constData());
}

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
