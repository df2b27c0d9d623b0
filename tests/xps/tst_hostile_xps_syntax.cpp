// Attribute values made to stall or blow up the XPS value readers: every
// text ends, in work bounded by its length, with finite coordinates and
// samples within their arrays.
#include "path_dump.h"
#include "xps_geometry.h"
#include "xps_resource.h"
#include "xps_values.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// Sees the end point of each step only, since pathSteps skips a curve's two control points and
// reports Z as 0,0. A null path has no steps and so passes; callers test the pointer first.
bool finitePath(const path* p)
{
    for (const PathStep& s : pathSteps(p)) {
        if (!std::isfinite(s.x) || !std::isfinite(s.y))
            return false;
    }
    return true;
}

// Draws each character from the alphabet, which must not be empty. A length of 0 gives an empty
// text.
QByteArray randomText(QRandomGenerator& gen, const QByteArray& alphabet, int length)
{
    QByteArray text(length, ' ');
    for (int i = 0; i < length; ++i)
        text[i] = alphabet[int(gen.bounded(quint32(alphabet.size())))];
    return text;
}

} // namespace

class TestHostileXpsSyntax : public QObject {
    Q_OBJECT
private slots:
    void geometryEnds_data();
    void geometryEnds();
    void randomGeometry();
    void randomColours();
    void longResourceKey();
};

void TestHostileXpsSyntax::geometryEnds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxSteps");
    QTest::newRow("a megabyte of numbers, no command") << QByteArray("1.5,-2e3 ").repeated(120000) << 0;
    // M and Z are the two steps allowed; the half million numbers behind them must add none.
    QTest::newRow("numbers after Z") << "M0,0 Z " + QByteArray("7 ").repeated(500000) << 2;
    QTest::newRow("numbers after an unknown letter") << "M0,0 W " + QByteArray("7 ").repeated(500000) << 1;
    QTest::newRow("letters alone") << QByteArray("XYZWxyzw").repeated(100000) << 0;
    // One M and at most two steps for each of the 1000 arcs. 3e38 is close to the largest float,
    // so plain arithmetic on these values can overflow to infinity, which finitePath would catch.
    QTest::newRow("huge arcs") << "M0,0 " + QByteArray("A 1e30,1e30 45 1 1 3e38,-3e38 ").repeated(1000) << 2001;
    // An arc that ends where it starts adds nothing, so only the M is left.
    QTest::newRow("arcs ending at their start") << "M1,1 " + QByteArray("A 5,5 0 1 1 1,1 ").repeated(100000) << 1;
    // Each repeat holds two arcs, there and back, so 100 repeats make 200 arcs of at most 363
    // steps, and the M is one more: 72601.
    QTest::newRow("many full arcs") << "M0,0 " + QByteArray("A 10 10 0 1 1 0.001 0 a 10 10 0 1 1 -0.001 0 ").repeated(100)
                                    << 200 * 363 + 1;
    QTest::newRow("not-a-number words") << QByteArray("M nan,nan L inf,-inf C nan") << 4;
}

void TestHostileXpsSyntax::geometryEnds()
{
    QFETCH(QByteArray, text);
    QFETCH(int, maxSteps);
    int fill = 0;
    path* p = xps_parse_abbreviated_geometry(text.constData(), &fill);
    QVERIFY(p);
    // maxSteps is an upper limit, not an exact count.
    QVERIFY(pathSteps(p).size() <= maxSteps);
    QVERIFY(finitePath(p));
    path_release(p);
}

void TestHostileXpsSyntax::randomGeometry()
{
    // The fixed seed gives the same texts on each run, so a failing text comes back.
    QRandomGenerator gen(2055);
    const QByteArray alphabet("MmLlHhVvCcSsQqAaZzFfX0123456789.,+-eE ");
    for (int i = 0; i < 3000; ++i) {
        const QByteArray text = randomText(gen, alphabet, 1 + int(gen.bounded(200)));
        int fill = 0;
        path* p = xps_parse_abbreviated_geometry(text.constData(), &fill);
        QVERIFY2(p && finitePath(p), text.constData());
        path_release(p);
    }
}

void TestHostileXpsSyntax::randomColours()
{
    QRandomGenerator gen(2023);
    const QByteArray alphabet("0123456789abcdefABCDEFG.,-+e ");
    const QByteArray prefixes[] = {"#", "sc#", "ContextColor p.icc ", "ContextColor "};
    for (int i = 0; i < 4000; ++i) {
        const QByteArray& prefix = prefixes[i % 4];
        // Lengths run from 0 to 119, so a prefix can also stand with nothing after it.
        const QByteArray text = prefix + randomText(gen, alphabet, int(gen.bounded(120)));
        colorspace* cs = nullptr;
        // Left unset here and read whole below, so the reader has to write every sample and not
        // just those the text names.
        float samples[XPS_COLOR_SAMPLES];
        xps_parse_color(text.constData(), &cs, samples);
        QVERIFY(cs);
        for (float v : samples)
            QVERIFY2(std::isfinite(v), text.constData());
        // Of the four prefixes only "sc#" gets here: its samples must also lie within 0 to 1.
        if (prefix != "#" && !prefix.startsWith("Context")) {
            for (float v : samples)
                QVERIFY2(v >= 0 && v <= 1, text.constData());
        }
    }
    // More values than samples: only the first 32 are kept.
    const QByteArray many = "ContextColor p.icc " + QByteArray("0.5,").repeated(100) + "0.5";
    colorspace* cs = nullptr;
    float samples[XPS_COLOR_SAMPLES];
    xps_parse_color(many.constData(), &cs, samples);
    // The text names 101 values; the 32nd is the one that lands in samples[31].
    QCOMPARE(samples[31], 0.5f);
}

void TestHostileXpsSyntax::longResourceKey()
{
    const QByteArray text = "{StaticResource " + QByteArray(100000, 'k') + "}";
    // The only entry is named by a single k, so a key of 100000 of them must not match it by its
    // first letter.
    resource_entry entry{"k", nullptr, nullptr, nullptr, nullptr, nullptr};
    QVERIFY(!xps_find_static_resource(&entry, text.constData(), nullptr));
}

QTEST_GUILESS_MAIN(TestHostileXpsSyntax)
#include "tst_hostile_xps_syntax.moc"
