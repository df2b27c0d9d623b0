// RunLength, ASCII85 and ASCIIHex over byte buffers.
#include "PdfParser.h"
#include "filters/ByteDecoders.h"

#include <QtTest>

// Checks three decoders in two ways: called directly on byte buffers, and run as filters of a
// small stream object that the parser reads. Qt Test pairs each slot with the slot of the same
// name ending in _data and runs it once per row, so column names and types must match the QFETCH
// lines. The direct tests also fix what a failure leaves behind, which is an empty output, while
// the chain test shows the stream falling back to the bytes it had before the failed step.
class TestByteDecoders : public QObject {
    Q_OBJECT
private slots:
    void runLength_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // A length byte below 128 copies that many bytes plus one, and one above 128 repeats the
        // next byte 257 minus it times: 0x02 takes abc, 0xFE (254) gives three x, 0x80 ends the
        // data. The literals are split because a hex escape would otherwise swallow the a, b and c
        // as further digits.
        QTest::newRow("literal and run") << QByteArray("\x02" "abc" "\xFE" "x" "\x80", 7) << QByteArray("abcxxx");
        QTest::newRow("no end marker") << QByteArray("\x02" "abc" "\xFE" "x", 6) << QByteArray("abcxxx");
        // The explicit size is needed because the data begins with a zero byte, where a plain C
        // string would end.
        QTest::newRow("after end marker ignored") << QByteArray("\x00" "a" "\x80" "\x02" "zzz", 7) << QByteArray("a");
        // 0x81 asks for 128 copies, but no byte follows to repeat, so the run adds nothing.
        QTest::newRow("run cut after length byte") << QByteArray("\x01" "ab" "\x81", 4) << QByteArray("ab");
        // 0x05 promises six bytes and only two are there; those two are kept.
        QTest::newRow("literal cut short") << QByteArray("\x05" "ab", 3) << QByteArray("ab");
        QTest::newRow("longest run") << QByteArray("\x81" "q", 2) << QByteArray(128, 'q');
        QTest::newRow("longest literal") << (QByteArray(1, '\x7F') + QByteArray(128, 'L')) << QByteArray(128, 'L');
    }
    void runLength()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(runLengthDecode(input), expected);
    }

    void ascii85_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");
        // Python's base64.a85encode of "Hello world": the last group has four digits for three bytes.
        QTest::newRow("hello world") << QByteArray("87cURD]j7BEbo7~>") << true << QByteArray("Hello world") << QString();
        QTest::newRow("whitespace inside groups") << QByteArray("87c\nUR D]\tj7\rB\fEbo 7~>") << true
                                                  << QByteArray("Hello world") << QString();
        // A z stands for four zero bytes, so the result is 4 + 4 + 4 = 12 bytes and needs its size
        // spelled out.
        QTest::newRow("z between groups") << QByteArray("87cURz87cUR~>") << true
                                          << QByteArray("Hell\0\0\0\0Hell", 12) << QString();
        QTest::newRow("bytes after ~ ignored") << QByteArray("87cUR~>garbage{") << true << QByteArray("Hell") << QString();
        QTest::newRow("tilde without >") << QByteArray("87cUR~") << true << QByteArray("Hell") << QString();
        QTest::newRow("no end marker") << QByteArray("87cUR") << true << QByteArray("Hell") << QString();
        QTest::newRow("empty") << QByteArray() << true << QByteArray() << QString();
        // Five u digits make 85^5 - 1 = 4437053124, which is past 32 bits; less 2^32 it is
        // 142085828, or 0x08780EC4.
        QTest::newRow("overflowing group wraps") << QByteArray("uuuuu") << true
                                                 << QByteArray::fromHex("08780EC4") << QString();
        QTest::newRow("z inside group") << QByteArray("87z") << false << QByteArray()
                                        << QStringLiteral("PdfParser::ASCII85Decode: Illegal character.");
        QTest::newRow("illegal character") << QByteArray("87cU{") << false << QByteArray()
                                           << QStringLiteral("PdfParser::ASCII85Decode: Illegal character.");
        // A final group of n digits yields n - 1 bytes, so a single digit carries none and is an
        // error. The complete group before it is dropped from the output too.
        QTest::newRow("one digit at the end") << QByteArray("87cUR8~>") << false << QByteArray()
                                              << QStringLiteral("PdfParser::ASCII85Decode: Illegal length.");
    }
    void ascii85()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, ok);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        // Has to come before the decoder runs. It also makes the test fail if the message never
        // appears.
        if (!message.isEmpty()) QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        // Filled beforehand so that a decoder which leaves the output untouched, on failure or on
        // empty input, is caught.
        QByteArray out("stale");
        QCOMPARE(ascii85Decode(input, &out), ok);
        QCOMPARE(out, expected);
    }

    void asciiHex_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Hello") << QByteArray("48 65 6C 6c 6F>") << true << QByteArray("Hello");
        // A missing second digit counts as 0, so 7 becomes 0x70.
        QTest::newRow("odd final digit") << QByteArray("7>") << true << QByteArray("\x70");
        // The explicit size keeps the zero byte at the end in the input, where it is skipped like
        // other whitespace.
        QTest::newRow("whitespace inside a byte") << QByteArray("4\n8\t6 5\r\x00", 10) << true << QByteArray("He");
        QTest::newRow("after > ignored") << QByteArray("41>GG") << true << QByteArray("A");
        QTest::newRow("no end marker") << QByteArray("414") << true << QByteArray("A@");
        QTest::newRow("empty") << QByteArray() << true << QByteArray();
        // The 41 before the bad letter is a good byte, yet the output is expected empty.
        QTest::newRow("letter G") << QByteArray("41G2>") << false << QByteArray();
    }
    void asciiHex()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, ok);
        QFETCH(QByteArray, expected);
        if (!ok) QTest::ignoreMessage(QtDebugMsg, "PdfParser::ASCIIHexDecode: Illegal character.");
        QByteArray out("stale");
        QCOMPARE(asciiHexDecode(input, &out), ok);
        QCOMPARE(out, expected);
    }

    // The decoders as steps of a stream's filter chain; a failed step leaves
    // the data it was given.
    void filterChain_data()
    {
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("AHx") << QByteArray("/AHx") << QByteArray("48 69>") << QByteArray("Hi") << QString();
        QTest::newRow("A85") << QByteArray("/A85") << QByteArray("87cUR~>") << QByteArray("Hell") << QString();
        QTest::newRow("RL") << QByteArray("/RL") << QByteArray("\x02" "abc" "\xFE" "x" "\x80", 7) << QByteArray("abcxxx") << QString();
        QTest::newRow("bad hex keeps the text") << QByteArray("/ASCIIHexDecode") << QByteArray("41G>") << QByteArray("41G>")
                                                << QStringLiteral("PdfParser::ASCIIHexDecode: Illegal character.");
        // ASCII85 reads 41424 as one full group and > as a lone digit of the next, hence the
        // length error. The hex step then gets the original text: 41, 42, and 4 padded to 40.
        QTest::newRow("bad A85, next filter runs on the old data")
            << QByteArray("[/ASCII85Decode /ASCIIHexDecode]") << QByteArray("41424>") << QByteArray("AB@")
            << QStringLiteral("PdfParser::ASCII85Decode: Illegal length.");
        // The hex step gives FD 7A 80, and 0xFD (253) repeats z 257 - 253 = 4 times.
        QTest::newRow("hex then run length") << QByteArray("[/ASCIIHexDecode /RunLengthDecode]") << QByteArray("FD7A80>")
                                             << QByteArray("zzzz") << QString();
    }
    void filterChain()
    {
        QFETCH(QByteArray, filter);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        const QByteArray text = "<< /Filter " + filter + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n"
                                + data + "\nendstream";
        PdfParser parser(text.constData(), int(text.size()));
        PdfObject* obj = parser.ParseObject();
        // The tag check makes the static_cast below valid.
        QVERIFY(obj && obj->GetTag() == PdfTypeStream);
        PdfStream* stream = static_cast<PdfStream*>(obj);
        parser.ReadStreamData(stream);
        if (!message.isEmpty()) QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        parser.GetStreamBytes(stream);
        QByteArray out;
        stream->GetData(out);
        QCOMPARE(out, expected);
        delete obj;
    }
};

QTEST_GUILESS_MAIN(TestByteDecoders)
#include "tst_byte_decoders.moc"
