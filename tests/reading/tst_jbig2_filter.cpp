// The JBIG2Decode filter in the reader's chain: images of a PDF (segments
// without the file header, with and without /JBIG2Globals) decode through
// quillmark-inspect to the same bitmaps pdfimages gives. Our stream data is
// one byte per pixel (0xFF black); pdfimages writes PBM (1 bits black).

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char* kPdf = QUILL_TEST_DATA "/jbig2/jbig2-embedded.pdf";

QByteArray runOut(const QString& program, const QStringList& args, int* status)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        *status = -1;
        return {};
    }
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// PBM (P4) as one byte per pixel, 0xFF black.
QByteArray pbmAsBytes(const QByteArray& b, int* width, int* height)
{
    QList<QByteArray> fields;
    int at = 0;
    while (fields.size() < 3 && at < b.size()) {
        while (at < b.size() && QChar(b[at]).isSpace()) ++at;
        if (at < b.size() && b[at] == '#') {
            while (at < b.size() && b[at] != '\n') ++at;
            continue;
        }
        const int start = at;
        while (at < b.size() && !QChar(b[at]).isSpace()) ++at;
        fields.append(b.mid(start, at - start));
    }
    ++at;
    if (fields.size() < 3 || fields[0] != "P4") return {};
    *width = fields[1].toInt();
    *height = fields[2].toInt();
    const int stride = (*width + 7) / 8;
    if (b.size() < at + qsizetype(stride) * *height) return {};
    QByteArray out(qsizetype(*width) * *height, 0);
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x)
            if ((quint8(b[at + y * stride + x / 8]) >> (7 - x % 8)) & 1) out[qsizetype(y) * *width + x] = char(0xFF);
    return out;
}

} // namespace

class TestJbig2Filter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesPdfimages_data();
    void matchesPdfimages();

private:
    QString m_images;
};

void TestJbig2Filter::initTestCase()
{
#ifndef QUILL_INSPECT
    QSKIP("quillmark-inspect is not built");
#endif
    const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (pdfimages.isEmpty()) QSKIP("pdfimages (poppler-utils) is not installed");
    m_images = QStringLiteral(QUILL_TEST_TMP "/img");
    QDir(QStringLiteral(QUILL_TEST_TMP)).removeRecursively();
    QDir().mkpath(QStringLiteral(QUILL_TEST_TMP));
    int status = 0;
    runOut(pdfimages, {QString::fromLatin1(kPdf), m_images}, &status);
    QCOMPARE(status, 0);
}

void TestJbig2Filter::matchesPdfimages_data()
{
    // Object number of the image and its index in pdfimages' output.
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("blank");
    QTest::newRow("segments only") << 5 << 0 << false;
    QTest::newRow("Flate-coded JBIG2Globals") << 6 << 1 << false;
    QTest::newRow("empty DecodeParms: no globals") << 8 << 2 << true;
}

void TestJbig2Filter::matchesPdfimages()
{
#ifdef QUILL_INSPECT
    QFETCH(int, object);
    QFETCH(int, image);
    QFETCH(bool, blank);
    int status = 0;
    const QByteArray ours = runOut(QStringLiteral(QUILL_INSPECT),
                                   {QStringLiteral("stream"), QString::fromLatin1(kPdf), QString::number(object)}, &status);
    QCOMPARE(status, 0);
    QFile f(m_images + QStringLiteral("-%1.pbm").arg(image, 3, 10, QLatin1Char('0')));
    QVERIFY(f.open(QIODevice::ReadOnly));
    int width = 0, height = 0;
    const QByteArray theirs = pbmAsBytes(f.readAll(), &width, &height);
    QCOMPARE(width, 800);
    QCOMPARE(height, 1200);
    QCOMPARE(ours.size(), theirs.size());
    QVERIFY(ours == theirs);
    QCOMPARE(ours.contains(char(0xFF)), !blank);
#endif
}

QTEST_GUILESS_MAIN(TestJbig2Filter)
#include "tst_jbig2_filter.moc"
