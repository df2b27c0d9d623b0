// The eight ways a picture lies in its placement (PictureTurn.h): turning a
// picture by one turn and then another is turning it by their composition,
// and every turn has an inverse; an image matrix that only scales, turns by
// quarters and mirrors gives the turn under which the decoded picture shows
// as the page shows the image; and the placement a save writes for a turn
// puts every pixel of the image where the turned picture shows it. The
// oracle maps pixel centres through the matrices themselves.

#include "PictureTurn.h"

#include <QtTest>

#include <cmath>

namespace {

// A picture whose every pixel differs, wider than high.
QImage sample()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(40 * x + 1, 100 * y + 2, 7));
    return image;
}

QList<PictureTurn> allTurns()
{
    QList<PictureTurn> turns;
    for (quint8 q = 0; q < 4; ++q)
        for (bool upside : {false, true})
            turns.append(PictureTurn {q, upside});
    return turns;
}

// True when `shown`, stretched over the unit square of the page (y down),
// holds at every place the pixel of `image` that `toPage` (PDF image space
// to a y-down page, its six numbers) carries there, the page box being
// [x0, x0 + w] x [y0, y0 + h].
bool showsAsPlaced(const QImage& image, const QImage& shown, const double m[6], double x0, double y0, double w,
                   double h)
{
    for (int j = 0; j < image.height(); ++j) {
        for (int i = 0; i < image.width(); ++i) {
            // The pixel's centre in PDF image space: its first row on top.
            const double s = (i + 0.5) / image.width(), t = 1.0 - (j + 0.5) / image.height();
            const double px = m[0] * s + m[2] * t + m[4], py = m[1] * s + m[3] * t + m[5];
            const int u = int(std::floor((px - x0) / w * shown.width()));
            const int v = int(std::floor((py - y0) / h * shown.height()));
            if (!shown.valid(u, v) || shown.pixel(u, v) != image.pixel(i, j))
                return false;
        }
    }
    return true;
}

} // namespace

class TstPictureTurn : public QObject {
    Q_OBJECT
private slots:
    void turnsCompose()
    {
        const QImage image = sample();
        for (const PictureTurn& a : allTurns()) {
            const QImage once = turnedPicture(image, a);
            QCOMPARE(turnedPicture(once, inverseTurn(a)), image);
            QCOMPARE(composeTurns(a, inverseTurn(a)), PictureTurn {});
            for (const PictureTurn& b : allTurns())
                QCOMPARE(turnedPicture(once, b), turnedPicture(image, composeTurns(a, b)));
        }
        QCOMPARE(composeTurns(pageTurn(90), pageTurn(270)), PictureTurn {});
        QCOMPARE(composeTurns(pageTurn(180), pageTurn(180)), PictureTurn {});
    }

    void imageMatricesGiveTheirTurns_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("d");
        QTest::addColumn<bool>("turns");
        QTest::newRow("upright") << 30.0 << 0.0 << 0.0 << 20.0 << true;
        QTest::newRow("upside down") << 30.0 << 0.0 << 0.0 << -20.0 << true;
        QTest::newRow("mirrored") << -30.0 << 0.0 << 0.0 << 20.0 << true;
        QTest::newRow("half turn") << -30.0 << 0.0 << 0.0 << -20.0 << true;
        QTest::newRow("quarter turn") << 0.0 << 30.0 << -20.0 << 0.0 << true;
        QTest::newRow("three quarters") << 0.0 << -30.0 << 20.0 << 0.0 << true;
        QTest::newRow("quarter turn, mirrored") << 0.0 << 30.0 << 20.0 << 0.0 << true;
        QTest::newRow("three quarters, mirrored") << 0.0 << -30.0 << -20.0 << 0.0 << true;
        QTest::newRow("quarter turn by sines") << 1.8e-15 << 30.0 << -20.0 << 1.2e-15 << true;
        QTest::newRow("skewed") << 30.0 << 5.0 << 0.0 << 20.0 << false;
        QTest::newRow("flat") << 30.0 << 0.0 << 0.0 << 0.0 << false;
    }

    void imageMatricesGiveTheirTurns()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(double, d);
        QFETCH(bool, turns);
        PictureTurn turn;
        QCOMPARE(turnOfImageMatrix(a, b, c, d, &turn), turns);
        if (!turns)
            return;
        // On a page of height 100, y down: the image matrix and the page
        // flip, and the box the image covers.
        const double toPage[6] = {a, -b, c, -d, 50, 50};
        const double w = std::fabs(a) + std::fabs(c), h = std::fabs(b) + std::fabs(d);
        const double x0 = 50 + std::min(0.0, a) + std::min(0.0, c), y0 = 50 + std::min(0.0, -b) + std::min(0.0, -d);
        const QImage image = sample();
        QVERIFY(showsAsPlaced(image, turnedPicture(image, turn), toPage, x0, y0, w, h));
    }

    void placementsShowTheTurnedPicture()
    {
        const QImage image = sample();
        for (const PictureTurn& turn : allTurns()) {
            double m[6];
            turnedPlacement(10, 20, 60, 40, turn, m);
            QVERIFY2(showsAsPlaced(image, turnedPicture(image, turn), m, 10, 20, 60, 40),
                     qPrintable(QStringLiteral("%1 quarters, upside down %2").arg(turn.quarters).arg(turn.upsideDown)));
        }
    }
};

QTEST_GUILESS_MAIN(TstPictureTurn)
#include "tst_picture_turn.moc"
