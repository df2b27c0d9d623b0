// Protected and PDF/A files: encryption as other readers and our own see it,
// passwords, file identifiers and the metadata packet.
#include "QPDFWriter.h"
#include "WriterScenes.h"
#include "process_run.h"

#include <QXmlStreamReader>
#include <QtTest>

// Saves small documents with passwords or a metadata packet and examines them from outside: by
// searching the raw bytes, by running qpdf and pdfinfo, and by running our own inspect tool. The
// writer's settings are made before begin, then come the page and end, and the file is read only
// after that. writeProtected wraps this sequence for most of the tests, while the others use a
// ready scene or drive the writer themselves. Each test writes under file names of its own, so
// none depends on another's output. The qpdf and pdfinfo programs must be found by name.
class WriterSecurityTest : public QObject {
    Q_OBJECT
private slots:
    void protectedFileOpensWithItsPasswords();
    void everyStringIsEncrypted();
    void emptyOwnerPasswordTakesTheUserPassword();
    void passwordsOutsideLatin1AreRefused();
    void identifiersDiffer();
    void metadataPacket();
    void encryptedFileMakesNoPdfAClaim();
};

namespace {

// True means that both begin and end succeeded. The passwords have to be set before begin, which
// is the step that refuses unsuitable ones; in that case no page is drawn.
bool writeProtected(const QString& path, const QString& user, const QString& owner, bool pdfA = false)
{
    QPDFWriter w(path, 1);
    w.pdfA = pdfA;
    w.encrypt = true;
    w.userPassword = user;
    w.ownerPassword = owner;
    w.setPermissions(4 | 16 | 0xF00);  // print and copy only
    w.setTitle(QStringLiteral("Secret title"));
    w.setSubject(QStringLiteral("Secret subject"));
    if (!w.begin(false, false, false)) return false;
    w.newPage(0, 0, 300, 300, 0, 0, 300, 300);
    drawModesPage(w);
    return w.end();
}

} // namespace

void WriterSecurityTest::protectedFileOpensWithItsPasswords()
{
    const QString path = scratchPath("protected.pdf");
    QVERIFY(writeScene("protected", path));

    const Run check = run("qpdf", {"--check", "--password=user", path});
    // The exit code alone is not enough: the output must be free of warnings as well.
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out + check.err);

    const Run enc = run("qpdf", {"--show-encryption", "--password=owner", path});
    QVERIFY2(enc.exitCode == 0, enc.err);
    QVERIFY2(enc.out.contains("R = 3"), enc.out);
    // Print only: bit 3 set, bits 9 to 12 cleared, reserved bits set.
    QVERIFY(enc.out.contains("P = -3900\n"));
    // Bit 3 alone allows printing at low resolution; high resolution also needs bit 12, which is
    // cleared, so it appears among the denied ones below.
    QVERIFY(enc.out.contains("print low resolution: allowed"));
    for (const char* denied : {"print high resolution", "modify document assembly", "modify forms", "modify other",
                               "modify annotations", "extract for any purpose", "extract for accessibility"})
        QVERIFY2(enc.out.contains(QByteArray(denied) + ": not allowed"), denied);
    // /O and /U are 32 bytes each, hence 64 digits. Reading the file as Latin-1 turns every byte
    // into one character, so binary streams do not disturb the match.
    QVERIFY(QRegularExpression("<</Filter/Standard /Length 128/R 3/V 2\\n/P -3900\\n/O <[0-9A-F]{64}> /U <[0-9A-F]{64}>\\n>>")
                .match(QString::fromLatin1(fileBytes(path))).hasMatch());

    // Neither a missing nor a wrong password may open the file.
    QVERIFY(run("pdfinfo", {path}).exitCode != 0);
    QVERIFY(run("pdfinfo", {"-upw", "wrong", path}).exitCode != 0);

    // Our own reader, with either password.
    for (const char* password : {"user", "owner"}) {
        const Run info = run(QUILL_INSPECT, {"info", path, "--password", password});
        QVERIFY2(info.exitCode == 0, info.err);
        QVERIFY(info.out.contains("Encrypted: yes (R 3, V 2, 128-bit key)"));
        QVERIFY(info.out.contains("Title: Scene protected"));
        QVERIFY(info.out.contains("Subject: Writer & scenes <protected>"));
    }
    QCOMPARE(run(QUILL_INSPECT, {"info", path}).exitCode, 1);
}

void WriterSecurityTest::everyStringIsEncrypted()
{
    const QString path = scratchPath("strings.pdf");
    QVERIFY(writeProtected(path, "u", "o", true));
    const QByteArray pdf = fileBytes(path);
    // Relies on the information dictionary being the first object in the file.
    const qsizetype infoEnd = pdf.indexOf("endobj");
    const QByteArray info = pdf.left(infoEnd);
    // No literal string and no plain date in the information dictionary; the
    // strings are hexadecimal, twice as many digits as bytes.
    QVERIFY(!info.contains('('));
    QVERIFY(!info.contains("D:"));
    QVERIFY(!pdf.contains("pdfaid"));
    // The title also stands in the metadata packet, so this shows that the packet's stream is
    // encrypted too.
    QVERIFY(!pdf.contains("Secret"));
    const QRegularExpression title("/Title <([0-9A-F]+)>");
    const QRegularExpressionMatch m = title.match(QString::fromLatin1(info));
    QVERIFY(m.hasMatch());
    // "Secret title" has 12 characters: 2 bytes of byte order mark and 2 for each character make
    // 26 bytes, or 52 digits. RC4, the cipher of V 2, keeps the length.
    QCOMPARE(m.captured(1).size(), 2 * (2 + 2 * 12));
    // Object 4 has to be the metadata stream; a change in the writer's object order breaks this
    // line. Finding the title after decryption shows that it was missing above because it was
    // encrypted, not because it was never written.
    const Run xmp = run("qpdf", {"--password=u", "--show-object=4", "--filtered-stream-data", path});
    QVERIFY2(xmp.exitCode == 0, xmp.err);
    QVERIFY(xmp.out.contains("Secret title"));
}

void WriterSecurityTest::emptyOwnerPasswordTakesTheUserPassword()
{
    const QString path = scratchPath("useronly.pdf");
    QVERIFY(writeProtected(path, "user", ""));
    // The empty password opens nothing: neither as user nor as owner.
    QVERIFY(run("qpdf", {"--check", "--password=", path}).exitCode != 0);
    QVERIFY(run("pdfinfo", {"-opw", "", path}).exitCode != 0);
    // The word was set only as the user password, so qpdf accepting it as the owner password shows
    // that it serves as both.
    const Run owner = run("qpdf", {"--show-encryption", "--password=user", path});
    QVERIFY2(owner.exitCode == 0, owner.err);
    QVERIFY2(owner.out.contains("Supplied password is owner password"), owner.out);
}

void WriterSecurityTest::passwordsOutsideLatin1AreRefused()
{
    const QString path = scratchPath("cyrillic.pdf");
    // Removes what an earlier run may have left, or the check that no file exists could fail for
    // the wrong reason.
    QFile::remove(path);
    QPDFWriter w(path, 1);
    w.encrypt = true;
    // Cyrillic letters lie above U+00FF and have no Latin-1 byte, whereas the é used further down
    // has one.
    w.userPassword = QString::fromUtf8("пароль");
    QVERIFY(!w.begin(false, false, false));
    QVERIFY(w.errorString().contains("Latin-1"));
    // Calls made after a refused begin must do no harm: end reports the failure and no file
    // appears.
    w.newPage(0, 0, 100, 100, 0, 0, 100, 100);
    QVERIFY(!w.end());
    QVERIFY(!QFile::exists(path));
    // Latin-1 letters are fine and open with the same password.
    QVERIFY(writeProtected(scratchPath("latin.pdf"), QString::fromUtf8("mdp-é"), QString::fromUtf8("propriétaire")));
    const Run info = run(QUILL_INSPECT, {"info", scratchPath("latin.pdf"), "--password", QString::fromUtf8("mdp-é")});
    QVERIFY2(info.exitCode == 0, info.err);
}

void WriterSecurityTest::identifiersDiffer()
{
    // The back-reference \1 requires both halves of the identifier to be equal, as 32 digits or 16
    // bytes each.
    const QRegularExpression id("/ID \\[ <([0-9A-F]{32})> <\\1> \\]\\n");
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        const QString path = scratchPath(QStringLiteral("id%1.pdf").arg(i));
        QVERIFY(writeProtected(path, "u", "o"));
        const QRegularExpressionMatch m = id.match(QString::fromLatin1(fileBytes(path)));
        QVERIFY(m.hasMatch());
        // Sixteen lower-case hexadecimal characters, written in hexadecimal.
        QVERIFY(QRegularExpression("^(3[0-9]|6[1-6]){16}$").match(m.captured(1)).hasMatch());
        ids.insert(m.captured(1));
    }
    // The set drops duplicates, so a size of 3 means three different identifiers, although
    // passwords, title and page were the same each time.
    QCOMPARE(ids.size(), 3);
}

void WriterSecurityTest::metadataPacket()
{
    const QString path = scratchPath("pdfa.pdf");
    QPDFWriter w(path, 1);
    // The title holds an ampersand, which XML must escape, and U+0001, which XML 1.0 does not
    // allow at all.
    w.setTitle(QString::fromUtf8("Caf\xC3\xA9 & bar\x01"));
    w.setKeywords(QStringLiteral("<k>"));
    QVERIFY(w.begin(false, false, false));
    w.newPage(0, 0, 300, 300, 0, 0, 300, 300);
    QVERIFY(w.end());
    const QByteArray pdf = fileBytes(path);
    const QRegularExpressionMatch len =
        QRegularExpression("/Length (\\d+)\\n>>stream\\n").match(QString::fromLatin1(pdf));
    QVERIFY(len.hasMatch());
    // 9 is the length of ">>stream" with its line break, so start is the first byte of the data.
    const qsizetype start = pdf.indexOf(">>stream\n") + 9;
    // The stated length must reach exactly to endstream. The line break before it belongs to the
    // data, as the next check shows.
    QCOMPARE(pdf.mid(start + len.captured(1).toInt(), 10), QByteArray("endstream\n"));
    QVERIFY(pdf.mid(start, len.captured(1).toInt()).endsWith("<?xpacket end=\"w\"?>\n"));

    const Run meta = run("pdfinfo", {"-meta", path});
    QVERIFY2(meta.exitCode == 0, meta.err);
    const qsizetype at = meta.out.indexOf("<x:xmpmeta");
    QVERIFY(at >= 0);
    // Cuts out the x:xmpmeta element alone; 12 is the length of its closing tag.
    QXmlStreamReader xml(meta.out.mid(at, meta.out.indexOf("</x:xmpmeta>") + 12 - at));
    QStringList found;
    while (!xml.atEnd()) {
        // name() leaves out the namespace prefix, so "li" finds the items of any list. The texts
        // are gathered in document order, which the comparison below depends on.
        if (xml.readNext() == QXmlStreamReader::StartElement
            && (xml.name() == QLatin1String("li") || xml.name() == QLatin1String("Keywords")
                || xml.name() == QLatin1String("Producer") || xml.name() == QLatin1String("conformance")))
            found << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // No description: the document has none.
    QCOMPARE(found, QStringList({"A", QString::fromUtf8("Caf\xC3\xA9 & bar"), "Quillmark - 1.9.20", "<k>"}));
    // The information dictionary keeps the title as it was.
    QVERIFY(pdf.contains("/Title <FEFF00430061006600E90020002600200062006100720001>"));
}

void WriterSecurityTest::encryptedFileMakesNoPdfAClaim()
{
    const QString path = scratchPath("encrypted-a.pdf");
    QVERIFY(writeProtected(path, "u", "o", true));
    const Run meta = run("pdfinfo", {"-meta", "-upw", "u", path});
    QVERIFY2(meta.exitCode == 0, meta.err);
    // Shows that the packet is there and was decrypted; without this, the missing pdfaid below
    // would prove nothing.
    QVERIFY(meta.out.contains("<dc:title>"));
    QVERIFY(!meta.out.contains("pdfaid"));
}

// The tests only write files and start other programs, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(WriterSecurityTest)
#include "tst_writer_security.moc"
