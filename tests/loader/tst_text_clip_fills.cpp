// Paths and pictures drawn after text that clips (render modes 4-7) are clipped to the
// glyphs, in the window and in the saved file, until the Q that ends the
// clip; the clipping words stay in the text (tests/data/text/
// textclipfills.pdf, made by make_text_clip_fills.py there). Red pixels of
// the page are compared with pdftoppm's rendering of the original.
#include "process_run.h"
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString fixture()
{
    return QStringLiteral(QUILL_TEST_DATA "/text/textclipfills.pdf");
}

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
}

// Red pixels in each rendering, and the pixels red in one but not the other.
struct RedCount {
    int a = 0, b = 0, differing = 0;
};

RedCount compareRed(const QImage& a, const QImage& b)
{
    RedCount n;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool ra = isRed(a.pixel(x, y)), rb = isRed(b.pixel(x, y));
            n.a += ra;
            n.b += rb;
            n.differing += ra != rb;
        }
    }
    return n;
}

} // namespace

class TstTextClipFills : public QObject {
    Q_OBJECT
private slots:
    void clippedLikePoppler_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("whole");   // the rectangle is not clipped at all
        QTest::newRow("fill after clip-only text") << 1 << false;
        QTest::newRow("fill after filled clipping text") << 2 << false;
        QTest::newRow("stroke after clip-only text") << 3 << false;
        QTest::newRow("fill after the Q that ends the clip") << 4 << true;
        QTest::newRow("second image under the clip") << 5 << false;
    }
    void clippedLikePoppler()
    {
        QFETCH(int, page);
        QFETCH(bool, whole);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString saved = scratch.filePath(QStringLiteral("saved.pdf"));
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), fixture(), saved});
        QVERIFY2(save.exitCode == 0, save.err.constData());

        const QImage theirs = renderWithPdftoppm(fixture(), page, 72, scratch.path());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), fixture(), page, 72, scratch.path());
        QTemporaryDir savedScratch;
        const QImage reread = renderWithPdftoppm(saved, page, 72, savedScratch.path());
        QVERIFY(!theirs.isNull() && !ours.isNull() && !reread.isNull());

        const int rectangle = 300 * 80;
        for (const auto& [name, image] : {std::pair{"window", ours}, std::pair{"saved file", reread}}) {
            const RedCount n = compareRed(image, theirs);
            const QString why = QStringLiteral("%1: %2 red pixels, poppler %3, %4 differ")
                                    .arg(QLatin1String(name))
                                    .arg(n.a)
                                    .arg(n.b)
                                    .arg(n.differing);
            if (whole)
                QVERIFY2(n.a > rectangle * 9 / 10, qPrintable(why));
            else
                QVERIFY2(n.a > 500 && n.a < rectangle / 2, qPrintable(why));   // letters, not the rectangle
            // Glyph shapes and edges may differ by a little, never by a letter.
            QVERIFY2(n.differing < n.b / 6, qPrintable(why));
        }

        // The clipping word is still text, in the original and the saved file.
        const Run text = run(QStringLiteral("pdftotext"),
                             {"-f", QString::number(page), "-l", QString::number(page), saved, "-"});
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(QString::fromUtf8(text.out).simplified(), QStringLiteral("PATH"));
    }
};

QTEST_GUILESS_MAIN(TstTextClipFills)
#include "tst_text_clip_fills.moc"
