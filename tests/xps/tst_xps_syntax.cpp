// The value languages of XPS markup: abbreviated and element geometry,
// arcs, colours, transforms, rectangles, line caps and static resources.
#include "path_dump.h"
#include "xml.h"
#include "xps_geometry.h"
#include "xps_resource.h"
#include "xps_values.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// The text may hold several top-level elements: the result is then the first of them and the
// others hang off its next pointer. The caller owns the result, and the tests release only that
// first node.
xml_node* parseXml(const QByteArray& text)
{
    return xml_parse(text.constData(), text.size());
}

} // namespace

// Slots ending in _data fill a table, and QtTest runs the slot of the same name once for each row.
// Most checks flatten the resulting path, either into text with pathDump or into a list with
// pathSteps, so a row can state its expected result as a plain string or a number range. Element
// inputs go through parseXml first, and the nodes must outlive anything that points into them.
class TestXpsSyntax : public QObject {
    Q_OBJECT
private slots:
    void abbreviated_data();
    void abbreviated();
    void halfCircles_data();
    void halfCircles();
    void arcShapes();
    void pathGeometry_data();
    void pathGeometry();
    void color_data();
    void color();
    void transforms();
    void staticResources();
};

// The fill rule goes in and comes out through one int: 0 is even-odd and 1 is non-zero. fillIn is
// the rule the caller had before the call and fillOut the one it must have afterwards, so rows
// where the two differ show that the text itself set the rule.
void TestXpsSyntax::abbreviated_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fillIn");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("fillOut");

    // One L takes as many pairs as follow it, so the second pair gives a second line without a new
    // letter.
    QTest::newRow("implicit lines") << QByteArray("M 0,0 L 10,0 10,10 Z") << 0 << QByteArray("M 0 0 L 10 0 L 10 10 Z") << 0;
    // This differs from SVG, where further pairs after M are lines.
    QTest::newRow("pairs after M are moves") << QByteArray("M 0 0 10 10") << 0 << QByteArray("M 0 0 M 10 10") << 0;
    // Each relative command starts from the point the last one reached: 10,10 plus 5,0 is 15,10,
    // then h gives 20,10 and v gives 20,15. H and V are absolute and replace one coordinate,
    // leaving the other as it was.
    QTest::newRow("relative commands")
        << QByteArray("m 10,10 l 5,0 h 5 v 5 H 0 V 0 z") << 0
        << QByteArray("M 10 10 L 15 10 L 20 10 L 20 15 L 0 15 L 0 0 Z") << 0;
    // The second pair counts from the first move, not from the origin: 1 + 2 = 3.
    QTest::newRow("relative moves repeat relatively") << QByteArray("m 1,1 2,2") << 0 << QByteArray("M 1 1 M 3 3") << 0;
    QTest::newRow("F1 overrides the caller") << QByteArray("F1 M0,0 L1,1") << 0 << QByteArray("M 0 0 L 1 1") << 1;
    QTest::newRow("F0 overrides the caller") << QByteArray("F0 M0,0") << 1 << QByteArray("M 0 0") << 0;
    QTest::newRow("no F keeps the caller's rule") << QByteArray("M0,0") << 1 << QByteArray("M 0 0") << 1;
    QTest::newRow("cubic") << QByteArray("M1,1 C 1,2 3,4 5,6") << 0 << QByteArray("M 1 1 C 1 2 3 4 5 6") << 0;
    // With no cubic before it, S has nothing to reflect, so its first control point is the current
    // point 0,0.
    QTest::newRow("smooth after a move") << QByteArray("M0,0 S 10,10 20,0") << 0 << QByteArray("M 0 0 C 0 0 10 10 20 0")
                                         << 0;
    // The reflected control point is twice the current point minus the last control point: 2*10 -
    // 10 = 10 and 2*0 - 10 = -10, which gives 10,-10.
    QTest::newRow("smooth reflects the cubic")
        << QByteArray("M0,0 C 0,10 10,10 10,0 S 20,-10 20,0") << 0
        << QByteArray("M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0") << 0;
    // The same curve as the row above in relative form. The operands of s count from 10,0, so
    // 10,-10 becomes 20,-10, while the reflection works on absolute points.
    QTest::newRow("relative smooth reflects the cubic")
        << QByteArray("m0,0 c 0,10 10,10 10,0 s 10,-10 10,0") << 0
        << QByteArray("M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0") << 0;
    // The second group after one S reflects the first group's curve: 10,10 mirrored at 20,0 is
    // 30,-10.
    QTest::newRow("smooth chain repeats") << QByteArray("M0,0 S 10,10 20,0 30,-10 40,0") << 0
                                          << QByteArray("M 0 0 C 0 0 10 10 20 0 C 30 -10 30 -10 40 0") << 0;
    // Only a cubic directly before S is reflected. After the line the first control point is the
    // current point 20,0 and not a mirror of the older 10,10.
    QTest::newRow("reflection reset by a line")
        << QByteArray("M0,0 C 0,10 10,10 10,0 L 20,0 S 30,10 40,0") << 0
        << QByteArray("M 0 0 C 0 10 10 10 10 0 L 20 0 C 20 0 30 10 40 0") << 0;
    // Each cubic control point lies two thirds of the way from an end point to the quadratic one:
    // 0 + 2/3*10 = 6.667 and 20 - 2/3*10 = 13.333. The dump shows three decimals.
    QTest::newRow("quadratic raised to cubic") << QByteArray("M0,0 Q 10,10 20,0") << 0
                                               << QByteArray("M 0 0 C 6.667 6.667 13.333 6.667 20 0") << 0;
    QTest::newRow("relative quadratic") << QByteArray("M10,10 q 10,10 20,0") << 0
                                        << QByteArray("M 10 10 C 16.667 16.667 23.333 16.667 30 10") << 0;
    // One radius close to zero is enough to turn the arc into a straight line, even though the
    // other is 5.
    QTest::newRow("tiny radius arc is a line") << QByteArray("M0,0 A 0.0001,5 0 0 1 20,0") << 0
                                               << QByteArray("M 0 0 L 20 0") << 0;
    // Zero radii also give a line, and its end is still relative: 5 + 10 = 15.
    QTest::newRow("relative arc end") << QByteArray("M5,5 a 0,0 0 0 1 10,0") << 0 << QByteArray("M 5 5 L 15 5") << 0;
    // The large-arc flag does not make this a full circle. The current point stays at 5,5, and the
    // next line starts there.
    QTest::newRow("arc ending where it starts draws nothing") << QByteArray("M5,5 A 10,10 0 1 1 5,5 L 6,6") << 0
                                                              << QByteArray("M 5 5 L 6 6") << 0;
    // A sign or a second point inside a token does not start a new number as it would in SVG.
    // "10-5" reads as 10, so 7 becomes y, and ".5.5" reads as 0.5, which leaves y without a number
    // and so 0.
    QTest::newRow("number tokens") << QByteArray("M 10-5 7 L1e1,2E1 L.5.5") << 0
                                   << QByteArray("M 10 7 L 10 20 L 0.5 0") << 0;
    // The C function strtod would accept both spellings, so a parser built directly on it would
    // give 26 and minus infinity here.
    QTest::newRow("hex and infinity are not numbers here") << QByteArray("M 0x1A -inf") << 0
                                                           << QByteArray("M 0 0") << 0;
    // A command letter ends the operands of the one before it, so M 5 becomes 5,0 instead of
    // taking the 3 that follows L.
    QTest::newRow("missing numbers read as 0") << QByteArray("M 5 L 3 L 4 4") << 0
                                               << QByteArray("M 5 0 L 3 0 L 4 4") << 0;
    // Without a current point both L and Z are dropped, and the later M starts the path as usual.
    QTest::newRow("commands before a move draw nothing") << QByteArray("L 1 1 Z M 2 2") << 0 << QByteArray("M 2 2")
                                                         << 0;
    // Text of separators alone still gives a path object, since the test requires a non-null
    // result, but one without steps.
    QTest::newRow("empty text") << QByteArray(" , \t") << 0 << QByteArray() << 0;
    // Numbers that no command takes are skipped, never looped on.
    QTest::newRow("numbers before any command") << QByteArray("5 5 M 1 1") << 0 << QByteArray("M 1 1") << 0;
    QTest::newRow("numbers after Z") << QByteArray("M0,0 L1,1 Z 5 5 6") << 0 << QByteArray("M 0 0 L 1 1 Z") << 0;
    // The unknown letter takes its numbers with it, yet the current point survives and the next L
    // draws from 0,0.
    QTest::newRow("numbers after an unknown letter") << QByteArray("M0,0 X 5 5 L 1 1") << 0
                                                     << QByteArray("M 0 0 L 1 1") << 0;
    // Were f read as F, the fill rule would come out as 1. Instead both the letter and its number
    // are skipped.
    QTest::newRow("lower-case f is unknown") << QByteArray("f 1 M 0 0") << 0 << QByteArray("M 0 0") << 0;
    QTest::newRow("only numbers") << QByteArray("1 2 3 4 5 6 7 8") << 0 << QByteArray() << 0;
}

void TestXpsSyntax::abbreviated()
{
    QFETCH(QByteArray, text);
    QFETCH(int, fillIn);
    QFETCH(QByteArray, expected);
    QFETCH(int, fillOut);
    // The parser writes through the pointer it is given, so it gets a variable preset to the
    // caller's rule. Without an F in the text that preset must still be there afterwards.
    int fill = fillIn;
    path* p = xps_parse_abbreviated_geometry(text.constData(), &fill);
    QVERIFY(p);
    QCOMPARE(pathDump(p), expected);
    QCOMPARE(fill, fillOut);
    path_release(p);
}

// All rows describe a half circle of radius 10 around 10,0, running from 0,0 to 20,0. They differ
// in the side it bulges to and in how it is written, so one set of checks serves them all. With y
// pointing down, a clockwise sweep between these points passes through negative y, hence side -1.
void TestXpsSyntax::halfCircles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("side");   // sign of y along the arc
    QTest::newRow("sweep 1") << QByteArray("M0,0 A 10,10 0 0 1 20,0") << -1;
    QTest::newRow("sweep 0") << QByteArray("M0,0 A 10,10 0 0 0 20,0") << 1;
    // Radii too small for the end points grow until they just reach them.
    QTest::newRow("radii enlarged") << QByteArray("M0,0 A 1,1 0 0 1 20,0") << -1;
    // The empty text is a marker: halfCircles then builds the same arc from an ArcSegment element
    // instead of parsing a string.
    QTest::newRow("element form") << QByteArray() << -1;
}

void TestXpsSyntax::halfCircles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, side);
    path* p = nullptr;
    if (!text.isEmpty()) {
        int fill = 0;
        p = xps_parse_abbreviated_geometry(text.constData(), &fill);
    } else {
        p = path_create();
        xml_node* figure = parseXml("<PathFigure StartPoint=\"0,0\"><ArcSegment Point=\"20,0\" Size=\"10,10\" "
                                    "RotationAngle=\"0\" IsLargeArc=\"false\" SweepDirection=\"Clockwise\"/>"
                                    "</PathFigure>");
        xps_parse_path_figure(p, figure);
        xml_node_release(figure);
    }
    const QList<PathStep> steps = pathSteps(p);
    // The steps are already in a list of their own, so the path can go before the checks, where a
    // failing one returns from the slot early.
    path_release(p);
    // Half a circle takes about one line per degree, and the opening move adds one step. A few
    // steps of slack allow for rounding at the ends.
    QVERIFY2(steps.size() >= 180 && steps.size() <= 184, qPrintable(QString::number(steps.size())));
    QCOMPARE(steps.first().op, int(PATH_MOVE));
    for (int i = 1; i < steps.size(); ++i) {
        const PathStep& s = steps[i];
        QCOMPARE(s.op, int(PATH_LINE));
        // The distance from the centre 10,0 must equal the radius 10.
        QVERIFY(std::fabs(std::hypot(s.x - 10, s.y) - 10) < 1e-3);
        // Multiplying by side folds both sweeps into one test: for side -1 the lowest value y =
        // -10 gives 10. The small negative tolerance lets through the end points, where y is about
        // 0.
        QVERIFY(s.y * side >= -1e-3);
    }
    // The last line ends exactly on the end point.
    QCOMPARE(steps.last().x, 20.0f);
    // QCOMPARE compares floats by relative difference, so against 0 only an exact 0 passes. An end
    // point computed from sines and cosines could miss that by a tiny amount.
    QCOMPARE(steps.last().y, 0.0f);
}

void TestXpsSyntax::arcShapes()
{
    // Large and small arcs between the same points: three quarters and one
    // quarter of the circle through them.
    int fill = 0;
    path* large = xps_parse_abbreviated_geometry("M0,0 A 10,10 0 1 1 10,10", &fill);
    path* small = xps_parse_abbreviated_geometry("M0,0 A 10,10 0 0 1 10,10", &fill);
    // Subtracting one drops the opening move and leaves the count of lines.
    const int largeLines = int(pathSteps(large).size()) - 1;
    const int smallLines = int(pathSteps(small).size()) - 1;
    path_release(large);
    path_release(small);
    // The chord is 10 times the square root of 2, which spans 90 degrees on a circle of radius 10.
    // The large arc covers the other 270, again at about one line per degree.
    QVERIFY2(largeLines >= 268 && largeLines <= 274, qPrintable(QString::number(largeLines)));
    QVERIFY2(smallLines >= 88 && smallLines <= 94, qPrintable(QString::number(smallLines)));

    // A rotated ellipse: every point of the arc lies on it. With the arc from
    // (0,0) to (2*20*cos30, 2*20*sin30) along the long axis, the centre is
    // the midpoint.
    const float c30 = std::cos(float(M_PI) / 6), s30 = std::sin(float(M_PI) / 6);
    // Nine significant digits carry a float through text and back without change. The end point is
    // about 34.64,20, which is 40 away from the start, exactly the length of the long axis, so the
    // arc is half the ellipse.
    const QByteArray text = "M0,0 A 20,10 30 0 1 " + QByteArray::number(40 * c30, 'g', 9) + ","
                            + QByteArray::number(40 * s30, 'g', 9);
    path* rotated = xps_parse_abbreviated_geometry(text.constData(), &fill);
    const QList<PathStep> steps = pathSteps(rotated);
    path_release(rotated);
    QVERIFY(steps.size() > 170);
    for (const PathStep& s : steps) {
        // Moves the point so that the centre, about 17.32,10, becomes the origin.
        const float dx = s.x - 20 * c30, dy = s.y - 20 * s30;
        // Turns the point back by 30 degrees so that u runs along the long axis and v along the
        // short one. The start point has dx = -17.32 and dy = -10, which gives u = -20 and v = 0.
        const float u = dx * c30 + dy * s30, v = -dx * s30 + dy * c30;
        // 400 and 100 are the squares of the radii 20 and 10, and the sum is 1 on the ellipse. For
        // the start point it is 400/400 + 0.
        QVERIFY(std::fabs((u * u) / 400 + (v * v) / 100 - 1) < 2e-3);
    }
}

void TestXpsSyntax::pathGeometry_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("fillIn");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("fillOut");

    QTest::newRow("Figures and NonZero") << QByteArray("<PathGeometry FillRule=\"NonZero\" Figures=\"M 0,0 L 10,0\"/>")
                                         << 0 << QByteArray("M 0 0 L 10 0") << 1;
    QTest::newRow("EvenOdd without F") << QByteArray("<PathGeometry FillRule=\"EvenOdd\" Figures=\"M 0,0\"/>") << 1
                                       << QByteArray("M 0 0") << 0;
    // FillRule alone would leave 0 here. The 1 shows that the rule inside the Figures text has the
    // last word.
    QTest::newRow("F in Figures wins over FillRule")
        << QByteArray("<PathGeometry FillRule=\"EvenOdd\" Figures=\"F1 M 0,0\"/>") << 0 << QByteArray("M 0 0") << 1;
    // The values are case-sensitive, so "nonzero" is no known rule and the caller's 1 stays.
    QTest::newRow("other FillRule keeps the caller's") << QByteArray("<PathGeometry FillRule=\"nonzero\"/>") << 1
                                                       << QByteArray() << 1;
    // Numbers left over from an incomplete group are dropped: the fourth pair of the cubic and the
    // lone 7 of the quadratic. That quadratic starts at 3,3, so its control points are 3 + 2/3*3 =
    // 5 with y 3, and 9 - 2/3*3 = 7 with y 2. The unknown element and the line segment without
    // Points add nothing.
    QTest::newRow("segments")
        << QByteArray("<PathGeometry><PathFigure StartPoint=\"1,2\" IsClosed=\"true\">"
                      "<PolyLineSegment Points=\"3,4 5, 6\"/><PolyBezierSegment Points=\"1,1 2,2 3,3 4,4\"/>"
                      "<PolyQuadraticBezierSegment Points=\"6,3 9,0 7\"/><Unknown Points=\"0,0\"/>"
                      "<PolyLineSegment/></PathFigure></PathGeometry>")
        << 0 << QByteArray("M 1 2 L 3 4 L 5 6 C 1 1 2 2 3 3 C 5 3 7 2 9 0 Z") << 0;
    // A figure without StartPoint begins at 0,0. Only the lower-case "true" closes a figure, so no
    // Z follows.
    QTest::newRow("unfilled figure left out, True does not close")
        << QByteArray("<PathGeometry><PathFigure IsFilled=\"false\" StartPoint=\"9,9\"/>"
                      "<PathFigure IsClosed=\"True\"><PolyLineSegment Points=\"1,1\"/></PathFigure></PathGeometry>")
        << 0 << QByteArray("M 0 0 L 1 1") << 0;
    // RotationAngle is the one left out. The figure's opening move is kept although its only
    // segment is dropped.
    QTest::newRow("arc segment missing an attribute skipped")
        << QByteArray("<PathGeometry><PathFigure><ArcSegment Point=\"20,0\" Size=\"10,10\" IsLargeArc=\"false\" "
                      "SweepDirection=\"Clockwise\"/></PathFigure></PathGeometry>")
        << 0 << QByteArray("M 0 0") << 0;
    // Each coordinate is scaled and then shifted: 2*1 + 10 = 12 and 2*2 + 10 = 14.
    QTest::newRow("Transform attribute")
        << QByteArray("<PathGeometry Transform=\"2,0,0,2,10,10\" Figures=\"M 1,1 L 2,2\"/>") << 0
        << QByteArray("M 12 12 L 14 14") << 0;
    // 1 + 5 = 6 shows that the two matrices are not combined. Applying the attribute as well would
    // give 17 or 22, depending on the order.
    QTest::newRow("transform element replaces the attribute")
        << QByteArray("<PathGeometry Transform=\"2,0,0,2,10,10\" Figures=\"M 1,1\"><PathGeometry.Transform>"
                      "<MatrixTransform Matrix=\"1,0,0,1,5,5\"/></PathGeometry.Transform></PathGeometry>")
        << 0 << QByteArray("M 6 6") << 0;
    // The Matrix attribute of a wrong element is not read, otherwise the point would be 3,3.
    QTest::newRow("transform element of another kind is the identity")
        << QByteArray("<PathGeometry Figures=\"M 1,1\"><PathGeometry.Transform><ScaleTransform Matrix=\"3,0,0,3,0,0\"/>"
                      "</PathGeometry.Transform></PathGeometry>")
        << 0 << QByteArray("M 1 1") << 0;
    QTest::newRow("figures text then figure elements")
        << QByteArray("<PathGeometry Figures=\"M 1,1\"><PathFigure StartPoint=\"2,2\"/></PathGeometry>") << 0
        << QByteArray("M 1 1 M 2 2") << 0;
}

void TestXpsSyntax::pathGeometry()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, fillIn);
    QFETCH(QByteArray, expected);
    QFETCH(int, fillOut);
    xml_node* root = parseXml(xml);
    QVERIFY(root);
    int fill = fillIn;
    // There is no resource dictionary here, so the first argument is null. staticResources covers
    // the case with one.
    path* p = xps_parse_path_geometry(nullptr, root, &fill);
    QCOMPARE(pathDump(p), expected);
    QCOMPARE(fill, fillOut);
    path_release(p);
    xml_node_release(root);
}

void TestXpsSyntax::color_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("space");
    QTest::addColumn<QList<float>>("samples");   // alpha first

    const float c80 = 128 / 255.0f;
    QTest::newRow("#rrggbb") << QByteArray("#FF0000") << QByteArray("DeviceRGB") << QList<float>{1, 1, 0, 0};
    QTest::newRow("#aarrggbb") << QByteArray("#80FF0000") << QByteArray("DeviceRGB") << QList<float>{c80, 1, 0, 0};
    QTest::newRow("lower-case hex") << QByteArray("#ff8000") << QByteArray("DeviceRGB")
                                    << QList<float>{1, 1, c80, 0};
    // Digits are read in pairs with 0 for a missing one, so "#abc" gives ab, c0 and 00. It is not
    // the CSS short form, which would double each digit.
    QTest::newRow("short form runs out as 0") << QByteArray("#abc") << QByteArray("DeviceRGB")
                                              << QList<float>{1, 0xab / 255.0f, 0xc0 / 255.0f, 0};
    QTest::newRow("bad digits count as 0") << QByteArray("#GG00FF") << QByteArray("DeviceRGB")
                                           << QList<float>{1, 0, 0, 1};
    QTest::newRow("sc# three") << QByteArray("sc#1,0,0") << QByteArray("DeviceRGB") << QList<float>{1, 1, 0, 0};
    QTest::newRow("sc# four") << QByteArray("sc#0.5,1,0,0") << QByteArray("DeviceRGB") << QList<float>{0.5, 1, 0, 0};
    // Four values put alpha first. Each is clamped to the range 0 to 1 separately, so 2 becomes 1,
    // -1 becomes 0 and 7000 becomes 1.
    QTest::newRow("sc# clamped") << QByteArray("sc#2, -1, 0.25, 7e3") << QByteArray("DeviceRGB")
                                 << QList<float>{1, 0, 0.25, 1};
    // Three values leave alpha at 1. Both huge numbers are expected as 1, the negative one too,
    // unlike the -1 of the row above.
    QTest::newRow("sc# out of float range") << QByteArray("sc#-1e300,1e300,0") << QByteArray("DeviceRGB")
                                            << QList<float>{1, 1, 1, 0};
    // Any number of values other than three or four, as tested here with five, falls back to
    // opaque black.
    QTest::newRow("sc# five values") << QByteArray("sc#1,1,1,1,1") << QByteArray("DeviceRGB")
                                     << QList<float>{1, 0, 0, 0};
    // The number of values picks the colour space: after alpha, one component means gray, three
    // mean RGB and four mean CMYK.
    QTest::newRow("ContextColor gray") << QByteArray("ContextColor p.icc 1,0.5") << QByteArray("DeviceGray")
                                       << QList<float>{1, 0.5};
    QTest::newRow("ContextColor rgb") << QByteArray("ContextColor /p.icc 1, 0.2,0.4,0.6") << QByteArray("DeviceRGB")
                                      << QList<float>{1, 0.2f, 0.4f, 0.6f};
    QTest::newRow("ContextColor cmyk") << QByteArray("ContextColor p.icc 0.5,0.1,0.2,0.3,0.4")
                                       << QByteArray("DeviceCMYK") << QList<float>{0.5, 0.1f, 0.2f, 0.3f, 0.4f};
    QTest::newRow("ContextColor without values") << QByteArray("ContextColor p.icc") << QByteArray("DeviceRGB")
                                                 << QList<float>{1, 0, 0, 0};
    QTest::newRow("a colour name is black") << QByteArray("red") << QByteArray("DeviceRGB")
                                            << QList<float>{1, 0, 0, 0};
    QTest::newRow("an unresolved resource is black") << QByteArray("{StaticResource b}") << QByteArray("DeviceRGB")
                                                     << QList<float>{1, 0, 0, 0};
}

void TestXpsSyntax::color()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, space);
    QFETCH(QList<float>, samples);
    colorspace* cs = nullptr;
    float got[XPS_COLOR_SAMPLES];
    // Bytes of 0x7f form a float near 3.4e38, far from any expected sample, so a sample the parser
    // fails to write cannot pass by chance.
    std::memset(got, 0x7f, sizeof got);
    xps_parse_color(text.constData(), &cs, got);
    QCOMPARE(QByteArray(cs->name), space);
    for (int i = 0; i < samples.size(); ++i)
        QVERIFY2(std::fabs(got[i] - samples[i]) < 1e-6, qPrintable(QStringLiteral("sample %1: %2").arg(i).arg(got[i])));
}

void TestXpsSyntax::transforms()
{
    struct Case {
        const char* text;
        matrix expected;
    };
    // The parser starts from the identity, and each field between commas replaces one entry, with
    // 0 for a field that is no number. "{StaticResource m}" is a single such field, so it turns
    // only the first entry from 1 to 0. "1 0 0 1 5 5" is a single field too: its leading 1 is
    // read, and the 5s never reach the offsets.
    const Case cases[] = {
        {"1,2,3,4,5,6", {1, 2, 3, 4, 5, 6}},
        {"2,0,0,2", {2, 0, 0, 2, 0, 0}},
        {"{StaticResource m}", {0, 0, 0, 1, 0, 0}},
        {"1 0 0 1 5 5", {1, 0, 0, 1, 0, 0}},   // blanks alone do not separate
        {"", {1, 0, 0, 1, 0, 0}},
        {"0.5, 0,0 , -1,1e1,x", {0.5f, 0, 0, -1, 10, 0}},
    };
    for (const Case& c : cases) {
        // Nines appear in no expected matrix, so an entry left unwritten shows up.
        matrix m{9, 9, 9, 9, 9, 9};
        xps_parse_render_transform(c.text, &m);
        // A comparison of bits allows no tolerance, and even -0 in place of 0 would fail.
        QVERIFY2(std::memcmp(&m, &c.expected, sizeof m) == 0, c.text);
    }

    xml_node* element = parseXml("<MatrixTransform Matrix=\"1,0,0,1,7,8\"/><RotateTransform Matrix=\"2,0,0,2,0,0\"/>"
                                 "<MatrixTransform/>");
    matrix m{};
    xps_parse_matrix_transform(element, &m);
    QCOMPARE(m.e, 7.0f);
    QCOMPARE(m.f, 8.0f);
    // m still holds the offsets 7 and 8 from the call before, so an element of the wrong kind must
    // actively reset it to the identity.
    xps_parse_matrix_transform(element->next, &m);
    QVERIFY(std::memcmp(&m, &matrix_identity, sizeof m) == 0);
    xps_parse_matrix_transform(element->next->next, &m);
    QVERIFY(std::memcmp(&m, &matrix_identity, sizeof m) == 0);
    xml_node_release(element);

    rect r{};
    // The text gives x, y, width and height while rect holds two corners: 1 + 3 = 4 and 2 + 4 = 6.
    // A missing width or height counts as 1 and a missing x or y as 0, as the next two cases show.
    xps_parse_rectangle("1,2,3,4", &r);
    QVERIFY(r.x0 == 1 && r.y0 == 2 && r.x1 == 4 && r.y1 == 6);
    xps_parse_rectangle("5,5", &r);
    QVERIFY(r.x0 == 5 && r.y0 == 5 && r.x1 == 6 && r.y1 == 6);
    xps_parse_rectangle("", &r);
    QVERIFY(r.x0 == 0 && r.y0 == 0 && r.x1 == 1 && r.y1 == 1);

    // Names are case-sensitive, and an unknown, empty or null name falls back to 0, the value of
    // Flat.
    const QList<QPair<const char*, int>> caps = {
        {"Flat", 0}, {"Round", 1}, {"Square", 2}, {"Triangle", 3}, {"round", 0}, {nullptr, 0}, {"", 0}};
    for (const auto& cap : caps)
        QCOMPARE(xps_line_cap(cap.first), cap.second);
}

void TestXpsSyntax::staticResources()
{
    // The Color values are mere labels that tell the entries apart, since nothing here parses them
    // as colours.
    xml_node* page = parseXml("<R><SolidColorBrush x:Key=\"brush\" Color=\"#1\"/>"
                              "<SolidColorBrush x:Key=\"brush\" Color=\"#2\"/></R>"
                              "<R><SolidColorBrush x:Key=\"outer\" Color=\"#3\"/></R>");
    QVERIFY(page);
    // Lists are built by prepending: the later entry of a key comes first.
    resource_entry first{}, second{}, outer{};
    char base[] = "/Resources/";
    // second is the head of the list and links to first, the earlier entry of the same key. The
    // entries only point into the page tree, so page must stay alive until the last lookup.
    second = {"brush", nullptr, nullptr, page->down->next, &first, nullptr};
    first = {"brush", nullptr, nullptr, page->down, nullptr, nullptr};
    outer = {"outer", base, nullptr, page->next->down, nullptr, nullptr};
    // The parent hangs on the head entry, which is where the lookups below start. first keeps a
    // null parent.
    second.parent = &outer;

    const char* uri = nullptr;
    QCOMPARE(QByteArray(xml_attribute_get(xps_find_static_resource(&second, "{StaticResource brush}", &uri), "Color")),
             QByteArray("#2"));
    // The matching entry has no base, so uri stays null.
    QVERIFY(!uri);
    // No entry of the inner list has this key, so the search moves on to the parent dictionary,
    // and uri receives the base of the entry that matched.
    QCOMPARE(xps_find_static_resource(&second, "{StaticResource outer}", &uri), page->next->down);
    QCOMPARE(QByteArray(uri), QByteArray("/Resources/"));
    QVERIFY(!xps_find_static_resource(&second, "{StaticResource missing}", nullptr));
    // The reference must match to the letter: a second blank, a leading blank or other case in the
    // keyword makes the lookup fail.
    QVERIFY(!xps_find_static_resource(&second, "{StaticResource  brush}", nullptr));
    QVERIFY(!xps_find_static_resource(&second, " {StaticResource brush}", nullptr));
    QVERIFY(!xps_find_static_resource(&second, "{staticresource brush}", nullptr));
    QVERIFY(!xps_find_static_resource(nullptr, "{StaticResource brush}", nullptr));

    const char* text = "{StaticResource outer}";
    xml_node* element = page;
    // Success clears the text and swaps in the element, so a caller can tell from the null text
    // that it must read the element instead.
    xps_resolve_resource(&second, &text, &element, nullptr);
    QVERIFY(!text);
    QCOMPARE(element, page->next->down);
    // A failed lookup must leave both untouched: the text keeps its reference, and element still
    // holds the node from the call before.
    text = "{StaticResource nothing}";
    xps_resolve_resource(&second, &text, &element, nullptr);
    QCOMPARE(QByteArray(text), QByteArray("{StaticResource nothing}"));
    QCOMPARE(element, page->next->down);

    // A resolved Figures element is read as one figure.
    xml_node* geometry = parseXml("<PathGeometry Figures=\"{StaticResource fig}\"/>"
                                  "<PathFigure StartPoint=\"3,4\"><PolyLineSegment Points=\"5,6\"/></PathFigure>");
    // The entry points at the second top-level element of the same text, so releasing geometry
    // must wait until the path has been built.
    resource_entry fig{"fig", nullptr, nullptr, geometry->next, nullptr, nullptr};
    int fill = 0;
    path* p = xps_parse_path_geometry(&fig, geometry, &fill);
    QCOMPARE(pathDump(p), QByteArray("M 3 4 L 5 6"));
    path_release(p);
    xml_node_release(geometry);
    xml_node_release(page);
}

QTEST_GUILESS_MAIN(TestXpsSyntax)
#include "tst_xps_syntax.moc"
