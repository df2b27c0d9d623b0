// Scan conversion: coverage of filled paths under both fill rules, clipping
// and the edge list's growth.

#include "path.h"
#include "pixmap.h"
#include "raster/edge_list.h"

#include <QtTest>

namespace {

// Builds small paths, scan-converts them through an EdgeList and compares coverage bytes, edge
// counts and bounds with values worked out by hand. rectangle appends a closed box to a path, fill
// takes the path through the list into the one-channel pixmap a Mask owns, and at() reads the
// result. The list keeps its state between calls, so it is reset before new edges go in and sorted
// before it is rasterised. Some tests make these calls themselves, to look at the list between
// steps or to paint a colour.
struct Mask {
    pixmap* pix = nullptr;
    explicit Mask(int w, int h)
    {
        pix = pixmap_create(nullptr, w, h);
        // Pixels outside a shape are compared with 0, so the mask has to start at 0.
        pixmap_clear(pix);
    }
    ~Mask() { pixmap_release(pix); }
    // The index has no component factor and no range check: one byte a pixel, x and y inside the
    // pixmap.
    int at(int x, int y) const { return pix->samples[y * pix->w + x]; }
};

// Returns p itself, so a call can wrap path_create() or add a second box to the same path. With x0
// < x1 and y0 < y1 the boxes all turn the same way, and their windings add up.
path* rectangle(path* p, float x0, float y0, float x1, float y1)
{
    path_move_to(p, x0, y0);
    path_line_to(p, x1, y0);
    path_line_to(p, x1, y1);
    path_line_to(p, x0, y1);
    path_close(p);
    return p;
}

// The caller's order for one fill: reset, flatten, sort, bounds, rasterise.
void fill(EdgeList* list, const path* p, bool even_odd, bbox scissor, pixmap* dest, matrix m = matrix_identity)
{
    // Edges from an earlier pass would still count: squareIsFullyCovered has just flattened the
    // same path into this list.
    edge_list_reset(list, scissor);
    path_fill_flatten(list, p, m, 0.3f);
    edge_list_sort(list);
    const bbox area = bbox_intersect(edge_list_bounds(list), scissor);
    // An empty or overflowed list has empty bounds and is skipped here. A failed QVERIFY returns
    // from fill alone, so the calling test still runs its pixel checks.
    if (area.x0 < area.x1 && area.y0 < area.y1)
        QVERIFY(edge_list_rasterize(list, even_odd, area, dest, nullptr));
}

} // namespace

// Qt Test runs the private slots as tests; fillRules_data instead runs before fillRules and
// supplies its rows.
class TestRasterScan : public QObject {
    Q_OBJECT
private slots:
    void squareIsFullyCovered();
    void halfPixelSquare();
    void fillRules_data();
    void fillRules();
    void windingLeftOfClipIsKept();
    void horizontalLinesAddNothing();
    void flattening();
    void edgeArrayGrows();
    void colourThroughCoverage();
    void hugeCoordinatesAreClamped();
    void refusesUnfitDestination();
    void tooManyEdgesDrawNothing();
};

void TestRasterScan::squareIsFullyCovered()
{
    EdgeList* list = edge_list_create();
    path* p = rectangle(path_create(), 10, 10, 20, 20);
    Mask m(100, 100);
    edge_list_reset(list, {0, 0, 100, 100});
    path_fill_flatten(list, p, matrix_identity, 0.3f);
    edge_list_sort(list);
    QVERIFY(edge_list_is_rectangle(list));
    fill(list, p, false, {0, 0, 100, 100}, m.pix);
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Ranges are half open: column 19 is full and column 20 is empty.
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            wrong += m.at(x, y) != (inside ? 255 : 0);
        }
    QCOMPARE(wrong, 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::halfPixelSquare()
{
    EdgeList* list = edge_list_create();
    // A pixel has 17 by 15 sample positions, 255 in all, so the count is the coverage byte. A
    // quarter pixel gives 56 and not 64 because both ends are floored to the grid.
    path* p = rectangle(path_create(), 10, 10, 10.5f, 10.5f);
    Mask m(20, 20);
    fill(list, p, false, {0, 0, 20, 20}, m.pix);
    // floor(10.5 * 17) - 170 = 8 columns by floor(10.5 * 15) - 150 = 7 rows.
    QCOMPARE(m.at(10, 10), 56);
    QCOMPARE(m.at(11, 10), 0);
    QCOMPARE(m.at(10, 11), 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::fillRules_data()
{
    QTest::addColumn<bool>("evenOdd");
    // Both squares cover the overlap, so its winding is 2: non-zero fills it, even-odd leaves it
    // empty.
    QTest::addColumn<int>("overlap");
    QTest::addColumn<int>("single");
    QTest::newRow("non-zero") << false << 255 << 255;
    QTest::newRow("even-odd") << true << 0 << 255;
}

void TestRasterScan::fillRules()
{
    QFETCH(bool, evenOdd);
    EdgeList* list = edge_list_create();
    // Two squares in one path with the same orientation, overlapping in 15..20.
    path* p = rectangle(path_create(), 10, 10, 20, 20);
    rectangle(p, 15, 15, 25, 25);
    Mask m(40, 40);
    fill(list, p, evenOdd, {0, 0, 40, 40}, m.pix);
    QTEST(m.at(17, 17), "overlap");
    QTEST(m.at(12, 12), "single");
    QTEST(m.at(22, 22), "single");
    // Inside the bounds of the whole path but in neither square: x is past the first, y is above
    // the second.
    QCOMPARE(m.at(22, 12), 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::windingLeftOfClipIsKept()
{
    EdgeList* list = edge_list_create();
    // The left half of the rectangle lies left of the clip; its edges are
    // pressed onto the clip's left side and keep their winding.
    path* p = rectangle(path_create(), -30, 5, 10, 15);
    Mask m(20, 20);
    fill(list, p, false, {0, 0, 20, 20}, m.pix);
    // Without the pressed edge the winding would still be 0 here, and nothing would be filled up
    // to x = 10.
    QCOMPARE(m.at(0, 10), 255);
    QCOMPARE(m.at(9, 10), 255);
    QCOMPARE(m.at(10, 10), 0);
    QCOMPARE(m.at(5, 4), 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::horizontalLinesAddNothing()
{
    EdgeList* list = edge_list_create();
    edge_list_reset(list, {0, 0, 50, 50});
    edge_list_add_line(list, 1, 10, 40, 10);
    path* p = path_create();
    path_move_to(p, 5, 20);
    path_line_to(p, 30, 20);
    // The fill closes the open subpath with a line back along y = 20, which is horizontal too and
    // adds no edge either.
    path_fill_flatten(list, p, matrix_identity, 0.3f);
    QCOMPARE(list->len, 0);
    const bbox b = edge_list_bounds(list);
    QVERIFY(b.x0 == 0 && b.y0 == 0 && b.x1 == 0 && b.y1 == 0);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::flattening()
{
    EdgeList* list = edge_list_create();
    // Control points within the flatness of the ends: one line.
    path* flat = path_create();
    path_move_to(flat, 0, 0);
    path_curve_to(flat, 0.1f, 0.2f, 9.9f, 9.8f, 10, 10);
    edge_list_reset(list, {-100, -100, 100, 100});
    path_fill_flatten(list, flat, matrix_identity, 0.3f);
    QCOMPARE(list->len, 2); // the curve and the closing line
    // A curve that never gets flat enough stops after 8 subdivisions.
    path* steep = path_create();
    path_move_to(steep, 0, 0);
    path_curve_to(steep, 10, 90, 20, -90, 30, 0);
    // Drops the two edges of the flat curve, so that the counts below belong to the steep one.
    edge_list_reset(list, {-100, -100, 100, 100});
    path_fill_flatten(list, steep, matrix_identity, 0.0f);
    // Eight halvings give at most 2^8 = 256 pieces, and a closing line would make 257. The lower
    // bound leaves room for horizontal pieces, which add no edge.
    QVERIFY(list->len <= 257);
    QVERIFY(list->len > 200);
    path_release(flat);
    path_release(steep);
    edge_list_release(list);
}

void TestRasterScan::edgeArrayGrows()
{
    EdgeList* list = edge_list_create();
    edge_list_reset(list, {0, 0, 1000, 1000});
    QCOMPARE(list->cap, 512);
    // Vertical lines add one edge each. At the last of these len + 1 is 511, still below the
    // capacity, so nothing grows yet.
    for (int i = 0; i < 511; ++i)
        edge_list_add_line(list, float(i), 0, float(i), 10);
    QCOMPARE(list->len, 511);
    QCOMPARE(list->cap, 512);
    edge_list_add_line(list, 600, 0, 600, 10); // len + 1 reaches cap
    QCOMPARE(list->len, 512);
    QCOMPARE(list->cap, 1024);
    // These 88 edges bring 512 to 600 within the doubled array.
    for (int i = 512; i < 600; ++i)
        edge_list_add_line(list, float(i), 0, float(i), 10);
    QCOMPARE(list->len, 600);
    QCOMPARE(list->cap, 1024);
    edge_list_release(list);
}

void TestRasterScan::colourThroughCoverage()
{
    EdgeList* list = edge_list_create();
    path* p = rectangle(path_create(), 2, 2, 4.5f, 4);
    pixmap* rgb = pixmap_create(colorspace_device_rgb, 8, 8);
    pixmap_fill(rgb, 255);
    const unsigned char red[4] = {255, 0, 0, 255};
    edge_list_reset(list, {0, 0, 8, 8});
    path_fill_flatten(list, p, matrix_identity, 0.3f);
    edge_list_sort(list);
    // The bounds go in unclipped because the path lies wholly inside the 8 by 8 pixmap.
    QVERIFY(edge_list_rasterize(list, false, edge_list_bounds(list), rgb, red));
    const unsigned char* full = rgb->samples + (2 * 8 + 2) * 4;
    QCOMPARE(int(full[0]), 255);
    QCOMPARE(int(full[1]), 0);
    QCOMPARE(int(full[3]), 255);
    const unsigned char* half = rgb->samples + (2 * 8 + 4) * 4; // 8 of 17 columns
    // 8 columns by 15 rows is a coverage of 120, so green falls from 255 to about 135; the range
    // leaves room for rounding.
    QVERIFY(half[1] > 100 && half[1] < 160);
    QCOMPARE(int(half[3]), 255);
    pixmap_release(rgb);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::hugeCoordinatesAreClamped()
{
    EdgeList* list = edge_list_create();
    // These values do not fit an int, and converting such a float is undefined in C++, so they
    // must be clamped first.
    path* p = rectangle(path_create(), -1e30f, -1e30f, 1e30f, 1e30f);
    Mask m(16, 16);
    fill(list, p, false, {0, 0, 16, 16}, m.pix);
    QCOMPARE(m.at(0, 0), 255);
    QCOMPARE(m.at(15, 15), 255);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::refusesUnfitDestination()
{
    EdgeList* list = edge_list_create();
    path* p = rectangle(path_create(), 1, 1, 3, 3);
    pixmap* rgb = pixmap_create(colorspace_device_rgb, 4, 4);
    pixmap_clear(rgb);
    edge_list_reset(list, {0, 0, 4, 4});
    path_fill_flatten(list, p, matrix_identity, 0.3f);
    edge_list_sort(list);
    // Coverage alone can only go into a one-channel mask.
    QVERIFY(!edge_list_rasterize(list, false, {0, 0, 4, 4}, rgb, nullptr));
    // The pixmap was cleared, so a byte written before the refusal would show.
    for (int i = 0; i < 4 * 4 * 4; ++i)
        QCOMPARE(int(rgb->samples[i]), 0);
    pixmap_release(rgb);
    path_release(p);
    edge_list_release(list);
}

void TestRasterScan::tooManyEdgesDrawNothing()
{
    EdgeList* list = edge_list_create();
    edge_list_reset(list, {-1000, -1000, 1000, 1000});
    // Curves that never get flat add 256 edges each: beyond the edge bound.
    path* p = path_create();
    path_move_to(p, 0, 0);
    // At 256 edges a curve this asks for about 2.3 million.
    for (int i = 0; i < 9000; ++i)
        path_curve_to(p, 1, 60, 2, -60, float(i % 60), float(i % 7 + 1));
    path_fill_flatten(list, p, matrix_identity, 0.0f);
    QVERIFY(list->overflowed);
    // The bounds turn empty on overflow, which makes fill skip rasterising: the shape is dropped
    // whole, not drawn in part.
    const bbox b = edge_list_bounds(list);
    QVERIFY(b.x0 == b.x1);
    // The next fill starts afresh.
    path* small = rectangle(path_create(), 1, 1, 2, 2);
    Mask m(4, 4);
    // Reuses the overflowed list. If reset kept the flag, the bounds would stay empty and pixel
    // (1, 1) would remain 0.
    fill(list, small, false, {0, 0, 4, 4}, m.pix);
    QCOMPARE(m.at(1, 1), 255);
    path_release(small);
    path_release(p);
    edge_list_release(list);
}

QTEST_APPLESS_MAIN(TestRasterScan)
#include "tst_raster_scan.moc"
