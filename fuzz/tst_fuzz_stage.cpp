// The fuzz stage's report (scripts/fuzz.sh): run over a stand-in fuzzer that
// plants one finding, its output alone must name the target, the kind of
// finding and the input, and only a real fault may fail the stage: an input
// that ran past the time-out but ends when run alone is reported as slow.
#include "process_run.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

// One data-driven test: each row names a finding to plant and what the stage must then print and
// return, and report() runs the script once per row.
class TstFuzzStage : public QObject {
    Q_OBJECT
private slots:
    void report_data()
    {
        QTest::addColumn<QString>("planted");
        // What the stage itself returns, not the fuzzer: the slow row expects 0 although its
        // report says exit 70.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");   // each must stand in the output
        QTest::addColumn<QByteArray>("input");    // the planted input, printed in base64
        const QString t = QStringLiteral("fuzz_codecs: ");
        QTest::newRow("no finding") << "none" << 0
                                    << QStringList{t + "exit 0, no finding, 1234 inputs run", "fuzz: 1 targets, 0 failed"}
                                    << QByteArray();
        QTest::newRow("crash") << "crash" << 1
                               << QStringList{t + "exit 1, finding: crash",
                                              "SUMMARY: AddressSanitizer: heap-buffer-overflow",
                                              "#0 0x55d0 in planted_decode",
                                              t + "crash again when run alone",
                                              t + "FAILED", "fuzz: 1 targets, 1 failed"}
                               << QByteArray("CRASH planted input: bytes 0x00 0xff follow");
        // The slow and hang rows begin with the same timeout finding; only the rerun alone
        // separates them, ending in one and running past 8 s in the other. That 8 s goes with the
        // FUZZ_TIMEOUT of 2 set in report().
        QTest::newRow("slow on a busy machine")
            << "slow" << 0
            << QStringList{t + "exit 70, finding: timeout", "ALARM: working on the last Unit",
                           t + "run again alone (time-out 8 s): exit 0",
                           t + "slow: the input ends when run alone; not a failure", "fuzz: 1 targets, 0 failed"}
            << QByteArray("SLOW planted input");
        QTest::newRow("hang") << "hang" << 1
                              << QStringList{t + "exit 70, finding: timeout",
                                             t + "hang: the input does not end within 8 s alone",
                                             "fuzz: 1 targets, 1 failed"}
                              << QByteArray("HANG! planted input");
        QTest::newRow("past the memory bound")
            << "oom" << 1
            << QStringList{t + "exit 71, finding: oom", "SUMMARY: libFuzzer: out-of-memory",
                           t + "oom again when run alone", "fuzz: 1 targets, 1 failed"}
            << QByteArray("OOM!! planted input");
    }

    void report()
    {
        QFETCH(QString, planted);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, input);

        // A fresh directory for each row, so that the work files of one row are not there for the
        // next.
        QTemporaryDir scratch(QStringLiteral(QUILL_TEST_TMP) + "/stage-XXXXXX");
        QVERIFY(scratch.isValid());
        const QString root = QStringLiteral(QUILL_FUZZ_DIR) + "/..";
        QVERIFY(QDir().mkpath(scratch.filePath("bin")));
        QVERIFY(QFile::link(QStringLiteral(QUILL_FUZZ_DIR) + "/stage/stand_in_fuzzer.sh",
                            scratch.filePath("bin/fuzz_codecs")));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FUZZ_BIN", scratch.filePath("bin"));
        env.insert("FUZZ_WORK", scratch.filePath("work"));
        env.insert("FUZZ_NICE", "0");
        env.insert("FUZZ_TIMEOUT", "2");
        env.insert("STAND_IN_FINDING", planted);
        QProcess p;
        p.setProcessEnvironment(env);
        // Error output is folded in, so the line checks below cover both streams.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {root + "/scripts/fuzz.sh", "1", "codecs"});
        QVERIFY(p.waitForFinished(kHangMs));
        const QString out = QString::fromUtf8(p.readAll());

        // Checked first, because the exit code means nothing when the process has crashed.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // QVERIFY2 rather than QCOMPARE, so that a wrong code shows the whole output.
        QVERIFY2(p.exitCode() == exitCode, qPrintable(out));
        for (const QString& line : lines)
            QVERIFY2(out.contains(line), qPrintable(line + "\nnot in:\n" + out));
        // Every line is the report's own, so the caller keeps them all.
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith("fuzz"), qPrintable(line));
        if (!input.isEmpty()) {
            QString printed;
            // The prefix with its three spaces is 15 characters long, which mid(15) cuts off.
            // Base64 has no spaces, so an indented line with a space in the rest is other text and
            // is skipped. The remaining pieces are joined in order, so the encoded input may be
            // spread over several lines.
            for (const QString& line : out.split('\n'))
                if (line.startsWith("fuzz_codecs:   ") && !line.mid(15).contains(' '))
                    printed += line.mid(15);
            QCOMPARE(QByteArray::fromBase64(printed.toLatin1()), input);
        }
    }
};

QTEST_MAIN(TstFuzzStage)
#include "tst_fuzz_stage.moc"
