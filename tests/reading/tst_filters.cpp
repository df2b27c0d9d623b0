// The filter chain and its general decoders: Flate (errors, truncation,
// bombs), LZW (the reference example, early change, table growth, refused
// flavour, invalid codes, bombs), PNG and TIFF predictors with their
// parameter checks, and how the chain picks filters and parameters.

#include "PdfDevice.h"
#include "PdfLzwDecoder.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <zlib.h>

namespace {

// Feeds encoded bytes built in memory to the stream decoders and compares the results byte for
// byte. Tests either call one decoder on a device, or go through runChain, which attaches a parsed
// dictionary to a stream so that the filter choice is tested too. Damaged data keeps whatever was
// decoded before the fault, while refused predictor parameters or LZW data give back the input
// device itself. That difference decides who owns a result: a new device goes into its own
// unique_ptr, a returned input is only compared by address. Expected log messages are announced
// before the call that causes them.
PdfDevice* deviceOf(const QByteArray& bytes)
{
    PdfDevice* d = new PdfDevice;
    int n = int(bytes.size());
    d->Write(bytes.constData(), n);
    d->Close();
    return d;
}

QByteArray bytesOf(PdfDevice* d)
{
    // Reading starts at 0 wherever the last write or read left the position, so the whole content
    // is compared.
    d->Seek(0);
    return d->ReadAll();
}

QByteArray zlibOf(const QByteArray& data)
{
    // compressBound gives the worst case, so compress2 cannot run out of room. The variable goes
    // in as the capacity and comes back as the length used, which the resize below relies on.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.resize(int(size));
    return out;
}

// PDF LZW encoder (early change), used to make test data.
QByteArray lzwOf(const QByteArray& data, bool clearFirst = true)
{
    QByteArray out;
    quint32 bits = 0;
    int nbits = 0, width = 9;
    auto put = [&](int code) {
        // Codes are packed with the highest bit first. Bits already written stay above the lowest
        // nbits and are masked off on output. At most 7 bits wait here, so with a 12-bit code 19
        // are in use, well within 32.
        bits = (bits << width) | quint32(code);
        nbits += width;
        while (nbits >= 8) {
            out.append(char((bits >> (nbits - 8)) & 0xFF));
            nbits -= 8;
        }
    };
    QHash<QByteArray, int> table;
    // Codes 0 to 255 are the single bytes, 256 clears the table and 257 ends the data, so 258 is
    // the first free one.
    int next = 258;
    // The width is left alone here on purpose: a clear code still travels at the old width, and
    // only after it may the width fall back to 9.
    auto reset = [&]() {
        table.clear();
        for (int i = 0; i < 256; ++i) table.insert(QByteArray(1, char(i)), i);
        next = 258;
    };
    reset();
    if (clearFirst) put(256);
    QByteArray w;
    for (char c : data) {
        QByteArray wc = w + c;
        // The longest string already in the table is sent as one code. For "ababab" the codes are
        // 97, 98, 258, 258, where 258 was given to "ab" after the first step.
        if (table.contains(wc)) { w = wc; continue; }
        put(table.value(w));
        table.insert(wc, next++);
        // The decoder adds its entry one code later, so it widens when its
        // next free code reaches 511: one step after this table does.
        if (next >= 4094) { put(256); reset(); width = 9; w = QByteArray(1, c); continue; }
        // Once 511 has been handed out, next is 512 and the following code takes 10 bits, even if
        // its own value is small. The tests run from the largest limit down so that the first
        // match is the right one.
        if (next >= 2048) width = 12;
        else if (next >= 1024) width = 11;
        else if (next >= 512) width = 10;
        w = QByteArray(1, c);
    }
    if (!w.isEmpty()) {
        put(table.value(w));
        // the decoder adds an entry on this code too; keep widths in step
        ++next;
        // The end code must have the width the decoder expects by then: if the last data code
        // brings next to 512, 257 is written with 10 bits.
        if (next >= 2048) width = 12;
        else if (next >= 1024) width = 11;
        else if (next >= 512) width = 10;
    }
    put(257);
    // The remaining bits move to the top of a last byte and zeros fill it up: 101 becomes
    // 10100000.
    if (nbits > 0) out.append(char((bits << (8 - nbits)) & 0xFF));
    return out;
}

QByteArray randomText(int n, int alphabet)
{
    QByteArray out;
    // The fixed seed gives the same text on every run, so a failure can be repeated.
    QRandomGenerator gen(42);
    for (int i = 0; i < n; ++i) out.append(char('a' + gen.bounded(alphabet)));
    return out;
}

// With the defaults of one colour and 8 bits, a row has exactly as many bytes as columns, not
// counting the tag byte that PNG rows carry.
PdfDictionary* predictorParams(int predictor, int columns, int colors = 1, int bpc = 8)
{
    PdfDictionary* d = new PdfDictionary;
    d->Set("Predictor", new PdfNumber(predictor));
    d->Set("Columns", new PdfNumber(columns));
    d->Set("Colors", new PdfNumber(colors));
    d->Set("BitsPerComponent", new PdfNumber(bpc));
    return d;
}

// A stream with the given dictionary text and raw data, decoded by the chain.
QByteArray runChain(const QByteArray& dictText, const QByteArray& raw)
{
    PdfParser parser(dictText.constData(), int(dictText.size()));
    std::unique_ptr<PdfObject> obj(parser.ParseObject());
    // The dictionary leaves the unique_ptr here because the stream takes it next; keeping it in
    // both would risk deleting it twice. The cast relies on dictText holding a dictionary.
    auto* dict = static_cast<PdfDictionary*>(obj.release());
    PdfStream stream;
    stream.SetDictionary(dict);
    stream.SetDevice(deviceOf(raw));
    // Decoding works in place: the stream that went in with raw bytes gives the decoded ones from
    // GetData afterwards.
    parser.GetStreamBytes(&stream);
    QByteArray out;
    stream.GetData(out);
    return out;
}

} // namespace

// Each test builds its own parser and devices, so none depends on a test that ran before it.
class TestFilters : public QObject {
    Q_OBJECT
private slots:
    void flate();
    void flateRawDeflateFails();
    void flateTruncatedKeepsOutput();
    void flateStopsAfterStreamEnd();
    void flateBombStops();
    void lzwReferenceExample();
    void lzwRoundTrip_data();
    void lzwRoundTrip();
    void lzwRefusedFlavour();
    void lzwInvalidCodeKeepsOutput();
    void lzwBombStops();
    void pngPredictor_data();
    void pngPredictor();
    void pngOneBitRows();
    void tiffPredictor_data();
    void tiffPredictor();
    void predictorBadParameters_data();
    void predictorBadParameters();
    void predictorCutRow();
    void predictorHugeRowTinyData();
    void chain_data();
    void chain();
    void unsupportedFilterLogsAndGoesOn();
};

void TestFilters::flate()
{
    PdfParser p("", 0);
    // At 100000 bytes the text is longer than one 64 KiB output chunk, so the decoder has to join
    // several.
    const QByteArray text = randomText(100000, 5);
    std::unique_ptr<PdfDevice> in(deviceOf(zlibOf(text)));
    std::unique_ptr<PdfDevice> out(p.FlateDecode(in.get()));
    QCOMPARE(bytesOf(out.get()), text);
}

void TestFilters::flateRawDeflateFails()
{
    PdfParser p("", 0);
    const QByteArray raw = zlibOf("hello hello hello").mid(2);   // no zlib header
    std::unique_ptr<PdfDevice> in(deviceOf(raw));
    QTest::ignoreMessage(QtDebugMsg, "ERROR inflate : Z_DATA_ERROR");
    std::unique_ptr<PdfDevice> out(p.FlateDecode(in.get()));
    // An error before the first output byte still gives a device, an empty one, and not a null
    // pointer.
    QCOMPARE(out->Size(), 0);
}

void TestFilters::flateTruncatedKeepsOutput()
{
    PdfParser p("", 0);
    const QByteArray text = randomText(200000, 3);
    const QByteArray z = zlibOf(text);
    std::unique_ptr<PdfDevice> in(deviceOf(z.left(z.size() / 2)));
    std::unique_ptr<PdfDevice> out(p.FlateDecode(in.get()));
    const QByteArray got = bytesOf(out.get());
    // Half of the compressed data holds roughly half of the text, so 10000 leaves ample room.
    // Without this limit an empty result would pass, as any text starts with the empty string.
    QVERIFY(got.size() > 10000);
    QVERIFY(text.startsWith(got));
}

void TestFilters::flateStopsAfterStreamEnd()
{
    // Output of exactly one chunk multiple followed by junk: decoding ends
    // at the end of the zlib stream, no error from inflating past it.
    PdfParser p("", 0);
    // The output buffer is exactly full when the stream ends, so a partly filled buffer cannot
    // serve as the sign of the end.
    const QByteArray text(64 * 1024, 'q');
    std::unique_ptr<PdfDevice> in(deviceOf(zlibOf(text) + "garbage garbage"));
    std::unique_ptr<PdfDevice> out(p.FlateDecode(in.get()));
    QCOMPARE(bytesOf(out.get()), text);
}

void TestFilters::flateBombStops()
{
    // Two Flate layers: a few KB that would inflate to 256 MiB.
    QByteArray inner;
    {
        // The braces set zalloc, zfree and opaque to null, which deflateInit needs in order to use
        // its default allocator.
        z_stream zs{};
        deflateInit(&zs, 9);
        // The same 1 MiB of zeros is fed in 256 times, so the test never holds the 256 MiB itself.
        QByteArray zeros(1 << 20, '\0');
        QByteArray buf(1 << 16, '\0');
        for (int i = 0; i < 256; ++i) {
            zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
            zs.avail_in = uInt(zeros.size());
            // A completely filled buffer means that deflate may have more to give, so the loop
            // ends only when some room is left over.
            do {
                zs.next_out = reinterpret_cast<Bytef*>(buf.data());
                zs.avail_out = uInt(buf.size());
                // Only the last block may finish the stream; Z_FINISH any earlier would end it
                // after that block.
                deflate(&zs, i == 255 ? Z_FINISH : Z_NO_FLUSH);
                inner.append(buf.constData(), buf.size() - int(zs.avail_out));
            } while (zs.avail_out == 0);
        }
        deflateEnd(&zs);
    }
    // The inner stream is itself very repetitive, so a second pass shrinks it below 10000 bytes.
    const QByteArray outer = zlibOf(inner);
    QVERIFY(outer.size() < 10000);
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::FlateDecode: Decoded data too large, stopped.");
    const QByteArray out = runChain("<< /Filter [/FlateDecode /FlateDecode] >>", outer);
    // The work is counted in bytes made: no more than one chunk past the bound.
    QVERIFY(out.size() <= bounds::kBombFloorBytes + 64 * 1024);
    // The lower limit shows that the output made before the stop is kept, not thrown away.
    QVERIFY(out.size() >= bounds::kBombFloorBytes);
}

void TestFilters::lzwReferenceExample()
{
    PdfParser p("", 0);
    // Read as 9-bit codes this is 256, 45, 258, 258, 65, 259, 66, 257. Code 258 stands for 2D 2D
    // and 259 for 2D 2D 2D, which gives 1 + 2 + 2 + 1 + 3 + 1 = 10 bytes.
    std::unique_ptr<PdfDevice> in(deviceOf(QByteArray::fromHex("800B6050220C0C8501")));
    std::unique_ptr<PdfDevice> out(p.LZWDecode(in.get()));
    QCOMPARE(bytesOf(out.get()), QByteArray::fromHex("2D2D2D2D2D412D2D2D42"));
}

void TestFilters::lzwRoundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("clearFirst");
    // Without a leading clear code the decoder must start with a ready table and 9-bit codes.
    QTest::newRow("short, no clear code") << QByteArray("abababababab") << false;
    // A run of one letter sends 97 and then 258 at once, before the decoder has that entry. It
    // must build the string from the previous one plus that string's first byte.
    QTest::newRow("kwkwk") << QByteArray("aaaaaaaaaaaaaaaaaaaaaaa") << true;
    // Enough distinct strings to pass every width change and a table reset.
    QTest::newRow("widths 9 to 12 and reset") << randomText(60000, 16) << true;
    // Zero bytes and bytes above 127 would show up code that treats the data as a C string or uses
    // a signed char as an index.
    QTest::newRow("binary") << QByteArray::fromHex("00ff00ff0102030405060708090a0b0c0d0e0f") << true;
}

void TestFilters::lzwRoundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, clearFirst);
    PdfParser p("", 0);
    std::unique_ptr<PdfDevice> in(deviceOf(lzwOf(data, clearFirst)));
    std::unique_ptr<PdfDevice> out(p.LZWDecode(in.get()));
    QCOMPARE(bytesOf(out.get()), data);
}

void TestFilters::lzwRefusedFlavour()
{
    PdfParser p("", 0);
    std::unique_ptr<PdfDevice> in(deviceOf(QByteArray::fromHex("0001aabbcc")));
    QTest::ignoreMessage(QtDebugMsg, "PdfLzwDecoder::Decode: LZW flavour not supported.");
    // The input device itself comes back, and the unique_ptr above still owns it, so the result
    // must not be put into a second one.
    QCOMPARE(p.LZWDecode(in.get()), in.get());
    // Through the chain: data unchanged, no predictor run.
    QTest::ignoreMessage(QtDebugMsg, "PdfLzwDecoder::Decode: LZW flavour not supported.");
    // A predictor run would take the leading 00 as a row tag and drop it, so unchanged bytes prove
    // that it was left out.
    QCOMPARE(runChain("<< /Filter /LZWDecode /DecodeParms << /Predictor 12 /Columns 2 >> >>",
                      QByteArray::fromHex("0001aabbcc")),
             QByteArray::fromHex("0001aabbcc"));
}

void TestFilters::lzwInvalidCodeKeepsOutput()
{
    // 256, 'A', then code 300 (beyond the next free code 259), then 'B'.
    PdfLzwDecoder dec;
    QByteArray bits;
    quint64 acc = 0;
    int n = 0;
    // Five codes of 9 bits make 45 bits. The shift below adds 3 zero bits at the end, so that the
    // first code starts at the top of six whole bytes.
    for (int code : {256, 65, 300, 66, 257}) { acc = (acc << 9) | quint64(code); n += 9; }
    acc <<= (48 - n);
    for (int i = 5; i >= 0; --i) bits.append(char((acc >> (8 * i)) & 0xFF));
    std::unique_ptr<PdfDevice> in(deviceOf(bits));
    PdfDevice out;
    QTest::ignoreMessage(QtDebugMsg, "PdfLzwDecoder::Decode: Invalid code, data ends here.");
    // Decode still reports success after the bad code. Nothing behind it is used, so the 66 that
    // follows leaves no B in the output.
    QVERIFY(dec.Decode(in.get(), &out));
    QCOMPARE(bytesOf(&out), QByteArray("A"));
}

void TestFilters::lzwBombStops()
{
    // Repeating one byte grows each code's string by one: about 8 MB per
    // table from a few KB. Measured against a tiny encoded size, the output
    // stops at the bomb bound.
    QByteArray repeated;
    quint64 acc = 0;
    int held = 0;
    auto put = [&](int code, int width) {
        acc = (acc << width) | quint64(code);
        held += width;
        while (held >= 8) { repeated.append(char((acc >> (held - 8)) & 0xFF)); held -= 8; }
    };
    // These limits are one lower than in lzwOf, because each code sent below equals the decoder's
    // next free code, while the table in lzwOf is one entry ahead. Code 511 is therefore the first
    // to take 10 bits.
    auto widthFor = [](int next) { return next >= 2047 ? 12 : next >= 1023 ? 11 : next >= 511 ? 10 : 9; };
    for (int table = 0; table < 12; ++table) {
        // After code 4000 the decoder's next free code is 4001, so the clear code that starts a
        // further table is still 12 bits wide. The very first one has 9.
        put(256, table == 0 ? 9 : widthFor(4001));
        put('z', 9);
        // Each code names the entry that is just being made, so its string is one byte longer than
        // the last: 258 gives 2 bytes, 259 gives 3 and 4000 gives 3744.
        for (int code = 258; code <= 4000; ++code) put(code, widthFor(code));
    }
    QVERIFY(repeated.size() < 80000);
    PdfLzwDecoder dec;
    // The value is far below the roughly 63000 bytes really fed in, so the fixed floor decides
    // where decoding stops.
    dec.SetEncodedBytes(1000);
    std::unique_ptr<PdfDevice> in(deviceOf(repeated));
    PdfDevice out;
    QTest::ignoreMessage(QtDebugMsg, "PdfLzwDecoder::Decode: Decoded data too large, stopped.");
    QVERIFY(dec.Decode(in.get(), &out));
    QVERIFY(out.Size() >= bounds::kBombFloorBytes);
    // One code adds at most 3744 bytes here, so stopping soon after the bound stays within the 8
    // KiB allowed.
    QVERIFY(out.Size() < bounds::kBombFloorBytes + 8 * 1024);
}

void TestFilters::pngPredictor_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("row2");     // encoded second row (3 pixels RGB)
    QTest::addColumn<QByteArray>("decoded2"); // expected decoded second row
    // First row (tag 0): 10 20 30 40 50 60 70 80 90
    QTest::newRow("none") << 0 << QByteArray::fromHex("010203040506070809") << QByteArray::fromHex("010203040506070809");
    // Three colours of 8 bits make a pixel of 3 bytes. Byte 4 is 01 plus byte 1, giving 02, and
    // byte 7 is 01 plus that 02, giving 03.
    QTest::newRow("sub looks 3 back") << 1 << QByteArray::fromHex("010203010101010101") << QByteArray::fromHex("010203020304030405");
    QTest::newRow("up") << 2 << QByteArray::fromHex("010101010101010101") << QByteArray::fromHex("0b151f29333d47515b");
    // average: left (0 for first pixel) + up, halved
    QTest::newRow("average") << 3 << QByteArray::fromHex("000000000000000000")
                             << QByteArray::fromHex("050a0f161e252e373f");
    // With zero differences the row shows the prediction itself. For byte 4, left is 10, up is 40
    // and upper left is 10; 10 + 40 - 10 = 40 is nearest to up, so the first row is repeated.
    QTest::newRow("paeth") << 4 << QByteArray::fromHex("000000000000000000")
                           << QByteArray::fromHex("0a141e28323c46505a");
}

void TestFilters::pngPredictor()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, row2);
    QFETCH(QByteArray, decoded2);
    PdfParser p("", 0);
    const QByteArray row1 = QByteArray::fromHex("0a141e28323c46505a");
    const QByteArray encoded = QByteArray(1, '\0') + row1 + QByteArray(1, char(tag)) + row2;
    std::unique_ptr<PdfDevice> in(deviceOf(encoded));
    // The parameter stays 12 for all the rows of the table, while the tag runs from 0 to 4: the
    // tag byte in front of each row picks the method, not the /Predictor value.
    std::unique_ptr<PdfDictionary> params(predictorParams(12, 3, 3, 8));
    std::unique_ptr<PdfDevice> out(p.DecodePredictor(in.get(), params.get()));
    // Refused parameters would return the input device, so a different address shows that decoding
    // took place.
    QVERIFY(out.get() != in.get());
    QCOMPARE(bytesOf(out.get()).toHex(), (row1 + decoded2).toHex());
}

void TestFilters::pngOneBitRows()
{
    // 1 colour, 1 bit, 9 columns: rows of 2 bytes, one byte per pixel step.
    PdfParser p("", 0);
    // In the first row, tag 1 adds f0 to 01 and gives f1. In the second, tag 2 adds the row above
    // modulo 256: ff + f0 = ef and ff + f1 = f0.
    std::unique_ptr<PdfDevice> in(deviceOf(QByteArray::fromHex("01f001" "02ffff")));
    std::unique_ptr<PdfDictionary> params(predictorParams(15, 9, 1, 1));
    std::unique_ptr<PdfDevice> out(p.DecodePredictor(in.get(), params.get()));
    QCOMPARE(bytesOf(out.get()).toHex(), QByteArray("f0f1eff0"));
}

void TestFilters::tiffPredictor_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("colors");
    QTest::addColumn<int>("bpc");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // 1-bit: running XOR along the row: 1000 0000 -> 1111 1111
    QTest::newRow("1 bit") << 8 << 1 << 1 << QByteArray::fromHex("80") << QByteArray::fromHex("ff");
    // Each colour adds to the same colour of the pixel before: 0a + 01 = 0b, 14 + 02 = 16, 1e + 03
    // = 21.
    QTest::newRow("8 bit rgb") << 2 << 3 << 8 << QByteArray::fromHex("0a141e010203")
                               << QByteArray::fromHex("0a141e0b1621");
    QTest::newRow("8 bit wraps") << 2 << 1 << 8 << QByteArray::fromHex("ff02") << QByteArray::fromHex("ff01");
    // Each half byte is a sample of its own, so four differences of 1 add up to 1, 2, 3, 4.
    QTest::newRow("4 bit") << 4 << 1 << 4 << QByteArray::fromHex("1111") << QByteArray::fromHex("1234");
    // Samples have their high byte first: 0100 + 0001 = 0101.
    QTest::newRow("16 bit") << 2 << 1 << 16 << QByteArray::fromHex("01000001") << QByteArray::fromHex("01000101");
    // The second row starts again from its own 05; carrying the sum over would give 0b. TIFF rows
    // have no tag byte, so input and output are equally long.
    QTest::newRow("two rows restart") << 2 << 1 << 8 << QByteArray::fromHex("05010501") << QByteArray::fromHex("05060506");
}

void TestFilters::tiffPredictor()
{
    QFETCH(int, columns);
    QFETCH(int, colors);
    QFETCH(int, bpc);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    PdfParser p("", 0);
    std::unique_ptr<PdfDevice> input(deviceOf(in));
    std::unique_ptr<PdfDictionary> params(predictorParams(2, columns, colors, bpc));
    std::unique_ptr<PdfDevice> result(p.DecodePredictor(input.get(), params.get()));
    QCOMPARE(bytesOf(result.get()).toHex(), out.toHex());
}

void TestFilters::predictorBadParameters_data()
{
    QTest::addColumn<int>("predictor");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("colors");
    QTest::addColumn<int>("bpc");
    QTest::newRow("zero columns") << 12 << 0 << 1 << 8;
    QTest::newRow("negative colors") << 12 << 4 << -3 << 8;
    QTest::newRow("zero bits") << 12 << 4 << 1 << 0;
    QTest::newRow("odd bits") << 2 << 4 << 1 << 7;
    QTest::newRow("tiff 33 colours") << 2 << 4 << 33 << 8;
    // The row would take 2000000000 x 32 x 16 bits, or 128 000 000 000 bytes. That does not fit in
    // 32 bits, so the size check must not be done in plain int.
    QTest::newRow("huge row") << 12 << 2000000000 << 32 << 16;
}

void TestFilters::predictorBadParameters()
{
    QFETCH(int, predictor);
    QFETCH(int, columns);
    QFETCH(int, colors);
    QFETCH(int, bpc);
    PdfParser p("", 0);
    // The bytes come from a C string, which ends at the first zero, so the sample data must not
    // contain one.
    std::unique_ptr<PdfDevice> in(deviceOf("\x02\x01\x02\x03\x04"));
    std::unique_ptr<PdfDictionary> params(predictorParams(predictor, columns, colors, bpc));
    // Only the start of the message is matched, so the rows may differ in the reason that is
    // logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^PdfParser::DecodePredictor: "));
    QCOMPARE(p.DecodePredictor(in.get(), params.get()), in.get());
}

void TestFilters::predictorCutRow()
{
    // Rows of 4 bytes; the data ends 2 bytes into the second row, which is
    // written with what was there.
    PdfParser p("", 0);
    // The second row has tag 2 and adds the row above: 01 + 01 = 02 and 01 + 02 = 03. The two
    // missing bytes are not filled in, so six bytes come out instead of eight.
    std::unique_ptr<PdfDevice> in(deviceOf(QByteArray::fromHex("020102030402" "0101")));
    std::unique_ptr<PdfDictionary> params(predictorParams(12, 4));
    std::unique_ptr<PdfDevice> out(p.DecodePredictor(in.get(), params.get()));
    QCOMPARE(bytesOf(out.get()).toHex(), QByteArray("010203040203"));
}

void TestFilters::predictorHugeRowTinyData()
{
    // A row of 64 000 000 bytes is within the bound; with five bytes of data
    // the one (cut) row is decoded from what is there.
    PdfParser p("", 0);
    // The tag 01 looks one pixel back, which is 32 x 16 / 8 = 64 bytes. The four data bytes have
    // nothing to their left and stay as they are.
    std::unique_ptr<PdfDevice> in(deviceOf(QByteArray::fromHex("0101010101")));
    std::unique_ptr<PdfDictionary> params(predictorParams(12, 1000000, 32, 16));
    std::unique_ptr<PdfDevice> out(p.DecodePredictor(in.get(), params.get()));
    QCOMPARE(bytesOf(out.get()).toHex(), QByteArray("01010101"));
}

void TestFilters::chain_data()
{
    QTest::addColumn<QByteArray>("dict");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray text = "stream text stream text";
    const QByteArray z = zlibOf(text);
    const QByteArray png = QByteArray::fromHex("0001020202");   // tag 0, then tag 2 on zeros? see rows
    QTest::newRow("no filter") << QByteArray("<< >>") << text << text;
    // A /Filter that is neither a name nor an array leaves the data encoded, so the zlib bytes are
    // expected back.
    QTest::newRow("number filter decodes nothing") << QByteArray("<< /Filter 5 >>") << z << z;
    QTest::newRow("abbreviation Fl") << QByteArray("<< /Filter /Fl >>") << z << text;
    QTest::newRow("F when Filter absent") << QByteArray("<< /F /FlateDecode >>") << z << text;
    // The data would inflate if /F were consulted. Getting it back unchanged shows that /F is
    // ignored once /Filter is there, even though the chain does not decode JPXDecode.
    QTest::newRow("Filter wins over F") << QByteArray("<< /Filter /JPXDecode /F /FlateDecode >>") << z << z;
    QTest::newRow("LZW abbreviation") << QByteArray("<< /Filter /LZW >>") << lzwOf(text) << text;
    // Filters are listed in decoding order, so the data is made the other way round: deflated
    // first, then LZW encoded.
    QTest::newRow("lzw then flate") << QByteArray("<< /Filter [/LZWDecode /FlateDecode] >>") << lzwOf(z) << text;
    // Only the dictionary of this row is used. chain() recognises the row by its name and builds
    // the data itself, so the name must be changed in both places.
    QTest::newRow("params apply to first filter only")
        << QByteArray("<< /Filter [/FlateDecode /FlateDecode] /DecodeParms << /Predictor 12 /Columns 1 >> >>")
        << zlibOf(QByteArray(1, '\0') + z.left(1) + QByteArray(1, '\0') + z.mid(1, 1) + QByteArray(1, '\0') +
                  z.mid(2).left(0) + QByteArray())
        << QByteArray();
    // Predictor 1 means none, so all three bytes stay. Using /DP would take the 00 as a row tag
    // and give only 0102.
    QTest::newRow("DecodeParms wins over DP")
        << QByteArray("<< /Filter /FlateDecode /DecodeParms << /Predictor 1 >> /DP << /Predictor 12 /Columns 2 >> >>")
        << zlibOf(QByteArray::fromHex("000102")) << QByteArray::fromHex("000102");
    // The rows are 00 01 02 and 02 01 01. The second adds the row above, 01 + 01 = 02 and 01 + 02
    // = 03.
    QTest::newRow("DP used when DecodeParms absent")
        << QByteArray("<< /Filter /FlateDecode /DP << /Predictor 12 /Columns 2 >> >>")
        << zlibOf(QByteArray::fromHex("000102" "020101")) << QByteArray::fromHex("01020203");
    QTest::newRow("null params entry runs no predictor")
        << QByteArray("<< /Filter [/FlateDecode] /DecodeParms [null] >>") << zlibOf(QByteArray::fromHex("000102"))
        << QByteArray::fromHex("000102");
}

void TestFilters::chain()
{
    QFETCH(QByteArray, dict);
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, expected);
    if (QByteArray(QTest::currentDataTag()) == "params apply to first filter only") {
        // First filter: Flate + PNG predictor (Columns 1) over rows "0 z0" "0 z1"
        // rebuilds the two bytes z0 z1... which are not a whole zlib stream,
        // so build the case directly instead.
        const QByteArray text = "abc";
        const QByteArray z = zlibOf(text);
        QByteArray rows;
        // With one column each row is a tag and one byte, so a 0 before each byte of z lets the
        // predictor give z back for the second Flate. Applied again to the final "abc", it would
        // take the a as a tag and spoil the text.
        for (char c : z) { rows.append('\0'); rows.append(c); }
        const QByteArray got = runChain(dict, zlibOf(rows));
        QCOMPARE(got, text);
        return;
    }
    QCOMPARE(runChain(dict, raw), expected);
}

void TestFilters::unsupportedFilterLogsAndGoesOn()
{
    const QByteArray text = "plain";
    // In a PDF name #25 is the percent sign, so the name reads Foo%s. It has to reach the log as
    // data, since as a format string its %s would ask for an argument.
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::GetStreamBytes: Filter Foo%s not supported");
    // A filter that is not supported is passed over and the next one still runs on the same data.
    QCOMPARE(runChain("<< /Filter [/Foo#25s /FlateDecode] >>", zlibOf(text)), text);
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::GetStreamBytes: Filter entry is not a name.");
    QCOMPARE(runChain("<< /Filter [5 /FlateDecode] >>", zlibOf(text)), text);
    // Bytes that are not printable reach the log escaped.
    QTest::ignoreMessage(QtDebugMsg, "PdfParser::GetStreamBytes: Filter A\\x0AB not supported");
    // The name holds a line feed, written #0A; escaping it keeps the message on one log line.
    QCOMPARE(runChain("<< /Filter /A#0AB >>", text), text);
}

// No application object is created, so these tests must not need an event loop or anything else
// that depends on one.
QTEST_APPLESS_MAIN(TestFilters)
#include "tst_filters.moc"
