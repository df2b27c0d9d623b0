// The embedded font subsets: outlines to TrueType contours (curves, bitmaps,
// hostile coordinates), the width entries and ToUnicode maps, and whole
// subset files of real faces reloaded with FreeType.
#include "FontSubsetOutline.h"
#include "QFontSubset.h"
#include "input_bounds.h"
#include "TextScenes.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

namespace {

QString describe(const TrueTypeOutline& o)
{
    // Flattening the outline to one text lets a test compare points, flags and order at once, and
    // a mismatch prints both outlines in full, as in "on 0 0, off 100 200, on 200 0".
    QStringList parts;
    for (const auto& p : o.points)
        parts << QStringLiteral("%1 %2 %3").arg(p.onCurve ? "on" : "off").arg(p.x).arg(p.y);
    return parts.join(", ");
}

// A quadratic from the current point, as FreeType would hand it over
// (raised to a cubic).
void quadTo(SubsetPath& p, double x0, double y0, double qx, double qy, double x, double y)
{
    // The cubic equal to a quadratic has its controls two thirds of the way from each end to the
    // quadratic's control: (0,0), (100,200), (200,0) gives about (66.7,133.3) and (133.3,133.3).
    // The start must be passed in and must equal the path's current point, otherwise the cubic is
    // no longer a quadratic in disguise.
    p.cubicTo((x0 + 2 * qx) / 3, (y0 + 2 * qy) / 3, (x + 2 * qx) / 3, (y + 2 * qy) / 3, x, y);
}

// Points along the TrueType contour (implied on-curve points included).
QList<QPointF> sampleContour(const TrueTypeOutline& o, int from, int to)
{
    // Works in two passes: first the implied points are made explicit, then each on-curve point
    // emits the segment that starts at it. Both ends of the index range are included, which
    // matches contourEnds, where the last point's own index is stored.
    QList<QPointF> pts;
    QList<QPair<QPointF, bool>> ring;
    for (int i = from; i <= to; ++i)
        ring.append({QPointF(o.points[size_t(i)].x, o.points[size_t(i)].y), o.points[size_t(i)].onCurve});
    // Expand implied on-curve points between two controls.
    QList<QPair<QPointF, bool>> full;
    // The contour is closed, so the neighbour of the last point is the first one; the modulo also
    // finds an implied point between those two.
    for (int i = 0; i < ring.size(); ++i) {
        full.append(ring[i]);
        const auto& next = ring[(i + 1) % ring.size()];
        // Two controls in a row imply an on-curve point halfway: (100,200) and (300,200) give
        // (200,200). After this pass no two controls are adjacent, which the sampling below relies
        // on.
        if (!ring[i].second && !next.second) full.append({(ring[i].first + next.first) / 2, true});
    }
    for (int i = 0; i < full.size(); ++i) {
        // A control emits nothing itself; its curve is sampled from the on-curve point before it.
        if (!full[i].second) continue;
        const QPointF a = full[i].first;
        const auto& n1 = full[(i + 1) % full.size()];
        // A straight edge contributes just its starting point, because its end is emitted as the
        // start of the next segment.
        if (n1.second) {
            pts << a;
            continue;
        }
        // The element after a control is on the curve by now, so it is the curve's end; the modulo
        // lets the last curve end at the contour's first point.
        const QPointF c = n1.first, b = full[(i + 2) % full.size()].first;
        // t stops at 15/16, since t = 1 is the next segment's first sample and would appear twice.
        for (int k = 0; k < 16; ++k) {
            const double t = k / 16.0;
            pts << (1 - t) * (1 - t) * a + 2 * t * (1 - t) * c + t * t * b;
        }
    }
    return pts;
}

// Fills a path of straight edges into an image of 0 and 255. Elements other than moves are taken
// as lines to their end point, which suits traced bitmaps but would flatten curves. With the
// winding rule a hole stays empty only when its contour runs against the outer one, so the
// comparison with the source pixels also checks contour direction.
QImage fillPath(const SubsetPath& path, int width, int height)
{
    QPainterPath qp;
    qp.setFillRule(Qt::WindingFill);
    for (const SubsetPathElement& e : path.elements) {
        // y up in the path, y down in the image, origin at the top-left.
        const QPointF pt(e.x, -e.y);
        if (e.kind == SubsetPathElement::MoveTo) {
            // Closes the contour before the new one begins; on the still empty path it does
            // nothing.
            qp.closeSubpath();
            qp.moveTo(pt);
        } else {
            qp.lineTo(pt);
        }
    }
    qp.closeSubpath();
    QImage img(width, height, QImage::Format_Grayscale8);
    img.fill(0);
    QPainter p(&img);
    // Without smoothing a pixel is either filled or not, decided at its centre. Traced edges lie
    // on pixel borders, half a pixel from the centres, so the result is unambiguous.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(qp, Qt::white);
    return img;
}

std::uint32_t fileChecksum(const QByteArray& data)
{
    // Adds the file up as big-endian 32-bit words, with unsigned overflow wrapping modulo 2^32 as
    // the TrueType checksum requires. A short last word is padded with zero bytes: a tail of 01 02
    // counts as 0x01020000.
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k)
            w = (w << 8) | (i + k < data.size() ? std::uint8_t(data[i + k]) : 0);
        sum += w;
    }
    return sum;
}

// A big-endian 16-bit field of table `tag` of a font file.
int tableField16(const QByteArray& font, const char* tag, int offset)
{
    // The table count is at byte 4 of the font header. The 16-byte table records start at byte 12,
    // and bytes 8 to 11 of a record hold the table's offset from the start of the file. The casts
    // to unsigned keep bytes above 0x7F from being sign-extended when they are combined.
    const int count = (std::uint8_t(font[4]) << 8) | std::uint8_t(font[5]);
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = font.mid(12 + 16 * i, 16);
        if (entry.left(4) != tag) continue;
        const qsizetype at = (qsizetype(std::uint8_t(entry[8])) << 24) | (std::uint8_t(entry[9]) << 16)
                             | (std::uint8_t(entry[10]) << 8) | std::uint8_t(entry[11]);
        // The field is read as signed, so FF FE comes back as -2.
        return std::int16_t((std::uint8_t(font[at + offset]) << 8) | std::uint8_t(font[at + offset + 1]));
    }
    // Lies outside the 16-bit range, so a missing table cannot be mistaken for a field's value.
    return -99999;
}

// Glyph image rendered unhinted at `ppem` pixels; left and top in the
// bitmap's placement.
QImage renderGlyph(FT_Face face, FT_UInt glyph, int ppem, int* left, int* top)
{
    // Changes the face's current size and does not restore it, so callers read size-dependent
    // metrics beforehand. When loading fails the result is a null image, and left and top keep the
    // caller's values.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) return QImage();
    const FT_Bitmap& b = face->glyph->bitmap;
    *left = face->glyph->bitmap_left;
    *top = face->glyph->bitmap_top;
    QImage img(int(b.width), int(b.rows), QImage::Format_Grayscale8);
    // Rows are copied one at a time because the two row lengths can differ: QImage aligns its rows
    // to 4 bytes, while FreeType's advance by its own pitch.
    for (int y = 0; y < int(b.rows); ++y)
        memcpy(img.scanLine(y), b.buffer + y * b.pitch, b.width);
    return img;
}

// Mean absolute difference of two glyph images placed by their origins.
double glyphDifference(const QImage& a, int al, int at, const QImage& b, int bl, int bt)
{
    // The box is the union of both images in coordinates around the glyph origin with y pointing
    // down, so a bitmap whose top is 10 starts at row -10. A shifted glyph therefore counts as
    // different even when its shape is the same.
    const int x0 = std::min(al, bl), y0 = std::min(-at, -bt);
    const int x1 = std::max(al + a.width(), bl + b.width()), y1 = std::max(-at + a.height(), -bt + b.height());
    if (x1 <= x0 || y1 <= y0) return 0;
    // Pixels outside an image read as blank, so ink present in just one of the two counts in full.
    auto px = [](const QImage& img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() ? img.constScanLine(y)[x] : 0;
    };
    // The difference is divided by the ink, not by the area, so wide blank margins cannot hide an
    // error. Equal images give 0 and images that do not overlap give 1; a lone pixel of 255
    // against 200 gives 55/255, about 0.22. Two blank glyphs, such as spaces, give 0.
    double sum = 0, ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int va = px(a, x - al, y + at), vb = px(b, x - bl, y + bt);
            sum += std::abs(va - vb);
            ink += std::max(va, vb);
        }
    }
    return ink > 0 ? sum / ink : 0;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data slot once
// per row of its table. The class has no members, so the tests share no state and each builds its
// own subset, path or face.
class FontSubsetTest : public QObject {
    Q_OBJECT
private slots:
    void quadraticCurves_data();
    void quadraticCurves();
    void cubicCurvesStayClose();
    void hostileCoordinates_data();
    void hostileCoordinates();
    void bitmapTracing_data();
    void bitmapTracing();
    void grayBitmapTracing_data();
    void grayBitmapTracing();
    void widthEntries_data();
    void widthEntries();
    void toUnicodeMap_data();
    void toUnicodeMap();
    void codesPerCharacter_data();
    void codesPerCharacter();
    void oneGlyphForEveryCode();
    void subsetReloads_data();
    void subsetReloads();
    void subsetTagNotDoubled_data();
    void subsetTagNotDoubled();
    void sharedFaceLeftAsItWas_data();
    void sharedFaceLeftAsItWas();
};

void FontSubsetTest::quadraticCurves_data()
{
    // A negative secondControlY selects the path with a single curve; otherwise it is the height
    // of the second curve's control.
    QTest::addColumn<double>("unitsPerEm");
    QTest::addColumn<double>("secondControlY");
    QTest::addColumn<QString>("points");
    // Curves handed over as raised quadratics come back as one control each;
    // the joint of two curves is left out only where TrueType implies it.
    QTest::newRow("one curve") << 2048.0 << -1.0 << "on 0 0, off 100 200, on 200 0";
    // The midpoint of (100,200) and (300,200) is (200,200), exactly the joint, so a reader
    // recovers it without it being stored.
    QTest::newRow("implied joint dropped") << 2048.0 << 200.0
                                           << "on 0 0, off 100 200, off 300 200, on 400 0";
    // With the second control at (300,300) the implied midpoint would be (200,250), not the joint
    // (200,200). Dropping the joint here would change the shape.
    QTest::newRow("real joint kept") << 2048.0 << 300.0
                                     << "on 0 0, off 100 200, on 200 200, off 300 300, on 400 0";
    // The scale is 2048/1000, so 100 becomes 204.8 and rounds to 205, and 200 becomes 409.6 and
    // rounds to 410.
    QTest::newRow("1000-unit em rescaled") << 1000.0 << -1.0 << "on 0 0, off 205 410, on 410 0";
}

void FontSubsetTest::quadraticCurves()
{
    QFETCH(double, unitsPerEm);
    QFETCH(double, secondControlY);
    QFETCH(QString, points);
    SubsetPath p;
    p.moveTo(0, 0);
    if (secondControlY < 0) {
        quadTo(p, 0, 0, 100, 200, 200, 0);
    } else {
        quadTo(p, 0, 0, 100, 200, 200, 200);
        quadTo(p, 200, 200, 300, secondControlY, 400, 0);
    }
    // Returns to the starting point explicitly. The expected texts list (0,0) once, so the
    // conversion must not store the closing point a second time.
    p.lineTo(0, 0);
    const TrueTypeOutline o = convertPath(p, unitsPerEm);
    QCOMPARE(describe(o), points);
    QCOMPARE(o.contourEnds.size(), size_t(1));
    // A contour end is the index of its last point, not a count, hence the minus one.
    QCOMPARE(int(o.contourEnds[0]), int(o.points.size()) - 1);
}

void FontSubsetTest::cubicCurvesStayClose()
{
    // A quarter circle of radius 1000 (a true cubic) and an S curve.
    const double k = 0.5523 * 1000;
    SubsetPath p;
    p.moveTo(1000, 0);
    p.cubicTo(1000, k, k, 1000, 0, 1000);
    // The controls swing to opposite sides, which gives the curve an inflection. One quadratic
    // cannot bend both ways, so this piece has to be split.
    p.cubicTo(-600, 1000, 600, 2000, 0, 2000);
    p.lineTo(0, 0);
    // The em is already 2048, so nothing is rescaled and the tolerance below is in the units of
    // the path.
    const TrueTypeOutline o = convertPath(p, 2048);
    // The path itself has four distinct corner points; more than four means the curves were kept
    // as curves.
    QVERIFY(o.points.size() > 4);
    const QList<QPointF> spline = sampleContour(o, 0, o.contourEnds[0]);
    // Every point of the quadratic spline lies within 3 units of the cubics.
    auto cubicPoint = [](QPointF a, QPointF b, QPointF c, QPointF d, double t) {
        const double u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    QList<QPointF> exact;
    // With 2000 steps neighbouring points on either cubic are less than one unit apart, so the
    // nearest-point search adds little to the 3 units allowed.
    for (int i = 0; i <= 2000; ++i) {
        exact << cubicPoint({1000, 0}, {1000, k}, {k, 1000}, {0, 1000}, i / 2000.0);
        exact << cubicPoint({0, 1000}, {-600, 1000}, {600, 2000}, {0, 2000}, i / 2000.0);
        // Covers the edge from (0,2000) back to (0,0). The last edge, to (1000,0), adds only its
        // start (0,0) to the samples, which is in this list too.
        exact << QPointF(0, i);  // the closing line
    }
    // For each sample the nearest exact point is searched by brute force, and the largest of those
    // distances is judged.
    double worst = 0;
    for (const QPointF& s : spline) {
        double best = 1e9;
        for (const QPointF& e : exact) best = std::min(best, std::hypot(s.x() - e.x(), s.y() - e.y()));
        worst = std::max(worst, best);
    }
    QVERIFY2(worst <= 3.0, qPrintable(QStringLiteral("spline strays %1 units").arg(worst)));
}

void FontSubsetTest::hostileCoordinates_data()
{
    QTest::addColumn<double>("unitsPerEm");
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<bool>("expectPoints");
    QTest::newRow("em of 0") << 0.0 << 100.0 << false;
    QTest::newRow("negative em") << -16.0 << 100.0 << false;
    // Comparisons with NaN are false, so a check written as "em <= 0" would let this one through.
    QTest::newRow("not a number em") << std::nan("") << 100.0 << false;
    // The scale is 2048/16 = 128, which takes 30000 to 3,840,000, far outside a 16-bit coordinate.
    QTest::newRow("coordinates past int16 after scaling") << 16.0 << 30000.0 << true;
    QTest::newRow("enormous controls") << 1.0 << 1e12 << true;
}

void FontSubsetTest::hostileCoordinates()
{
    QFETCH(double, unitsPerEm);
    QFETCH(double, magnitude);
    QFETCH(bool, expectPoints);
    SubsetPath p;
    p.moveTo(0, 0);
    p.cubicTo(magnitude, -magnitude, -magnitude, magnitude, magnitude, magnitude / 3);
    p.cubicTo(-magnitude, magnitude, magnitude, magnitude * 2, -magnitude, 0);
    p.lineTo(magnitude, -magnitude);
    const TrueTypeGlyph g = makeTrueTypeGlyph(p, unitsPerEm, magnitude, 0);
    // An em that is not a positive number gives no usable scale, so the glyph must come back empty
    // with a zero advance instead of holding infinite or undefined values.
    if (!expectPoints) {
        QVERIFY(g.data.isEmpty());
        QCOMPARE(g.pointCount, 0);
        QCOMPARE(g.advance, std::uint16_t(0));
        return;
    }
    QVERIFY(!g.data.isEmpty());
    // The splitting is bounded: far fewer points than 2^16 per curve.
    QVERIFY2(g.pointCount < 4000, qPrintable(QString::number(g.pointCount)));
    // The glyph is checked through its size, box and advance; converting the same path again gives
    // access to the single points.
    const TrueTypeOutline o = convertPath(p, unitsPerEm);
    for (const auto& pt : o.points) {
        QVERIFY(pt.x >= -32768 && pt.x <= 32767);
        QVERIFY(pt.y >= -32768 && pt.y <= 32767);
    }
    // Clamped to the int16 range rather than wrapped around.
    QCOMPARE(g.xMax, std::int16_t(32767));
    // Wrapping would show here: 3,840,000 cut to 16 bits reads as -26624, so the box would end up
    // far inside the range instead of at its limits.
    QCOMPARE(g.xMin, std::int16_t(-32768));
    // The advance is unsigned, so its limit is 65535 and not the 32767 of the coordinates.
    QCOMPARE(g.advance, std::uint16_t(65535));
}

void FontSubsetTest::bitmapTracing_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("contours");
    QTest::newRow("one pixel") << QStringList{"#"} << 1;
    QTest::newRow("ring with a hole") << QStringList{"###", "#.#", "###"} << 2;
    // Diagonal neighbours are not joined: each pixel keeps its own contour. The same rule gives
    // the checkerboard below eight contours for its eight set pixels.
    QTest::newRow("pixels touching at a corner") << QStringList{"#.", ".#"} << 2;
    QTest::newRow("L shape") << QStringList{"#..", "#..", "###"} << 1;
    QTest::newRow("checkerboard") << QStringList{"#.#.", ".#.#", "#.#.", ".#.#"} << 8;
    QStringList noise;
    // The fixed seed gives the same picture in each run. A width of 21 leaves the last byte of a
    // row partly used, and -1 below means that the number of contours is not checked.
    QRandomGenerator rng(7);
    for (int y = 0; y < 19; ++y) {
        QString row;
        for (int x = 0; x < 21; ++x) row += rng.bounded(2) ? '#' : '.';
        noise << row;
    }
    QTest::newRow("noise 21 x 19") << noise << -1;
}

void FontSubsetTest::bitmapTracing()
{
    QFETCH(QStringList, rows);
    QFETCH(int, contours);
    const int width = int(rows[0].size()), height = int(rows.size());
    // For 21 pixels this gives 4 bytes where 3 would do, so code that derives the row length from
    // the width would read the rows shifted.
    const int pitch = (width + 7) / 8 + 1;  // rows padded, as FreeType hands them over
    // Pixels are packed with the leftmost in the highest bit: pixel 0 is 0x80 of the first byte,
    // pixel 9 is 0x40 of the second.
    QByteArray bits(pitch * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == '#') bits[y * pitch + x / 8] = char(bits[y * pitch + x / 8] | (0x80 >> (x % 8)));
    // Placed with its top-left corner at (0, 0).
    const SubsetPath path =
        pathFromBitmap(reinterpret_cast<const unsigned char*>(bits.constData()), width, height, pitch, 0, 0);
    int moves = 0;
    QPointF last;
    for (const SubsetPathElement& e : path.elements) {
        // A drawn edge must share its x or its y with the point before it, otherwise it would cut
        // diagonally through pixels.
        if (e.kind == SubsetPathElement::MoveTo) ++moves;
        else QVERIFY2(e.x == last.x() || e.y == last.y(), "contours run along the pixel grid");
        last = QPointF(e.x, e.y);
    }
    if (contours >= 0) QCOMPARE(moves, contours);
    // Filling the contours gives back exactly the set pixels.
    const QImage filled = fillPath(path, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QVERIFY2((filled.pixelColor(x, y).value() > 128) == (rows[y][x] == '#'),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

// Anti-aliased glyph images are traced like one-bit ones: a pixel at least
// half covered is inside the outline ('#' 255, '+' 128 set; '-' 127, '.' 0
// not), rows padded past their width.
void FontSubsetTest::grayBitmapTracing_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("contours");
    QTest::addColumn<bool>("bottomUp");  // negative pitch
    QTest::newRow("ring with soft edges") << QStringList{"-+#+-", "+#.#+", "-+#+-"} << 2 << false;
    // The levels 128 and 127 sit on either side of the limit, so an off-by-one in the threshold
    // changes the count.
    QTest::newRow("half covered counts") << QStringList{"+-", "-+"} << 2 << false;
    QTest::newRow("bottom-up rows") << QStringList{"##.", "#..", "..+"} << 2 << true;
    // With no pixel inside, the path must have no contours at all, not an empty one.
    QTest::newRow("nothing half covered") << QStringList{"--", "-."} << 0 << false;
}

void FontSubsetTest::grayBitmapTracing()
{
    QFETCH(QStringList, rows);
    QFETCH(int, contours);
    QFETCH(bool, bottomUp);
    const int width = int(rows[0].size()), height = int(rows.size());
    const int stride = width + 3;
    QByteArray gray(stride * height, char(0x33));
    auto level = [](QChar c) { return c == '#' ? 255 : c == '+' ? 128 : c == '-' ? 127 : 0; };
    for (int y = 0; y < height; ++y) {
        // Bottom-up images store the last row first: with three rows, row 0 goes to memory row 2.
        const int memoryRow = bottomUp ? height - 1 - y : y;
        for (int x = 0; x < width; ++x)
            gray[memoryRow * stride + x] = char(level(rows[y][x]));
    }
    const auto* data = reinterpret_cast<const unsigned char*>(gray.constData());
    // The pointer is the start of the buffer in both cases; the sign of the stride alone tells the
    // tracer that the first row in memory is the bottom one.
    const SubsetPath path = pathFromGrayBitmap(data, width, height, bottomUp ? -stride : stride, 0, 0);
    int moves = 0;
    for (const SubsetPathElement& e : path.elements)
        if (e.kind == SubsetPathElement::MoveTo) ++moves;
    QCOMPARE(moves, contours);
    const QImage filled = fillPath(path, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QVERIFY2((filled.pixelColor(x, y).value() > 128) == (level(rows[y][x]) >= 128),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

void FontSubsetTest::widthEntries_data()
{
    QTest::addColumn<QList<int>>("advances");  // on the 2048 em
    QTest::addColumn<QByteArray>("entries");
    // Widths are written in thousandths of the em: 1024 * 1000 / 2048 = 500. One width shared by
    // all glyphs needs just the default entry.
    QTest::newRow("all equal") << QList<int>{1024, 1024, 1024} << QByteArray("/DW 500 ");
    QTest::newRow("full em is 1000") << QList<int>{2048, 1229} << QByteArray("/W [0 [1000 600 ]\n]\n");
    // A shared width of zero is still listed glyph by glyph and does not become the default.
    QTest::newRow("all equal but zero") << QList<int>{0, 0} << QByteArray("/W [0 [0 0 ]\n]\n");
    // The braces make a list holding one element, 0, for glyph 0. Its width differs from the rest,
    // so the short form for equal widths does not apply.
    QList<int> nine{0}, twelve{0};
    for (int i = 0; i < 9; ++i) nine << 1024;
    for (int i = 0; i < 12; ++i) twelve << 1024;
    QTest::newRow("nine equal stay single") << nine << QByteArray("/W [0 [0 500 500 500 500 500 500 500 500 500 ]\n]\n");
    // A range is written as first glyph, last glyph, width. Nine equal widths are still listed
    // singly and twelve are not, so the switch lies between the two.
    QTest::newRow("twelve equal make a range") << twelve << QByteArray("/W [0 [0 ]\n1 12 500 \n]\n");
    QList<int> mixed = twelve;
    mixed << 100 << 2048;
    // The list after the range must restart at index 13; 100 * 1000 / 2048 = 48.8 rounds to 49.
    QTest::newRow("range then singles") << mixed << QByteArray("/W [0 [0 ]\n1 12 500 \n13 [49 1000 ]\n]\n");
}

void FontSubsetTest::widthEntries()
{
    QFETCH(QList<int>, advances);
    QFETCH(QByteArray, entries);
    // widthArray is used here without a face, so the widths can be set directly, one per subset
    // glyph in index order.
    QFontSubset subset(nullptr, 0, 5);
    subset.widths = advances;
    QCOMPARE(subset.widthArray(), entries);
}

void FontSubsetTest::toUnicodeMap_data()
{
    QTest::addColumn<QList<uint>>("characters");  // of glyphs 1, 2, ...
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("glyph 0 only") << QList<uint>{}
                                  << QStringList{"1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n"}
                                  << QStringList{"2 beginbfrange"};
    // Glyphs 1 to 250 stand for 0x41 to 0x13A. A range may only count up in the last byte of its
    // target, so it is split where the character reaches 0x100, at glyph 0xC0. Together with glyph
    // 0 that makes three entries.
    QList<uint> latin;
    for (uint c = 0x41; c < 0x41 + 250; ++c) latin << c;
    QTest::newRow("a stretch crossing a block of 256")
        << latin << QStringList{"3 beginbfrange\n", "<0001> <00BF> <0041>\n", "<00C0> <00FA> <0100>\n"}
        << QStringList{"["};
    // Characters that do not follow one another share one range with an array. The 0 means no
    // character is known, so glyph 4 gets no entry.
    QTest::newRow("singles and an array") << QList<uint>{0x48, 0x69, 0x21, 0}
                                         << QStringList{"<0001> <0003> [<0048> <0069> <0021> ]\n"}
                                         << QStringList{"<0004>"};
    // Targets are UTF-16: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D and lower
    // ten DE00.
    QTest::newRow("outside the BMP as a surrogate pair") << QList<uint>{0x1F600, 0x10437}
                                                         << QStringList{"[<D83DDE00> <D801DC37> ]"}
                                                         << QStringList{};
    // Every second glyph without a character: 249 separate entries plus the
    // first, in blocks of 100, 100 and 50.
    QList<uint> sparse;
    // The glyphs without a character keep the entries from merging. The last one is i = 496, that
    // is glyph 497 (0x1F1) and character 0x4E00 + 1488 = 0x53D0.
    for (int i = 0; i < 498; ++i) sparse << (i % 2 ? 0u : uint(0x4E00 + 3 * i));
    QTest::newRow("blocks of 100")
        << sparse << QStringList{"100 beginbfrange", "50 beginbfrange", "<01F1> <01F1> <53D0>\n"}
        << QStringList{"101 beginbfrange", "51 beginbfrange"};
}

void FontSubsetTest::toUnicodeMap()
{
    QFETCH(QList<uint>, characters);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFontSubset subset(nullptr, 0, 5);
    // Index 0 is taken by glyph 0 from the start, so the glyphs added get 1, 2 and so on, whatever
    // their number in the face.
    for (int i = 0; i < characters.size(); ++i) QCOMPARE(subset.addGlyph(100 + i, characters[i]), i + 1);
    // A glyph shown again for its character keeps its index.
    if (!characters.isEmpty()) QCOMPARE(subset.addGlyph(100, characters.first()), 1);
    const QByteArray map = subset.createToUnicodeMap();
    QVERIFY(map.startsWith("/CIDInit /ProcSet findresource begin\n"));
    QVERIFY(map.endsWith("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"));
    for (const QString& s : present) QVERIFY2(map.contains(s.toLatin1()), qPrintable(s));
    for (const QString& s : absent) QVERIFY2(!map.contains(s.toLatin1()), qPrintable(s));
    QCOMPARE(map.count("beginbfrange"), map.count("endbfrange"));
}

namespace {

// One glyph shown: face glyph, character, the characters after it (a
// ligature's), the document's width (0 none).
struct Shown {
    int glyph;
    uint character;
    QList<uint> more;
    int width;
};

} // namespace

// addColumn and QFETCH pass values through Qt's meta-type system, so the list type is declared at
// global scope before its first use.
Q_DECLARE_METATYPE(QList<Shown>)

void FontSubsetTest::codesPerCharacter_data()
{
    QTest::addColumn<QList<Shown>>("shown");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QStringList>("map");  // in the ToUnicode map
    // A code stands for the glyph together with what it means, so a repeated pair finds its
    // earlier code and copied text keeps the right letter.
    QTest::newRow("one glyph for A and Greek capital alpha")
        << QList<Shown>{{36, 0x41, {}, 0}, {36, 0x391, {}, 0}, {36, 0x41, {}, 0}, {36, 0x391, {}, 0}}
        << QList<int>{1, 2, 1, 2} << QStringList{"<0001> <0002> [<0041> <0391> ]\n"};
    QTest::newRow("one space for space and no-break space")
        << QList<Shown>{{3, 0x20, {}, 0}, {3, 0xA0, {}, 0}} << QList<int>{1, 2}
        << QStringList{"<0001> <0002> [<0020> <00A0> ]\n"};
    // Width 0, meaning none given, is a case of its own: it does not reuse the code of width 600
    // or 700 and gets code 3.
    QTest::newRow("same character, another width")
        << QList<Shown>{{36, 0x41, {}, 600}, {36, 0x41, {}, 700}, {36, 0x41, {}, 600}, {36, 0x41, {}, 0}}
        << QList<int>{1, 2, 1, 3} << QStringList{"<0001> <0003> [<0041> <0041> <0041> ]\n"};
    // A target of several characters is written as one string, 0066 0069 for "fi", and each of
    // these codes has its own range.
    QTest::newRow("a ligature's letters tell it apart")
        << QList<Shown>{{90, 0x66, {0x69}, 0}, {90, 0x66, {0x6C}, 0}, {90, 0x66, {}, 0}, {90, 0x66, {0x69}, 0}}
        << QList<int>{1, 2, 3, 1}
        << QStringList{"<0001> <0001> <00660069>\n", "<0002> <0002> <0066006C>\n", "<0003> <0003> <0066>\n"};
    // Glyph 0 shown for a character does not fall back to code 0, so the text stays readable even
    // where the face has no shape for it.
    QTest::newRow("missing glyph per character and width")
        << QList<Shown>{{0, 0x78, {}, 0}, {0, 0x79, {}, 0}, {0, 0x78, {}, 0}, {0, 0x78, {}, 500}}
        << QList<int>{1, 2, 1, 3} << QStringList{"<0001> <0003> [<0078> <0079> <0078> ]\n"};
}

void FontSubsetTest::codesPerCharacter()
{
    QFETCH(QList<Shown>, shown);
    QFETCH(QList<int>, codes);
    QFETCH(QStringList, map);
    QFontSubset subset(nullptr, 0, 5);
    QList<int> given;
    for (const Shown& s : shown) {
        QList<std::uint32_t> more;
        for (uint c : s.more) more << c;
        given << subset.addGlyph(s.glyph, s.character, more, s.width);
    }
    QCOMPARE(given, codes);
    // Codes are handed out without gaps from 1, so the highest one plus glyph 0 is the whole
    // count; a larger count would mean that a repeat was stored again.
    QCOMPARE(subset.glyphCount(), 1 + *std::max_element(codes.cbegin(), codes.cend()));
    const QByteArray written = subset.createToUnicodeMap();
    for (const QString& entry : map) QVERIFY2(written.contains(entry.toLatin1()), written.constData());
}

// One glyph shown for as many characters as a subset has codes, each
// shown again after all: every character keeps its own code, found again
// among all the others the glyph stands for; one more is shown as glyph 0.
void FontSubsetTest::oneGlyphForEveryCode()
{
    QFontSubset subset(nullptr, 0, 5);
    // One less than the limit, because glyph 0 already holds a code.
    const int count = bounds::kMaxSubsetGlyphs - 1;
    for (int i = 0; i < count; ++i)
        QCOMPARE(subset.addGlyph(36, 0x10000 + i, {}, 0), i + 1);
    // The second pass must find the existing codes; adding again would fail at once, as the subset
    // is now full.
    for (int i = 0; i < count; ++i)
        QCOMPARE(subset.addGlyph(36, 0x10000 + i, {}, 0), i + 1);
    // 0x41 is not among the characters used above, so it needs a new code. With none left it gets
    // 0 and the count does not grow.
    QCOMPARE(subset.addGlyph(36, 0x41, {}, 0), 0);
    QCOMPARE(subset.glyphCount(), count + 1);
}

void FontSubsetTest::subsetReloads_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("locaFormat");
    QTest::addColumn<double>("outlineTolerance");  // mean glyph image difference
    const QString latin = QStringLiteral("Quillmark: fox & dog @ 10% {gS8}");
    // The format is the one named in the font's head table: 0 stores glyph offsets halved in 16
    // bits, which reaches 131,070 bytes, and 1 stores them in 32 bits. The many CJK glyphs need
    // the second.
    QTest::newRow("TrueType") << "truetype" << latin << 0 << 0.02;
    QTest::newRow("TrueType bold") << "truetype-bold" << latin << 0 << 0.02;
    // CFF and Type 1 outlines are cubic and have to be approximated by quadratics, hence the wider
    // tolerance than for TrueType.
    QTest::newRow("OpenType CFF") << "cff" << latin << 0 << 0.05;
    QTest::newRow("CFF bold italic") << "cff-bolditalic" << latin << 0 << 0.05;
    QTest::newRow("Type 1") << "type1" << latin << 0 << 0.05;
    // The image comparison is skipped for a face without outlines, so its difference stays at 0;
    // its pixels are compared exactly instead.
    QTest::newRow("bitmap only") << "bitmap" << latin << 0 << 0.0;
    QString cjk;
    for (char16_t c = 0x4E00; cjk.size() < 1500; ++c) cjk += QChar(c);
    QTest::newRow("1,500 CJK glyphs") << "cjk" << cjk << 1 << 0.02;
}

void FontSubsetTest::subsetReloads()
{
    QFETCH(QString, font);
    QFETCH(QString, text);
    QFETCH(int, locaFormat);
    QFETCH(double, outlineTolerance);
    TestFace source(fontFile(font));
    QVERIFY2(source.ok(), qPrintable(fontFile(font)));
    QFontSubset subset(source.face, 3, 40);
    // Maps a subset index to the glyph of the source face, starting with glyph 0.
    QList<FT_UInt> shown{0};
    for (const QChar c : text) {
        const FT_UInt g = FT_Get_Char_Index(source.face, c.unicode());
        // A new entry gets the next free index, which equals the list's size; a repeated character
        // returns a smaller one and is not appended. This keeps list and subset in step.
        if (subset.addGlyph(int(g), c.unicode()) == shown.size()) shown << g;
    }
    QCOMPARE(subset.glyphCount(), int(shown.size()));
    const QByteArray file = subset.toTruetype();
    QVERIFY(!file.isEmpty());
    // The head table holds an adjustment chosen so that a complete TrueType file adds up to this
    // constant; a byte changed after it was computed would alter the sum.
    QCOMPARE(fileChecksum(file), 0xB1B0AFBAu);
    QCOMPARE(tableField16(file, "head", 50), locaFormat);

    // FreeType reads a memory face from the caller's bytes without copying them, so the file's
    // data must stay alive and unchanged until the face is released at the end.
    FT_Face sub = nullptr;
    QCOMPARE(FT_New_Memory_Face(source.library, reinterpret_cast<const FT_Byte*>(file.constData()),
                                FT_Long(file.size()), 0, &sub),
             0);
    QCOMPARE(int(sub->num_glyphs), int(shown.size()));
    QCOMPARE(int(sub->units_per_EM), 2048);
    const bool scalable = FT_IS_SCALABLE(source.face);
    // A bitmap face has no design units, so its pixels per em take their place. This is read
    // before renderGlyph changes the size of the source face.
    const double em = scalable ? source.face->units_per_EM : source.face->size->metrics.y_ppem;
    const double s = 2048.0 / em;
    // Vertical metrics and style follow the face.
    const double ascender = scalable ? source.face->ascender : source.face->size->metrics.ascender / 64.0;
    QCOMPARE(int(sub->ascender), int(std::floor(ascender * s + 0.5)));
    // Byte 44 of the head table is the style field: bit 0 is bold, bit 1 italic.
    const int macStyle = tableField16(file, "head", 44);
    QCOMPARE(bool(macStyle & 1), bool(source.face->style_flags & FT_STYLE_FLAG_BOLD));
    QCOMPARE(bool(macStyle & 2), bool(source.face->style_flags & FT_STYLE_FLAG_ITALIC));

    double worst = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // Advances: the source's rescaled, within a rounding unit; /W agrees.
        QCOMPARE(FT_Load_Glyph(sub, FT_UInt(i), FT_LOAD_NO_SCALE), 0);
        // Loaded unscaled, the advance is in font units on the 2048 em, the same units as the
        // subset's own widths.
        const double subAdvance = sub->glyph->advance.x;
        const double sourceAdvance = advanceEm(source.face, shown[i]) * 2048;
        QVERIFY2(std::fabs(subAdvance - sourceAdvance) <= 1.0,
                 qPrintable(QStringLiteral("glyph %1: %2 vs %3").arg(i).arg(subAdvance).arg(sourceAdvance)));
        // Exact, unlike the comparison with the source: the width entries and the embedded font
        // must give the same rounded number, or viewers would space the text differently.
        QCOMPARE(subset.widths[i], int(subAdvance));
        if (!scalable) continue;
        // Outlines: the same glyph image at 64 pixels per em.
        int al = 0, at = 0, bl = 0, bt = 0;
        const QImage a = renderGlyph(source.face, shown[i], 64, &al, &at);
        const QImage b = renderGlyph(sub, FT_UInt(i), 64, &bl, &bt);
        worst = std::max(worst, glyphDifference(a, al, at, b, bl, bt));
    }
    QVERIFY2(worst <= outlineTolerance, qPrintable(QStringLiteral("glyph images differ by %1").arg(worst)));
    if (!scalable) {
        // Bitmap glyphs: the traced outline fills exactly the source pixels.
        FT_Set_Pixel_Sizes(sub, 0, FT_UInt(em));
        // Starts at 1, leaving out glyph 0.
        for (int i = 1; i < shown.size(); ++i) {
            QCOMPARE(FT_Load_Glyph(source.face, shown[i], FT_LOAD_DEFAULT), 0);
            const FT_Bitmap src = source.face->glyph->bitmap;
            const int srcLeft = source.face->glyph->bitmap_left, srcTop = source.face->glyph->bitmap_top;
            // The glyph slot's buffer belongs to the face and is replaced by its next load, so the
            // bits are copied out.
            QByteArray srcBits(reinterpret_cast<const char*>(src.buffer), int(src.rows) * std::abs(src.pitch));
            const int pitch = src.pitch, w = int(src.width), h = int(src.rows);
            QCOMPARE(FT_Load_Glyph(sub, FT_UInt(i), FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO | FT_LOAD_RENDER), 0);
            const FT_Bitmap& out = sub->glyph->bitmap;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool want = srcBits[y * pitch + x / 8] & (0x80 >> (x % 8));
                    // Converts the source pixel to the subset's bitmap through the glyph origin.
                    // With a source top of 10 and a subset top of 9, row 0 becomes -1; such a
                    // pixel lies outside the output and counts as unset, so it must be blank in
                    // the source too.
                    const int ox = x + srcLeft - sub->glyph->bitmap_left, oy = y - srcTop + sub->glyph->bitmap_top;
                    bool got = false;
                    if (ox >= 0 && oy >= 0 && ox < int(out.width) && oy < int(out.rows))
                        got = out.buffer[oy * out.pitch + ox / 8] & (0x80 >> (ox % 8));
                    QVERIFY2(want == got, qPrintable(QStringLiteral("glyph %1 pixel %2,%3").arg(i).arg(x).arg(y)));
                }
            }
        }
    }
    FT_Done_Face(sub);
}

// The writer puts its own tag before the name: a tag the face's name brought
// from the file it was read from is dropped, other names stay as they are.
void FontSubsetTest::subsetTagNotDoubled_data()
{
    QTest::addColumn<QByteArray>("postscriptName");
    QTest::addColumn<QByteArray>("written");
    // A subset tag is exactly six capital letters and a plus sign; the rows with three letters or
    // lower case must keep their prefix.
    QTest::newRow("tagged") << QByteArray("BRZMJG+CMTT12") << QByteArray("CMTT12");
    QTest::newRow("plain") << QByteArray("CMTT12") << QByteArray("CMTT12");
    QTest::newRow("short prefix") << QByteArray("ABC+Name") << QByteArray("ABC+Name");
    QTest::newRow("lower case prefix") << QByteArray("abcdef+Name") << QByteArray("abcdef+Name");
    // Both changes apply together: the tag goes and the blank becomes a hyphen.
    QTest::newRow("blanks") << QByteArray("QWERTY+Some Font") << QByteArray("Some-Font");
}

void FontSubsetTest::subsetTagNotDoubled()
{
    QFETCH(QByteArray, postscriptName);
    QFETCH(QByteArray, written);
    QFontSubset subset(nullptr, 0, 7);
    subset.postscriptName = postscriptName;
    QCOMPARE(subset.fontName(), written);
}

void FontSubsetTest::sharedFaceLeftAsItWas_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("TrueType") << "truetype";
    QTest::newRow("CFF") << "cff";
    QTest::newRow("bitmap only") << "bitmap";
}

void FontSubsetTest::sharedFaceLeftAsItWas()
{
    QFETCH(QString, font);
    TestFace f(fontFile(font));
    QVERIFY(f.ok());
    // The view's own size and transform.
    if (FT_IS_SCALABLE(f.face)) FT_Set_Char_Size(f.face, 37 * 64, 37 * 64, 96, 96);
    // A quarter turn in 16.16 fixed point, where 0x10000 is 1.0. A transform reset to the identity
    // would show as xx = 0x10000 instead of 0.
    FT_Matrix turn{0, -0x10000, 0x10000, 0};
    FT_Vector shift{64, 128};
    FT_Set_Transform(f.face, &turn, &shift);
    // The metrics are copied by value and the size object is remembered by pointer, so both a
    // rescaled size and a different active size are noticed.
    const FT_Size_Metrics before = f.face->size->metrics;
    const FT_Size sizeBefore = f.face->size;

    const QString path = scratchPath("shared-face-" + font + ".pdf");
    {
        QPDFWriter w(path, 1);
        QVERIFY(w.begin(false, false, false));
        w.newPage(0, 0, 300, 300, 0, 0, 300, 300);
        TextRun r = layoutRun(f.face, QStringLiteral("Face kept"), 10, 50, 20);
        for (glyph_pos_t& p : r.positions) p.pdfWidth /= 2;  // compressed: advances are read
        // The slant goes through the text matrix, on top of the transform the face already
        // carries.
        const float shear[6] = {1, 0, 0.3f, 1, 0, 0};
        showTransformed(w, f.face, 0, r, 20, shear);
        QVERIFY(w.end());  // the subset is built here
    }
    // Checked once the writer is destroyed, so changes made while drawing, in end() or during
    // cleanup all count.
    QCOMPARE(f.face->size, sizeBefore);
    QCOMPARE(f.face->size->metrics.x_ppem, before.x_ppem);
    QCOMPARE(f.face->size->metrics.y_ppem, before.y_ppem);
    QCOMPARE(f.face->size->metrics.x_scale, before.x_scale);
    QCOMPARE(f.face->size->metrics.ascender, before.ascender);
    FT_Matrix m;
    FT_Vector v;
    FT_Get_Transform(f.face, &m, &v);
    QCOMPARE(m.xx, turn.xx);
    QCOMPARE(m.xy, turn.xy);
    QCOMPARE(v.x, shift.x);
    QCOMPARE(v.y, shift.y);
}

// Filling paths in a QImage works without a QGuiApplication, so no display is needed; drawing text
// with QPainter would need one.
QTEST_GUILESS_MAIN(FontSubsetTest)
#include "tst_writer_font_subset.moc"
