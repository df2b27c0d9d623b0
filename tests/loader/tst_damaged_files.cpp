// Damaged copies of a manual (tests/data/repair, made by make.sh there)
// open with the pages whose objects survive: where qpdf recovers the file
// too, our page count and the text of every page equal what qpdf rebuilds
// (read by pdftotext); where qpdf gives up, every page we open carries the
// text of a page of the undamaged manual, in order. A file that is not a
// PDF still does not open.
#include "PdfParser.h"
#include "process_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/repair/") + name;
}

QString withoutSpace(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The text of each page as quillmark-inspect objects reads it; empty when
// the file did not open (*exitCode tells).
QStringList ourPageTexts(const QString& file, int* exitCode)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), file});
    *exitCode = r.exitCode;
    QStringList pages;
    for (const QJsonValue& page : QJsonDocument::fromJson(r.out).object()["pages"].toArray()) {
        QString text;
        for (const QJsonValue& o : page.toObject()["objects"].toArray())
            if (o["kind"].toString() == QLatin1String("Text"))
                text += o["text"].toString();
        pages << withoutSpace(text);
    }
    return pages;
}

// The text of each page of a readable file, by pdftotext.
QStringList popplerPageTexts(const QString& file)
{
    const Run r = run(QStringLiteral("pdftotext"), {"-raw", file, "-"});
    QStringList pages = QString::fromUtf8(r.out).split(QChar('\f'));
    if (!pages.isEmpty() && withoutSpace(pages.last()).isEmpty())
        pages.removeLast();
    for (QString& p : pages)
        p = withoutSpace(p);
    return pages;
}

} // namespace

class TstDamagedFiles : public QObject {
    Q_OBJECT
private slots:
    void opensAsQpdfRecovers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("cut at 90%") << "cut90.pdf" << true;
        QTest::newRow("startxref points nowhere") << "startxref-nowhere.pdf" << false;
        QTest::newRow("offsets shifted by a spliced block") << "shifted.pdf" << true;
        QTest::newRow("trailer zeroed") << "trailer-zeroed.pdf" << true;
    }

    void opensAsQpdfRecovers()
    {
        QFETCH(QString, file);
        QFETCH(bool, rebuilt);
        const QString path = fixture(file);
        {
            PdfParser reader(path, QString());
            QVERIFY(reader.IsOk());
            QCOMPARE(reader.WasRebuilt(), rebuilt);
        }
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString repaired = scratch.filePath("qpdf.pdf");
        const Run q = run(QStringLiteral("qpdf"), {path, repaired});
        QVERIFY2(q.exitCode == 0 || q.exitCode == 3, q.err.constData());   // 3: recovered with warnings
        const Run count = run(QStringLiteral("qpdf"), {"--show-npages", repaired});
        const int qpdfPages = count.out.trimmed().toInt();
        QVERIFY(qpdfPages > 0);

        int exitCode = -1;
        const QStringList ours = ourPageTexts(path, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(ours.size(), qpdfPages);
        QCOMPARE(ours, popplerPageTexts(repaired));
    }

    // Copies qpdf cannot rebuild (no trailer dictionary left, or the page
    // tree cut away): the pages whose objects survive open, each with the
    // text of its page in the undamaged manual, or empty when its content
    // was cut away.
    void opensWhatSurvives_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("original");
        QTest::newRow("cut at 50%, page tree lost") << "cut50.pdf" << "manual.pdf";
        QTest::newRow("object streams, cut at 90%") << "objstm-cut90.pdf" << "manual-objstm.pdf";
    }

    void opensWhatSurvives()
    {
        QFETCH(QString, file);
        QFETCH(QString, original);
        int exitCode = -1;
        const QStringList ours = ourPageTexts(fixture(file), &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY(!ours.isEmpty());
        const QStringList whole = popplerPageTexts(fixture(original));
        QCOMPARE(whole.size(), 8);
        QVERIFY(ours.size() <= whole.size());
        // In order: each of ours is a later page of the whole than the one
        // before it.
        qsizetype at = 0;
        int withText = 0;
        for (const QString& page : ours) {
            if (page.isEmpty())
                continue;
            ++withText;
            while (at < whole.size() && whole[at] != page)
                ++at;
            QVERIFY2(at < whole.size(), qPrintable(QStringLiteral("page text not in the manual: ") + page));
            ++at;
        }
        QVERIFY(withText > 0);
    }

    // Damage the table alone does not show: a cross-reference stream whose
    // data ends before its /Index (the catalog lost its entry) marks the
    // file damaged and the scan rebuilds it; a page tree whose one /Kids
    // entry is no page leaves the pages the scan finds. Each opens with its
    // pages, each page with its one filled square.
    void opensWithItsPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("xref stream short of its /Index") << "xref-stream-short.pdf" << 1 << true;
        QTest::newRow("corrupt /Kids entry") << "kids-corrupt.pdf" << 2 << false;
    }

    void opensWithItsPages()
    {
        QFETCH(QString, file);
        QFETCH(int, pages);
        QFETCH(bool, rebuilt);
        const QString path = fixture(file);
        {
            PdfParser reader(path, QString());
            QVERIFY(reader.IsOk());
            QCOMPARE(reader.WasRebuilt(), rebuilt);
            QCOMPARE(reader.GetPageCount(), pages);
        }
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), path});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray loaded = QJsonDocument::fromJson(r.out).object()["pages"].toArray();
        QCOMPARE(loaded.size(), pages);
        for (const QJsonValue& page : loaded) {
            const QJsonArray objects = page.toObject()["objects"].toArray();
            QCOMPARE(objects.size(), 1);
            QCOMPARE(objects[0].toObject()["kind"].toString(), QStringLiteral("Path"));
        }
    }

    // A text file renamed .pdf is still unreadable: exit 2, no rebuild.
    void notAPdfStaysUnreadable()
    {
        const QString path = QStringLiteral(QUILL_TEST_DATA "/loader/notpdf.pdf");
        PdfParser reader(path, QString());
        QVERIFY(!reader.IsOk());
        QVERIFY(!reader.WasRebuilt());
        QCOMPARE(run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("pages"), path}).exitCode, 2);
    }

    // A table whose offsets all point a few bytes short (a block spliced in
    // after the header): the table is kept, and each object is taken where
    // the scan finds it.
    void shiftedOffsetsFollowTheScan()
    {
        const QList<QByteArray> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>",
        };
        QByteArray file = "%PDF-1.4\n";
        QList<int> offsets;
        for (int i = 0; i < objects.size(); ++i) {
            offsets << int(file.size());
            file += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const int xref = int(file.size());
        file += "xref\n0 4\n0000000000 65535 f \n";
        for (int off : offsets)
            file += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
        file += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        file.insert(9, "% spliced\n");
        QTemporaryDir scratch;
        const QString path = scratch.filePath("shifted.pdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        PdfParser reader(path, QString());
        QVERIFY(reader.IsOk());
        QVERIFY(!reader.WasRebuilt());
        QCOMPARE(reader.GetPageCount(), 1);
        float box[4];
        reader.GetPageMediaBox(0, box);
        QCOMPARE(box[2], 300.0f);
    }

    // The rebuild keeps the last definition of a number: an object appended
    // by a later revision wins over the earlier one.
    void lastDefinitionWins()
    {
        const QByteArray file = "%PDF-1.4\n"
                                "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
                                "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >> endobj\n";
        QTemporaryDir scratch;
        const QString path = scratch.filePath("noxref.pdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        PdfParser reader(path, QString());
        QVERIFY(reader.IsOk());
        QVERIFY(reader.WasRebuilt());
        QCOMPARE(reader.GetPageCount(), 1);
        float box[4];
        reader.GetPageMediaBox(0, box);
        QCOMPARE(box[2], 300.0f);
    }
};

QTEST_GUILESS_MAIN(TstDamagedFiles)
#include "tst_damaged_files.moc"
