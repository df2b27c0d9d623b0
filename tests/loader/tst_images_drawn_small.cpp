// Pictures drawn into pixels (inside a soft-masked painting) much smaller
// than their samples: a one-pixel checkerboard of 1600 x 1600 shown 100
// points wide must come out as the average of its pixels, mid-grey, as other
// readers show it, not as whichever pixels a point sample happens to hit.
// A ramp and a triangle stencil show that each way of placing a picture
// (mirrored, turned) keeps its orientation through the resampling. Each
// case is painted by quillmark-inspect and by pdftoppm at 72 dpi.
#include "OnePagePdf.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kSide = 1600;

// A one-bit checkerboard, kSide pixels square, its first pixel 0.
QByteArray checkerboard()
{
    QByteArray rows;
    rows.reserve(kSide * kSide / 8);
    for (int y = 0; y < kSide; ++y)
        rows += QByteArray(kSide / 8, (y & 1) ? char(0xAA) : char(0x55));
    return rows;
}

// An eight-bit picture that shows which way it was turned or mirrored: a
// ramp from dark at the left to light at the right, its lower half lighter.
QByteArray ramp()
{
    QByteArray rows(kSide * kSide, Qt::Uninitialized);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            rows[y * kSide + x] = char(x * 150 / kSide + (y < kSide / 2 ? 0 : 100));
    return rows;
}

// A one-bit stencil that paints (0 bits) the triangle where x < y / 2.
QByteArray triangle()
{
    QByteArray rows(kSide * kSide / 8, char(0));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (!(x < y / 2))
                rows[(y * kSide + x) / 8] = char(rows[(y * kSide + x) / 8] | (0x80 >> (x & 7)));
    return rows;
}

// A 200 x 200 page whose content `paint` runs under a luminosity soft mask
// that lets everything through. /Im0 is a kSide x kSide image (`image`
// entries over `samples`, Flate-compressed here) and /Sh0 a pattern of solid
// black.
QString writeSoftMaskedPage(const QString& name, const QByteArray& imageEntries, const QByteArray& samples,
                            const QByteArray& paint)
{
    const QByteArray content = "/GS0 gs " + paint;
    // qCompress puts the length in four bytes before a zlib stream.
    const QByteArray flate = qCompress(samples, 9).mid(4);
    return writePdfObjects(name, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >>"
        " /ExtGState << /GS0 << /SMask << /Type /Mask /S /Luminosity /G 6 0 R >> >> >>"
        " /Pattern << /Sh0 7 0 R >> >> >>",
        pdfStreamObject("", content),
        pdfStreamObject("/Type /XObject /Subtype /Image /Width " + QByteArray::number(kSide) + " /Height "
                            + QByteArray::number(kSide) + " /Filter /FlateDecode " + imageEntries,
                        flate),
        pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200]"
                        " /Group << /S /Transparency /CS /DeviceGray >>",
                        "1 g 0 0 200 200 re f"),
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0]"
        " /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> >> >>",
    });
}

} // namespace

class TstImagesDrawnSmall : public QObject {
    Q_OBJECT
private slots:
    void averagedLikePdftoppm_data()
    {
        QTest::addColumn<QByteArray>("imageEntries");
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<QByteArray>("paint");
        const QByteArray gray1 = "/ColorSpace /DeviceGray /BitsPerComponent 1";
        const QByteArray gray8 = "/ColorSpace /DeviceGray /BitsPerComponent 8";
        const QByteArray stencil = "/ImageMask true";
        const QByteArray checks = checkerboard(), shades = ramp(), corner = triangle();
        // The image straight, a quarter turn and turned 30 degrees: each
        // way of placing it is resampled.
        QTest::newRow("image") << gray1 << checks << QByteArray("q 100 0 0 100 50 50 cm /Im0 Do Q");
        QTest::newRow("image, quarter turn") << gray1 << checks << QByteArray("q 0 100 -100 0 150 50 cm /Im0 Do Q");
        QTest::newRow("image, turned") << gray1 << checks << QByteArray("q 86.6 50 -50 86.6 90 30 cm /Im0 Do Q");
        // A picture that shows its orientation: straight, mirrored either
        // way, and turned a quarter each way.
        QTest::newRow("ramp") << gray8 << shades << QByteArray("q 100 0 0 100 50 50 cm /Im0 Do Q");
        QTest::newRow("ramp, mirrored") << gray8 << shades << QByteArray("q -100 0 0 100 150 50 cm /Im0 Do Q");
        QTest::newRow("ramp, upside down") << gray8 << shades << QByteArray("q 100 0 0 -100 50 150 cm /Im0 Do Q");
        QTest::newRow("ramp, quarter turn") << gray8 << shades << QByteArray("q 0 100 -100 0 150 50 cm /Im0 Do Q");
        QTest::newRow("ramp, quarter turn back") << gray8 << shades << QByteArray("q 0 -100 100 0 50 150 cm /Im0 Do Q");
        // A stencil painted in a colour, and one painted with a shading
        // pattern (drawn through the stencil as a clip).
        QTest::newRow("stencil in black") << stencil << checks << QByteArray("q 0 g 100 0 0 100 50 50 cm /Im0 Do Q");
        QTest::newRow("stencil clip, shading")
            << stencil << checks << QByteArray("q /Pattern cs /Sh0 scn 100 0 0 100 50 50 cm /Im0 Do Q");
        QTest::newRow("triangle stencil, quarter turn")
            << stencil << corner << QByteArray("q 0 g 0 100 -100 0 150 50 cm /Im0 Do Q");
        QTest::newRow("triangle clip, shading, mirrored")
            << stencil << corner << QByteArray("q /Pattern cs /Sh0 scn -100 0 0 100 150 50 cm /Im0 Do Q");
    }

    void averagedLikePdftoppm()
    {
        QFETCH(QByteArray, imageEntries);
        QFETCH(QByteArray, samples);
        QFETCH(QByteArray, paint);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString name = QStringLiteral("small-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-').remove(',');
        const QString file = writeSoftMaskedPage(name, imageEntries, samples, paint);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 72, scratch.path());
        const QImage theirs = renderWithPdftoppm(file, 1, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        qInfo("%s: mean %.2f, p99 %d", QTest::currentDataTag(), d.mean, d.p99);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 5.0, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }
};

QTEST_GUILESS_MAIN(TstImagesDrawnSmall)
#include "tst_images_drawn_small.moc"
