// The DCT and CCITT filters inside the reader: the filter chain's branches
// (names, parameters and their defaults, data left encoded) in process, and
// every codec fixture read through quillmark-inspect and compared with
// pdfimages: exact for CCITT, within 1 per sample for DCT.

#include "PdfDevice.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "codec_oracle.h"

#include <QtTest>

namespace {

QByteArray bits(const QString& text)
{
    QByteArray out;
    int n = 0;
    for (QChar c : text) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.append('\0');
        if (c == '1') out[out.size() - 1] = char(uchar(out.back()) | (0x80 >> (n % 8)));
        ++n;
    }
    return out;
}

// Runs the chain over `data` with a stream dictionary made by `fill`.
QByteArray runChain(const QByteArray& data, const std::function<void(PdfDictionary*)>& fill)
{
    PdfParser parser(nullptr, 0);
    PdfStream stream;
    auto* dict = new PdfDictionary;
    fill(dict);
    stream.SetDictionary(dict);
    auto* device = new PdfDevice;
    int length = int(data.size());
    device->Write(data.constData(), length);
    device->Close();
    stream.SetDevice(device);
    parser.GetStreamBytes(&stream);
    QByteArray out;
    stream.GetData(out);
    return out;
}

PdfDictionary* dictOf(std::initializer_list<std::pair<const char*, PdfObject*>> entries)
{
    auto* d = new PdfDictionary;
    for (const auto& [key, value] : entries) d->Set(QString::fromLatin1(key), value);
    return d;
}

QByteArray inspectStream(const QString& pdf, int object)
{
#ifdef QUILL_INSPECT
    return oracle::run(QStringLiteral(QUILL_INSPECT), {"stream", pdf, QString::number(object)});
#else
    Q_UNUSED(pdf);
    Q_UNUSED(object);
    return {};
#endif
}

} // namespace

class TestImageFilters : public QObject {
    Q_OBJECT
private slots:
    void chain_data();
    void chain();
    void fixtures_data();
    void fixtures();
};

void TestImageFilters::chain_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<std::function<void(PdfDictionary*)>>("fill");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray g4White = bits("1 1");
    QTest::newRow("CCITTFaxDecode") << g4White << std::function<void(PdfDictionary*)>([](PdfDictionary* d) {
        d->Set("Filter", new PdfName("CCITTFaxDecode"));
        d->Set("DecodeParms", dictOf({{"K", new PdfNumber(-1)}, {"Columns", new PdfNumber(16)},
                                      {"Rows", new PdfNumber(2)}}));
    }) << QByteArray(4, '\xFF');
    // Columns and Rows default to the image size (here under the short keys).
    QTest::newRow("CCF, size from W and H") << g4White << std::function<void(PdfDictionary*)>([](PdfDictionary* d) {
        d->Set("Filter", new PdfName("CCF"));
        d->Set("W", new PdfNumber(16));
        d->Set("H", new PdfNumber(2));
        d->Set("DecodeParms", dictOf({{"K", new PdfNumber(-1)}, {"BlackIs1", new PdfBoolean(true)}}));
    }) << QByteArray(4, '\0');
    // K is truncated toward zero: -0.5 is Group 3 1-D. A BlackIs1 that is
    // not a boolean is ignored.
    QTest::newRow("K truncated, BlackIs1 ignored") << bits("0111 10 1000")
        << std::function<void(PdfDictionary*)>([](PdfDictionary* d) {
        d->Set("Filter", new PdfName("CCITTFaxDecode"));
        d->Set("Width", new PdfNumber(8));
        d->Set("Height", new PdfNumber(1));
        d->Set("DecodeParms", dictOf({{"K", new PdfNumber(-0.5)}, {"BlackIs1", new PdfNumber(1)}}));
    }) << QByteArray("\xC7", 1);
    // Without a parameters dictionary at its position the data stays encoded.
    QTest::newRow("no DecodeParms") << g4White << std::function<void(PdfDictionary*)>([](PdfDictionary* d) {
        d->Set("Filter", new PdfName("CCITTFaxDecode"));
        d->Set("Width", new PdfNumber(16));
        d->Set("Height", new PdfNumber(2));
    }) << g4White;
    QTest::newRow("DecodeParms [null]") << g4White << std::function<void(PdfDictionary*)>([](PdfDictionary* d) {
        auto* filters = new PdfArray;
        filters->Append(new PdfName("CCITTFaxDecode"));
        auto* parms = new PdfArray;
        parms->Append(new PdfNull);
        d->Set("Filter", filters);
        d->Set("DecodeParms", parms);
        d->Set("Width", new PdfNumber(16));
        d->Set("Height", new PdfNumber(2));
    }) << g4White;
    // Zero columns: an error, the data becomes empty.
    QTest::newRow("zero Columns") << g4White << std::function<void(PdfDictionary*)>([](PdfDictionary* d) {
        d->Set("Filter", new PdfName("CCITTFaxDecode"));
        d->Set("DecodeParms", dictOf({{"K", new PdfNumber(-1)}, {"Columns", new PdfNumber(0)},
                                      {"Rows", new PdfNumber(2)}}));
    }) << QByteArray();
    QTest::newRow("DCT, not JPEG") << QByteArray("plain bytes")
        << std::function<void(PdfDictionary*)>([](PdfDictionary* d) { d->Set("Filter", new PdfName("DCT")); })
        << QByteArray("plain bytes");
}

void TestImageFilters::chain()
{
    QFETCH(QByteArray, data);
    QFETCH(std::function<void(PdfDictionary*)>, fill);
    QFETCH(QByteArray, expected);
    oracle::LogCapture log;
    QCOMPARE(runChain(data, fill).toHex(), expected.toHex());
}

void TestImageFilters::fixtures_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name : {"ccitt-g4", "ccitt-g3-1d", "ccitt-g3-2d", "ccitt-g4-blackis1",
                             "ccitt-g3-1d-blackis1", "ccitt-g3-1d-eol-align", "ccitt-g4-align",
                             "ccitt-g3-1d-align", "ccitt-g3-2d-align", "ccitt-badcode",
                             "dct-rgb", "dct-gray", "dct-cmyk", "dct-truncated", "dct-corrupt-scan",
                             "dct-corrupt-header"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestImageFilters::fixtures()
{
#ifndef QUILL_INSPECT
    QSKIP("quillmark-inspect is not built");
#endif
    QFETCH(QString, file);
    const QString pdf = oracle::fixture(file + ".pdf");
    const int object = oracle::imageObject(pdf);
    QVERIFY(object > 0);
    const QByteArray ours = inspectStream(pdf, object);
    const QJsonObject dict = oracle::streamDict(pdf, object);
    const int width = dict.value("/Width").toInt(), height = dict.value("/Height").toInt();
    const QString colorSpace = dict.value("/ColorSpace").toString();
    const int components = colorSpace == "/DeviceCMYK" ? 4 : colorSpace == "/DeviceRGB" ? 3 : 1;

    if (file == "dct-corrupt-header") {
        // The library refuses the frame: the stream's data becomes empty.
        QCOMPARE(ours.size(), 0);
        return;
    }
    oracle::Image theirs;
    QVERIFY(oracle::pdfimages(pdf, QUILL_TEST_TMP, components == 4, &theirs));
    QCOMPARE(theirs.width, width);
    QCOMPARE(theirs.height, height);

    if (file.startsWith("ccitt")) {
        // 1-bit rows; no /Decode, so a decoded 0 is black, a PBM 1 is black.
        const int stride = (width + 7) / 8;
        QCOMPARE(ours.size(), qsizetype(stride) * height);
        QByteArray inverted = ours;
        for (qsizetype i = 0; i < inverted.size(); ++i) {
            uchar b = uchar(~uchar(inverted[i]));
            if (i % stride == stride - 1 && width % 8) b &= uchar(0xFF << (8 - width % 8));
            inverted[i] = char(b);
        }
        if (file != "ccitt-badcode") {
            QCOMPARE(inverted, theirs.samples);
            return;
        }
        // Rows before the damage agree exactly; from the first row that
        // differs on, ours are white.
        int same = 0;
        while (same < height && inverted.mid(same * stride, stride) == theirs.samples.mid(same * stride, stride))
            ++same;
        QVERIFY2(same >= height / 4 && same < height, qPrintable(QString::number(same)));
        for (int y = same + 1; y < height; ++y) QCOMPARE(inverted.mid(y * stride, stride), QByteArray(stride, '\0'));
        return;
    }

    QCOMPARE(ours.size(), qsizetype(width) * height * components);
    QByteArray reference = theirs.samples;
    if (components == 1 && theirs.components == 3) {
        QByteArray gray;
        for (qsizetype i = 0; i < reference.size(); i += 3) gray.append(reference[i]);
        reference = gray;
    }
    if (file == "dct-truncated") {
        // pdfimages leaves white what lies past the end of the data; compare
        // the rows it decoded. Ours still has every row.
        const qsizetype stride = qsizetype(width) * components;
        qsizetype rows = 0;
        while (rows < height && reference.mid(rows * stride, stride) != QByteArray(stride, '\xFF')) ++rows;
        QVERIFY2(rows >= height / 4 && rows < height, qPrintable(QString::number(rows)));
        const int worst = oracle::maxDifference(ours.left(rows * stride), reference.left(rows * stride));
        QVERIFY2(worst >= 0 && worst <= 1, qPrintable(QString::number(worst)));
        return;
    }
    const int worst = oracle::maxDifference(ours, reference);
    QVERIFY2(worst >= 0 && worst <= 1, qPrintable(QString::number(worst)));
}

QTEST_GUILESS_MAIN(TestImageFilters)
#include "tst_image_filters.moc"
