// The attachments panel: rows of a loaded document, size texts, deleting,
// inserting and saving files, and the names Save As proposes.

#include "../common/process_run.h"

#include "Document.h"
#include "QAttachment.h"
#include "QPDFParser.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString kOutline = QStringLiteral(QUILL_TEST_DATA "/interactive/outline.pdf");

// Reads the texts from top to bottom. Each cell of the column must have an item, since item()
// returns null for an empty cell.
QStringList column(const QAttachment& panel, int c)
{
    QStringList list;
    for (int i = 0; i < panel.table()->rowCount(); ++i)
        list << panel.table()->item(i, c)->text();
    return list;
}

// Opens the file with its embedded files listed in panel.
void loadInto(QAttachment& panel, const QString& file)
{
    // Document and loader exist only during this call, so the rows and records checked afterwards
    // must be held by the panel itself.
    Document document(nullptr, 800, 600, QString());
    QPDFParser loader(nullptr, 0);
    loader.setDocument(document.model());
    // Must be set before open(), which fills the panel while it reads the file. A result of 0
    // means success.
    loader.attachmentsPanel = &panel;
    QCOMPARE(loader.open(file, QString()), 0);
}

} // namespace

// Every test creates its own panel, so rows and records never carry over between tests.
class AttachmentsPanel_ : public QObject {
    Q_OBJECT
private slots:
    void embeddedFilesOfTheWholeTree();
    void sizeText_data();
    void sizeText();
    void deleteUpdatesRecords();
    void insertFile();
    void savedAttachmentEqualsPdfdetach();
    void failedSaveKeepsTheTarget();
    void safeFileName_data();
    void safeFileName();
};

void AttachmentsPanel_::embeddedFilesOfTheWholeTree()
{
    QAttachment panel;
    loadInto(panel, kOutline);
    // b.bin and c.txt sit in kids, c.txt two levels down; d.txt has /F only.
    QCOMPARE(column(panel, 0), (QStringList{"a.txt", "b.bin", "c.txt", "d.txt"}));
    QCOMPARE(column(panel, 1), (QStringList{"First file", "", "Deep file", "Only F"}));
    // The third file holds the 5 bytes of "deep\n" and still shows 1 KB, because only an empty
    // file shows 0 KB.
    QCOMPARE(column(panel, 2), (QStringList{"2 KB", "2 KB", "1 KB", "0 KB"}));
    const QVector<AttachmentRecord> records = panel.attachments();
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[2].data, QByteArray("deep\n"));
    QVERIFY(records[0].isEmbeddedFile);
    // Embedded files belong to no page object and carry the id -1.
    QCOMPARE(records[0].id, -1);
    QVERIFY(panel.hasAttachments());

    // A description typed into the table reaches the records.
    panel.table()->item(1, 1)->setText(QStringLiteral("bytes"));
    QCOMPARE(panel.attachments()[1].description, QStringLiteral("bytes"));
}

// Sizes are divided by 1024 and rounded down, but a file with any content shows at least 1 KB. So
// 2047 bytes give 1 KB and 2048 give 2 KB.
void AttachmentsPanel_::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 KB";
    QTest::newRow("1") << qint64(1) << "1 KB";
    QTest::newRow("1023") << qint64(1023) << "1 KB";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("2047") << qint64(2047) << "1 KB";
    QTest::newRow("2048") << qint64(2048) << "2 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1024 KB";
}

void AttachmentsPanel_::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(attachmentSizeText(bytes), text);
}

// The set-up mixes one document-level file, with id -1, and three page files. Two of those share
// id 7, to tell removal by row from removal by id.
void AttachmentsPanel_::deleteUpdatesRecords()
{
    QAttachment panel;
    panel.addAttachment("doc.txt", "", "", "1 KB", "x", true, -1);
    panel.addAttachment("page.txt", "", "", "1 KB", "y", false, 5);
    panel.addAttachment("twin.txt", "", "", "1 KB", "z", false, 7);
    panel.addAttachment("twin2.txt", "", "", "1 KB", "w", false, 7);
    QSignalSpy deleted(&panel, &QAttachment::deleteAttach);

    // A page object's file is announced before its row goes.
    connect(&panel, &QAttachment::deleteAttach, this, [&panel](int) {
        // Runs inside the signal, so a count of 4 proves that the row is still there. The
        // connection stays for the rest of the test, where fewer rows remain, so a signal from a
        // later removal would fail here too.
        QCOMPARE(panel.table()->rowCount(), 4);
    });
    panel.deleteRow(1);
    QCOMPARE(deleted.size(), 1);
    // The signal carries the id of the page object, 5, not the row number, 1.
    QCOMPARE(deleted.first().first().toInt(), 5);
    QCOMPARE(column(panel, 0), (QStringList{"doc.txt", "twin.txt", "twin2.txt"}));
    QCOMPARE(panel.attachments().size(), 3);

    // A document-level file goes silently.
    panel.deleteRow(0);
    QCOMPARE(deleted.size(), 1);
    // Two page files are still listed at this point, so hasAttachments() answers for
    // document-level files only.
    QVERIFY(!panel.hasAttachments());

    // removeAttachment takes every row of the id.
    panel.removeAttachment(7);
    QCOMPARE(panel.table()->rowCount(), 0);
    QVERIFY(panel.attachments().isEmpty());
    // An id that no row has must be ignored.
    panel.removeAttachment(99);
}

void AttachmentsPanel_::insertFile()
{
    QAttachment panel;
    // A file that cannot be read adds nothing.
    QVERIFY(!panel.insertFile(QStringLiteral(QUILL_TEST_TMP "/missing.bin")));
    // A folder is refused in the same way as a missing file.
    QVERIFY(!panel.insertFile(QStringLiteral(QUILL_TEST_TMP)));
    QCOMPARE(panel.table()->rowCount(), 0);
    QVERIFY(panel.attachments().isEmpty());

    const QString path = QStringLiteral(QUILL_TEST_TMP "/notes.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1500, 'n'));
    // Closing flushes the data, so the panel reads all 1500 bytes.
    f.close();
    QVERIFY(panel.insertFile(path));
    QCOMPARE(column(panel, 0), QStringList{"notes.txt"});
    // 1500 / 1024 rounds down to 1.
    QCOMPARE(column(panel, 2), QStringList{"1 KB"});
    QCOMPARE(panel.attachments().first().data.size(), 1500);
    QVERIFY(panel.hasAttachments());
}

// Uses an independent tool as the reference: each file saved by the panel must match its
// extraction byte for byte. The test is skipped where the tool is not installed.
void AttachmentsPanel_::savedAttachmentEqualsPdfdetach()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfdetach")).isEmpty())
        QSKIP("pdfdetach is not installed");
    QAttachment panel;
    loadInto(panel, kOutline);
    for (int i = 0; i < panel.table()->rowCount(); ++i) {
        const QString ours = QStringLiteral(QUILL_TEST_TMP "/ours-%1").arg(i);
        const QString theirs = QStringLiteral(QUILL_TEST_TMP "/theirs-%1").arg(i);
        QVERIFY(panel.saveAttachment(i, ours));
        // The tool counts attachments from 1 and the table from 0, so row i is file i + 1. This
        // relies on both listing the files in the same order.
        const Run r = run(QStringLiteral("pdfdetach"), {QStringLiteral("-save"), QString::number(i + 1),
                                                       QStringLiteral("-o"), theirs, kOutline});
        QCOMPARE(r.exitCode, 0);
        QFile a(ours), b(theirs);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }
}

void AttachmentsPanel_::failedSaveKeepsTheTarget()
{
    QAttachment panel;
    panel.addAttachment("a.txt", "", "", "1 KB", "new bytes", true, -1);
    // A folder cannot be written: failure is reported.
    QVERIFY(!panel.saveAttachment(0, QStringLiteral(QUILL_TEST_TMP)));
    // The panel has only row 0, so row 3 must return false rather than reach past the records.
    QVERIFY(!panel.saveAttachment(3, QStringLiteral(QUILL_TEST_TMP "/x")));
    // A target in a folder that does not exist is not created.
    QVERIFY(!panel.saveAttachment(0, QStringLiteral(QUILL_TEST_TMP "/no/such/dir/a.txt")));
}

// Both slash styles count as separators on every platform, and only the part after the last one is
// kept. Thus "dir/" leaves nothing, and ".." is turned into an empty name as well.
void AttachmentsPanel_::safeFileName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("plain") << "report.pdf" << "report.pdf";
    QTest::newRow("parent folders") << "../../etc/passwd" << "passwd";
    QTest::newRow("absolute") << "/tmp/x.sh" << "x.sh";
    QTest::newRow("back slashes") << "C:\\Users\\a\\doc.txt" << "doc.txt";
    // The line feed, the tab and the character with code 1 are removed, not replaced, so the
    // letters close up to abc.
    QTest::newRow("control characters") << QString::fromUtf8("a\nb\tc\x01.txt") << "abc.txt";
    QTest::newRow("folder only") << "dir/" << "";
    QTest::newRow("dot dot") << ".." << "";
}

void AttachmentsPanel_::safeFileName()
{
    QFETCH(QString, stored);
    QFETCH(QString, proposed);
    // A static function, so no panel is needed. An empty result means that the stored name offers
    // nothing to propose.
    QCOMPARE(QAttachment::safeFileName(stored), proposed);
}

QTEST_MAIN(AttachmentsPanel_)
#include "tst_attachments_panel.moc"
