// JPEG output: streams decode back (Qt's JPEG reader as the outside check),
// tiny and noisy images whose stream outgrows their pixels come back whole,
// and sizes libjpeg refuses end in an empty result instead of an exit.
#include "JpegCompress.h"

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

class TestJpegCompress : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
};

void TestJpegCompress::roundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("noise");
    QTest::addColumn<int>("maxError");  // mean absolute error per sample; -1 unchecked
    QTest::newRow("1x1") << 1 << 1 << 75 << false << 3;
    QTest::newRow("gradient 40x30") << 40 << 30 << 90 << false << 3;
    QTest::newRow("odd 7x5") << 7 << 5 << 90 << false << 3;
    QTest::newRow("noise 200x150 q100") << 200 << 150 << 100 << true << -1;
}

void TestJpegCompress::roundTrip()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, quality);
    QFETCH(bool, noise);
    QFETCH(int, maxError);

    QByteArray rgb(width * height * 3, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uchar* p = reinterpret_cast<uchar*>(rgb.data()) + (y * width + x) * 3;
            if (noise) {
                for (int k = 0; k < 3; ++k) p[k] = uchar(random.bounded(256));
            } else {
                p[0] = uchar(40 + x * 4);
                p[1] = uchar(200 - y * 3);
                p[2] = 128;
            }
        }
    }

    const QByteArray jpeg =
        jpegCompressRgb(reinterpret_cast<const uchar*>(rgb.constData()), width, height, quality);
    QVERIFY(jpeg.size() > 4);
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QVERIFY(jpeg.endsWith("\xFF\xD9"));
    // Headers alone outgrow the pixels of a tiny image; noise at full quality
    // needs far more than an eighth of the pixel bytes the encoder starts with.
    if (width * height * 3 < 300) QVERIFY(jpeg.size() > width * height * 3);
    if (noise) QVERIFY(jpeg.size() > 4096 + width * height * 3 / 4);

    QImage decoded;
    QVERIFY(decoded.loadFromData(jpeg, "JPEG"));
    QCOMPARE(decoded.size(), QSize(width, height));
    if (maxError < 0) return;
    decoded = decoded.convertToFormat(QImage::Format_RGB888);
    qint64 total = 0;
    for (int y = 0; y < height; ++y) {
        const uchar* row = decoded.constScanLine(y);
        const uchar* src = reinterpret_cast<const uchar*>(rgb.constData()) + y * width * 3;
        for (int i = 0; i < width * 3; ++i) total += qAbs(int(row[i]) - int(src[i]));
    }
    QVERIFY2(total / (width * height * 3) <= maxError, qPrintable(QString::number(total)));
}

void TestJpegCompress::refused_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("empty") << 0 << 5;
    QTest::newRow("negative") << -3 << 5;
    // Within the image bounds, but past libjpeg's widest side (65500).
    QTest::newRow("wider than libjpeg") << 70000 << 1;
}

void TestJpegCompress::refused()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QByteArray rgb(qMax(width, 1) * height * 3, 0x55);
    QVERIFY(jpegCompressRgb(reinterpret_cast<const uchar*>(rgb.constData()), width, height, 80)
                .isEmpty());
}

QTEST_MAIN(TestJpegCompress)
#include "tst_jpeg_compress.moc"
