// Table rules drawn the way PostScript distillers write them: a one-pixel
// stencil stretched to a rule about half a point wide. Every rule must show
// at least one whole pixel wide over its whole length at every resolution,
// inside the pixels the rule touches, as pdftoppm draws it: as page objects
// on an upright and a turned page, and drawn into pixels under a soft mask.
// Saved, each stencil keeps its own pixel size and pdftoppm draws the same
// rules from the saved file.
#include "OnePagePdf.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// An upright page is not a whole number of points high, so that a stencil
// placed by a rounded page height would land off its rule. (A turned page is
// turned about whole points, for every kind of object alike: its rows use
// a whole height.)
constexpr double kPageWidth = 400.0;

double pageHeight(int rotate)
{
    return rotate == 0 ? 360.6 : 360.0;
}

// A stretch of a rule in points (y up), painted or left clear.
struct Band {
    double x0, y0, x1, y1;
    bool painted;
};

// The size of /T.
constexpr QSize kTallStencil(4, 400);

struct Rule {
    QByteArray draw;       // content operators that draw it
    QList<Band> bands;     // where it paints and where it must not
    QSize stencil;         // the stencil's own size in pixels
};

QByteArray num(double v)
{
    return QByteArray::number(v, 'f', 3);
}

QByteArray inlineStencil(int w, int h, const QByteArray& bits)
{
    return "BI /IM true /W " + QByteArray::number(w) + " /H " + QByteArray::number(h) + " /BPC 1 ID " + bits
           + " EI";
}

// Six vertical and six horizontal rules 0.48 points wide, 10 to 200 points
// long, at whole and fractional positions; vertical ones as inline stencils,
// horizontal ones through one shared stencil object /R. Two more are half
// painted and mirrored: a 1 x 2 stencil (top pixel painted) turned upside
// down, and a 2 x 1 one (left pixel painted) turned left to right, so that
// the painted half lies at the bottom and at the right. The last is a
// stencil of many pixels, /T, drawn far smaller than they are at 60%
// opacity: the rule keeps that colour over a whole pixel rather than a
// fraction of it.
QList<Rule> rules()
{
    QList<Rule> list;
    const double lengths[] = {10, 30, 60, 100, 150, 200};
    const double offsets[] = {20.0, 50.2, 80.5, 110.7, 140.33, 170.9};
    const QByteArray pixel = inlineStencil(1, 1, QByteArray(1, '\0'));
    for (int i = 0; i < 6; ++i) {
        const double x = offsets[i], y = 100.25, len = lengths[i];
        list.append({"q 0.48 0 0 " + num(len) + ' ' + num(x) + ' ' + num(y) + " cm " + pixel + " Q\n",
                     {{x, y, x + 0.48, y + len, true}}, QSize(1, 1)});
    }
    for (int i = 0; i < 6; ++i) {
        const double x = 200.4, y = offsets[i] - 10, len = lengths[i];
        list.append({"q " + num(len) + " 0 0 0.48 " + num(x) + ' ' + num(y) + " cm /R Do Q\n",
                     {{x, y, x + len, y + 0.48, true}}, QSize(1, 1)});
    }
    const double vx = 240.6, vy = 180.2;
    list.append({"q 0.48 0 0 -80 " + num(vx) + ' ' + num(vy + 80) + " cm "
                     + inlineStencil(1, 2, QByteArray("\x00\x80", 2)) + " Q\n",
                 {{vx, vy, vx + 0.48, vy + 40, true}, {vx, vy + 40, vx + 0.48, vy + 80, false}}, QSize(1, 2)});
    const double hx = 260.3, hy = 300.7;
    list.append({"q -80 0 0 0.48 " + num(hx + 80) + ' ' + num(hy) + " cm "
                     + inlineStencil(2, 1, QByteArray(1, '\x40')) + " Q\n",
                 {{hx + 40, hy, hx + 80, hy + 0.48, true}, {hx, hy, hx + 40, hy + 0.48, false}}, QSize(2, 1)});
    const double tx = 380.7, ty = 20.4;
    list.append({"q /Faint gs 0.48 0 0 120 " + num(tx) + ' ' + num(ty) + " cm /T Do Q\n",
                 {{tx, ty, tx + 0.48, ty + 120, true}}, kTallStencil});
    return list;
}

// The page with every rule, turned by `rotate`; with `inPixels` its content
// runs under a soft mask that lets everything through, so that the rules
// are drawn into pixels instead of becoming objects.
QString writeRulesPage(const QString& name, int rotate, bool inPixels)
{
    QByteArray content = inPixels ? "/GS0 gs 0 g\n" : "0 g\n";
    for (const Rule& r : rules())
        content += r.draw;
    const QByteArray box = "[0 0 " + num(kPageWidth) + ' ' + num(pageHeight(rotate)) + ']';
    return writePdfObjects(name, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Rotate " + QByteArray::number(rotate)
            + " /Contents 4 0 R /Resources << /XObject << /R 5 0 R /T 6 0 R >> /ExtGState << /Faint << /ca 0.6 >>"
              " /GS0 << /SMask << /Type /Mask /S /Luminosity /G 7 0 R >> >> >> >> >>",
        pdfStreamObject("", content),
        pdfStreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true", QByteArray(1, '\0')),
        pdfStreamObject("/Type /XObject /Subtype /Image /Width " + QByteArray::number(kTallStencil.width())
                            + " /Height " + QByteArray::number(kTallStencil.height()) + " /ImageMask true",
                        QByteArray(kTallStencil.height() * ((kTallStencil.width() + 7) / 8), '\0')),
        pdfStreamObject("/Type /XObject /Subtype /Form /BBox " + box + " /Group << /S /Transparency /CS /DeviceGray >>",
                        "1 g 0 0 " + num(kPageWidth) + ' ' + num(pageHeight(rotate)) + " re f"),
    });
}

// A band in device pixels of a page shown at `scale` pixels per point and
// turned by `rotate` (0 or 90, clockwise): x0 <= x1, y0 <= y1.
QRectF onDevice(const Band& b, double scale, int rotate)
{
    if (rotate == 90)
        return QRectF(QPointF(b.y0 * scale, b.x0 * scale), QPointF(b.y1 * scale, b.x1 * scale));
    const double h = pageHeight(rotate);
    return QRectF(QPointF(b.x0 * scale, (h - b.y1) * scale), QPointF(b.x1 * scale, (h - b.y0) * scale));
}

bool dark(const QImage& gray, int x, int y)
{
    return x >= 0 && y >= 0 && x < gray.width() && y < gray.height() && gray.constScanLine(y)[x] < 128;
}

// What is wrong with the rules in `page` (empty when nothing): a painted
// band needs a dark pixel across it at every step along its length, within
// the pixels it touches widened by `slack`; nothing dark may lie in the two
// pixels beyond those on either side, nor along a clear band.
QString faults(const QImage& page, double scale, int rotate, int slack)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    QStringList found;
    const QList<Rule> all = rules();
    for (int i = 0; i < all.size(); ++i) {
        for (const Band& b : all[i].bands) {
            const QRectF d = onDevice(b, scale, rotate);
            const bool across = d.height() > d.width();   // a vertical band: look across each row
            const double along0 = across ? d.top() : d.left(), along1 = across ? d.bottom() : d.right();
            const double side0 = across ? d.left() : d.top(), side1 = across ? d.right() : d.bottom();
            const int first = int(std::floor(side0)) - slack, last = int(std::ceil(side1)) - 1 + slack;
            const auto at = [&](int step, int side) { return across ? dark(gray, side, step) : dark(gray, step, side); };
            int gaps = 0, beside = 0, stray = 0;
            for (int step = int(std::ceil(along0)) + 1 + slack; step < int(std::floor(along1)) - 1 - slack; ++step) {
                bool any = false;
                for (int side = first; side <= last; ++side)
                    any = any || at(step, side);
                if (b.painted && !any)
                    ++gaps;
                if (!b.painted && any)
                    ++stray;
                for (int side : {first - 2, first - 1, last + 1, last + 2})
                    beside += at(step, side) ? 1 : 0;
            }
            if (gaps || beside || stray)
                found << QStringLiteral("rule %1: %2 gaps, %3 dark beside, %4 dark where clear")
                             .arg(i).arg(gaps).arg(beside).arg(stray);
        }
    }
    return found.join(QStringLiteral("; "));
}

} // namespace

class TstThinRules : public QObject {
    Q_OBJECT
private slots:
    void drawnAtLeastOnePixelWide_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<bool>("inPixels");
        QTest::addColumn<int>("dpi");
        for (int dpi : {60, 72, 96, 150})
            QTest::addRow("objects, %d dpi", dpi) << 0 << false << dpi;
        for (int dpi : {72, 96})
            QTest::addRow("turned page, %d dpi", dpi) << 90 << false << dpi;
        for (int dpi : {72, 150})
            QTest::addRow("drawn in pixels, %d dpi", dpi) << 0 << true << dpi;
    }

    void drawnAtLeastOnePixelWide()
    {
        QFETCH(int, rotate);
        QFETCH(bool, inPixels);
        QFETCH(int, dpi);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString file = writeRulesPage(QStringLiteral("rules-%1-%2.pdf").arg(rotate).arg(inPixels), rotate,
                                            inPixels);
        const double scale = dpi / 72.0;
        // Drawn into page pixels, a rule may land one page pixel off its
        // place once the picture is shown larger.
        const int slack = inPixels ? int(std::ceil(scale)) : 0;
        const QImage theirs = renderWithPdftoppm(file, 1, dpi, scratch.path());
        QVERIFY(!theirs.isNull());
        // pdftoppm may widen a thin stencil by a pixel.
        const QString oracle = faults(theirs, scale, rotate, 1);
        QVERIFY2(oracle.isEmpty(), qPrintable(QStringLiteral("pdftoppm: ") + oracle));
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, dpi, scratch.path());
        QVERIFY(!ours.isNull());
        // The page's size in pixels may be rounded either way.
        QVERIFY(std::abs(ours.width() - theirs.width()) <= 1 && std::abs(ours.height() - theirs.height()) <= 1);
        const QString wrong = faults(ours, scale, rotate, slack);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Saved, every stencil is written at its own size (pdfimages lists one
    // per rule drawn), and pdftoppm draws the saved rules as it drew the
    // original ones.
    void savedStencilsKeepTheirSize_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::newRow("upright page") << 0;
        QTest::newRow("turned page") << 90;
    }

    void savedStencilsKeepTheirSize()
    {
        QFETCH(int, rotate);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString file = writeRulesPage(QStringLiteral("rules-save-%1.pdf").arg(rotate), rotate, false);
        const QString saved = scratch.filePath(QStringLiteral("saved.pdf"));
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), file, saved});
        QVERIFY2(save.exitCode == 0, save.err.constData());

        const Run list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), saved});
        QCOMPARE(list.exitCode, 0);
        QMap<QString, int> sizes, expected;
        for (const QByteArray& line : list.out.split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 4 && f[0] == "1")
                ++sizes[QString::fromLatin1(f[2] + ' ' + f[3] + 'x' + f[4])];
        }
        for (const Rule& r : rules()) {
            // Pictures written from their pixels are turned with the page;
            // /T, a stencil object of the file drawn at an opacity, goes
            // back as its own stream, the turn and the opacity beside it.
            const QSize s = rotate == 90 && r.stencil != kTallStencil ? r.stencil.transposed() : r.stencil;
            ++expected[QStringLiteral("stencil %1x%2").arg(s.width()).arg(s.height())];
        }
        QCOMPARE(sizes, expected);

        for (int dpi : {72, 150}) {
            const QImage again = renderWithPdftoppm(saved, 1, dpi, scratch.path());
            QVERIFY(!again.isNull());
            const QString wrong = faults(again, dpi / 72.0, rotate, 1);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 dpi: ").arg(dpi) + wrong));
        }
    }
};

QTEST_GUILESS_MAIN(TstThinRules)
#include "tst_thin_rules.moc"
