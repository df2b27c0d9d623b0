// A save that cannot complete reports failure and leaves the file it was to
// replace exactly as it was.
#include "QPDFWriter.h"
#include "WriterScenes.h"

#include <QDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

class WriterFailedSaveTest : public QObject {
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOriginal();
    void unwritableFolder();
    void abandonedSaveKeepsTheOriginal();
    void successReplacesTheOriginal();
};

namespace {

const QByteArray kOriginal = "%PDF-1.4\n% the user's document, which must survive\n";

QString originalAt(const QString& name)
{
    const QString path = scratchPath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(kOriginal);
    return path;
}

// Writes 40 pages of paths: far more than the limits below allow.
bool writeLargeDocument(const QString& path, QString* error = nullptr)
{
    QPDFWriter w(path, 40);
    w.compress = false;
    w.begin(false, false, false);
    for (int i = 0; i < 40; ++i) {
        w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
        drawModesPage(w);
    }
    const bool ok = w.end();
    if (error) *error = w.errorString();
    return ok;
}

// Every file this process writes is limited to `bytes` while it lives: a
// disk that fills up, as the writer sees it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

void WriterFailedSaveTest::fullDiskKeepsTheOriginal()
{
    const QString path = originalAt("full.pdf");
    QString error;
    bool saved = true;
    {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.ok());
        saved = writeLargeDocument(path, &error);
    }
    QVERIFY(!saved);
    QVERIFY(error.contains("full.pdf"));
    QCOMPARE(fileBytes(path), kOriginal);
    // No temporary file is left beside it.
    QCOMPARE(QDir(scratchPath("")).entryList({"full.pdf*"}, QDir::Files), QStringList{"full.pdf"});
}

void WriterFailedSaveTest::unwritableFolder()
{
    // A folder that does not exist; and, for a user without every right, a
    // folder without write permission.
    QVERIFY(!writeLargeDocument(scratchPath("no-such-folder/out.pdf")));
    if (geteuid() == 0) return;  // permissions do not stop root
    QDir(scratchPath("")).mkdir("locked");
    const QString path = originalAt("locked/out.pdf");
    QFile::setPermissions(scratchPath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const bool saved = writeLargeDocument(path);
    QFile::setPermissions(scratchPath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    QCOMPARE(fileBytes(path), kOriginal);
}

void WriterFailedSaveTest::abandonedSaveKeepsTheOriginal()
{
    const QString path = originalAt("abandoned.pdf");
    {
        QPDFWriter w(path, 2);
        QVERIFY(w.begin(false, false, false));
        w.newPage(0, 0, 100, 100, 0, 0, 100, 100);
        // destroyed without end()
    }
    QCOMPARE(fileBytes(path), kOriginal);
    {
        QPDFWriter w(path, 1);
        QVERIFY(!w.end());  // never begun
        QVERIFY(!w.errorString().isEmpty());
    }
    QCOMPARE(fileBytes(path), kOriginal);
}

void WriterFailedSaveTest::successReplacesTheOriginal()
{
    const QString path = originalAt("replaced.pdf");
    QVERIFY(writeLargeDocument(path));
    const QByteArray pdf = fileBytes(path);
    QVERIFY(pdf.startsWith("%PDF-1.6\n"));
    QVERIFY(checkXrefOffsets(pdf).isEmpty());
}

QTEST_GUILESS_MAIN(WriterFailedSaveTest)
#include "tst_writer_failed_save.moc"
