// Pictures past the full-resolution bound (bounds::kMaxFullImagePixels) are
// decoded small by the codec itself: the DCT through libjpeg's scaled
// transform, JPEG 2000 from a lower resolution level, JBIG2 as block means
// of its page. Each case decodes a picture just past the bound and checks
// the reduced size, a few pixels and how far resident memory rose: less
// than the full-size picture would need.

#include "PdfDevice.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "codecs/J2kDecoder.h"
#include "codecs/JpegDecodeContext.h"
#include "input_bounds.h"
#include "peak_memory.h"

#include <QtTest>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// Just past the bound, not square (a swapped side shows), halved to
// 4104 x 4100.
constexpr int kWidth = 8208;
constexpr int kHeight = 8200;
constexpr int kHalfWidth = 4104;
constexpr int kHalfHeight = 4100;
static_assert(std::int64_t(kWidth) * kHeight > bounds::kMaxFullImagePixels);
static_assert(std::int64_t(kHalfWidth) * kHalfHeight <= bounds::kMaxFullImagePixels);

void putU16(QByteArray& out, unsigned v)
{
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

void putU32(QByteArray& out, quint32 v)
{
    putU16(out, v >> 16);
    putU16(out, v & 0xFFFF);
}

// A gray JPEG, black left of the middle column and white from it on,
// written row by row.
QByteArray halvesJpeg()
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(kWidth, 0);
    std::fill(row.begin() + kWidth / 2, row.end(), JSAMPLE(255));
    JSAMPROW rows[1] = {row.data()};
    while (c.next_scanline < c.image_height)
        jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// A raw JPEG 2000 codestream of one 8-bit component in one tile, five
// wavelet levels (six resolutions), one layer, every packet empty: all
// coefficients zero, so every sample decodes to the middle value 128.
QByteArray emptyJ2k(int width, int height)
{
    QByteArray out;
    putU16(out, 0xFF4F);                                   // SOC
    putU16(out, 0xFF51); putU16(out, 41); putU16(out, 0);  // SIZ
    putU32(out, quint32(width)); putU32(out, quint32(height));
    putU32(out, 0); putU32(out, 0);
    putU32(out, quint32(width)); putU32(out, quint32(height));
    putU32(out, 0); putU32(out, 0);
    putU16(out, 1);
    out += char(7); out += char(1); out += char(1);
    putU16(out, 0xFF52); putU16(out, 12);                  // COD
    out += char(0); out += char(0); putU16(out, 1); out += char(0);
    out += char(5); out += char(4); out += char(4); out += char(0); out += char(1);
    putU16(out, 0xFF5C); putU16(out, 19);                  // QCD, no quantization
    out += char(0x40);
    out += QByteArray(16, char(9 << 3));
    const QByteArray packets(6, '\0');
    putU16(out, 0xFF90); putU16(out, 10); putU16(out, 0);  // SOT
    putU32(out, quint32(12 + 2 + packets.size()));
    out += char(0); out += char(1);
    putU16(out, 0xFF93);                                   // SOD
    out += packets;
    putU16(out, 0xFFD9);                                   // EOC
    return out;
}

QByteArray jbig2Segment(quint32 number, int type, const QByteArray& data)
{
    QByteArray out;
    putU32(out, number);
    out += char(type);
    out += char(0);   // refers to no segment
    out += char(1);   // page 1
    putU32(out, quint32(data.size()));
    return out + data;
}

// JBIG2 segments of a black page with a white band: the top `bandRows`
// rows of its first `bandWidth` columns, replaced by an MMR region that
// holds nothing but its end code.
QByteArray jbig2BandPage(int bandWidth, int bandRows)
{
    QByteArray info;
    putU32(info, kWidth); putU32(info, kHeight);
    putU32(info, 0); putU32(info, 0);
    info += char(0x04);   // default pixel black
    putU16(info, 0);
    QByteArray region;
    putU32(region, quint32(bandWidth)); putU32(region, quint32(bandRows));
    putU32(region, 0); putU32(region, 0);
    region += char(4);   // REPLACE
    region += char(1);   // MMR
    region += QByteArray::fromHex("001001001001");
    return jbig2Segment(0, 48, info) + jbig2Segment(1, 38, region) + jbig2Segment(2, 49, {});
}

} // namespace

class TestReducedDecoding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!PeakResidentGrowth().valid())
            QSKIP("the kernel does not let this process reset its memory high-water mark");
    }

    // 8208 x 8200 gray: 64 MB at full size, 16 MB at half.
    void dctAtHalfSize()
    {
        const QByteArray jpeg = halvesJpeg();
        const PeakResidentGrowth growth;
        int reduction = 0;
        const QByteArray samples = dctDecode(jpeg, &reduction);
        const std::int64_t peak = growth.bytes();
        qInfo("resident memory rose by %lld MB", static_cast<long long>(peak >> 20));
        QCOMPARE(reduction, 2);
        QCOMPARE(samples.size(), qsizetype(kHalfWidth) * kHalfHeight);
        const auto at = [&](int x, int y) { return int(uchar(samples[qsizetype(y) * kHalfWidth + x])); };
        QVERIFY(at(1000, 2000) < 8);
        QVERIFY(at(3000, 2000) > 247);
        QVERIFY(at(kHalfWidth - 1, kHalfHeight - 1) > 247);
        QVERIFY2(peak < std::int64_t(kWidth) * kHeight / 2, qPrintable(QString::number(peak)));
    }

    // The same size in JPEG 2000: one resolution level down. The library's
    // planes are 32-bit samples, 256 MB at full size.
    void jpxFromALowerLevel()
    {
        const QByteArray codestream = emptyJ2k(kWidth, kHeight);
        const PeakResidentGrowth growth;
        J2kImage image;
        const bool ok = decodeJ2k(reinterpret_cast<const unsigned char*>(codestream.constData()),
                                  std::size_t(codestream.size()), &image);
        const std::int64_t peak = growth.bytes();
        qInfo("resident memory rose by %lld MB", static_cast<long long>(peak >> 20));
        QVERIFY(ok);
        QCOMPARE(image.reduction, 2);
        QCOMPARE(image.width, kHalfWidth);
        QCOMPARE(image.height, kHalfHeight);
        QCOMPARE(image.components.size(), std::size_t(1));
        QCOMPARE(image.components[0].size(), std::size_t(kHalfWidth) * kHalfHeight);
        QCOMPARE(image.components[0][0], 128);
        QCOMPARE(image.components[0].back(), 128);
        QVERIFY2(peak < std::int64_t(kWidth) * kHeight * 4, qPrintable(QString::number(peak)));
    }

    // A JBIG2 page is decoded whole (each pixel is predicted from its
    // full-resolution neighbours), but what leaves the codec is the
    // half-size mean: one full-size page in memory, not two. A band of odd
    // width leaves a block half white.
    void jbig2PageMeans()
    {
        const int bandWidth = kHalfWidth + 1, bandRows = 16;
        PdfParser parser(nullptr, 0);
        PdfStream stream;
        auto* in = new PdfDevice(jbig2BandPage(bandWidth, bandRows));
        const PeakResidentGrowth growth;
        PdfDevice* out = parser.JBIG2Decode(in, nullptr, &stream);
        const std::int64_t peak = growth.bytes();
        qInfo("resident memory rose by %lld MB", static_cast<long long>(peak >> 20));
        delete in;
        QVERIFY(out);
        const QByteArray samples = out->Buffer();
        delete out;
        QCOMPARE(stream.DecodedReduction(), 2);
        QCOMPARE(samples.size(), qsizetype(kHalfWidth) * kHalfHeight);
        const auto at = [&](int x, int y) { return int(uchar(samples[qsizetype(y) * kHalfWidth + x])); };
        QCOMPARE(at(1000, 4), 0x00);            // inside the band: white
        QCOMPARE(at(bandWidth / 2, 4), 0x80);   // half white, half black
        QCOMPARE(at(3000, 4), 0xFF);
        QCOMPARE(at(1000, 2000), 0xFF);         // below the band
        QVERIFY2(peak < std::int64_t(kWidth) * kHeight * 3 / 2, qPrintable(QString::number(peak)));
    }
};

QTEST_GUILESS_MAIN(TestReducedDecoding)
#include "tst_reduced_decoding.moc"
