// Every committed PDF fixture still gives the same page objects and the
// same saved file as when tests/data/golden/fixtures.sha256 was made (by
// make-golden.sh beside it): work on speed and memory must not change what
// the program makes. A change meant to alter objects or saved bytes
// regenerates the list with that change.
#include "process_run.h"

#include "hang_bound.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Golden {
    QByteArray objects, saved;
    QString file;
};

QByteArray hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// The two digests as make-golden.sh computes them; "-" for a failed output.
QPair<QByteArray, QByteArray> digests(const QString& file, const QString& scratch)
{
    const Run objects = run(QStringLiteral(QUILL_INSPECT), {"objects", file}, kHangMs);
    const QByteArray o = objects.exitCode == 0 ? hex(objects.out) : QByteArray("-");
    QFile::remove(scratch);
    const Run save = run(QStringLiteral(QUILL_INSPECT), {"save", file, scratch}, kHangMs);
    QByteArray s = "-";
    QFile saved(scratch);
    if (save.exitCode == 0 && saved.open(QIODevice::ReadOnly)) {
        // The save's own time: the information dates (a date the original
        // gave is kept and counts) and the metadata packet's dates with
        // their zones; and the file identifier, made anew (in part) by every
        // save.
        static const QRegularExpression date(QStringLiteral("/(CreationDate|ModDate) \\(D:[0-9]{14}Z\\)"));
        static const QRegularExpression xmpDate(
            QStringLiteral("<xmp:(CreateDate|ModifyDate)>[0-9T:-]*(Z|[+-][0-9]{2}:[0-9]{2})?<"));
        static const QRegularExpression id(QStringLiteral("/ID \\[ <[0-9A-F]*> <[0-9A-F]*> \\]"));
        QString text = QString::fromLatin1(saved.readAll());
        text.replace(date, QStringLiteral("/\\1 (D:)"));
        text.replace(xmpDate, QStringLiteral("<xmp:\\1><"));
        text.replace(id, QStringLiteral("/ID [ ]"));
        s = hex(text.toLatin1());
    }
    return {o, s};
}

} // namespace

class TstFixtureOutputs : public QObject {
    Q_OBJECT

private slots:
    void sameObjectsAndSavedBytes()
    {
        QFile list(QStringLiteral(QUILL_TEST_DATA "/golden/fixtures.sha256"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        std::vector<Golden> goldens;
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3)
                goldens.push_back({parts[0], parts[1], QString::fromUtf8(parts[2])});
        }
        QVERIFY(goldens.size() > 50);
        // A few files at a time: each check runs the tool twice.
        std::atomic<size_t> next{0};
        std::mutex lock;
        QStringList changed;
        auto worker = [&](int id) {
            const QString scratch = QStringLiteral(QUILL_TEST_TMP "/saved-%1.pdf").arg(id);
            for (size_t i = next++; i < goldens.size(); i = next++) {
                const Golden& g = goldens[i];
                const auto [o, s] = digests(QStringLiteral(QUILL_TEST_DATA "/") + g.file, scratch);
                if (o == g.objects && s == g.saved)
                    continue;
                std::lock_guard<std::mutex> guard(lock);
                changed << g.file + (o != g.objects ? " (objects)" : "") + (s != g.saved ? " (saved file)" : "");
            }
        };
        std::vector<std::thread> threads;
        for (int k = 0; k < 3; ++k)
            threads.emplace_back(worker, k);
        for (std::thread& t : threads)
            t.join();
        changed.sort();
        QVERIFY2(changed.isEmpty(),
                 qPrintable("outputs changed: " + changed.join(", ")
                            + "; if the change is meant, run tests/data/golden/make-golden.sh with the new "
                              "quillmark-inspect and commit the list"));
    }
};

QTEST_MAIN(TstFixtureOutputs)
#include "tst_fixture_outputs.moc"
