// Stroking and dashing: caps, joins, dots, dash patterns and their bounds,
// and reference images of strokes, joins and dashes compared exactly.

#include "path.h"
#include "pixmap.h"
#include "graphics_log.h"
#include "raster/edge_list.h"
#include "raster/stroke.h"
#include "stroke_style.h"
#include "raster_test_pixmaps.h"

#include <QtTest>

#include <cmath>

namespace {

StrokeStyle style(int cap, int join, float width, float miter = 10)
{
    StrokeStyle s;
    s.start_cap = s.dash_cap = s.end_cap = cap;
    s.line_join = join;
    s.line_width = width;
    s.miter_limit = miter;
    return s;
}

// Strokes as the device does: dashed form when there are dashes, sorted,
// filled with the non-zero rule. Returns the number of edges added.
int stroke(EdgeList* list, const path* p, const StrokeStyle& st, pixmap* dest, matrix m, float flatness = 0.3f)
{
    const bbox scissor = pixmap_int_bounds(dest);
    edge_list_reset(list, scissor);
    if (st.dash_count >= 1)
        path_stroke_dashed(list, p, &st, m, flatness, st.line_width);
    else
        path_stroke_flatten(list, p, &st, m, flatness, st.line_width);
    const int edges = list->len;
    edge_list_sort(list);
    const bbox area = bbox_intersect(edge_list_bounds(list), scissor);
    if (area.x0 < area.x1 && area.y0 < area.y1)
        edge_list_rasterize(list, false, area, dest, nullptr);
    return edges;
}

path* line(float x0, float y0, float x1, float y1)
{
    path* p = path_create();
    path_move_to(p, x0, y0);
    path_line_to(p, x1, y1);
    return p;
}

// One character per pixel of a row: '#' full, '.' empty, '+' partial.
QByteArray row(const Mask& m, int y, int x0, int x1)
{
    QByteArray out;
    for (int x = x0; x < x1; ++x) {
        const int v = m.at(x, y);
        out += v == 255 ? '#' : v == 0 ? '.' : '+';
    }
    return out;
}

QByteArray toPgm(const pixmap* p)
{
    QByteArray out = "P5\n" + QByteArray::number(p->w) + " " + QByteArray::number(p->h) + "\n255\n";
    out.append(reinterpret_cast<const char*>(p->samples), p->w * p->h);
    return out;
}

} // namespace

class TestRasterStroke : public QObject {
    Q_OBJECT
private slots:
    void caps_data();
    void caps();
    void triangleCapPoints();
    void miterLimit_data();
    void miterLimit();
    void closedSquareHasNoCaps();
    void straightOnJoinAddsNothing();
    void dots_data();
    void dots();
    void dashes_data();
    void dashes();
    void malformedDashesStrokeSolid_data();
    void malformedDashesStrokeSolid();
    void hugePhaseIsReduced();
    void roundPiecesAreBounded();
    void dashStepsAreBounded();
    void curveAfterCloseStartsAtSubpathStart();
    void references_data();
    void references();
};

void TestRasterStroke::caps_data()
{
    QTest::addColumn<int>("cap");
    QTest::addColumn<QByteArray>("pixels");
    // Line 0..10 at y = 0, width 2, drawn at x + 5: pixels 3..17 of row 5.
    QTest::newRow("butt") << int(STROKE_CAP_BUTT) << QByteArray("..##########...");
    QTest::newRow("square") << int(STROKE_CAP_SQUARE) << QByteArray(".############..");
}

void TestRasterStroke::caps()
{
    QFETCH(int, cap);
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    Mask m(20, 10);
    stroke(list, p, style(cap, STROKE_JOIN_MITER, 2), m.pix, matrix_translation(5, 5));
    QTEST(row(m, 4, 3, 18), "pixels");
    QTEST(row(m, 5, 3, 18), "pixels");
    QCOMPARE(row(m, 3, 3, 18), QByteArray("..............."));
    QCOMPARE(row(m, 6, 3, 18), QByteArray("..............."));
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::triangleCapPoints()
{
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    Mask m(20, 10);
    stroke(list, p, style(STROKE_CAP_TRIANGLE, STROKE_JOIN_MITER, 2), m.pix, matrix_translation(5, 5));
    // The tips reach (-1, 0) and (11, 0): half of each tip pixel is covered.
    QCOMPARE(row(m, 4, 3, 18), QByteArray(".+##########+.."));
    QCOMPARE(row(m, 5, 3, 18), QByteArray(".+##########+.."));
    // (Sub-samples sit at whole grid positions, so halves land near 128.)
    for (int x : {4, 15})
        for (int y : {4, 5})
            QVERIFY2(std::abs(m.at(x, y) - 128) <= 20, qPrintable(QString::number(m.at(x, y))));
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::miterLimit_data()
{
    QTest::addColumn<float>("limit");
    QTest::addColumn<bool>("sharp");
    QTest::newRow("miter limit 10: sharp corner") << 10.0f << true;
    QTest::newRow("miter limit 1: bevel") << 1.0f << false;
}

void TestRasterStroke::miterLimit()
{
    QFETCH(float, limit);
    QFETCH(bool, sharp);
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    path_line_to(p, 10, 10);
    Mask m(24, 24);
    stroke(list, p, style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, 2, limit), m.pix, matrix_translation(5, 5));
    // The outer corner of the turn is the pixel 10..11 x -1..0, at (15, 4).
    if (sharp)
        QCOMPARE(m.at(15, 4), 255);
    else
        QVERIFY(std::abs(m.at(15, 4) - 128) <= 20);
    QCOMPARE(m.at(14, 4), 255);
    QCOMPARE(m.at(15, 5), 255);
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::closedSquareHasNoCaps()
{
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    path_line_to(p, 10, 10);
    path_line_to(p, 0, 10);
    path_close(p);
    Mask m(24, 24);
    // Square caps would reach one unit past the start; joins only do not.
    stroke(list, p, style(STROKE_CAP_SQUARE, STROKE_JOIN_MITER, 2), m.pix, matrix_translation(5, 5));
    QCOMPARE(m.at(4, 4), 255); // mitred corners at all four
    QCOMPARE(m.at(15, 15), 255);
    QCOMPARE(m.at(4, 15), 255);
    QCOMPARE(m.at(3, 5), 0);
    QCOMPARE(m.at(5, 3), 0);
    QCOMPARE(m.at(10, 10), 0); // the inside stays empty
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::straightOnJoinAddsNothing()
{
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 5, 0);
    path_line_to(p, 10, 0);
    Mask m(20, 10);
    // Horizontal sides add no edges and the bevel between collinear
    // segments has zero length: only the two butt caps remain.
    const int edges = stroke(list, p, style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, 2), m.pix, matrix_translation(5, 5));
    QCOMPARE(edges, 2);
    QCOMPARE(row(m, 4, 3, 18), QByteArray("..##########..."));
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::dots_data()
{
    QTest::addColumn<int>("cap");
    QTest::addColumn<bool>("dashed");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("butt, solid") << int(STROKE_CAP_BUTT) << false << false;
    QTest::newRow("round, solid") << int(STROKE_CAP_ROUND) << false << true;
    QTest::newRow("butt, dashed") << int(STROKE_CAP_BUTT) << true << true;
}

void TestRasterStroke::dots()
{
    QFETCH(int, cap);
    QFETCH(bool, dashed);
    QFETCH(bool, drawn);
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 0, 0);
    StrokeStyle st = style(cap, STROKE_JOIN_MITER, 6);
    if (dashed) {
        st.dash_count = 2;
        st.dashes[0] = 5;
        st.dashes[1] = 2;
    }
    Mask m(20, 20);
    stroke(list, p, st, m.pix, matrix_translation(10, 10));
    QCOMPARE(m.at(10, 10) == 255, drawn);
    QCOMPARE(m.at(8, 11) == 255, drawn);
    QCOMPARE(m.at(6, 6), 0); // a circle of radius 3, not a square
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::dashes_data()
{
    QTest::addColumn<float>("phase");
    QTest::addColumn<QByteArray>("pixels");
    // Dashes 3 1 along 0..10, drawn at x + 2: pixels 2..12.
    QTest::newRow("phase 0: 0..3, 4..7, 8..10") << 0.0f << QByteArray("###.###.##");
    QTest::newRow("phase 2: 0..1, 2..5, 6..9") << 2.0f << QByteArray("#.###.###.");
    QTest::newRow("phase 6 is phase 2") << 6.0f << QByteArray("#.###.###.");
    QTest::newRow("phase -2 is phase 2") << -2.0f << QByteArray("#.###.###.");
}

void TestRasterStroke::dashes()
{
    QFETCH(float, phase);
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    StrokeStyle st = style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, 2);
    st.dash_count = 2;
    st.dashes[0] = 3;
    st.dashes[1] = 1;
    st.dash_phase = phase;
    Mask m(16, 8);
    stroke(list, p, st, m.pix, matrix_translation(2, 4));
    QTEST(row(m, 3, 2, 12), "pixels");
    QTEST(row(m, 4, 2, 12), "pixels");
    QCOMPARE(m.at(12, 4), 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::malformedDashesStrokeSolid_data()
{
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("second");
    QTest::addColumn<float>("width");
    QTest::newRow("total 0.005") << 0.004f << 0.001f << 2.0f;
    QTest::newRow("all zero") << 0.0f << 0.0f << 2.0f;
    QTest::newRow("total below half the width") << 0.5f << 0.5f << 4.0f;
    QTest::newRow("negative entry") << 3.0f << -1.0f << 2.0f;
    QTest::newRow("not a number") << 3.0f << float(NAN) << 2.0f;
}

void TestRasterStroke::malformedDashesStrokeSolid()
{
    QFETCH(float, first);
    QFETCH(float, second);
    QFETCH(float, width);
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    StrokeStyle st = style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, width);
    st.dash_count = 2;
    st.dashes[0] = first;
    st.dashes[1] = second;
    Mask m(16, 12);
    stroke(list, p, st, m.pix, matrix_translation(2, 6));
    QCOMPARE(row(m, 5, 2, 12), QByteArray("##########"));
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::hugePhaseIsReduced()
{
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    StrokeStyle st = style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, 2);
    st.dash_count = 2;
    st.dashes[0] = 1;
    st.dashes[1] = 1;
    // Walking the pattern from this phase would take 1.5e9 steps, and in
    // floats 3e9 - 1 is 3e9 again: the walk would never end.
    st.dash_phase = 3e9f;
    Mask m(16, 8);
    stroke(list, p, st, m.pix, matrix_translation(2, 4));
    QCOMPARE(row(m, 4, 2, 12), QByteArray("#.#.#.#.#."));
    // An odd count swaps on and off on its second pass: the period is twice
    // the total, so a phase of one total starts in a gap.
    StrokeStyle odd = style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, 2);
    odd.dash_count = 1;
    odd.dashes[0] = 3;
    odd.dash_phase = 3;
    Mask m2(16, 8);
    stroke(list, p, odd, m2.pix, matrix_translation(2, 4));
    QCOMPARE(row(m2, 4, 2, 12), QByteArray("...###...#"));
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::roundPiecesAreBounded()
{
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 10, 0);
    path_line_to(p, 10, 10);
    Mask m(64, 64);
    // A flatness of zero asks for infinitely many pieces per round shape.
    const int edges = stroke(list, p, style(STROKE_CAP_ROUND, STROKE_JOIN_ROUND, 8), m.pix,
                             matrix_translation(20, 20), 0.0f);
    QVERIFY(edges > 0);
    QVERIFY(edges <= 3 * 512 + 16);
    QCOMPARE(m.at(17, 20), 255); // the round start cap is drawn
    // A huge width with an ordinary flatness is bounded the same way.
    const int wide = stroke(list, p, style(STROKE_CAP_ROUND, STROKE_JOIN_ROUND, 1e7f), m.pix, matrix_identity);
    QVERIFY(wide <= 3 * 512 + 16);
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::dashStepsAreBounded()
{
    EdgeList* list = edge_list_create();
    path* p = line(0, 0, 1e8f, 0);
    StrokeStyle st = style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, 0.01f);
    st.dash_count = 2;
    st.dashes[0] = 0.01f;
    st.dashes[1] = 0.01f;
    Mask m(16, 8);
    // 1e10 dashes: the walk ends at a count bound (dash steps or edges),
    // which names itself in the log, and the stroke is dropped whole.
    static QByteArrayList logged;
    logged.clear();
    graphics_set_log([](const char* line) { logged << QByteArray(line); });
    stroke(list, p, st, m.pix, matrix_translation(0, 4));
    graphics_set_log(nullptr);
    QVERIFY(list->overflowed);
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged[0].contains("too many"), logged[0].constData());
    for (int i = 0; i < 16 * 8; ++i)
        QCOMPARE(int(m.pix->samples[i]), 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::curveAfterCloseStartsAtSubpathStart()
{
    EdgeList* list = edge_list_create();
    path* p = line(2, 2, 4, 2);
    path_close(p);
    // A straight "curve" from the closed subpath's start (2, 2) down to (2, 12).
    path_curve_to(p, 2, 5, 2, 9, 2, 12);
    Mask m(16, 16);
    stroke(list, p, style(STROKE_CAP_BUTT, STROKE_JOIN_BEVEL, 2), m.pix, matrix_identity);
    QCOMPARE(m.at(1, 8), 255);
    QCOMPARE(m.at(2, 8), 255);
    QCOMPARE(m.at(4, 8), 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterStroke::references_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("caps") << "caps";
    QTest::newRow("joins") << "joins";
    QTest::newRow("dashes") << "dashes";
}

void TestRasterStroke::references()
{
    QFETCH(QString, name);
    EdgeList* list = edge_list_create();
    Mask m(96, 64);
    if (name == "caps") {
        // Butt, round, square and triangle caps on width 8, then a thin
        // diagonal one pixel wide.
        const int caps[4] = {STROKE_CAP_BUTT, STROKE_CAP_ROUND, STROKE_CAP_SQUARE, STROKE_CAP_TRIANGLE};
        for (int i = 0; i < 4; ++i) {
            path* p = line(16, 8 + 12.5f * i, 70, 8 + 12.5f * i);
            Mask layer(96, 64);
            stroke(list, p, style(caps[i], STROKE_JOIN_MITER, 8), layer.pix, matrix_identity);
            for (int k = 0; k < 96 * 64; ++k)
                m.pix->samples[k] = std::max(m.pix->samples[k], layer.pix->samples[k]);
            path_release(p);
        }
        path* thin = line(82, 4, 92, 60);
        Mask layer(96, 64);
        stroke(list, thin, style(STROKE_CAP_BUTT, STROKE_JOIN_MITER, 1), layer.pix, matrix_identity);
        for (int k = 0; k < 96 * 64; ++k)
            m.pix->samples[k] = std::max(m.pix->samples[k], layer.pix->samples[k]);
        path_release(thin);
    } else if (name == "joins") {
        // A zigzag with miter, round and bevel joins, one above the other.
        const int joins[3] = {STROKE_JOIN_MITER, STROKE_JOIN_ROUND, STROKE_JOIN_BEVEL};
        for (int i = 0; i < 3; ++i) {
            const float y = 14 + 18.0f * i;
            path* p = line(8, y + 6, 26, y - 6);
            path_line_to(p, 44, y + 6);
            path_line_to(p, 62, y - 6);
            path_line_to(p, 88, y + 2);
            Mask layer(96, 64);
            stroke(list, p, style(STROKE_CAP_BUTT, joins[i], 5, 4), layer.pix, matrix_identity);
            for (int k = 0; k < 96 * 64; ++k)
                m.pix->samples[k] = std::max(m.pix->samples[k], layer.pix->samples[k]);
            path_release(p);
        }
    } else {
        // A dashed circle of four curves with round dash caps, under a
        // non-uniform matrix, and a dashed zigzag with a phase.
        const float k = 0.5523f * 20;
        path* c = path_create();
        path_move_to(c, 20, 0);
        path_curve_to(c, 20, k, k, 20, 0, 20);
        path_curve_to(c, -k, 20, -20, k, -20, 0);
        path_curve_to(c, -20, -k, -k, -20, 0, -20);
        path_curve_to(c, k, -20, 20, -k, 20, 0);
        path_close(c);
        StrokeStyle st = style(STROKE_CAP_ROUND, STROKE_JOIN_ROUND, 3);
        st.dash_count = 2;
        st.dashes[0] = 6;
        st.dashes[1] = 4;
        Mask layer(96, 64);
        stroke(list, c, st, layer.pix, matrix{1.2f, 0, 0.3f, 1.2f, 30, 32});
        for (int i = 0; i < 96 * 64; ++i)
            m.pix->samples[i] = std::max(m.pix->samples[i], layer.pix->samples[i]);
        path_release(c);
        path* z = line(62, 8, 90, 20);
        path_line_to(z, 64, 34);
        path_line_to(z, 90, 56);
        StrokeStyle dz = style(STROKE_CAP_SQUARE, STROKE_JOIN_MITER, 2);
        dz.dash_count = 3;
        dz.dashes[0] = 5;
        dz.dashes[1] = 2;
        dz.dashes[2] = 1;
        dz.dash_phase = 1.5f;
        Mask layer2(96, 64);
        stroke(list, z, dz, layer2.pix, matrix_identity);
        for (int i = 0; i < 96 * 64; ++i)
            m.pix->samples[i] = std::max(m.pix->samples[i], layer2.pix->samples[i]);
        path_release(z);
    }
    const QByteArray actual = toPgm(m.pix);
    const QString file = QStringLiteral(QUILL_TEST_DATA "/raster/stroke-%1.pgm").arg(name);
    if (qEnvironmentVariableIsSet("QUILL_WRITE_REFERENCES")) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    QFile ref(file);
    QVERIFY2(ref.open(QIODevice::ReadOnly), qPrintable(file));
    const QByteArray expected = ref.readAll();
    if (actual != expected) {
        QFile dump(QStringLiteral(QUILL_TEST_TMP "/stroke-%1.pgm").arg(name));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(actual);
    }
    QVERIFY2(actual == expected, "differs from the reference; the result is in the test's scratch folder");
    edge_list_release(list);
}

QTEST_APPLESS_MAIN(TestRasterStroke)
#include "tst_raster_stroke.moc"
