// Hostile input for the security handler and the byte decoders: garbage and
// truncated data must end with a result, never a crash or an overrun (this
// test also runs under AddressSanitizer).
#include "PdfParser.h"
#include "PdfTokenizer.h"
#include "log_capture.h"
#include "crypto/Aes.h"
#include "filters/ByteDecoders.h"
#include "security/StandardSecurity.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The reading work on a file, counted in the bytes the parser took from it:
// a few passes over the file at most, never one per page tree node or kid.
constexpr std::int64_t kPassesOverTheFile = 16;
bool readInFewPasses(const PdfParser& parser)
{
    return parser.GetTokenizer()->GetDevice()->BytesRead() <= kPassesOverTheFile * parser.GetFileSize();
}

QString fixture(const char* name) { return QStringLiteral(QUILL_TEST_DATA "/security/") + QLatin1String(name); }

// Writes numbered objects (1..n) with a cross-reference table and returns the path.
QString writePdf(const QString& name, const QList<QByteArray>& objects)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets) out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(out);
    return path;
}

} // namespace

class TestHostileSecurity : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Bad input is logged; the lines are collected, not printed.
        captureLog();
    }
    void cleanup() { releaseLog(); }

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
            // Key lengths outside 1..16 bytes are taken as the nearest one.
            std::uint8_t shortest[32], longest[32], padded[32];
            stdsec::recoverUserPassword(3, 1, nullptr, 0, o, shortest);
            stdsec::recoverUserPassword(3, 16, nullptr, 0, o, longest);
            for (int keyLength : {-5, 0}) {
                stdsec::recoverUserPassword(3, keyLength, nullptr, 0, o, padded);
                QCOMPARE(QByteArray(reinterpret_cast<char*>(padded), 32), QByteArray(reinterpret_cast<char*>(shortest), 32));
            }
            for (int keyLength : {17, 32, 1000}) {
                stdsec::recoverUserPassword(3, keyLength, nullptr, 0, o, padded);
                QCOMPARE(QByteArray(reinterpret_cast<char*>(padded), 32), QByteArray(reinterpret_cast<char*>(longest), 32));
            }
        }
    }

    // Loops in the page tree end the walks.
    void pageTreeLoops_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("message");
        QTest::newRow("/Kids back to the root") << fixture("kids-cycle.pdf") << 1
                                                << QStringLiteral("PdfParser::ParsePageTree: Page tree meets object again: 2");
        QTest::newRow("/Parent loop") << fixture("parent-cycle.pdf") << 1
                                      << QStringLiteral("PdfParser::GetPageAttributes: /Parent chain loops.");
    }
    void pageTreeLoops()
    {
        QFETCH(QString, file);
        QFETCH(int, pages);
        QFETCH(QString, message);
        PdfParser parser(file, QString());
        QVERIFY(parser.IsOk());
        QCOMPARE(parser.GetPageCount(), pages);
        QVERIFY2(g_log.contains(message), qPrintable(g_log.join('|')));
        PdfObject* resources = parser.GetPageResources(0);   // walks /Parent too
        if (resources && resources->IsCallerOwned()) delete resources;
        QVERIFY(readInFewPasses(parser));
    }

    // A chain of Pages nodes deeper than the bound: the walk stops there, and
    // the page it could not reach is found by the scan of the file instead.
    void deepPageTree()
    {
        const int depth = 400;
        QList<QByteArray> objs{"<< /Type /Catalog /Pages 2 0 R >>"};
        for (int n = 2; n < depth + 2; ++n)
            objs << "<< /Type /Pages /Parent " + QByteArray::number(n == 2 ? 2 : n - 1) + " 0 R /Kids ["
                        + QByteArray::number(n + 1) + " 0 R] /Count 1 /Rotate 90 >>";
        objs << "<< /Type /Page /Parent " + QByteArray::number(depth + 1) + " 0 R /MediaBox [0 0 10 10] >>";
        const QString path = writePdf(QStringLiteral("deep.pdf"), objs);
        PdfParser parser(path, QString());
        QVERIFY(g_log.contains(QStringLiteral("PdfParser::ParsePageTree: Page tree too deep.")));
        QVERIFY(parser.IsOk());
        QCOMPARE(parser.GetPageCount(), 1);
        QVERIFY(readInFewPasses(parser));
    }

    // /Kids listing one page a hundred thousand times: met once, then skipped.
    void repeatedKids()
    {
        QByteArray kids;
        for (int i = 0; i < 100000; ++i) kids += "3 0 R ";
        const QString path = writePdf(QStringLiteral("repeated.pdf"),
                                      {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [" + kids + "] /Count 100000 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
        PdfParser parser(path, QString());
        QVERIFY(parser.IsOk());
        QCOMPARE(parser.GetPageCount(), 1);
        QVERIFY(readInFewPasses(parser));
    }

    // A crypt filter with a huge /Length is refused at setup.
    void hugeCryptFilterLength()
    {
        PdfParser parser(fixture("huge-cf-length.pdf"), QStringLiteral("user"));
        QVERIFY(!parser.IsOk());
        QVERIFY(parser.IsEncrypted());
        QCOMPARE(g_log, (QStringList{"PdfParser::SetupDecryptor: Illegal Length value.",
                                     "PdfParser::SetupDecryptor: Bad password."}));
    }

    // AES data shorter than an IV and one block decrypts to nothing.
    void shortAesData()
    {
        PdfParser parser(fixture("short-aes.pdf"), QStringLiteral("user"));
        QVERIFY(parser.IsOk());
        QList<PdfObject*> contents;
        parser.GetPageContents(0, contents);
        QCOMPARE(contents.size(), 1);
        QByteArray data;
        static_cast<PdfStream*>(contents[0])->GetData(data);
        QVERIFY(data.isEmpty());
        qDeleteAll(contents);
        QVERIFY(g_log.contains(QStringLiteral("PdfDecryptor::DecryptData: AES data too short.")));
    }

    // Random damage to the encryption dictionary of real fixtures: every
    // variant ends with a result, and one that does not open says why.
    void mutatedEncryptionDictionaries()
    {
        QRandomGenerator rng(99);
        for (const char* name : {"aes-128.pdf", "aes-256-r5.pdf", "rc4-40.pdf", "mixed-crypt.pdf"}) {
            QFile f(fixture(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray original = f.readAll();
            const qsizetype at = original.indexOf("/Filter /Standard");
            QVERIFY(at > 0);
            for (int round = 0; round < 40; ++round) {
                QByteArray bytes = original;
                for (int k = 0; k < 4; ++k) {
                    const qsizetype pos = at + qsizetype(rng.bounded(300));
                    if (pos < bytes.size()) bytes[pos] = "0123456789 /<>[]()R"[rng.bounded(19)];
                }
                const QString path = QStringLiteral(QUILL_TEST_TMP "/mutated.pdf");
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(bytes);
                out.close();
                g_log.clear();
                PdfParser parser(path, QStringLiteral("user"));
                QVERIFY2(parser.IsOk() || !g_log.isEmpty(), qPrintable(QStringLiteral("%1 round %2").arg(name).arg(round)));
                if (parser.IsOk()) {
                    QList<PdfObject*> list;
                    parser.GetPageContents(0, list);
                    qDeleteAll(list);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileSecurity)
#include "tst_hostile_security.moc"
