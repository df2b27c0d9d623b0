// Key derivation and password checks of the standard security handler,
// against the dictionary values and file keys qpdf reports for the files of
// tests/data/security (keys.txt, written by make.sh there).
#include "crypto/Md5.h"
#include "security/StandardSecurity.h"

#include <QFile>
#include <QtTest>

namespace {

// A view of the array's bytes, not a copy: it is valid only while the array lives unchanged.
// Passing a temporary such as u8(QByteArray("owner")) works because the temporary lasts until the
// end of the whole call expression.
const std::uint8_t* u8(const QByteArray& a) { return reinterpret_cast<const std::uint8_t*>(a.constData()); }

// One line of keys.txt with its hex fields decoded to raw bytes. The user password is not a column
// there; readKeys derives it from the name.
struct KeyRow {
    QByteArray name;
    int r = 0, v = 0, p = 0;
    QByteArray o, u, oe, ue, id, key;
    QByteArray userPassword;
    bool encryptMetadata = true;
};

// Returns the rows in file order, and an empty list when the file cannot be opened. The tests read
// the file again and look rows up by index, so the order must be the same on each call.
QList<KeyRow> readKeys()
{
    QList<KeyRow> rows;
    QFile f(QStringLiteral(QUILL_TEST_DATA "/security/keys.txt"));
    if (!f.open(QIODevice::ReadOnly)) return rows;
    while (!f.atEnd()) {
        const QList<QByteArray> c = f.readLine().trimmed().split(' ');
        // A line without exactly 11 fields is passed over in silence; the count check in addRows
        // notices when too many are lost.
        if (c.size() != 11) continue;
        // An absent value is written as "-", which keeps the number of columns fixed under the
        // split at blanks.
        auto hex = [](const QByteArray& t) { return t == "-" ? QByteArray() : QByteArray::fromHex(t); };
        KeyRow row;
        row.name = c[0];
        row.r = c[1].toInt();
        row.v = c[2].toInt();
        row.p = c[3].toInt();
        row.o = hex(c[4]);
        row.u = hex(c[5]);
        row.oe = hex(c[6]);
        row.ue = hex(c[7]);
        row.id = hex(c[8]);
        row.key = hex(c[9]);
        // Anything but "false" leaves metadata encryption on.
        row.encryptMetadata = c[10] != "false";
        row.userPassword = row.name.contains("empty-user") ? QByteArray() : QByteArray("user");
        rows.append(row);
    }
    return rows;
}

// The result points into the buffers of `row` for o and id, so the row has to outlive it.
stdsec::KeyParams paramsOf(const KeyRow& row)
{
    stdsec::KeyParams k;
    k.revision = row.r;
    // Counted in bytes: a 40-bit key gives 5, a 128-bit key 16.
    k.keyLength = int(row.key.size());
    k.o = u8(row.o);
    k.p = row.p;
    k.id = u8(row.id);
    k.idLength = std::size_t(row.id.size());
    k.encryptMetadata = row.encryptMetadata;
    return k;
}

// Adds one test row per matching line of keys.txt: the revision 5 lines when r5 is true, the older
// revisions otherwise, since the two are checked by different functions.
void addRows(bool r5)
{
    QTest::addColumn<int>("index");
    const QList<KeyRow> rows = readKeys();
    // readKeys reports no errors of its own, and without this check a lost file would leave the
    // tests with no rows.
    QVERIFY2(rows.size() >= 7, "keys.txt is missing or short");
    // The row stores the index in the full list, not in the filtered one, because the tests look
    // it up with readKeys().at(index).
    for (int i = 0; i < rows.size(); ++i)
        if ((rows[i].r == 5) == r5) QTest::newRow(rows[i].name.constData()) << i;
}

// The buffer is as long as the expected key, which is also the length that paramsOf passes on, so
// the two cannot drift apart.
QByteArray fileKeyFor(const KeyRow& row, const QByteArray& password)
{
    QByteArray key(row.key.size(), '\0');
    stdsec::computeFileKey(paramsOf(row), u8(password), std::size_t(password.size()),
                           reinterpret_cast<std::uint8_t*>(key.data()));
    return key;
}

// True when the user check of `password` matches /U.
bool userMatches(const KeyRow& row, const QByteArray& password)
{
    const QByteArray key = fileKeyFor(row, password);
    std::uint8_t u[32];
    stdsec::computeUserValue(paramsOf(row), u8(key), u);
    // In the standard handler only the first 16 bytes of /U are fixed from revision 3 on, so the
    // comparison is limited to the bytes that count for the revision.
    return stdsec::equalBytes(u, u8(row.u), std::size_t(stdsec::userValueSignificantBytes(row.r)));
}

} // namespace

// Revisions below 5 go through computeFileKey and the /U and /O values; revision 5 has check
// functions that also return the key. The two sets of rows come from the same file.
class TestStandardSecurity : public QObject {
    Q_OBJECT
private slots:
    void userPassword_data() { addRows(false); }
    void userPassword()
    {
        QFETCH(int, index);
        const KeyRow row = readKeys().at(index);
        QCOMPARE(fileKeyFor(row, row.userPassword).toHex(), row.key.toHex());
        QVERIFY(userMatches(row, row.userPassword));
        QVERIFY(!userMatches(row, "wrong"));
        // The owner password is no user password: it has to go through recoverUserPassword first,
        // as ownerPassword shows.
        QVERIFY(!userMatches(row, "owner"));
    }

    // The owner password yields the padded user password, which opens the file.
    void ownerPassword_data() { addRows(false); }
    void ownerPassword()
    {
        QFETCH(int, index);
        const KeyRow row = readKeys().at(index);
        std::uint8_t padded[32];
        stdsec::recoverUserPassword(row.r, int(row.key.size()), u8(QByteArray("owner")), 5, u8(row.o), padded);
        // The 32 padded bytes are used as a password in their own right. Padding leaves a password
        // of 32 bytes as it is, so the key comes out the same as for the short password. This is a
        // copy, so it survives the second recovery into `padded`.
        const QByteArray recovered(reinterpret_cast<const char*>(padded), 32);
        QVERIFY(userMatches(row, recovered));
        QCOMPARE(fileKeyFor(row, recovered).toHex(), row.key.toHex());

        // A wrong owner password recovers something that is not the user password.
        stdsec::recoverUserPassword(row.r, int(row.key.size()), u8(QByteArray("user")), 4, u8(row.o), padded);
        QVERIFY(!userMatches(row, QByteArray(reinterpret_cast<const char*>(padded), 32)));
    }

    // /O depends only on the passwords, so it can be computed again exactly.
    void ownerValue_data() { addRows(false); }
    // Unlike /U, all 32 bytes are compared.
    void ownerValue()
    {
        QFETCH(int, index);
        const KeyRow row = readKeys().at(index);
        std::uint8_t o[32];
        stdsec::computeOwnerValue(row.r, int(row.key.size()), u8(QByteArray("owner")), 5,
                                  u8(row.userPassword), std::size_t(row.userPassword.size()), o);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(o), 32).toHex(), row.o.toHex());
    }

    void revision5_data() { addRows(true); }
    void revision5()
    {
        QFETCH(int, index);
        const KeyRow row = readKeys().at(index);
        // Each value is a 32-byte hash followed by two salts of 8 bytes, one for the check and one
        // for the key.
        QCOMPARE(row.u.size(), 48);
        QCOMPARE(row.o.size(), 48);
        std::uint8_t key[32];
        QVERIFY(stdsec::checkUserPasswordR5(u8(QByteArray("user")), 4, u8(row.u), u8(row.ue), key));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(key), 32).toHex(), row.key.toHex());
        // Cleared so that the next comparison cannot pass on the key left by the user check.
        memset(key, 0, sizeof key);
        // The owner check takes /U too, because the owner hash of this revision covers the user
        // value.
        QVERIFY(stdsec::checkOwnerPasswordR5(u8(QByteArray("owner")), 5, u8(row.o), u8(row.u), u8(row.oe), key));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(key), 32).toHex(), row.key.toHex());

        // The passwords are swapped, then shortened: neither check may accept the other's
        // password, and "use" must not pass for "user".
        QVERIFY(!stdsec::checkUserPasswordR5(u8(QByteArray("owner")), 5, u8(row.u), u8(row.ue), key));
        QVERIFY(!stdsec::checkOwnerPasswordR5(u8(QByteArray("user")), 4, u8(row.o), u8(row.u), u8(row.oe), key));
        QVERIFY(!stdsec::checkUserPasswordR5(u8(QByteArray("use")), 3, u8(row.u), u8(row.ue), key));
    }

    void padding()
    {
        std::uint8_t out[32];
        // An empty password may come as a null pointer with length 0 and gives the padding string
        // alone.
        stdsec::padPassword(nullptr, 0, out);
        QVERIFY(memcmp(out, stdsec::kPadding, 32) == 0);
        const QByteArray pw("abc");
        // 3 bytes of password leave room for the first 29 bytes of the padding, 32 in all.
        stdsec::padPassword(u8(pw), 3, out);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 32),
                 pw + QByteArray(reinterpret_cast<const char*>(stdsec::kPadding), 29));
        // Only the first 32 bytes of a long password count.
        const QByteArray longPw(40, 'x');
        stdsec::padPassword(u8(longPw), 40, out);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 32), QByteArray(32, 'x'));
    }

    // The object key is 5 bytes longer than the file key but never longer than the 16 bytes of an
    // MD5 digest: 5 + 5 gives 10, while 16 + 5 is cut to 16.
    void objectKey_data()
    {
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<bool>("aes");
        QTest::addColumn<int>("expectedLength");
        QTest::newRow("rc4 128") << 16 << false << 16;
        QTest::newRow("aes 128") << 16 << true << 16;
        QTest::newRow("rc4 40") << 5 << false << 10;
    }
    // Object 12, generation 0: MD5 over the file key, 0C 00 00 00 00 (and sAlT).
    void objectKey()
    {
        QFETCH(int, keyLength);
        QFETCH(bool, aes);
        QFETCH(int, expectedLength);
        QByteArray fileKey;
        // Bytes A0, A1, A2 and so on are all different, so a key read in the wrong order or cut
        // short changes the digest.
        for (int i = 0; i < keyLength; ++i) fileKey.append(char(0xA0 + i));
        std::uint8_t key[16];
        QCOMPARE(stdsec::computeObjectKey(u8(fileKey), keyLength, 12, 0, aes, key), expectedLength);
        // The object number goes in as three bytes, low byte first, and the generation as two: 12
        // and 0 give 0c 00 00 and 00 00.
        QByteArray input = fileKey + QByteArray::fromHex("0c00000000");
        if (aes) input += "sAlT";
        // The expected digest comes from Qt's MD5, so the test does not lean on the code it
        // checks.
        const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Md5);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(key), expectedLength).toHex(),
                 digest.left(expectedLength).toHex());
    }
};

QTEST_GUILESS_MAIN(TestStandardSecurity)
#include "tst_standard_security.moc"
