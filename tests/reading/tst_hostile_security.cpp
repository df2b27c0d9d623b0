// Hostile input for the security handler and the byte decoders: garbage and
// truncated data must end with a result, never a crash or an overrun (this
// test also runs under AddressSanitizer).
#include "crypto/Aes.h"
#include "filters/ByteDecoders.h"
#include "security/StandardSecurity.h"

#include <QRandomGenerator>
#include <QtTest>

class TestHostileSecurity : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The decoders log on bad input; keep the output readable.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    // Random bytes, and random bytes drawn from each decoder's alphabet.
    void decodersOnGarbage()
    {
        QRandomGenerator rng(1234);
        const QByteArray a85Alphabet = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuz~ \n";
        const QByteArray hexAlphabet = "0123456789abcdefABCDEF> \n\tG";
        for (int round = 0; round < 3000; ++round) {
            const int n = int(rng.bounded(200));
            QByteArray raw(n, '\0'), a85, hex;
            for (int i = 0; i < n; ++i) {
                raw[i] = char(rng.bounded(256));
                a85.append(a85Alphabet[int(rng.bounded(int(a85Alphabet.size())))]);
                hex.append(hexAlphabet[int(rng.bounded(int(hexAlphabet.size())))]);
            }
            QByteArray out;
            const QByteArray rl = runLengthDecode(raw);
            QVERIFY(rl.size() <= qsizetype(n) * 128);
            for (const QByteArray& in : {raw, a85}) {
                if (ascii85Decode(in, &out)) QVERIFY(out.size() <= in.size() * 4);
                else QVERIFY(out.isEmpty());
            }
            for (const QByteArray& in : {raw, hex}) {
                if (asciiHexDecode(in, &out)) QVERIFY(out.size() <= in.size() / 2 + 1);
                else QVERIFY(out.isEmpty());
            }
        }
    }

    // A RunLength stream of maximal runs grows 64 times, no more.
    void runLengthExpansion()
    {
        QByteArray in;
        for (int i = 0; i < 10000; ++i) in.append("\x81\x55", 2);
        QCOMPARE(runLengthDecode(in).size(), qsizetype(10000) * 128);
    }

    // Revision 5 checks and key recovery on all-zero and all-FF values.
    void keyFunctionsOnGarbage()
    {
        for (const unsigned char fill : {0x00, 0xFF}) {
            std::uint8_t o[48], u[48], oe[32], ue[32], key[32];
            memset(o, fill, 48); memset(u, fill, 48); memset(oe, fill, 32); memset(ue, fill, 32);
            QVERIFY(!stdsec::checkUserPasswordR5(nullptr, 0, u, ue, key));
            QVERIFY(!stdsec::checkOwnerPasswordR5(nullptr, 0, o, u, oe, key));
            const QByteArray longPw(1000, 'p');
            QVERIFY(!stdsec::checkUserPasswordR5(reinterpret_cast<const std::uint8_t*>(longPw.constData()),
                                                 std::size_t(longPw.size()), u, ue, key));
            std::uint8_t padded[32];
            for (int keyLength : {-5, 0, 1, 5, 16, 17, 32, 1000})
                stdsec::recoverUserPassword(3, keyLength, nullptr, 0, o, padded);
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileSecurity)
#include "tst_hostile_security.moc"
