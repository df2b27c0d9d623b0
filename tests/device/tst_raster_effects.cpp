// The shading and transparency fixtures of tests/data/effects painted by
// quillmark-inspect at 72 dpi against pdftoppm, and the objects each page
// keeps: every shading drawn at page level is an Image object.
#include "process_run.h"
#include "render_compare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Objects of each kind on each page (from 1), as quillmark-inspect reports.
QMap<int, QMap<QString, int>> inspectKinds(const QString& file)
{
    QMap<int, QMap<QString, int>> pages;
    const Run r = run(QStringLiteral(QUILL_INSPECT), {"objects", file}, 300000);
    const int brace = r.out.indexOf('{');
    if (r.exitCode != 0 || brace < 0)
        return pages;
    const QJsonObject root = QJsonDocument::fromJson(r.out.mid(brace)).object();
    for (const QJsonValue& p : root["pages"].toArray()) {
        QMap<QString, int>& kinds = pages[p["index"].toInt()];
        for (const QJsonValue& o : p["objects"].toArray())
            ++kinds[o["kind"].toString()];
    }
    return pages;
}

QString fixture(const char* name)
{
    return QStringLiteral(QUILL_TEST_DATA "/effects/") + QLatin1String(name);
}

} // namespace

class TstRasterEffects : public QObject {
    Q_OBJECT
private slots:
    void matchesPdftoppm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("clipImageTexts");
        // shadings.pdf (ghostscript): three axial bands (no Extend, Extend,
        // a stitching function), then two radials and a function-based one.
        QTest::newRow("axial, extended, stitched") << fixture("shadings.pdf") << 1 << 3 << 0;
        QTest::newRow("radial both ways, function-based") << fixture("shadings.pdf") << 2 << 3 << 0;
        QTest::newRow("Separation, calculator tint") << fixture("raster-effects.pdf") << 1 << 0 << 0;
        QTest::newRow("group form at half alpha") << fixture("raster-effects.pdf") << 2 << 1 << 0;
        QTest::newRow("luminosity soft mask") << fixture("raster-effects.pdf") << 3 << 1 << 0;
        QTest::newRow("Multiply") << fixture("raster-effects.pdf") << 4 << 0 << 0;
        QTest::newRow("Rotate 270 with a shading") << fixture("raster-effects.pdf") << 5 << 1 << 0;
        QTest::newRow("text clip over an image") << fixture("raster-effects.pdf") << 6 << 0 << 1;
        QTest::newRow("soft mask set with a fill alpha") << fixture("raster-effects.pdf") << 7 << 1 << 0;
        // shading-boxes.pdf: a shading's /BBox clips it, its /Background
        // fills the rest of a filled area but is not painted by sh; a
        // shading on a /Rotate 90 page.
        QTest::newRow("shading paint with background and box") << fixture("shading-boxes.pdf") << 1 << 1 << 0;
        QTest::newRow("sh with background and box") << fixture("shading-boxes.pdf") << 2 << 1 << 0;
        QTest::newRow("Rotate 90 with a shading") << fixture("shading-boxes.pdf") << 3 << 1 << 0;
        // enlarged-images.pdf: a picture without /Interpolate keeps its
        // pixels as blocks when shown eight times its size, and a picture
        // shown twice its size is smoothed either way. (Page 2, the same
        // picture with /Interpolate, is smoothed too, but poppler samples
        // its enlargement half a source pixel off, so it is not compared.)
        QTest::newRow("enlarged, no Interpolate") << fixture("enlarged-images.pdf") << 1 << 1 << 0;
        QTest::newRow("twice the size, no Interpolate") << fixture("enlarged-images.pdf") << 3 << 1 << 0;
    }

    void matchesPdftoppm()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(int, images);
        QFETCH(int, clipImageTexts);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, page, 72, scratch.path());
        const QImage theirs = renderWithPdftoppm(file, page, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        qInfo("%s page %d: mean %.2f, p99 %d", qPrintable(file.section(QLatin1Char('/'), -1)), page, d.mean, d.p99);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 4.0 && d.p99 <= 48, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
        const QMap<QString, int> kinds = inspectKinds(file).value(page);
        QCOMPARE(kinds.value("Image"), images);
        QCOMPARE(kinds.value("ClipImageText"), clipImageTexts);
    }
};

QTEST_MAIN(TstRasterEffects)
#include "tst_raster_effects.moc"
