// Every committed seed and crash reproducer of the fuzz targets, run through
// the same bodies the fuzzers drive (in the sanitizer tree too): an input
// that once crashed a target must now end. The reader target also takes
// every PDF fixture of the tests.
#include "FuzzInputs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

using Body = void (*)(const std::uint8_t*, std::size_t);

QStringList filesUnder(const QString& folder, const QStringList& patterns = {})
{
    QStringList out;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

class TstFuzzReplay : public QObject {
    Q_OBJECT
private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        const QString fuzz = QStringLiteral(QUILL_FUZZ_DIR);
        for (const QString target : {"reader", "codecs", "content", "document"}) {
            QStringList files = filesUnder(fuzz + "/seeds/" + target) + filesUnder(fuzz + "/regressions/" + target);
            if (target == QLatin1String("reader"))
                files += filesUnder(QStringLiteral(QUILL_TEST_DATA), {"*.pdf"});
            // The PDF reproducers of the document target go through the
            // reader body too.
            if (target == QLatin1String("reader"))
                files += filesUnder(fuzz + "/regressions/document", {"*.pdf"});
            for (const QString& f : files)
                QTest::newRow(qPrintable(target + ": " + QDir(fuzz + "/..").relativeFilePath(f))) << target << f;
        }
    }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const Body body = target == QLatin1String("reader")    ? fuzzReaderInput
                          : target == QLatin1String("codecs")  ? fuzzCodecInput
                          : target == QLatin1String("content") ? fuzzContentInput
                                                               : fuzzDocumentInput;
        body(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }

    // The folders exist and hold something: a replay over nothing would pass.
    void corporaPresent()
    {
        const QString fuzz = QStringLiteral(QUILL_FUZZ_DIR);
        QVERIFY(!filesUnder(fuzz + "/seeds/codecs").isEmpty());
        QVERIFY(!filesUnder(fuzz + "/seeds/content").isEmpty());
        QVERIFY(!filesUnder(fuzz + "/regressions/document").isEmpty());
        QVERIFY(!filesUnder(QStringLiteral(QUILL_TEST_DATA), {"*.pdf"}).isEmpty());
    }
};

QTEST_MAIN(TstFuzzReplay)
#include "tst_hostile_fuzz_replay.moc"
