// Zero-length subpaths of strokes (MetaPost's drawdot, a move and a close, a
// zero-length curve) and dashes with round and square caps: every mark our
// page painter draws lies within a pixel of the mark pdftoppm draws, and none
// is drawn where pdftoppm draws none (square and butt caps on a zero-length
// subpath); the saved file, drawn by pdftoppm, shows the same marks. Fixture:
// tests/data/strokes/dots.pdf, one case per page (make.py says which).
#include "render_compare.h"

#include <QtTest>

#include <cmath>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/strokes/dots.pdf");

// The bounding boxes of the marks of a rendering: 8-connected areas of
// pixels darker than three quarters white.
QList<QRect> marks(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width(), h = gray.height();
    QList<QRect> boxes;
    QList<bool> seen(qsizetype(w) * h, false);
    const auto dark = [&](int x, int y) { return gray.constScanLine(y)[x] < 192; };
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[y0 * w + x0] || !dark(x0, y0))
                continue;
            QRect box(x0, y0, 1, 1);
            QList<QPoint> todo {QPoint(x0, y0)};
            seen[y0 * w + x0] = true;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] || !dark(x, y))
                            continue;
                        seen[y * w + x] = true;
                        todo.append(QPoint(x, y));
                    }
                }
            }
            boxes.append(box);
        }
    }
    return boxes;
}

bool near(const QRect& a, const QRect& b)
{
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.right() - b.right()) <= 1
           && std::abs(a.top() - b.top()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Empty when every mark of `expected` has one in `drawn` within a pixel on
// each side and `drawn` has no other; else the first difference.
QString sameMarks(const QImage& drawn, const QImage& expected)
{
    if (drawn.isNull() || expected.isNull())
        return QStringLiteral("a rendering is missing");
    QList<QRect> ours = marks(drawn);
    const QList<QRect> theirs = marks(expected);
    for (const QRect& t : theirs) {
        const auto match = std::find_if(ours.begin(), ours.end(), [&](const QRect& o) { return near(o, t); });
        if (match == ours.end())
            return QStringLiteral("no mark within a pixel of %1").arg(text(t));
        ours.erase(match);
    }
    if (!ours.isEmpty())
        return QStringLiteral("a mark where none belongs: %1").arg(text(ours.first()));
    return QString();
}

} // namespace

class TstStrokeDots : public QObject {
    Q_OBJECT

    QString m_saved;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/saved")));
        m_saved = QStringLiteral(QUILL_TEST_TMP "/dots-saved.pdf");
        QFile::remove(m_saved);
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kFixture, m_saved}, 300000);
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }

    void marksAsOtherReadersDrawThem_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        const char* cases[] = {"round caps, solid",       "round caps, dashed", "square caps, solid",
                               "square caps, dashed",     "butt caps",          "zero-length dashes, round caps",
                               "dashes with square caps", "dots among other subpaths"};
        for (int dpi : {72, 150}) {
            for (int page = 1; page <= 8; ++page)
                QTest::addRow("%s, %d dpi", cases[page - 1], dpi) << page << dpi;
        }
    }

    // The window's painter (as image export and print use it) against
    // pdftoppm, and pdftoppm on the saved file against pdftoppm on the
    // original.
    void marksAsOtherReadersDrawThem()
    {
        QFETCH(int, page);
        QFETCH(int, dpi);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP);
        const QImage expected = renderWithPdftoppm(kFixture, page, dpi, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFixture, page, dpi, scratch);
        const QString drawn = sameMarks(ours, expected);
        QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("window: ") + drawn));
        const QImage saved = renderWithPdftoppm(m_saved, page, dpi, scratch + QStringLiteral("/saved"));
        const QString kept = sameMarks(saved, expected);
        QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("saved: ") + kept));
    }
};

QTEST_GUILESS_MAIN(TstStrokeDots)
#include "tst_stroke_dots.moc"
