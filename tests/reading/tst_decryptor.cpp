// PdfDecryptor: reading the encryption dictionary (its checks and messages,
// crypt filters for strings and streams, key lengths) and decrypting AES data
// of every shape.
#include "PdfParser.h"
#include "log_capture.h"
#include "crypto/Aes.h"
#include "security/PdfDecryptor.h"

#include <QFile>
#include <QtTest>

namespace {

// Parses one dictionary written in PDF syntax.
PdfDictionary* parseDict(const QByteArray& text)
{
    // The parser reads straight from the buffer of text, which must stay alive during the parse.
    // The object it returns is used after the parser is gone and belongs to the caller, who
    // deletes it.
    PdfParser parser(text.constData(), int(text.size()));
    PdfObject* obj = parser.ParseObject();
    // Anything that parses but is no dictionary is deleted here and reported as null, so the tests
    // check the result before they use it.
    if (obj && obj->GetTag() == PdfTypeDictionary) return static_cast<PdfDictionary*>(obj);
    delete obj;
    return nullptr;
}

// The revision 5 row of keys.txt: O U OE UE and the file key.
QList<QByteArray> revision5Row()
{
    QFile f(QStringLiteral(QUILL_TEST_DATA "/security/keys.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    while (!f.atEnd()) {
        // Columns are split at single spaces, so a doubled space would add an empty column and the
        // row would no longer count 11.
        const QList<QByteArray> c = f.readLine().trimmed().split(' ');
        // The first match wins. The tests take O, U, OE and UE from columns 4 to 7 and the file
        // key from column 9, all in hex.
        if (c.size() == 11 && c[1] == "5") return c;
    }
    return {};
}

// A PDF hex string: 64 digits give 32 bytes of AA. It stands for both O and U where only their
// length matters and no password has to match.
const QByteArray kO32 = "<" + QByteArray(64, 'a') + ">";

} // namespace

class TestDecryptor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after every test function, and for each data row as
    // well, so each row has its own capture.
    void init() { captureLog(); }
    void cleanup() { releaseLog(); }

    void dictionary_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("keyBits");
        // The full list in order, compared exactly: an extra message fails the row just as a
        // missing one does. keyBits is checked for refused dictionaries too.
        QTest::addColumn<QStringList>("messages");
        const QByteArray ou = " /O " + kO32 + " /U " + kO32 + " /P -4";
        const QStringList none;
        QTest::newRow("R2 V1 needs no Length") << "<< /R 2 /V 1" + ou + " >>" << true << 40 << none;
        // A small Length is taken as a byte count: 16 * 8 = 128 bits.
        QTest::newRow("V2 Length 16 is bytes") << "<< /R 3 /V 2 /Length 16" + ou + " >>" << true << 128 << none;
        QTest::newRow("V2 without Length") << "<< /R 3 /V 2" + ou + " >>" << false << 40
                                           << QStringList{"PdfParser::SetupDecryptor: Illegal Length value."};
        // 127 is not a multiple of 8. The key length stays at 40, as it does when Length is
        // absent.
        QTest::newRow("V2 Length 127") << "<< /R 3 /V 2 /Length 127" + ou + " >>" << false << 40
                                       << QStringList{"PdfParser::SetupDecryptor: Illegal Length value."};
        QTest::newRow("R6") << "<< /R 6 /V 5" + ou + " >>" << false << 128
                            << QStringList{"PdfParser::SetupDecryptor: Unsupported encryption revision 6"};
        QTest::newRow("V3") << "<< /R 3 /V 3" + ou + " >>" << false << 40
                            << QStringList{"PdfParser::SetupDecryptor: Unsupported V value : 3"};
        // One construction gives all three messages, so the checks go on after the first failure,
        // in the order R, V, P.
        QTest::newRow("no R, no V, no P") << "<< /O " + kO32 + " /U " + kO32 + " >>" << false << 40
                                          << QStringList{"PdfParser::SetupDecryptor: Illegal R value.",
                                                         "PdfParser::SetupDecryptor: Illegal V value.",
                                                         "PdfParser::SetupDecryptor: Illegal P value."};
        // 98 hex digits are 49 bytes, where the accepted rows of this table have a U of 32.
        QTest::newRow("U too long") << "<< /R 3 /V 2 /Length 128 /O " + kO32 + " /U <" + QByteArray(98, 'b') + "> /P -4 >>"
                                    << false << 128 << QStringList{"PdfParser::SetupDecryptor: Invalid length of U value."};
        // UE is reported before OE, and the key length is already 256 although the dictionary is
        // refused.
        QTest::newRow("R5 without UE and OE") << "<< /R 5 /V 5" + ou + " >>" << false << 256
                                              << QStringList{"PdfParser::SetupDecryptor: Illegal UE value.",
                                                             "PdfParser::SetupDecryptor: Illegal OE value."};
        // Crypt filters.
        QTest::newRow("V4 AESV2 without any Length") << "<< /R 4 /V 4" + ou + " /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF >>"
                                                     << true << 128 << none;
        // The Length inside a crypt filter is in bytes here: 5 * 8 = 40 bits.
        QTest::newRow("V4 RC4 filter Length 5") << "<< /R 4 /V 4" + ou + " /CF << /StdCF << /CFM /V2 /Length 5 >> >> /StmF /StdCF /StrF /StdCF >>"
                                                << true << 40 << none;
        // Unlike AESV2, which gets by with no Length at all, an RC4 filter has to state one.
        QTest::newRow("V4 RC4 filter without Length") << "<< /R 4 /V 4" + ou + " /CF << /StdCF << /CFM /V2 >> >> /StmF /StdCF /StrF /StdCF >>"
                                                      << false << 40 << QStringList{"PdfParser::SetupDecryptor: Illegal Length value."};
        // The filter is found through the name in StmF and StrF, so it need not be called StdCF.
        QTest::newRow("V4 filter named otherwise") << "<< /R 4 /V 4 /Length 128" + ou + " /CF << /Mine << /CFM /AESV2 >> >> /StmF /Mine /StrF /Mine >>"
                                                   << true << 128 << none;
        // StmF names a filter that CF does not have. This refusal logs nothing, so IsOk is the
        // only sign of it, even though StrF does resolve.
        QTest::newRow("V4 named filter missing") << "<< /R 4 /V 4 /Length 128" + ou + " /CF << /StdCF << /CFM /AESV2 >> >> /StmF /Other /StrF /StdCF >>"
                                                 << false << 128 << none;
        // 4294967296 is 2^32, which would become 0 if cut to 32 bits and could then pass for an
        // absent Length. The range has to be checked on the full value.
        QTest::newRow("V4 huge filter Length") << "<< /R 4 /V 4" + ou + " /CF << /StdCF << /CFM /AESV2 /Length 4294967296 >> >> /StmF /StdCF /StrF /StdCF >>"
                                               << false << 128 << QStringList{"PdfParser::SetupDecryptor: Illegal Length value."};
        // AESV2 works with a 128-bit key, so a Length of 40 is refused instead of being replaced.
        QTest::newRow("AESV2 with a 40-bit key") << "<< /R 4 /V 4 /Length 40" + ou + " /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF >>"
                                                 << false << 40 << QStringList{"PdfParser::SetupDecryptor: Illegal Length value."};
        // Identity is a built-in name, so no CF dictionary is needed.
        QTest::newRow("Identity both") << "<< /R 4 /V 4" + ou + " /StmF /Identity /StrF /Identity >>" << true << 128 << none;
    }
    void dictionary()
    {
        QFETCH(QByteArray, dict);
        QFETCH(bool, ok);
        QFETCH(int, keyBits);
        QFETCH(QStringList, messages);
        PdfDictionary* d = parseDict(dict);
        QVERIFY(d);
        // Cleared after parsing, so that only messages from the constructor are compared.
        g_log.clear();
        PdfDecryptor decryptor(d, d->Get("CF"), QByteArray("0123456789abcdef"));
        QCOMPARE(decryptor.IsOk(), ok);
        QCOMPARE(g_log, messages);
        QCOMPARE(decryptor.KeyLengthBits(), keyBits);
        // A refused dictionary must never authenticate, not even with the empty password.
        if (!ok) QVERIFY(!decryptor.Authenticate(QByteArray()));
        delete d;
    }

    void methods_data()
    {
        QTest::addColumn<QByteArray>("filters");
        QTest::addColumn<int>("stream");
        QTest::addColumn<int>("string");
        QTest::newRow("V2") << QByteArray() << int(PdfCryptV2) << int(PdfCryptV2);
        QTest::newRow("AES streams, RC4 strings")
            << QByteArray("/CF << /S << /CFM /AESV2 >> /T << /CFM /V2 /Length 16 >> >> /StmF /S /StrF /T")
            << int(PdfCryptAESV2) << int(PdfCryptV2);
        QTest::newRow("Identity strings") << QByteArray("/CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /Identity")
                                          << int(PdfCryptAESV2) << int(PdfCryptNone);
        // The dictionary is still accepted. An unknown CFM only sets the method to none, so the
        // data would pass through undecrypted.
        QTest::newRow("unknown CFM decrypts nothing") << QByteArray("/CF << /StdCF << /CFM /Foo /Length 16 >> >> /StmF /StdCF /StrF /StdCF")
                                                      << int(PdfCryptNone) << int(PdfCryptNone);
    }
    void methods()
    {
        QFETCH(QByteArray, filters);
        QFETCH(int, stream);
        QFETCH(int, string);
        // The row without filters uses V 2, where one method serves both strings and streams. The
        // others need V 4, the version that reads CF, StmF and StrF.
        const QByteArray v = filters.isEmpty() ? "/V 2 /R 3 /Length 128" : "/V 4 /R 4";
        PdfDictionary* d = parseDict("<< " + v + " /O " + kO32 + " /U " + kO32 + " /P -4 " + filters + " >>");
        PdfDecryptor decryptor(d, d->Get("CF"), QByteArray());
        QVERIFY(decryptor.IsOk());
        QCOMPARE(int(decryptor.StreamMethod()), stream);
        QCOMPARE(int(decryptor.StringMethod()), string);
        delete d;
    }

    // /P written unsigned keeps its 32-bit pattern.
    void unsignedP()
    {
        // 4294967292 is 2^32 - 4, which has the same 32 bits as -4.
        PdfDictionary* d = parseDict("<< /R 3 /V 2 /Length 128 /O " + kO32 + " /U " + kO32 + " /P 4294967292 >>");
        // No crypt filters are passed, which is fine because V 2 does not use them.
        PdfDecryptor decryptor(d, nullptr, QByteArray());
        QCOMPARE(decryptor.Permissions(), -4);
        delete d;
    }

    // AES-256 data of every length, decrypted with the file key of the
    // revision 5 fixture (its object key is the file key itself).
    void aesShapes_data()
    {
        QTest::addColumn<QByteArray>("plain");      // before padding; empty rows use `raw`
        QTest::addColumn<int>("extra");             // bytes appended after the last block
        QTest::addColumn<int>("rawLength");         // when >= 0: data of this length, not encrypted
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");
        // An empty plaintext still gets a full block of 16 bytes with the value 16, so the data is
        // IV plus one block and the result has length 0.
        QTest::newRow("padding 16 gives empty") << QByteArray() << 0 << -1 << QByteArray() << QString();
        QTest::newRow("hello") << QByteArray("hello") << 0 << -1 << QByteArray("hello") << QString();
        QTest::newRow("two blocks") << QByteArray(20, 'x') << 0 << -1 << QByteArray(20, 'x') << QString();
        // The data is 16 + 16 + 8 = 40 bytes. The last 8 are dropped with a message, and the whole
        // block before them is still decrypted.
        QTest::newRow("trailing partial block") << QByteArray("hello") << 8 << -1 << QByteArray("hello")
                                                << QStringLiteral("PdfDecryptor::DecryptData: AES data is not a whole number of blocks.");
        // After the 16-byte IV only 4 bytes are left, less than one block, so the result is empty.
        QTest::newRow("20 bytes") << QByteArray() << 0 << 20 << QByteArray() << QStringLiteral("PdfDecryptor::DecryptData: AES data too short.");
        QTest::newRow("IV only") << QByteArray() << 0 << 16 << QByteArray() << QStringLiteral("PdfDecryptor::DecryptData: AES data too short.");
        QTest::newRow("one byte") << QByteArray() << 0 << 1 << QByteArray() << QStringLiteral("PdfDecryptor::DecryptData: AES data too short.");
    }
    void aesShapes()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, extra);
        QFETCH(int, rawLength);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        const QList<QByteArray> row = revision5Row();
        QVERIFY(row.size() == 11);
        PdfDictionary* d = parseDict("<< /Filter /Standard /R 5 /V 5 /P -4 /O <" + row[4] + "> /U <" + row[5] + "> /OE <" + row[6]
                                     + "> /UE <" + row[7] + "> /CF << /StdCF << /CFM /AESV3 /Length 32 >> >> /StmF /StdCF /StrF /StdCF >>");
        PdfDecryptor decryptor(d, d->Get("CF"), QByteArray());
        // The dictionary goes away before the decryptor is used, so the decryptor must have copied
        // all it needs from it during construction.
        delete d;
        // This has to come before DecryptData, since the file key is recovered from the password.
        // The rows that encrypt with the key in column 9 only pass if the same key comes out here.
        QVERIFY(decryptor.Authenticate("user"));
        QVERIFY(!decryptor.OwnerAuthenticated());

        QByteArray data;
        if (rawLength >= 0) {
            data = QByteArray(rawLength, 'r');
        } else {
            const QByteArray key = QByteArray::fromHex(row[9]);
            // Always 1 to 16, never 0: "hello" gets 11 bytes of value 11, and a length that is a
            // multiple of 16 gets a whole extra block.
            const int pad = 16 - int(plain.size()) % 16;
            QByteArray padded = plain + QByteArray(pad, char(pad));
            QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
            // The IV is copied in front before encryption, because aes_crypt_cbc changes iv as it
            // runs.
            data = iv;
            AesContext ctx;
            aes_clear(&ctx);
            aes_set_encrypt_key(&ctx, reinterpret_cast<const std::uint8_t*>(key.constData()), 256);
            QByteArray cipher(padded.size(), '\0');
            aes_crypt_cbc(&ctx, kAesEncrypt, std::size_t(padded.size()), reinterpret_cast<std::uint8_t*>(iv.data()),
                          reinterpret_cast<const std::uint8_t*>(padded.constData()), reinterpret_cast<std::uint8_t*>(cipher.data()));
            data += cipher + QByteArray(extra, 'e');
        }
        g_log.clear();
        // Decrypts in place and returns the plaintext length. The plaintext starts at the front of
        // the buffer, where the IV was, hence left(n) below.
        const int n = decryptor.DecryptData(7, 0, reinterpret_cast<unsigned char*>(data.data()), int(data.size()),
                                            PdfCryptTarget::Stream);
        QCOMPARE(data.left(n), expected);
        QCOMPARE(g_log, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A last byte that is no padding count: the decrypted bytes are kept whole.
    void badPadding()
    {
        const QList<QByteArray> row = revision5Row();
        PdfDictionary* d = parseDict("<< /R 5 /V 5 /P -4 /O <" + row[4] + "> /U <" + row[5] + "> /OE <" + row[6] + "> /UE <"
                                     + row[7] + "> /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF >>");
        PdfDecryptor decryptor(d, d->Get("CF"), QByteArray());
        delete d;
        // The owner password must lead to the same file key as the user password does in
        // aesShapes, since the block below is encrypted with that key.
        QVERIFY(decryptor.Authenticate("owner"));
        QVERIFY(decryptor.OwnerAuthenticated());
        const QByteArray key = QByteArray::fromHex(row[9]);
        // 0x42 is 66, more than the 16 bytes of a block, so it can't be a padding count.
        QByteArray block = QByteArray(15, 'z') + char(0x42);
        QByteArray iv(16, '\0'), cipher(16, '\0');
        AesContext ctx;
        aes_clear(&ctx);
        aes_set_encrypt_key(&ctx, reinterpret_cast<const std::uint8_t*>(key.constData()), 256);
        // With an all-zero IV the XOR of CBC changes nothing, so a single ECB block equals the
        // first CBC block. The decryptor can then read IV plus cipher as usual.
        aes_crypt_ecb(&ctx, kAesEncrypt, reinterpret_cast<const std::uint8_t*>(block.constData()),
                      reinterpret_cast<std::uint8_t*>(cipher.data()));
        QByteArray data = iv + cipher;
        g_log.clear();
        const int n = decryptor.DecryptData(1, 0, reinterpret_cast<unsigned char*>(data.data()), int(data.size()),
                                            PdfCryptTarget::String);
        // All 16 bytes come back: with no valid count nothing is stripped, and the message below
        // is the only sign of it.
        QCOMPARE(n, 16);
        QCOMPARE(data.left(n), block);
        QCOMPARE(g_log, QStringList{"aes string out of range"});
    }

    void wrongPasswordsRefused()
    {
        const QList<QByteArray> row = revision5Row();
        PdfDictionary* d = parseDict("<< /R 5 /V 5 /P -4 /O <" + row[4] + "> /U <" + row[5] + "> /OE <" + row[6] + "> /UE <"
                                     + row[7] + "> /StmF /StdCF /StrF /StdCF /CF << /StdCF << /CFM /AESV3 >> >> >>");
        PdfDecryptor decryptor(d, d->Get("CF"), QByteArray());
        delete d;
        // Empty, wrong case, a trailing space and an overlong password, all tried on one
        // decryptor. No failed attempt may leave it authenticated.
        for (const QByteArray& pw : {QByteArray(), QByteArray("User"), QByteArray("owner "), QByteArray(200, 'u')})
            QVERIFY(!decryptor.Authenticate(pw));
        QVERIFY(!decryptor.IsAuthenticated());
        QVERIFY(g_log.isEmpty());   // nothing about passwords is logged here
    }
};

// Builds a main() with QCoreApplication, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDecryptor)
#include "tst_decryptor.moc"
