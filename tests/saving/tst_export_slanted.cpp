// Pictures and stencils at a slant and round dots in the XPS, HTML and DOCX
// exports (tests/data/export/slanted.pdf, make_slanted.py): the XPS package,
// rendered by xpstopdf, shows each where pdftoppm shows it in the source
// (a 45-degree stencil frame stays a frame, not a filled square over what
// lies under it; drawdots and a row of zero-length dashes stay dots); the
// HTML page turns each picture onto its place; the DOCX package holds each
// drawn at its angle in a picture transparent around it.

#include "process_run.h"
#include "render_compare.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTransform>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(QUILL_TEST_DATA "/export/slanted.pdf");
const QString kInspect = QStringLiteral(QUILL_INSPECT);

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

bool have(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The four corners of the fixture's pictures on the page (points, y down),
// from their placements in the content: a corner of the picture's unit
// square (rows downwards) is the image space point (x, 1 - y).
QPolygonF pageCorners(const QTransform& cm)
{
    const QTransform flip(1, 0, 0, -1, 0, 300);
    QPolygonF corners;
    for (const QPointF& unit : {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)})
        corners << (QTransform(1, 0, 0, -1, 0, 1) * cm * flip).map(unit);
    return corners;
}

const QTransform kFrame(56.57, 56.57, -56.57, 56.57, 90, 40);
const QTransform kPicture(69.28, 40, -30, 51.96, 200, 60);

} // namespace

class ExportSlantedTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(kSource));
        const QString xps = scratch(QStringLiteral("slanted.xps"));
        QFile::remove(xps);
        QCOMPARE(run(kInspect, {QStringLiteral("save"), kSource, xps}, 300000).exitCode, 0);
        const QString rendered = scratch(QStringLiteral("slanted-xps.pdf"));
        QFile::remove(rendered);
        if (have("xpstopdf"))
            QCOMPARE(run(QStringLiteral("xpstopdf"), {xps, rendered}).exitCode, 0);
        for (const char* format : {"html", "docx"}) {
            const QString out = scratch(QStringLiteral("slanted.") + QLatin1String(format));
            QFile::remove(out);
            QCOMPARE(run(kInspect, {QStringLiteral("export"), kSource, out, QStringLiteral("--format"),
                                    QLatin1String(format)}, 300000)
                         .exitCode,
                     0);
        }
    }

    void xpsDrawsAsThePage_data()
    {
        QTest::addColumn<QRect>("area");   // pixels at 72 dpi
        QTest::newRow("stencil frame at 45 degrees") << QRect(28, 140, 125, 125);
        QTest::newRow("picture turned 30 degrees") << QRect(165, 140, 110, 105);
        QTest::newRow("drawdots") << QRect(30, 40, 50, 20);
        QTest::newRow("zero-length dashes") << QRect(100, 40, 165, 20);
    }

    // Marks within two pixels of pdftoppm's and as many dark pixels within
    // an eighth: an upright box has the frame's outer box but fills it.
    void xpsDrawsAsThePage()
    {
        QFETCH(QRect, area);
        if (!have("xpstopdf"))
            QSKIP("xpstopdf (libgxps-utils) is not installed: the package was not rendered");
        const QString rendered = scratch(QStringLiteral("slanted-xps.pdf"));
        QVERIFY(QFile::exists(rendered));
        QVERIFY(QDir().mkpath(scratch(QStringLiteral("xps"))));
        const QImage theirs = renderWithPdftoppm(kSource, 1, 72, scratch(QString()));
        const QImage back = renderWithPdftoppm(rendered, 1, 72, scratch(QStringLiteral("xps")));
        QVERIFY(!theirs.isNull() && !back.isNull());
        const QImage expected = theirs.copy(area), got = back.copy(area);
        const int want = darkPixels(expected, expected.rect());
        QVERIFY(want > 20);
        const QString marks = sameDarkMarks(got, expected, 2);
        QVERIFY2(marks.isEmpty(), qPrintable(marks));
        const double ratio = double(darkPixels(got, got.rect())) / want;
        QVERIFY2(ratio > 0.875 && ratio < 1.125, qPrintable(QStringLiteral("dark pixels %1 of pdftoppm's").arg(ratio)));
    }

    void htmlTurnsEachPicture_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QTransform>("cm");
        QTest::newRow("stencil frame") << 0 << kFrame;
        QTest::newRow("picture") << 1 << kPicture;
    }

    // Each picture's box is carried by its CSS transform onto the corners
    // the page gives it (CSS pixels, 96 to the inch), within half a pixel.
    void htmlTurnsEachPicture()
    {
        QFETCH(int, index);
        QFETCH(QTransform, cm);
        QFile html(scratch(QStringLiteral("slanted.html")));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(html.readAll());
        static const QRegularExpression div(QStringLiteral(
            "<div style=\"position:absolute;top:([-0-9.]+)px;left:([-0-9.]+)px;width:([0-9.]+)px;height:([0-9.]+)px;"
            "transform-origin:0 0;transform:matrix\\(([^)]*)\\)\"><img src=\"[^\"]*\""));
        QList<QRegularExpressionMatch> found;
        for (auto it = div.globalMatch(text); it.hasNext();)
            found << it.next();
        QCOMPARE(found.size(), 2);   // both pictures turned, none upright
        QCOMPARE(text.count(QStringLiteral("<img ")), 2);
        const QRegularExpressionMatch& m = found[index];
        const QStringList v = m.captured(5).split(QLatin1Char(','));
        QCOMPARE(v.size(), 6);
        const QTransform css(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(),
                             v[5].toDouble());
        const QTransform place = css * QTransform::fromTranslate(m.captured(2).toDouble(), m.captured(1).toDouble());
        const double w = m.captured(3).toDouble(), h = m.captured(4).toDouble();
        const QPolygonF want = pageCorners(cm);
        const QPointF box[] = {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
        for (int i = 0; i < 4; ++i) {
            const QPointF got = place.map(box[i]), expected = want[i] * (96.0 / 72.0);
            QVERIFY2(QLineF(got, expected).length() < 0.5,
                     qPrintable(QStringLiteral("corner %1 at %2,%3, wanted %4,%5")
                                    .arg(i).arg(got.x()).arg(got.y()).arg(expected.x()).arg(expected.y())));
        }
    }

    void docxHoldsEachPictureTurned_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QTransform>("cm");
        QTest::addColumn<bool>("hollow");
        QTest::newRow("stencil frame") << 1 << kFrame << true;
        QTest::newRow("picture") << 2 << kPicture << false;
    }

    // The package's picture is the box around the slanted one: clear at the
    // box's corners (outside the picture), painted half way along each edge
    // of the picture, and clear or painted at its middle as the picture is.
    void docxHoldsEachPictureTurned()
    {
        QFETCH(int, number);
        QFETCH(QTransform, cm);
        QFETCH(bool, hollow);
        if (!have("unzip"))
            QSKIP("unzip is not installed");
        const Run r = run(QStringLiteral("unzip"), {QStringLiteral("-p"), scratch(QStringLiteral("slanted.docx")),
                                                    QStringLiteral("word/media/image%1.png").arg(number)});
        QCOMPARE(r.exitCode, 0);
        const QImage picture = QImage::fromData(r.out, "PNG").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!picture.isNull());
        const QPolygonF corners = pageCorners(cm);
        const QRectF box = corners.boundingRect();
        const auto at = [&](const QPointF& page) {
            const QPointF p((page.x() - box.x()) / box.width() * picture.width(),
                            (page.y() - box.y()) / box.height() * picture.height());
            return qAlpha(picture.pixel(std::clamp(int(p.x()), 0, picture.width() - 1),
                                        std::clamp(int(p.y()), 0, picture.height() - 1)));
        };
        QCOMPARE(at(box.topLeft() + QPointF(1, 1)), 0);
        QCOMPARE(at(box.bottomRight() - QPointF(1, 1)), 0);
        const QPointF middle = (corners[0] + corners[2]) / 2;
        for (int i = 0; i < 4; ++i) {
            // Half way along an edge, a little inside.
            const QPointF edge = (corners[i] + corners[(i + 1) % 4]) / 2;
            QVERIFY2(at(edge + (middle - edge) * 0.05) > 200, qPrintable(QStringLiteral("edge %1 clear").arg(i)));
        }
        QCOMPARE(at(middle) == 0, hollow);
    }
};

QTEST_GUILESS_MAIN(ExportSlantedTest)
#include "tst_export_slanted.moc"
