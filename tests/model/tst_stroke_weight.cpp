// Thin strokes weigh on screen what they weigh in other readers: for pens of
// 0.1 to 1 pt at 50, 72 and 150 dpi, the ink of slanted lines and of a circle
// drawn by our page painter is no more than pdftoppm gives them (and not so
// little that they fade away), while thin rules along the axes keep at least
// one dark pixel across and the ink pdftoppm gives them. Fixture:
// tests/data/strokes/weights.pdf, one pen width per page (make.py).
#include "render_compare.h"

#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/strokes/weights.pdf");

// A region of the page in points, y up.
struct Area {
    double x0, y0, x1, y1;
};

const Area kSlanted {5, 15, 85, 180};
const Area kCircle {95, 95, 185, 185};
const Area kRules {95, 35, 195, 95};

QRect pixels(const Area& a, double dpi, int height)
{
    const double k = dpi / 72.0;
    return QRect(QPoint(int(a.x0 * k), height - int(a.y1 * k)), QPoint(int(a.x1 * k) - 1, height - int(a.y0 * k) - 1));
}

// The ink of a region: the sum of (255 - gray) / 255.
double ink(const QImage& page, const Area& a, double dpi)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    const QRect r = pixels(a, dpi, gray.height()) & gray.rect();
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += 255 - gray.constScanLine(y)[x];
    return sum / 255.0;
}

// The lightest of the darkest pixels across a rule: each column of the
// horizontal rule at y = 40.5 (x 100 to 190) and each row of the vertical
// one at x = 150.5 (y 60 to 90).
int faintestRulePixel(const QImage& page, double dpi)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    const double k = dpi / 72.0;
    const int h = gray.height();
    int faintest = 0;
    for (int x = int(102 * k); x < int(188 * k); ++x) {
        int darkest = 255;
        for (int y = h - int(43 * k); y < h - int(38 * k); ++y)
            darkest = std::min(darkest, int(gray.constScanLine(y)[x]));
        faintest = std::max(faintest, darkest);
    }
    for (int y = h - int(88 * k); y < h - int(62 * k); ++y) {
        int darkest = 255;
        for (int x = int(148 * k); x < int(153 * k); ++x)
            darkest = std::min(darkest, int(gray.constScanLine(y)[x]));
        faintest = std::max(faintest, darkest);
    }
    return faintest;
}

} // namespace

class TstStrokeWeight : public QObject {
    Q_OBJECT

private slots:
    void thinStrokesWeighAsOtherReadersDrawThem_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        const char* widths[] = {"0.1 pt", "0.25 pt", "0.5 pt", "1 pt"};
        for (int dpi : {50, 72, 150}) {
            for (int page = 1; page <= 4; ++page)
                QTest::addRow("%s at %d dpi", widths[page - 1], dpi) << page << dpi;
        }
    }

    void thinStrokesWeighAsOtherReadersDrawThem()
    {
        QFETCH(int, page);
        QFETCH(int, dpi);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFixture, page, dpi, scratch);
        const QImage theirs = renderWithPdftoppm(kFixture, page, dpi, scratch);
        QVERIFY(!ours.isNull() && !theirs.isNull());
        for (const Area& a : {kSlanted, kCircle}) {
            const double ratio = ink(ours, a, dpi) / ink(theirs, a, dpi);
            QVERIFY2(ratio <= 1.15 && ratio >= 0.5,
                     qPrintable(QStringLiteral("ink %1 times pdftoppm's around (%2, %3)").arg(ratio).arg(a.x0).arg(a.y0)));
        }
        const double rules = ink(ours, kRules, dpi) / ink(theirs, kRules, dpi);
        QVERIFY2(rules <= 1.15 && rules >= 0.85, qPrintable(QStringLiteral("rules: ink %1 times pdftoppm's").arg(rules)));
        const int faintest = faintestRulePixel(ours, dpi);
        QVERIFY2(faintest < 128, qPrintable(QStringLiteral("a rule fades to gray %1").arg(faintest)));
    }
};

QTEST_GUILESS_MAIN(TstStrokeWeight)
#include "tst_stroke_weight.moc"
