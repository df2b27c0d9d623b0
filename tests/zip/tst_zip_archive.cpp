// The zip writer and reader against outside tools: what we write passes
// unzip, zipinfo and Python's zipfile, and what zip writes reads back byte
// for byte through our reader.
#include "ZipHandle.h"
#include "ZipReader.h"
#include "ZipWriter.h"

#include "process_run.h"

#include "hang_bound.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// QUILL_TEST_TMP has to be a string literal macro, because the compiler joins it to the slash
// before QStringLiteral sees it.
QString tmpPath(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. Random bytes
// hardly shrink under deflate, which makes them the hard case for packed sizes.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(gen.bounded(256));
    return bytes;
}

// A file that cannot be opened reads as empty, just like an empty one, so an expected value should
// be non-empty to tell the two apart.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, so a nested name such as sub/inner/part.rels needs no setup. A
// short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs a shell command line in `dir`; the exit code, -1 when it failed to run.
int shellIn(const QString& dir, const QString& command)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // The wait also returns false when sh never started. After a timeout the child is killed and
    // waited for again, so the QProcess is not destroyed while it still runs.
    if (!p.waitForFinished(kHangMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // A shell ended by a signal has no meaningful exit code; -1 keeps it from passing for a 0 or 2
    // that a caller expects.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT
private slots:
    void writtenArchivePassesOutsideTools();
    void readsWhatZipWrote_data();
    void readsWhatZipWrote();
    void namesMatchExactlyAndFirstWins();
    void handlesCloseOnceAndReportReadability();
    void failedWriteLeavesTargetUntouched();
    void inspectZipCommands();
};

// One list drives both the writing and the checks, so its order is the entry order the reader must
// return. It holds 3002 entries: an empty one, one that barely compresses and 3000 small pages.
void TestZipArchive::writtenArchivePassesOutsideTools()
{
    const QString path = tmpPath("written.zip");
    const QByteArray random = randomBytes(200 * 1024, 29);
    QList<QPair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("empty"), QByteArray()});
    parts.append({QStringLiteral("random.bin"), random});
    for (int i = 0; i < 3000; ++i)
        parts.append({QStringLiteral("Documents/1/Pages/%1.fpage").arg(i + 1),
                      QByteArray("<FixedPage Width=\"816\" Height=\"1056\" n=\"") + QByteArray::number(i) + "\"/>"});
    {
        // The scope destroys the writer before any other program opens the archive.
        ZipWriter writer(path);
        for (const auto& part : parts)
            writer.addFile(part.first, part.second);
        QVERIFY(writer.close());
        QVERIFY(writer.errorString().isEmpty());
    }

    const Run unzip = run(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    QVERIFY2(unzip.exitCode == 0, unzip.out.right(400).constData());
    QVERIFY(unzip.out.contains("No errors detected"));

    const Run info = run(QStringLiteral("zipinfo"), {QStringLiteral("-v"), path});
    QCOMPARE(info.exitCode, 0);
    // Every entry carries the same header fields; look at them once per entry.
    const QByteArray fields = QString::fromLatin1(info.out).simplified().toLatin1();
    // simplified() has turned column padding and line breaks into single spaces, so these phrases
    // match as plain text. Each must occur 3002 times; a single entry written differently makes
    // its count fall short.
    QCOMPARE(fields.count("file system or operating system of origin: Unix"), qsizetype(parts.size()));
    QCOMPARE(fields.count("minimum software version required to extract: 2.0"), qsizetype(parts.size()));
    // The empty entry counts here too: it must be marked deflated, not stored.
    QCOMPARE(fields.count("compression method: deflated"), qsizetype(parts.size()));
    QCOMPARE(fields.count("Unix file attributes (100600 octal)"), qsizetype(parts.size()));
    // "no" means the local header itself carries the sizes and CRC, with no data descriptor after
    // the data.
    QCOMPARE(fields.count("extended local header: no"), qsizetype(parts.size()));

    const Run python = run(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("zipfile"),
                                                       QStringLiteral("-t"), path});
    QVERIFY2(python.exitCode == 0, python.err.constData());

    // unzip extracts the random entry byte for byte.
    const Run extract = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("random.bin")});
    QCOMPARE(extract.exitCode, 0);
    QVERIFY(extract.out == random);

    // And our reader gives back every entry in order.
    ZipReader reader(path);
    QStringList names;
    for (const auto& part : parts)
        names.append(part.first);
    // Comparing the whole list checks order and count as well as the names.
    QCOMPARE(reader.fileNames(), names);
    for (const auto& part : parts)
        QVERIFY2(reader.fileData(part.first) == part.second, qPrintable(part.first));
}

void TestZipArchive::readsWhatZipWrote_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("streamedName");   // the entry zip writes from standard input
    // The commands run inside the source folder and write the archive one level up, so zip does
    // not pick up its own output. Level 9 packs hardest and level 0 stores.
    QTest::newRow("deflated") << QStringLiteral("zip -q -r -9 ../made.zip .") << QString();
    QTest::newRow("stored") << QStringLiteral("zip -q -r -0 ../made.zip .") << QString();
    // From a pipe zip knows no sizes in advance: the entry is followed by a
    // data descriptor and only the central directory has its sizes.
    QTest::newRow("data descriptor")
        << QStringLiteral("zip -q -r ../made.zip . && cat random.bin | zip -q ../made.zip -")
        << QStringLiteral("-");
}

void TestZipArchive::readsWhatZipWrote()
{
    QFETCH(QString, command);
    QFETCH(QString, streamedName);
    const QString dir = tmpPath("source");
    // zip adds to an archive that already exists, so entries from the previous row would survive
    // if made.zip were left in place.
    QDir(dir).removeRecursively();
    QFile::remove(tmpPath("made.zip"));
    // The contents cover data that barely shrinks, no data at all, 15000 very repetitive bytes and
    // a name with two folder levels.
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("random.bin"), randomBytes(200 * 1024, 7)},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("text.xml"), QByteArray("<a>").repeated(5000)},
        {QStringLiteral("sub/inner/part.rels"), QByteArray("relationship")},
    };
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY(writeFile(dir + "/" + it.key(), it.value()));
    QCOMPARE(shellIn(dir, command), 0);

    ZipReader reader(tmpPath("made.zip"));
    QVERIFY(reader.isReadable());
    const QStringList names = reader.fileNames();
    for (auto it = files.begin(); it != files.end(); ++it) {
        // Only containment is checked, because zip -r also writes entries for the folders and one
        // row adds the streamed entry.
        QVERIFY2(names.contains(it.key()), qPrintable(it.key()));
        QVERIFY2(reader.fileData(it.key()) == it.value(), qPrintable(it.key()));
    }
    // The streamed entry got its bytes from random.bin through the pipe, so both must read back
    // the same.
    if (!streamedName.isEmpty())
        QVERIFY(reader.fileData(streamedName) == files.value(QStringLiteral("random.bin")));
}

void TestZipArchive::namesMatchExactlyAndFirstWins()
{
    const QString path = tmpPath("names.zip");
    {
        // The writer takes a repeated name without complaint and close still succeeds; which of
        // the two is found is up to the reader.
        ZipWriter writer(path);
        writer.addFile(QStringLiteral("Doc/Page.xml"), "first");
        writer.addFile(QStringLiteral("Doc/Page.xml"), "second");
        writer.addFile(QStringLiteral("/Rooted"), "rooted");
        QVERIFY(writer.close());
    }
    ZipReader reader(path);
    QCOMPARE(reader.fileData(QStringLiteral("Doc/Page.xml")), QByteArray("first"));
    // No entry here has empty content, so an empty result can only mean the name was not matched.
    // Case counts, and a leading slash is neither added nor dropped.
    QVERIFY(reader.fileData(QStringLiteral("doc/page.xml")).isEmpty());
    QVERIFY(reader.fileData(QStringLiteral("/Doc/Page.xml")).isEmpty());
    QCOMPARE(reader.fileData(QStringLiteral("/Rooted")), QByteArray("rooted"));
    QVERIFY(reader.fileData(QStringLiteral("Rooted")).isEmpty());
}

void TestZipArchive::handlesCloseOnceAndReportReadability()
{
    const QString path = tmpPath("handles.zip");
    ZipWriterHandle writer;
    zipWriterCreate(&writer, path);
    zipWriterAddFile(&writer, QStringLiteral("a.txt"), "alpha");
    zipWriterAddFile(&writer, QStringLiteral("zero"), QByteArray());
    QVERIFY(zipWriterClose(&writer));
    // Taken between close and delete, this copy shows whether the delete touches the file again.
    const QByteArray closed = readFile(path);
    zipWriterDelete(&writer);
    QVERIFY(!writer.writer);
    // Deleting after the close writes no second directory.
    QCOMPARE(readFile(path), closed);
    QCOMPARE(run(QStringLiteral("unzip"), {QStringLiteral("-t"), path}).exitCode, 0);

    ZipReaderHandle reader;
    zipReaderCreate(&reader, path);
    QVERIFY(zipReaderIsReadable(&reader));
    QCOMPARE(reader.reader->fileData(QStringLiteral("a.txt")), QByteArray("alpha"));
    // An empty entry reads as empty, with no warning.
    QVERIFY(reader.reader->fileData(QStringLiteral("zero")).isEmpty());
    zipReaderDelete(&reader);
    // After the delete the handle can still be asked, and it answers not readable. It can also be
    // filled again by another create, as the next step does.
    QVERIFY(!zipReaderIsReadable(&reader));

    zipReaderCreate(&reader, tmpPath("no-such-file.zip"));
    QVERIFY(!zipReaderIsReadable(&reader));
    // Create makes a reader object even for a missing file, so fileData can be called on it and
    // returns nothing.
    QVERIFY(reader.reader->fileData(QStringLiteral("a.txt")).isEmpty());
    zipReaderDelete(&reader);
}

void TestZipArchive::failedWriteLeavesTargetUntouched()
{
    const QString path = tmpPath("kept.zip");
    QVERIFY(writeFile(path, "the user's original file"));

    // Past the 16-bit entry count the archive cannot be written.
    {
        ZipWriter writer(path);
        // 65535 is the largest value a 16-bit count can hold, so the loop fills the archive
        // exactly and the next entry is the 65536th.
        for (int i = 0; i < 65535; ++i)
            writer.addFile(QString::number(i), QByteArray());
        // Must be registered before the call that warns. QtTest also fails the test if the message
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, "QZip: too many entries for a zip archive");
        writer.addFile(QStringLiteral("one too many"), "x");
        QVERIFY(!writer.close());
        QVERIFY(!writer.errorString().isEmpty());
    }
    QCOMPARE(readFile(path), QByteArray("the user's original file"));
    // The wildcard and the Hidden flag would also show a temporary file left beside the target, so
    // this checks that the failed write cleaned up.
    QCOMPARE(QDir(QUILL_TEST_TMP).entryList({QStringLiteral("kept.zip*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.zip")});

    // A folder that does not exist: nothing is made, close says so.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QZip: cannot create the archive")));
    // The expected warning is registered ahead of the constructor, so it counts whether
    // construction, addFile or close prints it.
    ZipWriter nowhere(tmpPath("missing-folder/out.zip"));
    nowhere.addFile(QStringLiteral("a"), "a");
    QVERIFY(!nowhere.close());
    QVERIFY(!QFile::exists(tmpPath("missing-folder/out.zip")));

    // A successful write replaces the target.
    {
        // The same path still holds the user's text from above, so this write has to replace an
        // existing file.
        ZipWriter writer(path);
        writer.addFile(QStringLiteral("new"), "content");
        QVERIFY(writer.close());
    }
    ZipReader reader(path);
    QCOMPARE(reader.fileData(QStringLiteral("new")), QByteArray("content"));
}

void TestZipArchive::inspectZipCommands()
{
#ifndef QUILL_INSPECT
    QSKIP("quillmark-inspect is not built");
#else
    const QString dir = tmpPath("tool");
    // Removing the folder also clears archives from an earlier run, which could otherwise pass for
    // output of this one.
    QDir(dir).removeRecursively();
    const QByteArray random = randomBytes(50000, 3);
    QVERIFY(writeFile(dir + "/pages/1.xml", "<Page/>"));
    QVERIFY(writeFile(dir + "/data.bin", random));
    const QString inspect = QStringLiteral(QUILL_INSPECT);
    // The program path is quoted for the shell in case it has spaces. The inputs are relative to
    // dir, and the names in the archive are those given here.
    QCOMPARE(shellIn(dir, '"' + inspect + "\" zip create out.zip pages/1.xml data.bin"), 0);
    QCOMPARE(run(QStringLiteral("unzip"), {QStringLiteral("-t"), dir + "/out.zip"}).exitCode, 0);

    // A missing input leaves no archive behind.
    QCOMPARE(shellIn(dir, '"' + inspect + "\" zip create none.zip data.bin missing.bin"), 2);
    QVERIFY(!QFile::exists(dir + "/none.zip"));

    const Run list = run(inspect, {QStringLiteral("zip"), QStringLiteral("list"), dir + "/out.zip"});
    QCOMPARE(list.exitCode, 0);
    // Names come in the order given to create, one per line; sorted, data.bin would come first.
    QCOMPARE(list.out, QByteArray("pages/1.xml\ndata.bin\n"));
    const Run extract = run(inspect, {QStringLiteral("zip"), QStringLiteral("extract"), dir + "/out.zip",
                                      QStringLiteral("data.bin")});
    QCOMPARE(extract.exitCode, 0);
    QVERIFY(extract.out == random);
    // Asking for an entry the archive does not have gives exit code 3, distinct from the 2 for a
    // missing input file.
    QCOMPARE(run(inspect, {QStringLiteral("zip"), QStringLiteral("extract"), dir + "/out.zip",
                           QStringLiteral("other")}).exitCode,
             3);
#endif
}

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
