// PdfEncrypt: files it encrypts open in qpdf with either password, carry the
// expected /R and /P, and an empty owner password grants no owner rights.
#include "security/PdfEncrypt.h"

#include "hang_bound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Hex keeps encrypted bytes such as parentheses or backslashes from being read as PDF syntax. The
// length is explicit because the bytes may include zeros; 32 bytes become 66 characters with the
// brackets.
QByteArray hexString(const unsigned char* p, int n)
{
    return "<" + QByteArray(reinterpret_cast<const char*>(p), n).toHex() + ">";
}

// A one-page PDF whose content stream and /Info title are encrypted with `enc`.
QByteArray buildEncryptedPdf(PdfEncrypt& enc, const QByteArray& id)
{
    // The keys in enc must already be generated. Encrypt works in place, so the plain text is kept
    // for comparison.
    QByteArray content = "BT /F1 24 Tf 72 700 Td (Encrypted by PdfEncrypt) Tj ET\n";
    const QByteArray plainContent = content;
    // The RC4 key depends on the object number, so 4 here and 6 for the title must match the
    // places of these objects in objs, or a reader decrypts them to garbage.
    enc.Encrypt(4, 0, content);
    Q_ASSERT(content != plainContent);
    QByteArray title = "Protected title";
    enc.Encrypt(6, 0, title);

    QList<QByteArray> objs;
    // Entry i becomes object i + 1. The references inside these strings and in the trailer rely on
    // that order, so inserting an entry means renumbering them and the Encrypt calls above.
    objs << "<< /Type /Catalog /Pages 2 0 R >>"
         << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
         << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"
         << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"
         << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
         << "<< /Title " + hexString(reinterpret_cast<const unsigned char*>(title.constData()), int(title.size())) + " >>"
         << "<< /Filter /Standard /V 2 /R 3 /Length 128 /P " + QByteArray::number(enc.pValue)
                + " /O " + hexString(enc.oValue, 32) + " /U " + hexString(enc.uValue, 32) + " >>";
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objs.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number; the first is
        // 9, the length of the header line.
        offsets << int(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const int xref = int(out.size());
    out += "xref\n0 " + QByteArray::number(objs.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry must be exactly 20 bytes: ten digits, a space, five digits, a space,
    // n, a space and the newline.
    for (int off : offsets) out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    // Must encode the same bytes that went into GenerateEncryptionKeys, since a reader derives the
    // file key from the first /ID string.
    const QByteArray idHex = "<" + id.toHex() + ">";
    out += "trailer\n<< /Size " + QByteArray::number(objs.size() + 1) + " /Root 1 0 R /Info 6 0 R /Encrypt 7 0 R /ID ["
           + idHex + idHex + "] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// An exit code of -1 means that qpdf gave no normal result: it did not start, ran past the time
// limit or crashed.
struct QpdfResult {
    int exitCode = -1;
    QByteArray output;
};

QpdfResult qpdf(const QStringList& args)
{
    QProcess p;
    // qpdf writes its errors to standard error; merging the channels lets the tests search them in
    // output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("qpdf"), args);
    QpdfResult r;
    if (!p.waitForFinished(kHangMs)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll();
    return r;
}

QString writeFixture(const QString& name, const QByteArray& user, const QByteArray& owner, int permissions)
{
    // Revision 3 and 128 bits must agree with the /R 3 and /Length 128 that buildEncryptedPdf
    // writes.
    PdfEncrypt enc(3, 128);
    // The writer's identifier: 16 hexadecimal characters, written in /ID as hex.
    const QByteArray id = "89abcdef01234567";
    // Has to come before buildEncryptedPdf, which encrypts with these keys and prints pValue,
    // oValue and uValue.
    enc.GenerateEncryptionKeys(user, owner, permissions, id);
    const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
    QFile f(path);
    // An empty path tells the caller that the file could not be created. On success the QFile
    // destructor closes the file on return, before qpdf opens it.
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(buildEncryptedPdf(enc, id));
    return path;
}

} // namespace

class TestPdfEncrypt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, including the tests that do not run qpdf.
        if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) QSKIP("qpdf is not installed");
    }

    void permissionBits_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("p");
        // Flags as the document computes them: 4..32 allowed, 0x100..0x800 denied.
        QTest::newRow("print") << 4 << -60;
        // -64 is 0xFFFFFFC0: with no flag given, the reserved bits are still set.
        QTest::newRow("nothing, reserved 7-8 and 13-32 set") << 0 << -64;
        // 255 is 0xFF; without its two lowest bits it is 0xFC, and with the high bits set the
        // result is 0xFFFFFFFC, or -4.
        QTest::newRow("bits 1-2 cleared, 7-8 kept set") << 255 << -4;
        QTest::newRow("0x904 clears 0x800 and 0x100") << 0x904 << int(0xFFFFF6C4u);
        // The four deny flags clear 0xF00 and the print flag sets 4, giving 0xFFFFF0C4, or -3900.
        QTest::newRow("print only: 9-12 cleared") << (4 | 0xF00) << -3900;
    }
    void permissionBits()
    {
        QFETCH(int, bits);
        QFETCH(int, p);
        PdfEncrypt enc;
        enc.GenerateEncryptionKeys("u", "o", bits, "ID");
        QCOMPARE(enc.pValue, p);
    }

    void opensInQpdf_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("role");
        QTest::newRow("user") << "u" << "user";
        QTest::newRow("owner") << "o" << "owner";
    }
    void opensInQpdf()
    {
        QFETCH(QString, password);
        QFETCH(QString, role);
        // 196 is 4 + 64 + 128. The last two are reserved bits that are set anyway, so /P comes out
        // as -60, just as for the flag 4 alone.
        const QString path = writeFixture(QStringLiteral("encrypted.pdf"), "u", "o", 196);
        QVERIFY(!path.isEmpty());

        const QpdfResult check = qpdf({QStringLiteral("--password=") + password, QStringLiteral("--check"), path});
        QVERIFY2(check.exitCode == 0, check.output.constData());
        QVERIFY(check.output.contains("No syntax or stream encoding errors"));

        const QpdfResult show = qpdf({QStringLiteral("--password=") + password, QStringLiteral("--show-encryption"), path});
        QCOMPARE(show.exitCode, 0);
        // The newline in the pattern keeps a longer number that starts with 3 from matching.
        QVERIFY(show.output.contains("R = 3\n"));
        QVERIFY(show.output.contains("P = -60\n"));
        QVERIFY2(show.output.contains("Supplied password is " + role.toLatin1() + " password"), show.output.constData());

        const QpdfResult stream = qpdf({QStringLiteral("--password=") + password, QStringLiteral("--show-object=4"),
                                        QStringLiteral("--filtered-stream-data"), path});
        // The decrypted stream must equal the content from buildEncryptedPdf byte for byte, its
        // final newline included.
        QCOMPARE(stream.output, QByteArray("BT /F1 24 Tf 72 700 Td (Encrypted by PdfEncrypt) Tj ET\n"));
        const QpdfResult info = qpdf({QStringLiteral("--password=") + password, QStringLiteral("--show-object=6"), path});
        QVERIFY2(info.output.contains("(Protected title)"), info.output.constData());

        // qpdf exits with 2 on errors, here because the password is refused.
        QCOMPARE(qpdf({QStringLiteral("--password=wrong"), QStringLiteral("--check"), path}).exitCode, 2);
    }

    // With an empty owner password the owner key comes from the user password:
    // the empty password is neither the user nor the owner password.
    void emptyOwnerPassword()
    {
        const QString path = writeFixture(QStringLiteral("empty-owner.pdf"), "u", "", 196);
        const QpdfResult empty = qpdf({QStringLiteral("--password="), QStringLiteral("--show-encryption"), path});
        QVERIFY2(empty.output.contains("Incorrect password supplied"), empty.output.constData());
        QVERIFY(!empty.output.contains("Supplied password is owner password"));
        QCOMPARE(qpdf({QStringLiteral("--password="), QStringLiteral("--check"), path}).exitCode, 2);
        QVERIFY(qpdf({QStringLiteral("--password=u"), QStringLiteral("--check"), path}).exitCode == 0);
    }

    // Only the first 32 bytes of a password count, and a NUL ends it.
    void longAndNulPasswords()
    {
        const QByteArray forty = QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCD");
        const QString path = writeFixture(QStringLiteral("long.pdf"), forty, "o", 196);
        QCOMPARE(qpdf({QStringLiteral("--password=") + QString::fromLatin1(forty), QStringLiteral("--check"), path}).exitCode, 0);
        // This password has 34 characters and differs from the real one only after the 32nd, so it
        // must open the file too.
        QCOMPARE(qpdf({QStringLiteral("--password=") + QString::fromLatin1(forty.left(32)) + "zz", QStringLiteral("--check"), path}).exitCode, 0);

        PdfEncrypt a, b;
        // The explicit length 5 keeps the NUL and the "cd" behind it in the array; without it the
        // literal would already end at "ab" and the test would prove nothing.
        a.GenerateEncryptionKeys(QByteArray("ab\0cd", 5), "o", 196, "ID");
        b.GenerateEncryptionKeys("ab", "o", 196, "ID");
        QVERIFY(memcmp(a.uValue, b.uValue, 32) == 0);
        // /O holds the user password in encrypted form, so a difference in how that password is
        // cut would show here as well.
        QVERIFY(memcmp(a.oValue, b.oValue, 32) == 0);
    }

    // Document IDs made in the same second still differ, so two files saved
    // with the same passwords never share a file key.
    void documentIdsDiffer()
    {
        QSet<QByteArray> ids;
        for (int i = 0; i < 50; ++i) {
            const QByteArray id = PdfEncrypt::GetDocumentId();
            QCOMPARE(id.size(), 16);
            ids.insert(id);
        }
        // The set drops duplicates, so 50 entries mean that no two identifiers were equal.
        QCOMPARE(ids.size(), 50);

        PdfEncrypt a, b;
        // Hex doubles the 16 bytes to 32 characters and right(16) keeps those of the last 8 bytes,
        // so the identifiers have to differ in that half.
        a.GenerateEncryptionKeys("u", "o", 196, PdfEncrypt::GetDocumentId().toHex().right(16));
        b.GenerateEncryptionKeys("u", "o", 196, PdfEncrypt::GetDocumentId().toHex().right(16));
        // Passwords and permissions are equal, so only the identifier can make the values differ.
        // In revision 3 the last 16 bytes of /U are arbitrary padding and would prove nothing.
        QVERIFY(memcmp(a.uValue, b.uValue, 16) != 0);
    }

    // RC4 is its own inverse: the same object key twice gives the plaintext,
    // also after other objects used (and replaced) the cached schedule.
    void encryptTwiceRestores()
    {
        PdfEncrypt enc;
        enc.GenerateEncryptionKeys("u", "o", 196, "ID");
        const QByteArray plain = "some stream data";
        QByteArray a = plain, shared = plain;
        QByteArray alias = shared;            // Encrypt detaches from shared copies
        enc.Encrypt(7, 0, a);
        QVERIFY(a != plain);
        QByteArray other = "x";
        enc.Encrypt(8, 0, other);
        enc.Encrypt(7, 0, a);
        QCOMPARE(a, plain);
        enc.Encrypt(7, 0, shared);
        QCOMPARE(alias, plain);
        // plain, alias and shared start out on one buffer. A write without detaching would change
        // all three alike and leave them equal, which the check on alias alone would miss.
        QVERIFY(shared != plain);
    }
};

QTEST_GUILESS_MAIN(TestPdfEncrypt)
#include "tst_pdf_encrypt.moc"
