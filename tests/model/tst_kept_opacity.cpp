// Opacity the page sets is kept, in the window and in the saved file:
// pictures with a soft mask of their own under a fill opacity (and inside a
// translucent group), a stencil under one, and translucent text, each read
// against pdftoppm of the fixture (tests/data/opacity, make.py). Pictures
// with their own mask showed the mask alone (a black box where a drop
// shadow should be), and were saved with it under an opaque state; text
// was saved opaque.
// Faint fills (opacity .01) each make their object, so that twenty of them
// over each other add up to the grey other readers show, in the window, the
// saved file, the XPS package and the image export; they were dropped.
#include "render_compare.h"

#include <QColor>
#include <QDir>
#include <QtTest>

namespace {

const QString kPictures = QStringLiteral(QUILL_TEST_DATA "/opacity/pictures.pdf");
const QString kText = QStringLiteral(QUILL_TEST_DATA "/opacity/text.pdf");
const QString kFaint = QStringLiteral(QUILL_TEST_DATA "/opacity/faint.pdf");

QString scratchFor(const QString& name)
{
    const QString dir = QStringLiteral(QUILL_TEST_TMP "/") + name;
    QDir().mkpath(dir);
    return dir;
}

// The fixture saved through the model, once per run.
QString savedCopy(const QString& fixture)
{
    const QString saved = QStringLiteral(QUILL_TEST_TMP "/saved-") + QFileInfo(fixture).fileName();
    if (QFile::exists(saved))
        return saved;
    const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), fixture, saved});
    return save.exitCode == 0 ? saved : QString();
}

// The darkest pixel of a rendering (least sum of its channels): inside the
// glyph of a page of one glyph, wherever the font puts it.
QRgb darkest(const QImage& page)
{
    QRgb best = qRgb(255, 255, 255);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) < qRed(best) + qGreen(best) + qBlue(best))
                best = c;
        }
    return best;
}

} // namespace

class TstKeptOpacity : public QObject {
    Q_OBJECT
private slots:
    void picturesUnderAnOpacity_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("gray, own mask 255, ca .2") << 1;
        QTest::newRow("gray, own mask 128, ca .2") << 2;
        QTest::newRow("red, own mask 255, ca .5") << 3;
        QTest::newRow("1-bit with mask in a group at ca .2") << 4;
        QTest::newRow("stencil, ca .2") << 5;
        QTest::newRow("gray, own mask 200, ca .2") << 6;
    }

    // The middle of the picture, in the window and in the saved file.
    void picturesUnderAnOpacity()
    {
        QFETCH(int, page);
        const QString scratch = scratchFor(QStringLiteral("pictures-%1").arg(page));
        const QImage theirs = renderWithPdftoppm(kPictures, page, 72, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kPictures, page, 72, scratch);
        const QString saved = savedCopy(kPictures);
        QVERIFY(!saved.isEmpty());
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QImage again = renderWithPdftoppm(saved, page, 72, scratch + QStringLiteral("/saved"));
        QVERIFY(!theirs.isNull() && !ours.isNull() && !again.isNull());
        const QPoint middle(60, 60);
        const QRgb expected = theirs.pixel(middle);
        QVERIFY2(nearRgb(ours.pixel(middle), expected),
                 qPrintable(QStringLiteral("window %1, pdftoppm %2").arg(rgbText(ours.pixel(middle)), rgbText(expected))));
        QVERIFY2(nearRgb(again.pixel(middle), expected),
                 qPrintable(QStringLiteral("saved %1, pdftoppm %2").arg(rgbText(again.pixel(middle)), rgbText(expected))));
    }

    void faintFillsAddUp_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("twenty fills at .01") << 1;
        QTest::newRow("each in a knockout group of its own") << 2;
        QTest::newRow("in one group, not knockout") << 3;
    }

    // The middle of the twenty fills, where pdftoppm shows grey about 200:
    // in the window, pdftoppm of the saved file, the XPS package read back
    // and the exported image; and mutool draws the package as it draws the
    // saved file.
    void faintFillsAddUp()
    {
        QFETCH(int, page);
        const QString scratch = scratchFor(QStringLiteral("faint-%1").arg(page));
        const QImage theirs = renderWithPdftoppm(kFaint, page, 72, scratch);
        QVERIFY(!theirs.isNull());
        const QPoint middle(100, 100);
        const QRgb expected = theirs.pixel(middle);
        QVERIFY2(qGray(expected) < 215, qPrintable(rgbText(expected)));

        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFaint, page, 72, scratch);
        const QString saved = savedCopy(kFaint);
        QVERIFY(!saved.isEmpty());
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QImage again = renderWithPdftoppm(saved, page, 72, scratch + QStringLiteral("/saved"));
        const QString xps = scratch + QStringLiteral("/faint.xps");
        QCOMPARE(run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kFaint, xps}).exitCode, 0);
        const QImage packaged = renderWithInspect(QStringLiteral(QUILL_INSPECT), xps, page, 72,
                                                  scratch + QStringLiteral("/saved"));
        // An outside reader draws the package as it draws the saved file
        // (mutool rounds otherwise than pdftoppm: each against itself).
        const auto mutool = [&](const QString& file, const QString& png) {
            const Run r = run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"),
                                                         QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-o"),
                                                         png, file, QString::number(page)});
            return r.exitCode == 0 ? QImage(png) : QImage();
        };
        const QImage xpsByMutool = mutool(xps, scratch + QStringLiteral("/mutool-xps.png"));
        const QImage savedByMutool = mutool(saved, scratch + QStringLiteral("/mutool-saved.png"));
        QVERIFY(!xpsByMutool.isNull() && !savedByMutool.isNull());
        QVERIFY2(qGray(savedByMutool.pixel(middle)) < 215, qPrintable(rgbText(savedByMutool.pixel(middle))));
        QVERIFY2(nearRgb(xpsByMutool.pixel(middle), savedByMutool.pixel(middle), 4),
                 qPrintable(QStringLiteral("mutool: xps %1, saved %2")
                                .arg(rgbText(xpsByMutool.pixel(middle)), rgbText(savedByMutool.pixel(middle)))));
        QCOMPARE(run(QStringLiteral(QUILL_INSPECT),
                     {QStringLiteral("export-image"), kFaint, scratch + QStringLiteral("/out"), QStringLiteral("--format"),
                      QStringLiteral("png"), QStringLiteral("--dpi"), QStringLiteral("72"), QStringLiteral("--pages"),
                      QStringLiteral("%1-%1").arg(page)})
                     .exitCode,
                 0);
        const QImage exported(scratch + QStringLiteral("/out_%1.png").arg(page - 1));
        const struct {
            const char* what;
            const QImage& image;
        } readings[] = {{"window", ours}, {"saved", again}, {"xps", packaged}, {"image export", exported}};
        for (const auto& r : readings) {
            QVERIFY2(!r.image.isNull(), r.what);
            const QRgb got = r.image.pixel(middle);
            QVERIFY2(nearRgb(got, expected, 4), qPrintable(QStringLiteral("%1 %2, pdftoppm %3")
                                                                .arg(QLatin1String(r.what), rgbText(got), rgbText(expected))));
        }
    }

    void translucentTextSaved_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("gray, ca .3") << 1;
        QTest::newRow("RGB, ca .4") << 2;
        QTest::newRow("CMYK, ca .3") << 3;
        QTest::newRow("stroked, ca and CA .3") << 4;
    }

    // The glyph's colour in the saved file, read by pdftoppm and by our
    // loader, against pdftoppm of the fixture.
    void translucentTextSaved()
    {
        QFETCH(int, page);
        const QString scratch = scratchFor(QStringLiteral("text-%1").arg(page));
        const QImage theirs = renderWithPdftoppm(kText, page, 72, scratch);
        const QString saved = savedCopy(kText);
        QVERIFY(!saved.isEmpty());
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QImage again = renderWithPdftoppm(saved, page, 72, scratch + QStringLiteral("/saved"));
        const QImage reopened = renderWithInspect(QStringLiteral(QUILL_INSPECT), saved, page, 72,
                                                  scratch + QStringLiteral("/saved"));
        QVERIFY(!theirs.isNull() && !again.isNull() && !reopened.isNull());
        const QRgb expected = darkest(theirs);
        QVERIFY2(nearRgb(darkest(again), expected),
                 qPrintable(QStringLiteral("saved %1, pdftoppm %2").arg(rgbText(darkest(again)), rgbText(expected))));
        QVERIFY2(nearRgb(darkest(reopened), expected),
                 qPrintable(QStringLiteral("reopened %1, pdftoppm %2").arg(rgbText(darkest(reopened)), rgbText(expected))));
    }
};

QTEST_GUILESS_MAIN(TstKeptOpacity)
#include "tst_kept_opacity.moc"
