// Pictures that carry their own mask (a soft mask, a stencil, a colour key)
// must show only through it wherever they are drawn: as a page object, and
// drawn into pixels under a soft mask, inside a transparency group under a
// soft mask, and inside a soft mask's own content (where the picture's mask
// shapes the mask). A picture drawn into pixels must not come out as a solid
// rectangle. Each case is painted by quillmark-inspect and by pdftoppm at
// 72 dpi and compared in gray.
#include "OnePagePdf.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSide = 64;

// Which corner is which must survive: a disc away from the centre, in a
// picture that gets lighter to the right and greener downwards.
bool inDisc(double x, double y, double side)
{
    const double cx = side * 0.36, cy = side * 0.40, r = side * 0.30;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// kSide x kSide RGB samples: red, with green and blue ramps.
QByteArray picture(bool keyedCorner)
{
    QByteArray rows(kSide * kSide * 3, Qt::Uninitialized);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            char* p = rows.data() + (y * kSide + x) * 3;
            p[0] = char(255);
            p[1] = char(y * 3);
            p[2] = char(x * 2);
            // The colour-key cases hide every pixel outside the disc by
            // giving it pure black, a colour the ramps never make.
            if (keyedCorner && !inDisc(x + 0.5, y + 0.5, kSide))
                p[0] = p[1] = p[2] = 0;
        }
    return rows;
}

// An eight-bit soft mask of `side` pixels square: the disc opaque with an
// edge that fades over two pixels, nothing outside.
QByteArray softDisc(int side)
{
    QByteArray rows(side * side, Qt::Uninitialized);
    const double cx = side * 0.36, cy = side * 0.40, r = side * 0.30;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r;
            const double a = std::clamp(0.5 - d / 2.0, 0.0, 1.0);
            rows[y * side + x] = char(int(a * 255 + 0.5));
        }
    return rows;
}

// A one-bit stencil of kSide pixels square whose bits are set outside the
// disc (a set bit of an explicit mask hides the picture there).
QByteArray stencilDisc()
{
    QByteArray rows(kSide * kSide / 8, char(0));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (!inDisc(x + 0.5, y + 0.5, kSide))
                rows[(y * kSide + x) / 8] = char(rows[(y * kSide + x) / 8] | (0x80 >> (x & 7)));
    return rows;
}

QByteArray flate(const QByteArray& samples)
{
    // qCompress puts the length in four bytes before a zlib stream.
    return qCompress(samples, 9).mid(4);
}

// A 200 x 200 page running `content`. /Im0 is the picture with `maskEntry`
// in its dictionary; object 6 is its mask stream when it has one. /GSall
// is a luminosity soft mask that lets everything through; /GSpic an alpha
// soft mask whose content is the picture at `place`; /Fm0 a transparency
// group that draws the picture at `place`.
QString writeMaskedPicturePage(const QString& name, const QByteArray& maskEntry, const QByteArray& maskStream,
                               const QByteArray& samples, const QByteArray& place, const QByteArray& content)
{
    const QByteArray draw = "q " + place + " cm /Im0 Do Q";
    const QByteArray imageResources = "/Resources << /XObject << /Im0 5 0 R >> >>";
    return writePdfObjects(name, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources <<"
        " /XObject << /Im0 5 0 R /Fm0 8 0 R >>"
        " /ExtGState << /GSall << /SMask << /Type /Mask /S /Luminosity /G 7 0 R >> >>"
        " /GSpic << /SMask << /Type /Mask /S /Alpha /G 9 0 R >> >> >> >> >>",
        pdfStreamObject("", content),
        pdfStreamObject("/Type /XObject /Subtype /Image /Width " + QByteArray::number(kSide) + " /Height "
                            + QByteArray::number(kSide)
                            + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode " + maskEntry,
                        flate(samples)),
        maskStream.isEmpty() ? QByteArray("null") : maskStream,
        pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200]"
                        " /Group << /S /Transparency /CS /DeviceGray >>",
                        "1 g 0 0 200 200 re f"),
        pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200]"
                        " /Group << /S /Transparency /CS /DeviceRGB >> "
                            + imageResources,
                        draw),
        pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200]"
                        " /Group << /S /Transparency /CS /DeviceRGB >> "
                            + imageResources,
                        draw),
    });
}

} // namespace

class TstImagesWithOwnMask : public QObject {
    Q_OBJECT
private slots:
    void maskedLikePdftoppm_data()
    {
        QTest::addColumn<QByteArray>("maskEntry");
        QTest::addColumn<QByteArray>("maskStream");
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QByteArray>("place");
        QTest::addColumn<QByteArray>("content");

        const QByteArray smaskEntry = "/SMask 6 0 R";
        const QByteArray smask = pdfStreamObject(
            "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8"
            " /Filter /FlateDecode",
            flate(softDisc(kSide)));
        // A soft mask finer than its picture, as scanned cut-outs often have.
        const QByteArray fineSmask = pdfStreamObject(
            "/Type /XObject /Subtype /Image /Width 256 /Height 256 /ColorSpace /DeviceGray /BitsPerComponent 8"
            " /Filter /FlateDecode",
            flate(softDisc(256)));
        const QByteArray stencilEntry = "/Mask 6 0 R";
        const QByteArray stencil = pdfStreamObject(
            "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ImageMask true /Filter /FlateDecode",
            flate(stencilDisc()));
        const QByteArray keyEntry = "/Mask [0 0 0 0 0 0]";

        const QByteArray large = "128 0 0 128 36 36";
        const QByteArray small = "60 0 0 60 70 60";     // fewer pixels than samples: averaged down
        const QByteArray turned = "0 128 -128 0 164 36"; // a quarter turn

        const QByteArray atPage = "q " + large + " cm /Im0 Do Q";
        const QByteArray underMask = "q /GSall gs " + large + " cm /Im0 Do Q";
        const QByteArray groupUnderMask = "q /GSall gs /Fm0 Do Q";
        const QByteArray inMaskContent = "q /GSpic gs 0 0 1 rg 0 0 200 200 re f Q";

        struct Mask {
            const char* name;
            QByteArray entry, stream;
            bool keyed;
        };
        const Mask masks[] = {
            {"soft mask", smaskEntry, smask, false},
            {"stencil mask", stencilEntry, stencil, false},
        };
        for (const Mask& m : masks) {
            auto row = [&](const char* where, const QByteArray& content) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(m.name), QLatin1String(where))))
                    << m.entry << m.stream << m.keyed << large << content;
            };
            row("page", atPage);
            row("under soft mask", underMask);
            row("group under soft mask", groupUnderMask);
            row("in soft mask content", inMaskContent);
        }
        // The mask follows the picture when it is averaged down, turned, or
        // finer than the picture.
        QTest::newRow("soft mask, under soft mask, small")
            << smaskEntry << smask << false << small << ("q /GSall gs " + small + " cm /Im0 Do Q");
        QTest::newRow("soft mask, in soft mask content, small")
            << smaskEntry << smask << false << small << inMaskContent;
        QTest::newRow("stencil mask, under soft mask, quarter turn")
            << stencilEntry << stencil << false << turned << ("q /GSall gs " + turned + " cm /Im0 Do Q");
        QTest::newRow("fine soft mask, under soft mask")
            << smaskEntry << fineSmask << false << large << underMask;
        QTest::newRow("fine soft mask, in soft mask content, small")
            << smaskEntry << fineSmask << false << small << inMaskContent;
        // A colour key hides pixels by the picture's own colours.
        QTest::newRow("colour key, under soft mask") << keyEntry << QByteArray() << true << large << underMask;
        QTest::newRow("colour key, in soft mask content") << keyEntry << QByteArray() << true << large << inMaskContent;
    }

    void maskedLikePdftoppm()
    {
        QFETCH(QByteArray, maskEntry);
        QFETCH(QByteArray, maskStream);
        QFETCH(bool, keyed);
        QFETCH(QByteArray, place);
        QFETCH(QByteArray, content);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString name = QStringLiteral("own-mask-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-').remove(',');
        const QString file = writeMaskedPicturePage(name, maskEntry, maskStream, picture(keyed), place, content);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 72, scratch.path());
        const QImage theirs = renderWithPdftoppm(file, 1, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        qInfo("%s: mean %.2f, p99 %d", QTest::currentDataTag(), d.mean, d.p99);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }
};

QTEST_GUILESS_MAIN(TstImagesWithOwnMask)
#include "tst_images_with_own_mask.moc"
