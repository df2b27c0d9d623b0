// JPEG 2000 encoding: what JpxCodec::EncodeJ2K writes is decoded again with
// libopenjp2 and compared with the source pixels: exactly when lossless,
// within a visible-quality tolerance when lossy.

#include "codecs/JpxCodec.h"
#include "codec_oracle.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

#include <openjpeg.h>

namespace {

struct Source {
    const unsigned char* data;
    OPJ_SIZE_T size, pos;
};

OPJ_SIZE_T sourceRead(void* buffer, OPJ_SIZE_T n, void* user)
{
    auto* s = static_cast<Source*>(user);
    if (s->pos >= s->size) return OPJ_SIZE_T(-1);
    n = std::min(n, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T sourceSkip(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<Source*>(user);
    s->pos = OPJ_SIZE_T(std::clamp<OPJ_OFF_T>(OPJ_OFF_T(s->pos) + n, 0, OPJ_OFF_T(s->size)));
    return n;
}

OPJ_BOOL sourceSeek(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<Source*>(user);
    if (n < 0 || OPJ_SIZE_T(n) > s->size) return OPJ_FALSE;
    s->pos = OPJ_SIZE_T(n);
    return OPJ_TRUE;
}

// Decodes a raw J2K codestream into an RGB32 image; null on failure or when
// it is not three 8-bit components.
QImage decodeJ2k(const unsigned char* data, int length)
{
    Source src{data, OPJ_SIZE_T(length), 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_stream_set_user_data(stream, &src, nullptr);
    opj_stream_set_user_data_length(stream, OPJ_UINT64(length));
    opj_stream_set_read_function(stream, sourceRead);
    opj_stream_set_skip_function(stream, sourceSkip);
    opj_stream_set_seek_function(stream, sourceSeek);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    opj_image_t* image = nullptr;
    QImage out;
    if (opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image)
        && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)
        && image->numcomps == 3 && image->comps[0].prec == 8) {
        const int w = int(image->comps[0].w), h = int(image->comps[0].h);
        out = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                out.setPixel(x, y, qRgb(image->comps[0].data[i], image->comps[1].data[i],
                                        image->comps[2].data[i]));
            }
    }
    if (image) opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return out;
}

// A picture with smooth areas, hard edges and a noisy corner.
QImage picture(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r = (x * 255) / qMax(1, w - 1), g = (y * 255) / qMax(1, h - 1), b = (x + y) & 0xFF;
            if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (h / 4) * (h / 4)) b = 255 - b;
            if (x < w / 8 && y < h / 8) r = (x * 7919 + y * 104729) & 0xFF;
            img.setPixel(x, y, qRgba(r, g, b, (x * 3) & 0xFF));
        }
    return img;
}

} // namespace

class TestJ2k : public QObject {
    Q_OBJECT
private slots:
    void lossless_data();
    void lossless();
    void lossy();
    void failure();
};

void TestJ2k::lossless_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("format");
    QTest::newRow("2x2") << 2 << 2 << int(QImage::Format_RGB32);
    QTest::newRow("300x200") << 300 << 200 << int(QImage::Format_RGB32);
    QTest::newRow("1x1") << 1 << 1 << int(QImage::Format_RGB32);
    QTest::newRow("31x5 (fewer resolutions)") << 31 << 5 << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32, alpha dropped") << 40 << 33 << int(QImage::Format_ARGB32);
    QTest::newRow("RGB888 converted") << 17 << 9 << int(QImage::Format_RGB888);
}

void TestJ2k::lossless()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, format);
    QImage source = width == 2 && height == 2 ? QImage(2, 2, QImage::Format_RGB32)
                                              : picture(width, height, QImage::Format(format));
    if (width == 2 && height == 2) {
        source.setPixel(0, 0, qRgb(255, 0, 0));
        source.setPixel(1, 0, qRgb(0, 255, 0));
        source.setPixel(0, 1, qRgb(0, 0, 255));
        source.setPixel(1, 1, qRgb(12, 200, 77));
    }
    int length = -1;
    std::unique_ptr<unsigned char[]> data(JpxCodec().EncodeJ2K(source, true, length));
    QVERIFY(data);
    QVERIFY(length > 0);
    // A raw codestream starts with SOC and SIZ, not a JP2 box.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(data.get()), 4), QByteArray("\xFF\x4F\xFF\x51", 4));
    const QImage decoded = decodeJ2k(data.get(), length);
    QCOMPARE(decoded.size(), source.size());
    QCOMPARE(decoded, source.convertToFormat(QImage::Format_RGB32));
}

void TestJ2k::lossy()
{
    const QImage source = picture(300, 200);
    int lossyLength = 0, losslessLength = 0;
    std::unique_ptr<unsigned char[]> lossy(JpxCodec().EncodeJ2K(source, false, lossyLength));
    std::unique_ptr<unsigned char[]> lossless(JpxCodec().EncodeJ2K(source, true, losslessLength));
    QVERIFY(lossy && lossless);
    // The last layer is at ratio 10 of the 180000 raw bytes.
    QVERIFY2(lossyLength <= 300 * 200 * 3 / 10 + 1024, qPrintable(QString::number(lossyLength)));
    QVERIFY(lossyLength < losslessLength);
    const QImage decoded = decodeJ2k(lossy.get(), lossyLength);
    QCOMPARE(decoded.size(), source.size());
    double squared = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const QRgb a = source.pixel(x, y), b = decoded.pixel(x, y);
            for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)})
                squared += double(d) * d;
        }
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (300 * 200 * 3)));
    // Visibly the same picture: 30 dB and up.
    QVERIFY2(psnr >= 30, qPrintable(QString::number(psnr)));
}

void TestJ2k::failure()
{
    oracle::LogCapture log;
    int length = 7;
    QVERIFY(!JpxCodec().EncodeJ2K(QImage(), true, length));
    QCOMPARE(length, 0);
    QVERIFY(log.contains("Failed to encode J2K Image."));
}

QTEST_GUILESS_MAIN(TestJ2k)
#include "tst_j2k.moc"
