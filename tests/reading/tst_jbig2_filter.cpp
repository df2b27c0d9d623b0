// The JBIG2Decode filter in the reader's chain: images of a PDF (segments
// without the file header, with and without /JBIG2Globals) decode through
// quillmark-inspect to the same bitmaps pdfimages gives. Our stream data is
// one byte per pixel (0xFF black); pdfimages writes PBM (1 bits black).

#include "hang_bound.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "pbm_bytes.h"

namespace {

const char* kPdf = QUILL_TEST_DATA "/jbig2/jbig2-embedded.pdf";

QByteArray runOut(const QString& program, const QStringList& args, int* status)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kHangMs)) {
        *status = -1;
        return {};
    }
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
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
