// A span's /ActualText stays with its text: tests/data/kept/actualtext.pdf
// shows the glyphs "XYZ" in a span that reads "fi"; saved as it is and with
// its page turned, other readers still read "fi" there, not the glyphs.

#include "process_run.h"

#include <QFile>
#include <QtTest>

class TestActualText : public QObject {
    Q_OBJECT
private slots:
    void readsAsReplacement_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::newRow("saved") << QStringList();
        QTest::newRow("page turned") << QStringList{QStringLiteral("--rotate"), QStringLiteral("1:90")};
    }

    void readsAsReplacement()
    {
        QFETCH(QStringList, operations);
        const QString source = QStringLiteral(QUILL_TEST_DATA "/kept/actualtext.pdf");
        const QString out = QStringLiteral(QUILL_TEST_TMP "/actualtext-saved.pdf");
        QFile::remove(out);
        const QString inspect = QStringLiteral(QUILL_INSPECT);
        const Run saved = operations.isEmpty()
                              ? run(inspect, {QStringLiteral("save"), source, out})
                              : run(inspect, QStringList{QStringLiteral("pages-edit"), source, out} + operations);
        QCOMPARE(saved.exitCode, 0);
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);
        const QString text =
            QString::fromUtf8(run(QStringLiteral("pdftotext"), {out, QStringLiteral("-")}).out).simplified();
        QVERIFY2(text.contains(QLatin1String("fi")) && text.contains(QLatin1String("after")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("XYZ")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestActualText)
#include "tst_actual_text.moc"
