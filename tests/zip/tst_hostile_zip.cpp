// Archives that lie: every damaged or crafted archive gives its warning and
// an empty entry (or the entries read before the damage), never a crash, a
// hang, a read past the file or an allocation of the size it claims.
#include "ZipReader.h"
#include "input_bounds.h"
#include "zip_bytes.h"

#include <QFile>
#include <QtTest>

#include <vector>

namespace {

// Returns an empty string when opening fails or not every byte is written, which callers check
// before reading. Opening for writing truncates, so rows can reuse one name, and the file is
// closed on return, before a reader opens it.
QString writeArchive(const QString& name, const QByteArray& bytes)
{
    const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// 12 characters times 50 make 600 bytes, repetitive enough to deflate to far less.
const QByteArray kText = QByteArray("<FixedPage/>").repeated(50);

// Takes the entry by value, so changing it leaves the original as it was and each row can start
// from the same sound entry. The plain function pointer accepts only lambdas without captures.
RawEntry lie(RawEntry e, void (*change)(RawEntry&))
{
    change(e);
    return e;
}

QtMessageHandler previousHandler = nullptr;
int swallowed = 0;
// Counts each message and prints nothing. The count later proves that damage was reported at all.
void swallow(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++swallowed;
}

} // namespace

// Each archive is built in memory by buildZip, written to disk by writeArchive and opened with a
// ZipReader. The table covers single known faults with their exact warnings, the mutation test
// covers every one-bit change and every shorter length of a small archive, and the last test
// covers reading just the start of an entry. Entries are read both as a returned byte array and
// into a buffer of the caller, and the two ways must agree.
class TestHostileZip : public QObject {
    Q_OBJECT
private slots:
    void damagedArchives_data();
    void damagedArchives();
    void everyTruncationAndBitFlipEnds();
    void prefixInflatesOnlyWhatItNeeds();
};

// The optional second argument of buildZip describes the end record: entry count, directory offset
// and comment, where -1 keeps the true value. An empty expected value means that the entry must be
// refused.
void TestHostileZip::damagedArchives_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("warning");     // empty: none expected
    QTest::addColumn<QByteArray>("expected");

    const RawEntry good = RawEntry::deflated("page.xml", kText);
    const QString page = QStringLiteral("page.xml");
    const QString corrupt = QStringLiteral("QZip: Z_DATA_ERROR: Input data is corrupted");

    QTest::newRow("sound deflated entry") << buildZip({good}) << page << QString() << kText;
    QTest::newRow("stored entry longer than its size gives the prefix")
        << buildZip({lie(RawEntry::stored("page.xml", "abcdef"), [](RawEntry& e) {
               // The checksum is changed along with the size, so it fits the three bytes that are
               // returned. With the old one the row would test the CRC check instead.
               e.size = 3;
               e.crc = crcOf("abc");
           })})
        << page << QString() << QByteArray("abc");

    // The index.
    QTest::newRow("not a zip file") << QByteArray("%PDF-1.7 and more bytes than an end record")
                                    << page << QStringLiteral("QZip: not a zip file!") << QByteArray();
    QTest::newRow("end record alone") << buildZip({}) << page << QStringLiteral("QZip: not a zip file!")
                                      << QByteArray();
    // These four bytes are the signature of a local header, so the file starts like an archive and
    // fails only later, at the search for the end record.
    QTest::newRow("shorter than an end record") << QByteArray("PK\x03\x04", 4) << page
                                                << QStringLiteral("QZip: EndOfDirectory not found") << QByteArray();
    // An end record without a comment is 22 bytes long, so the cut removes exactly that record.
    QTest::newRow("no end record") << buildZip({good}).chopped(22) << page
                                   << QStringLiteral("QZip: EndOfDirectory not found") << QByteArray();
    // The record promises 7 bytes of comment and 5 are left.
    QTest::newRow("comment length lies, entry still read")
        << buildZip({good}, {-1, -1, "comment"}).chopped(2) << page
        << QStringLiteral("QZip: failed to parse zip file.") << kText;
    QTest::newRow("directory offset past the end")
        << buildZip({good}, {-1, 0x7FFFFFF0, {}}) << page
        << QStringLiteral("QZip: Failed to read complete header, index may be incomplete") << QByteArray();
    // After the one real header the reader meets the end record. The 40 bytes of comment bring
    // what is left to 62 bytes, enough for a full 46-byte directory header, so the signature is
    // what fails. Without them only 22 bytes would remain, and the header would be incomplete
    // instead.
    QTest::newRow("more entries claimed than recorded, first still read")
        << buildZip({good}, {2, -1, QByteArray(40, 'c')}) << page
        << QStringLiteral("QZip: invalid header signature, index may be incomplete") << kText;
    // 0xFFFF in the entry count is the ZIP format's sign that the real count is in a ZIP64 record.
    QTest::newRow("ZIP64 entry count")
        << buildZip({good}, {0xFFFF, -1, {}}) << page << QStringLiteral("QZip: ZIP64 archives are not supported")
        << QByteArray();

    // Offsets and sizes of one entry.
    QTest::newRow("local header past the end")
        << buildZip({lie(good, [](RawEntry& e) { e.localOffset = 0x10000000; })}) << page
        << QStringLiteral("QZip: entry lies past the end of the file") << QByteArray();
    // This size would also run past the end of the file. The expected warning fixes the order: the
    // bound is checked before the extent.
    QTest::newRow("compressed size above the entry bound")
        << buildZip({lie(good, [](RawEntry& e) { e.packedSize = 0x7FFFFFFF; })}) << page
        << QStringLiteral("QZip: entry too large") << QByteArray();
    // 400 bytes more is well below the entry bound but beyond the directory and end record that
    // follow the data, so only the check against the file length can catch it.
    QTest::newRow("compressed size just past the end")
        << buildZip({lie(good, [](RawEntry& e) { e.packedSize += 400; })}) << page
        << QStringLiteral("QZip: entry lies past the end of the file") << QByteArray();
    // 0xFFFFFFFF is the ZIP64 marker and not a size, so it gets its own warning. The slightly
    // smaller 0xFFFFFFF0 in the next row is an ordinary size that is too large.
    QTest::newRow("ZIP64 size marker")
        << buildZip({lie(good, [](RawEntry& e) { e.size = 0xFFFFFFFF; })}) << page
        << QStringLiteral("QZip: ZIP64 entry not supported") << QByteArray();
    QTest::newRow("declared size above the entry bound")
        << buildZip({lie(good, [](RawEntry& e) { e.size = 0xFFFFFFF0; })}) << page
        << QStringLiteral("QZip: entry too large") << QByteArray();
    // 599 instead of 600: a deflated entry must inflate to exactly its declared size, and the next
    // row fails the same way with 601. Only stored entries may be longer than they say.
    QTest::newRow("declared size too small") << buildZip({lie(good, [](RawEntry& e) { e.size -= 1; })}) << page
                                             << corrupt << QByteArray();
    QTest::newRow("declared size too large") << buildZip({lie(good, [](RawEntry& e) { e.size += 1; })}) << page
                                             << corrupt << QByteArray();
    // Three bytes are present and six are declared. The entry is refused rather than padded.
    QTest::newRow("stored entry shorter than its size")
        << buildZip({lie(RawEntry::stored("page.xml", "abc"), [](RawEntry& e) { e.size = 6; })}) << page
        << corrupt << QByteArray();
    // 64 MiB of zeros deflate to about 64 KiB; the entry claims 1000 bytes.
    // Inflation stops one byte past the claim.
    QTest::newRow("deflate bomb")
        << buildZip({lie(RawEntry::deflated("page.xml", QByteArray(64 << 20, '\0')),
                         [](RawEntry& e) { e.size = 1000; })})
        << page << corrupt << QByteArray();
    // 64 MiB of zeros that say so: a ratio near 1000 to 1, past the bound of
    // kMaxZipInflateRatio (256) once past 16 MiB, refused before inflating.
    QTest::newRow("deflate bomb that declares its size")
        << buildZip({RawEntry::deflated("page.xml", QByteArray(64 << 20, '\0'))}) << page
        << QStringLiteral("QZip: entry compression ratio too high, entry dropped") << QByteArray();
    QTest::newRow("truncated deflate data")
        << buildZip({lie(good, [](RawEntry& e) {
               e.payload.chop(e.payload.size() / 2);
               // The compressed size follows the shortened payload, so the sizes in the headers
               // stay consistent and only the deflate stream is at fault.
               e.packedSize = quint32(e.payload.size());
           })})
        << page << corrupt << QByteArray();
    QTest::newRow("reserved deflate block type")
        << buildZip({lie(good, [](RawEntry& e) {
               // The low three bits of 0x07 are set: one marks the final block, and the other two
               // give block type 3, which deflate reserves.
               e.payload = QByteArray("\x07\x00\x00\x00", 4);
               e.packedSize = 4;
           })})
        << page << corrupt << QByteArray();
    // Bit 0 of the flags marks an encrypted entry.
    QTest::newRow("encrypted entry")
        << buildZip({lie(good, [](RawEntry& e) { e.flags = 1; })}) << page
        << QStringLiteral("QZip: encrypted entry not supported") << QByteArray();
    QTest::newRow("bad CRC, deflated") << buildZip({lie(good, [](RawEntry& e) { e.crc ^= 1; })}) << page
                                       << QStringLiteral("QZip: CRC-32 mismatch, entry dropped") << QByteArray();
    // The deflated row flips the lowest bit of the checksum and this one the highest, for the
    // other storage method.
    QTest::newRow("bad CRC, stored")
        << buildZip({lie(RawEntry::stored("page.xml", kText), [](RawEntry& e) { e.crc ^= 0x80000000; })}) << page
        << QStringLiteral("QZip: CRC-32 mismatch, entry dropped") << QByteArray();
    // The ZIP format uses 0 for stored and 8 for deflated data. 12 is neither.
    QTest::newRow("unknown method") << buildZip({lie(good, [](RawEntry& e) { e.method = 12; })}) << page
                                    << QStringLiteral("QZip: Unknown compression method") << QByteArray();
}

void TestHostileZip::damagedArchives()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, entry);
    QFETCH(QString, warning);
    QFETCH(QByteArray, expected);
    const QString path = writeArchive(QStringLiteral("damaged.zip"), archive);
    QVERIFY(!path.isEmpty());
    // The message must be announced before the call that causes it. QtTest also fails the row if
    // the announced warning never comes, so this checks the warning as well as hiding it.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    ZipReader reader(path);
    QVERIFY(reader.fileData(entry) == expected);
    // The index is read once: asking again repeats no index warning.
    if (expected.isEmpty() && !warning.isEmpty() && warning.contains(QLatin1String("index")))
        QVERIFY(reader.fileData(entry).isEmpty());
    // Read straight into the caller's room: the same bytes, the same refusal.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // A fresh reader has to read the index again and so repeats index warnings too, which is why
    // the warning is announced a second time whatever its kind.
    ZipReader again(path);
    std::vector<char> room;
    const qint64 size = again.fileDataInto(entry, [&](qint64 n) {
        // The extra byte keeps the vector non-empty, so data() is a usable pointer even for n = 0.
        room.assign(std::size_t(n) + 1, '\0');
        return room.data();
    });
    if (expected.isEmpty()) {
        // A refusal may come back as 0 or as a negative number, and both count.
        QVERIFY(size <= 0);
    } else {
        QCOMPARE(size, qint64(expected.size()));
        QCOMPARE(QByteArray(room.data(), qsizetype(size)), expected);
    }
}

void TestHostileZip::everyTruncationAndBitFlipEnds()
{
    RawEntry deflated = RawEntry::deflated("a.xml", kText);
    RawEntry stored = RawEntry::stored("b/c.bin", "stored bytes");
    const QByteArray archive = buildZip({deflated, stored}, {-1, -1, "note"});
    // Which warnings a mutation causes is not known beforehand, so they cannot be announced one by
    // one as in damagedArchives.
    previousHandler = qInstallMessageHandler(swallow);
    int readable = 0;
    auto readAll = [&](const QByteArray& bytes) {
        const QString path = writeArchive(QStringLiteral("mutated.zip"), bytes);
        ZipReader reader(path);
        ZipReader again(path);
        // Names come from the damaged index itself, so a flipped bit may have renamed an entry.
        // Contents are therefore compared with both known texts and not looked up by name.
        for (const QString& name : reader.fileNames()) {
            const QByteArray data = reader.fileData(name);
            // What is returned is always a whole, checked entry.
            if (!data.isEmpty()) {
                ++readable;
                if (data != kText && data != QByteArray("stored bytes"))
                    return false;
            }
            // Read into the caller's room, the entry is the same or refused.
            std::vector<char> room;
            const qint64 size = again.fileDataInto(name, [&](qint64 n) {
                room.assign(std::size_t(n) + 1, '\0');
                return room.data();
            });
            // The two ways of reading must agree on whether there is data: bytes on one side and a
            // refusal on the other is a failure.
            if ((size > 0) != !data.isEmpty())
                return false;
            if (size > 0 && QByteArray(room.data(), qsizetype(size)) != data)
                return false;
        }
        return true;
    };
    bool whole = true;
    // readAll stands first on purpose. With the operands swapped, the first failure would
    // short-circuit and skip the remaining archives.
    for (qsizetype cut = 0; cut < archive.size(); ++cut)
        whole = readAll(archive.left(cut)) && whole;
    for (qsizetype at = 0; at < archive.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // A new copy for each bit keeps every mutation exactly one bit away from the sound
            // archive.
            QByteArray flipped = archive;
            flipped[at] = char(flipped[at] ^ (1 << bit));
            whole = readAll(flipped) && whole;
        }
    }
    // The handler goes back before the checks, because a failing QVERIFY returns at once and would
    // leave later messages swallowed.
    qInstallMessageHandler(previousHandler);
    QVERIFY(whole);
    // Without this the test would also pass if no entry could ever be read.
    QVERIFY(readable > 0);
    QVERIFY(swallowed > 0);
}

// fileDataPrefix gives the first bytes of an entry, stored or deflated,
// without inflating the rest: a part of 8 MiB whose end is corrupt still
// gives its start, and a prefix longer than the entry gives it whole.
void TestHostileZip::prefixInflatesOnlyWhatItNeeds()
{
    const QByteArray head = "<FixedPage Width=\"816\" Height=\"1056\">";
    const QByteArray text = head + QByteArray(8 << 20, ' ') + "</FixedPage>";
    RawEntry broken = RawEntry::deflated("big.xml", text);
    // The last deflate bytes damaged: inflating the whole entry fails.
    broken.payload.chop(16);
    // As many bytes are put back as were cut, so the compressed size stays right and only the data
    // is damaged.
    broken.payload += QByteArray(16, '\xff');
    const QString path = writeArchive(QStringLiteral("prefix.zip"),
                                      buildZip({broken, RawEntry::stored("small.xml", "abc")}));
    QVERIFY(!path.isEmpty());
    ZipReader reader(path);
    QCOMPARE(reader.fileDataPrefix(QStringLiteral("big.xml"), head.size()), head);
    // A length of 0 is a valid request and gives an empty result.
    QCOMPARE(reader.fileDataPrefix(QStringLiteral("big.xml"), 0), QByteArray());
    QCOMPARE(reader.fileDataPrefix(QStringLiteral("small.xml"), 2), QByteArray("ab"));
    QCOMPARE(reader.fileDataPrefix(QStringLiteral("small.xml"), 100), QByteArray("abc"));
    QTest::ignoreMessage(QtWarningMsg, "QZip: Z_DATA_ERROR: Input data is corrupted");
    // This is the counterpart to the prefix reads: the damage does break a full read, so the head
    // above can only have come from stopping early.
    QVERIFY(reader.fileData(QStringLiteral("big.xml")).isEmpty());
}

QTEST_GUILESS_MAIN(TestHostileZip)
#include "tst_hostile_zip.moc"
