// The streams of untouched pictures are read from the source file only when
// a save needs them, from the file as it was opened: saved over by the
// document itself and saved again, or deleted, the file still gives them,
// and the second file holds the pictures' streams as the first had them. A
// file written over in place gives nothing: the save writes the pictures it
// holds instead, each at its own size, and never the new bytes.

#include "DocumentModel.h"
#include "DocumentSave.h"
#include "PageModel.h"
#include "QPDFParser.h"
#include "process_run.h"

#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/roundtrip/images-lossless.pdf");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// compare.py's verdict on the pictures of `saved` against the fixture's.
QByteArray compared(const QString& mode, const QString& saved)
{
    const Run r = run(QStringLiteral("python3"), {QStringLiteral(QUILL_TEST_DATA "/roundtrip/compare.py"), mode,
                                                  kFixture, saved});
    return r.exitCode == 0 ? QByteArray() : r.out + r.err;
}

// The pixel sizes of the pictures (not their masks) pdfimages lists.
QList<QByteArray> pictureSizes(const QString& file)
{
    QList<QByteArray> sizes;
    const QList<QByteArray> lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out.split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f[2] == "image")
            sizes.append(f[3] + 'x' + f[4]);
    }
    return sizes;
}

} // namespace

class TstOriginalStreams : public QObject {
    Q_OBJECT
private slots:
    void streamsReadAtSave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("saved over by the document") << "save over" << true;
        QTest::newRow("deleted") << "delete" << true;
        QTest::newRow("written over in place") << "write in place" << false;
    }

    void streamsReadAtSave()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP)));
        const QString source = scratch(QStringLiteral("source.pdf"));
        QFile::remove(source);
        QVERIFY(QFile::copy(kFixture, source));
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));

        DocumentModel model;
        {
            QPDFParser loader(nullptr, 0);
            loader.setDocument(&model);
            QCOMPARE(loader.open(source, QString()), 0);
            loader.loadPages();
        }
        QVERIFY(model.pageModel(0)->loaded);

        const QByteArray junk(300, 'Z');
        if (change == QLatin1String("save over")) {
            const PdfSaveResult over = savePdf(model, source, file_settings_t(), -1, -1);
            QVERIFY2(over.saved, qPrintable(over.error));
        } else if (change == QLatin1String("delete")) {
            QVERIFY(QFile::remove(source));
        } else {
            // Another program rewrites the file where it lies: the JPEG's
            // bytes become others and the file grows.
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 jpeg = file.readAll().indexOf("\xff\xd8\xff");
            QVERIFY(jpeg > 0);
            QVERIFY(file.seek(jpeg));
            QCOMPARE(file.write(junk), qint64(junk.size()));
            QVERIFY(file.seek(file.size()));
            QVERIFY(file.write("% rewritten\n") > 0);
        }

        const QString saved = scratch(QStringLiteral("saved.pdf"));
        QFile::remove(saved);
        const PdfSaveResult result = savePdf(model, saved, file_settings_t(), -1, -1);
        QVERIFY2(result.saved, qPrintable(result.error));
        const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
        QVERIFY2(check.exitCode == 0, check.out.constData());
        if (kept) {
            const QByteArray failed = compared(QStringLiteral("--kept"), saved);
            QVERIFY2(failed.isEmpty(), failed.constData());
        } else {
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains(junk));
            QCOMPARE(pictureSizes(saved), pictureSizes(kFixture));
        }
    }
};

QTEST_GUILESS_MAIN(TstOriginalStreams)
#include "tst_original_streams.moc"
