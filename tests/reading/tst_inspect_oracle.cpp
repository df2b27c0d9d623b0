// quillmark-inspect against qpdf as an outside oracle, for every fixture that
// qpdf reads: every stream object decodes to the same bytes as
// `qpdf --decode-level=specialized --show-object=N --filtered-stream-data`,
// and the cross-reference
// entries agree with `qpdf --show-xref` on types, offsets and object-stream
// positions. Also the tool's exit statuses.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "process_run.h"

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(QUILL_TEST_DATA "/reader/") + QLatin1String(name);
}

// "N TYPE FIELD2 FIELD3" lines of type 1 and 2, keyed by object number.
QMap<int, QString> entriesFromInspect(const QByteArray& text)
{
    QMap<int, QString> out;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 4 || (f[1] != "1" && f[1] != "2")) continue;
        out.insert(f[0].toInt(), QString("%1 %2 %3").arg(QString(f[1]), QString(f[2]), QString(f[3])));
    }
    return out;
}

QMap<int, QString> entriesFromQpdf(const QByteArray& text)
{
    QMap<int, QString> out;
    static const QRegularExpression inFile("^(\\d+)/(\\d+): uncompressed; offset = (\\d+)$");
    static const QRegularExpression inStream("^(\\d+)/(\\d+): compressed; stream = (\\d+), index = (\\d+)$");
    for (const QByteArray& line : text.split('\n')) {
        const QString l = QString::fromLatin1(line).trimmed();
        QRegularExpressionMatch m = inFile.match(l);
        if (m.hasMatch()) {
            out.insert(m.captured(1).toInt(), QString("1 %1 %2").arg(m.captured(3), m.captured(2)));
            continue;
        }
        m = inStream.match(l);
        if (m.hasMatch()) out.insert(m.captured(1).toInt(), QString("2 %1 %2").arg(m.captured(4), m.captured(3)));
    }
    return out;
}

} // namespace

class TestInspectOracle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void agreesWithQpdf_data();
    void agreesWithQpdf();
    void exitStatus_data();
    void exitStatus();
    void incrementalShowsNewest();

private:
    QString m_qpdf;
};

void TestInspectOracle::initTestCase()
{
    m_qpdf = QStandardPaths::findExecutable("qpdf");
    if (m_qpdf.isEmpty()) QSKIP("qpdf is not installed (scripts/deps.sh installs it)");
    QVERIFY(QFile::exists(QUILL_INSPECT));
}

void TestInspectOracle::agreesWithQpdf_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name : {"gs_text.pdf", "objstm.pdf", "qdf.pdf", "compressed.pdf", "lzw.pdf", "predictors.pdf",
                             "incremental.pdf", "gaps.pdf", "broken_startxref.pdf", "runlength.pdf",
                             "chain_classic_over_stream.pdf", "chain_stream_over_classic.pdf",
                             "startxref_negative.pdf", "startxref_past_end.pdf", "objstm_indirect_counts.pdf",
                             "indirect_filter_elements.pdf"})
        QTest::newRow(name) << fixture(name);
}

void TestInspectOracle::agreesWithQpdf()
{
    QFETCH(QString, file);

    // Cross-reference entries.
    const Run qx = run(m_qpdf, {"--show-xref", file});
    QVERIFY2(qx.exitCode == 0 || qx.exitCode == 3, qx.err.constData());
    const Run mx = run(QUILL_INSPECT, {"xref", file});
    QCOMPARE(mx.exitCode, 0);
    const QMap<int, QString> expected = entriesFromQpdf(qx.out);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(entriesFromInspect(mx.out), expected);

    // Every object qpdf knows: streams decode to the same bytes, other
    // objects are not streams for us either.
    const Run json = run(m_qpdf, {"--json=2", "--json-key=qpdf", file});
    QVERIFY2(json.exitCode == 0 || json.exitCode == 3, json.err.constData());
    const QJsonObject objects = QJsonDocument::fromJson(json.out).object().value("qpdf").toArray().at(1).toObject();
    QVERIFY(!objects.isEmpty());
    int streams = 0;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (!it.key().startsWith("obj:")) continue;
        const QString number = it.key().mid(4).section(' ', 0, 0);
        const Run mine = run(QUILL_INSPECT, {"stream", file, number});
        if (!it.value().toObject().contains("stream")) {
            QVERIFY2(mine.exitCode == 3, qPrintable("object " + number + " read as a stream"));
            continue;
        }
        ++streams;
        // "specialized" makes qpdf decode RunLength too, which we decode.
        const Run theirs = run(m_qpdf, {"--decode-level=specialized", "--show-object=" + number,
                                        "--filtered-stream-data", file});
        QVERIFY2(theirs.exitCode == 0 || theirs.exitCode == 3, theirs.err.constData());
        QCOMPARE(mine.exitCode, 0);
        QVERIFY2(mine.out == theirs.out, qPrintable(QString("stream %1: %2 bytes, qpdf %3 bytes")
                                                         .arg(number).arg(mine.out.size()).arg(theirs.out.size())));
    }
    QVERIFY(streams > 0);
}

void TestInspectOracle::exitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("trailer ok") << QStringList{"trailer", fixture("gs_text.pdf")} << 0;
    QTest::newRow("password accepted") << QStringList{"--password", "x", "trailer", fixture("gs_text.pdf")} << 0;
    QTest::newRow("missing file") << QStringList{"trailer", fixture("no-such-file.pdf")} << 2;
    // Cut short, without table or trailer: the table is rebuilt by a scan.
    QTest::newRow("truncated file") << QStringList{"xref", fixture("truncated.pdf")} << 0;
    QTest::newRow("free object") << QStringList{"object", fixture("incremental.pdf"), "7"} << 3;
    QTest::newRow("undescribed object") << QStringList{"object", fixture("gaps.pdf"), "5"} << 3;
    QTest::newRow("beyond the table") << QStringList{"object", fixture("gs_text.pdf"), "99999"} << 3;
    QTest::newRow("not a stream") << QStringList{"stream", fixture("gs_text.pdf"), "1"} << 3;
    QTest::newRow("bad usage") << QStringList{"frobnicate", fixture("gs_text.pdf")} << 4;
}

void TestInspectOracle::exitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const Run r = run(QUILL_INSPECT, args);
    QCOMPARE(r.exitCode, status);
    if (status != 0) {
        // The tool's own error is one line, and the last one on standard error.
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QVERIFY(lines.last().startsWith(status == 4 ? "       quillmark-inspect" : "quillmark-inspect: "));
    }
}

void TestInspectOracle::incrementalShowsNewest()
{
    const Run content = run(QUILL_INSPECT, {"stream", fixture("incremental.pdf"), "4"});
    QCOMPARE(content.exitCode, 0);
    QVERIFY(content.out.contains("(new revision)"));
    const Run info = run(QUILL_INSPECT, {"object", fixture("incremental.pdf"), "5"});
    QCOMPARE(info.out.trimmed(), QByteArray("<< /Title (new title) >>"));
    const Run trailer = run(QUILL_INSPECT, {"trailer", fixture("incremental.pdf")});
    QVERIFY(trailer.out.contains("/Prev "));
}

QTEST_GUILESS_MAIN(TestInspectOracle)
#include "tst_inspect_oracle.moc"
