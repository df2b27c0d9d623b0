// Images read into pixmaps: what is refused (with which log line), and the
// samples that come out of packed data, Decode arrays, palettes, colour keys,
// image masks, JBIG2 bytes and JPEG 2000 precisions.
#include "ImageFixtures.h"

#include "ImageLoading.h"
#include "pixmap.h"

#include "../reading/log_capture.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

struct PixmapRelease {
    void operator()(pixmap* p) const { pixmap_release(p); }
};
using PixmapPtr = std::unique_ptr<pixmap, PixmapRelease>;

// Loads the image; the pixmap (null on failure) and the result.
PixmapPtr load(const QByteArray& dict, const QByteArray& data, int* result = nullptr, bool inlineImage = false)
{
    std::unique_ptr<PdfStream> s(imageStream(dict, data));
    pixmap* pix = nullptr;
    const int r = inlineImage ? load_inline_image(nullptr, &pix, nullptr, s.get())
                              : load_image_xobject(nullptr, &pix, s.get());
    if (result)
        *result = r;
    return PixmapPtr(r == 0 ? pix : nullptr);
}

QByteArray bytesOf(const pixmap* p)
{
    return QByteArray(reinterpret_cast<const char*>(p->samples), qsizetype(p->w) * p->h * p->n);
}

} // namespace

class TstImageLoading : public QObject {
    Q_OBJECT

private slots:
    void init() { captureLog(); }
    void cleanup() { releaseLog(); }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<int>("dataBytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("logLine");
        const QByteArray gray = "/ColorSpace /DeviceGray ";
        QTest::newRow("width 0") << gray + "/Width 0 /Height 1 /BitsPerComponent 8" << 1 << -1
                                 << "error load image w=0";
        QTest::newRow("negative width") << gray + "/Width -4 /Height 1 /BitsPerComponent 8" << 4 << -1
                                        << "error load image: negative size or depth";
        QTest::newRow("negative height") << gray + "/Width 4 /Height -1 /BitsPerComponent 8" << 4 << -1
                                         << "error load image: negative size or depth";
        QTest::newRow("negative depth") << gray + "/Width 4 /Height 1 /BitsPerComponent -8" << 4 << -1
                                        << "error load image: negative size or depth";
        QTest::newRow("bpc 0 reads as 1") << gray + "/Width 8 /Height 1 /BitsPerComponent 0" << 1 << 0
                                          << "error load image bpc=0";
        for (int bpc : {3, 5, 6, 7, 9, 12, 15})
            QTest::newRow(qPrintable(QString("bpc %1 refused").arg(bpc)))
                << gray + "/Width 4 /Height 1 /BitsPerComponent " + QByteArray::number(bpc) << 8 << -1
                << "error load image: unsupported bits per component";
        QTest::newRow("bpc 17") << gray + "/Width 4 /Height 1 /BitsPerComponent 17" << 8 << -1
                                << "error load image bpc>16";
        QTest::newRow("65536 wide accepted") << gray + "/Width 65536 /Height 1 /BitsPerComponent 1" << 8192 << 0
                                             << QString();
        QTest::newRow("65537 wide refused") << gray + "/Width 65537 /Height 1 /BitsPerComponent 1" << 8193 << -1
                                            << "error load image w>max";
        QTest::newRow("65537 high refused") << gray + "/Width 1 /Height 65537 /BitsPerComponent 1" << 8193 << -1
                                            << "error load image h>max";
        QTest::newRow("budget refuses 65536 x 65536")
            << QByteArray("/ColorSpace /DeviceRGB /Width 65536 /Height 65536 /BitsPerComponent 8") << 16 << -1
            << "error load image: samples past the image budget";
        QTest::newRow("unknown colour space") << QByteArray("/ColorSpace /Foo /Width 1 /Height 1 /BitsPerComponent 8")
                                              << 1 << -1 << "error load image ColorSpace";
    }

    void limits()
    {
        QFETCH(QByteArray, dict);
        QFETCH(int, dataBytes);
        QFETCH(int, result);
        QFETCH(QString, logLine);
        int r = 0;
        PixmapPtr p = load(dict, QByteArray(dataBytes, '\0'), &r);
        QCOMPARE(r, result);
        if (!logLine.isEmpty())
            QVERIFY2(g_log.contains(logLine), qPrintable(g_log.join(" | ")));
        if (result == 0)
            QVERIFY(p && p->w > 0 && p->samples);
    }

    // Samples of small images, as pixmap bytes (colour then alpha).
    void samples_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("1-bit gray") << QByteArray("/ColorSpace /DeviceGray /Width 4 /Height 1 /BitsPerComponent 1")
                                    << QByteArray::fromHex("a0")
                                    << QByteArray::fromHex("ffff00ffffff00ff");
        QTest::newRow("1-bit gray, Decode [1 0]")
            << QByteArray("/ColorSpace /DeviceGray /Width 4 /Height 1 /BitsPerComponent 1 /Decode [1 0]")
            << QByteArray::fromHex("a0") << QByteArray::fromHex("00ffffff00ffffff");
        QTest::newRow("rows padded to a byte")
            << QByteArray("/ColorSpace /DeviceGray /Width 3 /Height 2 /BitsPerComponent 1")
            << QByteArray::fromHex("8020") << QByteArray::fromHex("ffff00ff00ff" "00ff00ffffff");
        QTest::newRow("short data padded with zeros")
            << QByteArray("/ColorSpace /DeviceGray /Width 4 /Height 1 /BitsPerComponent 8")
            << QByteArray::fromHex("1020") << QByteArray::fromHex("10ff20ff00ff00ff");
        QTest::newRow("short data: the rows after it read as zero")
            << QByteArray("/ColorSpace /DeviceRGB /Width 2 /Height 4 /BitsPerComponent 8")
            << QByteArray::fromHex("102030405060" "7080")
            << QByteArray::fromHex("102030ff405060ff" "708000ff000000ff" "000000ff000000ff" "000000ff000000ff");
        QTest::newRow("short data, Decode [1 0]: the rows after it read as white")
            << QByteArray("/ColorSpace /DeviceGray /Width 3 /Height 3 /BitsPerComponent 8 /Decode [1 0]")
            << QByteArray::fromHex("00ff10")
            << QByteArray::fromHex("ffff00ffefff" "ffffffffffff" "ffffffffffff");
        QTest::newRow("indexed: index past hival shows hival")
            << QByteArray("/ColorSpace [/Indexed /DeviceRGB 1 <ff0000 0000ff>] /Width 4 /Height 1 /BitsPerComponent 2")
            << QByteArray::fromHex("1b")   // indices 0 1 2 3
            << QByteArray::fromHex("ff0000ff" "0000ffff" "0000ffff" "0000ffff");
        QTest::newRow("colour key on 1-bit RGB hides magenta")
            << QByteArray("/ColorSpace /DeviceRGB /Width 2 /Height 1 /BitsPerComponent 1 /Mask [1 1 0 0 1 1]")
            << QByteArray::fromHex("a8")   // 101 010
            << QByteArray::fromHex("00000000" "00ff00ff");
        QTest::newRow("colour key on 8-bit gray")
            << QByteArray("/ColorSpace /DeviceGray /Width 3 /Height 1 /BitsPerComponent 8 /Mask [0 10]")
            << QByteArray::fromHex("050b00") << QByteArray::fromHex("00000bff0000");
        QTest::newRow("image mask paints its 0 bits")
            << QByteArray("/ImageMask true /Width 4 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8")
            << QByteArray::fromHex("50") << QByteArray::fromHex("ff00ff00");
        QTest::newRow("image mask, Decode [1 0]")
            << QByteArray("/ImageMask true /Width 4 /Height 1 /Decode [1 0]") << QByteArray::fromHex("50")
            << QByteArray::fromHex("00ff00ff");
        QTest::newRow("no colour space: coverage")
            << QByteArray("/Width 2 /Height 1 /BitsPerComponent 8") << QByteArray::fromHex("80ff")
            << QByteArray::fromHex("80ff");
        QTest::newRow("16-bit keeps the high byte")
            << QByteArray("/ColorSpace /DeviceGray /Width 2 /Height 1 /BitsPerComponent 16")
            << QByteArray::fromHex("12ff3400") << QByteArray::fromHex("12ff34ff");
        QTest::newRow("JBIG2 named RGB becomes gray")
            << QByteArray("/ColorSpace /DeviceRGB /Width 3 /Height 1 /BitsPerComponent 1 /Filter /JBIG2Decode")
            << QByteArray::fromHex("ff00ff") << QByteArray::fromHex("00ffffff00ff");
        QTest::newRow("JBIG2 image mask paints set pixels")
            << QByteArray("/ImageMask true /Width 3 /Height 1 /Filter /JBIG2Decode")
            << QByteArray::fromHex("ff00ff") << QByteArray::fromHex("ff00ff");
    }

    void samples()
    {
        QFETCH(QByteArray, dict);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        int r = -1;
        PixmapPtr p = load(dict, data, &r);
        QCOMPARE(r, 0);
        QCOMPARE(bytesOf(p.get()).toHex(), expected.toHex());
    }

    void inlineImageKeepsColourKeyButNoMaskStreams()
    {
        // The inline form never loads a mask stream; a key array applies.
        int r = -1;
        PixmapPtr p = load("/CS /G /W 2 /H 1 /BPC 8 /Mask [0 0]", QByteArray::fromHex("0080"), &r, true);
        QCOMPARE(r, 0);
        QCOMPARE(bytesOf(p.get()).toHex(), QByteArray("000080ff"));
    }

    void softMaskResampledToItsImage()
    {
        // A 2 x 1 soft mask on a 4 x 2 image: one mask byte per image pixel.
        std::unique_ptr<PdfStream> mask(imageStream("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                                    QByteArray::fromHex("10f0")));
        std::unique_ptr<PdfStream> image(
            imageStream("/Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", QByteArray(8, '\x7f')));
        static_cast<PdfDictionary*>(image->GetDictionary())->Set("SMask", mask.release());
        pixmap* pix = nullptr;
        QCOMPARE(load_image_xobject(nullptr, &pix, image.get()), 0);
        PixmapPtr holder(pix);
        QVERIFY(pix->mask);
        QCOMPARE(pix->mask->w, 4);
        QCOMPARE(pix->mask->h, 2);
        QCOMPARE(bytesOf(pix->mask).toHex(), QByteArray("1010f0f01010f0f0"));
    }

    void jpeg2000Precisions()
    {
        // 4-bit samples 0..15 come out scaled to 0..255.
        QFile f(QStringLiteral(QUILL_TEST_DATA "/images/gray4.j2k"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        pixmap* pix = nullptr;
        QCOMPARE(decodeJpx(&pix, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), nullptr), 0);
        PixmapPtr holder(pix);
        QCOMPARE(pix->w, 16);
        QCOMPARE(pix->n, 2);
        for (int x = 0; x < 16; ++x)
            QCOMPARE(int(pix->samples[x * 2]), x * 255 / 15);
    }

    void jpeg2000WithColourKeyKept()
    {
        QFile f(QStringLiteral(QUILL_TEST_DATA "/images/gray4.j2k"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        int r = -1;
        PixmapPtr p = load("/Width 16 /Height 4 /Filter /JPXDecode /Mask [0 3]", f.readAll(), &r);
        QCOMPARE(r, 0);
        QCOMPARE(p->w, 16);
        QVERIFY(g_log.contains("colour key of a JPEG 2000 image ignored"));
    }

    void jpeg2000Garbage()
    {
        int r = 0;
        load("/Width 4 /Height 4 /Filter /JPXDecode", QByteArray("\xff\x4f garbage"), &r);
        QCOMPARE(r, -1);
        QVERIFY(g_log.contains("error load jpx image"));
    }
};

QTEST_MAIN(TstImageLoading)
#include "tst_image_loading.moc"
