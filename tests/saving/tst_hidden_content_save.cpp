// Optional content and marked spans through our render and the save, for the
// fixtures of tests/data/layers (red: hidden, black: shown): our render shows
// no red; the saved file (as it is, and with its page turned) is hidden and
// read alike by poppler: pdftoppm shows no red, and pdftotext gives the
// words it gives for the original (a hidden word stays unread, a span's
// replacement text is read once, in place of its glyphs); and our render of
// the saved file shows no red either.

#include "process_run.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kInspect = QStringLiteral(QUILL_INSPECT);

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/layers/") + name;
}

int redPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            red += qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
        }
    return red;
}

int darkPixelCount(const QImage& image)
{
    return darkPixels(image, image.rect());
}

// pdftotext's words of page 1, in reading order.
QStringList words(const QString& pdf)
{
    const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                    QStringLiteral("1"), pdf, QStringLiteral("-")});
    return QString::fromUtf8(r.out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

class TstHiddenContentSave : public QObject {
    Q_OBJECT
private slots:
    void hiddenAndSpansKept_data();
    void hiddenAndSpansKept();
};

void TstHiddenContentSave::hiddenAndSpansKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("turned");
    // The words the page reads as (sorted; none given: those of the original).
    QTest::addColumn<QStringList>("expected");
    const struct {
        const char* row;
        const char* file;
        QStringList words;
    } cases[] = {
        {"marks inside text objects", "in-text.pdf", {"AFTER", "PLAIN", "SHOWN"}},
        {"visibility expressions", "expression.pdf", {"AFTER", "SHOWN"}},
        {"membership given in place", "in-place.pdf", {"SHOWN"}},
        {"marks inside a form", "in-form.pdf", {"FORM", "SHOWN"}},
        {"marks inside a pattern cell", "in-pattern.pdf", {"SHOWN"}},
        {"marks inside glyph procedures", "in-glyph.pdf", {}},
        {"marks inside content drawn to pixels", "in-mask.pdf", {"SHOWN"}},
        {"replacement texts", "spans.pdf", {}},
    };
    for (const auto& c : cases) {
        QTest::newRow(c.row) << QString::fromLatin1(c.file) << false << c.words;
        QTest::newRow((QByteArray(c.row) + ", page turned").constData()) << QString::fromLatin1(c.file) << true
                                                                         << c.words;
    }
}

void TstHiddenContentSave::hiddenAndSpansKept()
{
    QFETCH(QString, file);
    QFETCH(bool, turned);
    QFETCH(QStringList, expected);
    const QString source = fixture(file);
    const QString tag = QFileInfo(file).baseName() + (turned ? QStringLiteral("-turned") : QString());
    const QString scratch = QFileInfo(scratchIn(QStringLiteral("hidden-content-") + tag, QStringLiteral("x"))).path();
    const QString saved = scratch + QStringLiteral("/saved.pdf");
    QFile::remove(saved);

    // Ours, as read.
    const QImage ours = renderWithInspect(kInspect, source, 1, 72, scratch);
    QVERIFY(!ours.isNull());
    QCOMPARE(redPixels(ours), 0);
    QVERIFY(darkPixelCount(ours) > 0);

    const Run save = turned ? run(kInspect, {QStringLiteral("pages-edit"), source, saved, QStringLiteral("--rotate"),
                                             QStringLiteral("1:90")})
                            : run(kInspect, {QStringLiteral("save"), source, saved});
    QVERIFY2(save.exitCode == 0, save.err.constData());
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

    // Poppler hides and reads the save as it does the original.
    const QImage theirs = renderWithPdftoppm(saved, 1, 72, scratch);
    QVERIFY(!theirs.isNull());
    QCOMPARE(redPixels(theirs), 0);
    QVERIFY(darkPixelCount(theirs) > 0);
    QStringList original = words(source), written = words(saved);
    original.sort();
    written.sort();
    QCOMPARE(written, original);
    if (!expected.isEmpty())
        QCOMPARE(written, expected);

    // And so do we, opening the save.
    const QImage again = renderWithInspect(kInspect, saved, 1, 72, scratch);
    QVERIFY(!again.isNull());
    QCOMPARE(redPixels(again), 0);
}

QTEST_GUILESS_MAIN(TstHiddenContentSave)
#include "tst_hidden_content_save.moc"
