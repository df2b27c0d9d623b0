// Pages other readers agree on, painted alike in the window and in the saved
// file (tests/data/painting, make.py): a picture, a fill and stroke, and a
// word under clips that do not meet, which show nowhere; tiling cells only
// where the fill is; stencils at the fill opacity; text filled and stroked
// each at its own opacity; a word and a sign under one translucent state.
// Each page from `quillmark-inspect render`, and the saved file from
// pdftoppm, against pdftoppm of the fixture.
#include "inspect_save.h"
#include "process_run.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/painting/painting.pdf");

// The fixture saved through the model, once per run.
QString savedCopy()
{
    static QString saved;
    if (saved.isEmpty()) {
        const QString path = scratchIn(QStringLiteral("painted"), QStringLiteral("saved.pdf"));
        if (savedThrough({QStringLiteral("save")}, kFixture, path))
            saved = path;
    }
    return saved;
}

} // namespace

class TstPaintedAsReaders : public QObject {
    Q_OBJECT
private slots:
    void matchesPoppler_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("picture under clips that do not meet") << 1;
        QTest::newRow("fill and stroke under clips that do not meet") << 2;
        QTest::newRow("word under clips that do not meet") << 3;
        QTest::newRow("tiling cells only where the fill is") << 4;
        QTest::newRow("red stencil at fill opacity .3") << 5;
        QTest::newRow("grey stencil at fill opacity .5") << 6;
        QTest::newRow("text filled at .3 and stroked at .6") << 7;
        QTest::newRow("text filled and stroked at .3") << 8;
        QTest::newRow("word and sign under one state at .5") << 9;
        QTest::newRow("Type 3 glyph that strokes, shown in red") << 10;
        QTest::newRow("text only stroked at .6 under a fill at .2") << 11;
    }

    // Pixels off by more than 40 in a channel: a few hundred at most (glyph
    // edges on another grid), in the window and in the saved file.
    void matchesPoppler()
    {
        QFETCH(int, page);
        const QString scratch = QFileInfo(scratchIn(QStringLiteral("painted/p%1").arg(page), QStringLiteral("x")))
                                    .absolutePath();
        const QImage theirs = renderWithPdftoppm(kFixture, page, 72, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFixture, page, 72, scratch);
        const QString saved = savedCopy();
        QVERIFY(!saved.isEmpty());
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QImage again = renderWithPdftoppm(saved, page, 72, scratch + QStringLiteral("/saved"));
        QVERIFY(!theirs.isNull() && !ours.isNull() && !again.isNull());
        constexpr int kFew = 300;
        const Off window = pixelsOffAround(ours, theirs, 40);
        QVERIFY2(window.pixels <= kFew, qPrintable(offText("window", window)));
        const Off file = pixelsOffAround(again, theirs, 40);
        QVERIFY2(file.pixels <= kFew, qPrintable(offText("saved", file)));
    }

    // Words under clips that let nothing through show nowhere, yet are
    // kept: found by text extraction in the saved file as in the source.
    void wordsUnderClipsThatDoNotMeetKept()
    {
        const QString saved = savedCopy();
        QVERIFY(!saved.isEmpty());
        const QStringList args{QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3")};
        const Run source = run(QStringLiteral("pdftotext"), args + QStringList{kFixture, QStringLiteral("-")});
        const Run again = run(QStringLiteral("pdftotext"), args + QStringList{saved, QStringLiteral("-")});
        QCOMPARE(source.exitCode, 0);
        QCOMPARE(again.exitCode, 0);
        QVERIFY(source.out.contains("Hidden"));
        QVERIFY2(again.out.contains("Hidden"), again.out.constData());
    }
};

QTEST_GUILESS_MAIN(TstPaintedAsReaders)
#include "tst_painted_as_readers.moc"
