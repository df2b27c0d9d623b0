// MD5, SHA-256, RC4 and AES against published vectors (RFC 1321, FIPS 180,
// RFC 6229, FIPS-197) and AES-CBC against OpenSSL output (tests/data/crypto).
#include "crypto/Aes.h"
#include "crypto/Md5.h"
#include "crypto/Rc4.h"
#include "crypto/Sha256.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray bytesOf(const std::uint8_t* p, int n) { return QByteArray(reinterpret_cast<const char*>(p), n); }
// Two overloads, picked by constness. This one reads through constData(), which never detaches.
// The mutable one below calls data(), which first gives the array its own buffer if it shares one,
// so a write through the pointer can't reach another QByteArray.
const std::uint8_t* u8(const QByteArray& a) { return reinterpret_cast<const std::uint8_t*>(a.constData()); }
std::uint8_t* u8(QByteArray& a) { return reinterpret_cast<std::uint8_t*>(a.data()); }

// A file that won't open gives an empty array, not an error, so callers must check the size before
// they use the bytes.
QByteArray readData(const QString& name)
{
    QFile f(QStringLiteral(QUILL_TEST_DATA "/crypto/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One-shot digest as lowercase hex. The 16 digest bytes become 32 characters, which is the form
// the expected values in the table are written in.
QByteArray md5Of(const QByteArray& in)
{
    std::uint8_t d[16];
    md5(u8(in), std::size_t(in.size()), d);
    return bytesOf(d, 16).toHex();
}

QByteArray sha256Of(const QByteArray& in)
{
    // The three calls must run in this order on one context. All input goes in with a single
    // update, while sha256Incremental covers input that arrives in pieces.
    Sha256Context ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, u8(in), std::size_t(in.size()));
    std::uint8_t d[32];
    sha256_final(&ctx, d);
    return bytesOf(d, 32).toHex();
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// its namesake, which then runs once per row.
class TestCrypto : public QObject {
    Q_OBJECT
private slots:
    void md5Vectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
        QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
        QTest::newRow("message digest") << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz") << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
        // 62 bytes leave no room in the 64-byte block for the 0x80 marker and the 8-byte length
        // (62 + 1 + 8 = 71), so the padding spills into a second block.
        QTest::newRow("alnum") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                               << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
        // 80 bytes are one full block and 16 bytes left over, so data has to carry on past the
        // first block.
        QTest::newRow("80 digits") << QByteArray("1234567890").repeated(8) << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
    }
    void md5Vectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        QCOMPARE(md5Of(input), digest);
    }

    // Feeding the message in uneven pieces across block boundaries gives the
    // one-shot digest, and final zeroes the context.
    void md5Incremental()
    {
        QByteArray msg;
        for (int i = 0; i < 1000; ++i) msg.append(char(i * 7 + 3));
        Md5Context ctx;
        md5_init(&ctx);
        int pos = 0, step = 1;
        while (pos < msg.size()) {
            // The last piece is cut to what remains, so the update never reads past the end of
            // msg.
            const int n = qMin(step, int(msg.size()) - pos);
            md5_update(&ctx, u8(msg) + pos, std::size_t(n));
            pos += n;
            // The piece sizes run 1, 4, 13, 40, 24, 73 and so on. The first four add up to 58, so
            // the fifth crosses the 64-byte boundary, and the sixth is longer than a whole block.
            // The + 1 keeps the step above zero, without which the loop could stall.
            step = step * 3 % 97 + 1;
        }
        std::uint8_t d[16];
        md5_final(&ctx, d);
        // Qt's own hash is the reference here, since this message has no published digest.
        QCOMPARE(bytesOf(d, 16).toHex(), QCryptographicHash::hash(msg, QCryptographicHash::Md5).toHex());
        const Md5Context zero{};
        QVERIFY(memcmp(&ctx, &zero, sizeof ctx) == 0);
    }

    void sha256Vectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // 56 bytes of text. With the marker and the 8-byte length that makes 65, one more than a
        // block holds, so the padding needs a second block.
        QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                    << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        // 1000000 is exactly 15625 blocks of 64, so the padding fills a block of its own. The
        // length of 8000000 bits also needs more than two bytes of the length field.
        QTest::newRow("million a") << QByteArray(1000000, 'a')
                                   << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
    void sha256Vectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        QCOMPARE(sha256Of(input), digest);
    }

    void sha256Incremental()
    {
        QByteArray msg;
        for (int i = 0; i < 777; ++i) msg.append(char(i * 13 + 1));
        Sha256Context ctx;
        sha256_init(&ctx);
        // Pieces grow by one byte: 1, 2, 3 and so on. The first 38 add up to 741, and the 39th is
        // cut to the 36 bytes left of 777. Every piece is shorter than a block, so the context has
        // to buffer partial blocks throughout.
        for (int pos = 0, step = 1; pos < msg.size(); step = step % 70 + 1) {
            const int n = qMin(step, int(msg.size()) - pos);
            sha256_update(&ctx, u8(msg) + pos, std::size_t(n));
            pos += n;
        }
        std::uint8_t d[32];
        sha256_final(&ctx, d);
        QCOMPARE(bytesOf(d, 32).toHex(), QCryptographicHash::hash(msg, QCryptographicHash::Sha256).toHex());
    }

    void rc4Vectors_data()
    {
        // RC4 XORs the data with its keystream, so the rows with an all-zero plaintext have the
        // bare keystream as their ciphertext.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // RFC 6229, 40-bit key, keystream bytes 0 to 15.
        QTest::newRow("rfc6229 40-bit") << QByteArray::fromHex("0102030405") << QByteArray(16, '\0')
                                        << QByteArray::fromHex("b2396305f03dc027ccc3524a0a1118a8");
        // RFC 6229, 128-bit key, keystream bytes 0 to 15.
        QTest::newRow("rfc6229 128-bit") << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10") << QByteArray(16, '\0')
                                         << QByteArray::fromHex("9ac7cc9a609d1ef7b2932899cde41b97");
        QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext") << QByteArray::fromHex("bbf316e8d940af0ad3");
        QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                                << QByteArray::fromHex("45a01f645fc35b383552544b9bf5");
    }
    void rc4Vectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        Rc4State st;
        rc4_init(&st, u8(key), std::size_t(key.size()));
        QByteArray out(plain.size(), '\0');
        // Two calls: the state carries over, so splitting changes nothing.
        const int half = int(plain.size()) / 2;
        // The 9-byte "Plaintext" splits into 4 and 5 bytes. The second call must not run rc4_init
        // again, or the keystream would restart at its first byte.
        rc4_crypt(&st, u8(out), u8(plain), std::size_t(half));
        rc4_crypt(&st, u8(out) + half, u8(plain) + half, std::size_t(plain.size() - half));
        QCOMPARE(out.toHex(), cipher.toHex());

        // A fresh schedule over the ciphertext, in place, gives the input back.
        rc4_init(&st, u8(key), std::size_t(key.size()));
        // The same call decrypts, because XOR with the same keystream undoes itself. That only
        // holds after the new rc4_init, since the old state had already moved on by the length of
        // the text.
        rc4_crypt(&st, u8(out), u8(out), std::size_t(out.size()));
        QCOMPARE(out, plain);
    }

    void aesEcb_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // FIPS-197 Appendix B and Appendix C.1 to C.3.
        QTest::newRow("B") << QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c")
                           << QByteArray::fromHex("3243f6a8885a308d313198a2e0370734")
                           << QByteArray::fromHex("3925841d02dc09fbdc118597196a0b32");
        // Shared by the three rows below, so that only the key length changes between them: 16, 24
        // and 32 bytes.
        const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        QTest::newRow("C.1 128") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") << plain
                                 << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("C.2 192") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617") << plain
                                 << QByteArray::fromHex("dda97ca4864cdfe06eaf70a0ec0d7191");
        QTest::newRow("C.3 256") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
                                 << plain << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
    }
    void aesEcb()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        AesContext ctx;
        aes_clear(&ctx);
        // The length is passed in bits, so the 24-byte key of row C.2 goes in as 192.
        QVERIFY(aes_set_encrypt_key(&ctx, u8(key), int(key.size()) * 8));
        QByteArray out(16, '\0');
        aes_crypt_ecb(&ctx, kAesEncrypt, u8(plain), u8(out));
        QCOMPARE(out.toHex(), cipher.toHex());

        // Decryption needs its own key setup, even with the same key in the same context. The mode
        // flag given to aes_crypt_ecb has to match the setup made last.
        QVERIFY(aes_set_decrypt_key(&ctx, u8(key), int(key.size()) * 8));
        aes_crypt_ecb(&ctx, kAesDecrypt, u8(out), u8(out));   // in place
        QCOMPARE(out.toHex(), plain.toHex());
    }

    // A key of any other length leaves the context as it was.
    void aesRejectsBadKeyLength()
    {
        const QByteArray key(32, 'k');
        AesContext ctx;
        aes_clear(&ctx);
        // A valid key goes in first, so that a refused call which cleared or partly rewrote the
        // context would show in the comparison at the end.
        QVERIFY(aes_set_encrypt_key(&ctx, u8(key), 128));
        AesContext before;
        memcpy(&before, &ctx, sizeof ctx);
        // 127 and 129 sit right beside a valid length, and 64 is a whole number of bytes but still
        // no AES key size. 512 bits would be 64 bytes, more than key holds, so the refusal has to
        // come before the key is read that far.
        for (int bits : {0, 64, 127, 129, 512}) {
            QVERIFY(!aes_set_encrypt_key(&ctx, u8(key), bits));
            QVERIFY(!aes_set_decrypt_key(&ctx, u8(key), bits));
        }
        QVERIFY(memcmp(&before, &ctx, sizeof ctx) == 0);
    }

    void aesCbcAgainstOpenssl_data()
    {
        QTest::addColumn<int>("bits");
        QTest::newRow("128") << 128;
        QTest::newRow("192") << 192;
        QTest::newRow("256") << 256;
    }
    void aesCbcAgainstOpenssl()
    {
        QFETCH(int, bits);
        const QByteArray plain = readData("plain.bin");
        const QByteArray cipher = readData(QStringLiteral("cbc-%1.bin").arg(bits));
        // A fixture that can't be read comes back empty and stops the test here. 64 bytes are four
        // whole blocks, with no padding block added.
        QCOMPARE(plain.size(), 64);
        QCOMPARE(cipher.size(), 64);
        QByteArray key;
        // The key bytes count up from 00, so 192 bits give 24 bytes ending in 17 hex. Key and IV
        // must stay the ones the cbc files were made with.
        for (int i = 0; i < bits / 8; ++i) key.append(char(i));
        const QByteArray iv0 = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");

        AesContext ctx;
        aes_clear(&ctx);
        QVERIFY(aes_set_encrypt_key(&ctx, u8(key), bits));
        // aes_crypt_cbc writes the next chaining value into iv, so iv0 is kept as the untouched
        // start value for the later runs.
        QByteArray iv = iv0, out(64, '\0');
        QVERIFY(aes_crypt_cbc(&ctx, kAesEncrypt, 64, u8(iv), u8(plain), u8(out)));
        QCOMPARE(out.toHex(), cipher.toHex());
        QCOMPARE(iv, cipher.right(16));   // the IV ends as the last ciphertext block

        QVERIFY(aes_set_decrypt_key(&ctx, u8(key), bits));
        // In place.
        iv = iv0;
        // buf shares its data with cipher until u8(buf) detaches it, so the in-place run leaves
        // cipher intact for the steps below.
        QByteArray buf = cipher;
        QVERIFY(aes_crypt_cbc(&ctx, kAesDecrypt, 64, u8(iv), u8(buf), u8(buf)));
        QCOMPARE(buf, plain);
        // Into the same buffer 16 bytes lower (IV in front, as in PDF strings).
        iv = iv0;
        buf = QByteArray(16, 'x') + cipher;
        // Block i is read at 16 + 16i and written at 16i, right over ciphertext block i - 1. CBC
        // still needs that block for the XOR, so it must be used or saved before the write.
        QVERIFY(aes_crypt_cbc(&ctx, kAesDecrypt, 64, u8(iv), u8(buf) + 16, u8(buf)));
        QCOMPARE(buf.left(64), plain);
        // Two calls chain through the IV.
        iv = iv0;
        buf = cipher;
        // After 32 bytes iv holds the second ciphertext block, which the next call needs for the
        // third. Resetting iv between the calls would spoil that block.
        QVERIFY(aes_crypt_cbc(&ctx, kAesDecrypt, 32, u8(iv), u8(buf), u8(buf)));
        QVERIFY(aes_crypt_cbc(&ctx, kAesDecrypt, 32, u8(iv), u8(buf) + 32, u8(buf) + 32));
        QCOMPARE(buf, plain);
    }

    // Partial blocks are refused and nothing is written.
    void aesCbcRefusesPartialBlocks()
    {
        const QByteArray key(16, 'k');
        AesContext ctx;
        aes_clear(&ctx);
        QVERIFY(aes_set_decrypt_key(&ctx, u8(key), 128));
        QByteArray iv(16, '\0'), buf(20, 'a');
        const QByteArray before = buf;
        QVERIFY(!aes_crypt_cbc(&ctx, kAesDecrypt, 20, u8(iv), u8(buf), u8(buf)));
        QCOMPARE(buf, before);
        // A context without a key refuses too.
        AesContext empty;
        aes_clear(&empty);
        // 16 is a valid length, so only the absent key can be the cause of this refusal.
        QVERIFY(!aes_crypt_cbc(&empty, kAesDecrypt, 16, u8(iv), u8(buf), u8(buf)));
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
