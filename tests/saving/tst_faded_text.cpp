// Text shown under a soft mask (tests/data/fadings/faded-text.pdf, made by
// make_faded_text.py there): blue words under a luminosity fading, upright,
// mirrored into a reflection and turned, under an alpha mask, and under a
// fading over a group that fades them again.
//  - The window (`quillmark-inspect render`) and pdftoppm of the saved page
//    show them as pdftoppm shows the fixture, within a few hundred pixels
//    of glyph edges: faded, never at full strength; so does the page
//    turned by the page operation.
//  - The save keeps them text (pdftotext reads the word) under the mask the
//    file gave, its group copied (a fading's shading is in the saved file);
//    under masks within masks, under one made of their coverage.
//  - Saved as XPS, the run is glyphs under an opacity mask that hides what
//    the fading hides.
//  - In the window they are text: found by search; typed into, the run keeps
//    its mask, and the letters typed where the fading hides show nowhere.

#include "../document/PageEditing.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "PagePaint.h"
#include "QPDFTextWidget.h"
#include "process_run.h"
#include "render_compare.h"
#include "scratch_file.h"
#include "ZipReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/fadings/faded-text.pdf");

// Pixels of `area` in a strong blue: red and green well below blue.
int strongBlue(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qBlue(p) > 200 && qRed(p) < 120 && qGreen(p) < 120 ? 1 : 0;
        }
    return n;
}

QString pageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
            .out);
}

// The letters pdftotext reads on a page, sorted: turned words come out in
// pieces, in an order of their own.
QString letters(const QString& pdf, int page)
{
    QString text = pageText(pdf, page);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    std::sort(text.begin(), text.end());
    return text;
}

} // namespace

class TestFadedText : public QObject {
    Q_OBJECT
private slots:
    void shownAndSavedFaded_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("asRead");   // the saved mask is the file's own
        QTest::newRow("upright under a fading") << 1 << true;
        QTest::newRow("mirrored into a reflection") << 2 << true;
        QTest::newRow("turned by 30 degrees") << 3 << true;
        QTest::newRow("under an alpha mask") << 4 << true;
        QTest::newRow("under a fading within a fading") << 5 << false;
        QTest::newRow("on a page the file turns") << 6 << true;
    }

    void shownAndSavedFaded()
    {
        QFETCH(int, page);
        QFETCH(bool, asRead);
        const QString saved = scratchIn(QStringLiteral("faded-text"), QStringLiteral("p%1.pdf").arg(page));
        const QString scratch = QFileInfo(saved).absolutePath() + QStringLiteral("/p%1").arg(page);
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        QFile::remove(saved);
        const QString range = QStringLiteral("%1-%1").arg(page);
        const Run save = run(QStringLiteral(QUILL_INSPECT),
                             {QStringLiteral("save"), kFixture, saved, QStringLiteral("--pages"), range});
        QVERIFY2(save.exitCode == 0, save.err.constData());
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

        const QImage theirs = renderWithPdftoppm(kFixture, page, 72, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFixture, page, 72, scratch);
        const QImage again = renderWithPdftoppm(saved, 1, 72, scratch + QStringLiteral("/saved"));
        QVERIFY(!theirs.isNull() && !ours.isNull() && !again.isNull());
        // The fixture shows some of the words and fades some away.
        QVERIFY(darkPixels(theirs, theirs.rect()) > 100);
        constexpr int kFew = 300;
        const Off window = pixelsOffAround(ours, theirs, 40);
        QVERIFY2(window.pixels <= kFew, qPrintable(offText("window", window)));
        const Off file = pixelsOffAround(again, theirs, 40);
        QVERIFY2(file.pixels <= kFew, qPrintable(offText("saved", file)));

        QCOMPARE(letters(kFixture, page), QStringLiteral("Fadgin"));
        QCOMPARE(letters(saved, 1), letters(kFixture, page));
        // The fixture's fadings are its only shadings: the saved file holds
        // one only where it copied the file's mask.
        QFile savedFile(saved);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = savedFile.readAll();
        if (page != 4)
            QCOMPARE(bytes.contains("/ShadingType"), asRead);
    }

    // Page 1 turned by the page operation shows as page 6 (page 1 with
    // /Rotate 90) does: the mask turns with the run.
    void turnedWithThePage()
    {
        const QString saved = scratchIn(QStringLiteral("faded-text"), QStringLiteral("turned.pdf"));
        const QString scratch = QFileInfo(saved).absolutePath() + QStringLiteral("/turned");
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        QFile::remove(saved);
        const Run edit = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("pages-edit"), kFixture, saved,
                                                             QStringLiteral("--rotate"), QStringLiteral("1:90")});
        QVERIFY2(edit.exitCode == 0, edit.err.constData());
        const QImage theirs = renderWithPdftoppm(kFixture, 6, 72, scratch);
        const QImage again = renderWithPdftoppm(saved, 1, 72, scratch + QStringLiteral("/saved"));
        QVERIFY(!theirs.isNull() && !again.isNull());
        const Off file = pixelsOffAround(again, theirs, 40);
        QVERIFY2(file.pixels <= 300, qPrintable(offText("saved", file)));
    }

    // Saved as XPS, the run stays glyphs inside a canvas whose opacity mask
    // shows it where the fading does and hides it past the fading's end.
    void xpsPackageMasksTheRun()
    {
        const QString saved = scratchIn(QStringLiteral("faded-text"), QStringLiteral("p1.xps"));
        QFile::remove(saved);
        const Run save = run(QStringLiteral(QUILL_INSPECT),
                             {QStringLiteral("save"), kFixture, saved, QStringLiteral("--pages"), QStringLiteral("1-1")});
        QVERIFY2(save.exitCode == 0, save.err.constData());
        ZipReader zip(saved);
        const QString markup = QString::fromUtf8(zip.fileData(QStringLiteral("Documents/1/Pages/1.fpage")));
        const QRegularExpression masked(QStringLiteral(
            "<Canvas>\\s*<Canvas\\.OpacityMask>\\s*<ImageBrush ImageSource=\"/([^\"]+)\"[^>]*Transform=\"([^\"]+)\"/>"
            "\\s*</Canvas\\.OpacityMask>\\s*<Glyphs [^>]*UnicodeString=\"Fading\""));
        const QRegularExpressionMatch m = masked.match(markup);
        QVERIFY2(m.hasMatch(), qPrintable(markup));
        const QImage mask = QImage::fromData(zip.fileData(m.captured(1)));
        QVERIFY(!mask.isNull());
        const QStringList t = m.captured(2).split(QLatin1Char(','));
        QCOMPARE(t.size(), 6);
        bool invertible = false;
        const QTransform toPixels = QTransform(t[0].toDouble(), t[1].toDouble(), t[2].toDouble(), t[3].toDouble(),
                                               t[4].toDouble(), t[5].toDouble())
                                        .inverted(&invertible);
        QVERIFY(invertible);
        // The page's y runs down: the words' middle lies 104 units from the top.
        const auto alphaAt = [&](double x) {
            const QPoint p = toPixels.map(QPointF(x, 104)).toPoint();
            return mask.rect().contains(p) ? qAlpha(mask.pixel(p)) : 0;
        };
        QVERIFY2(alphaAt(90) > 200, qPrintable(QString::number(alphaAt(90))));
        QVERIFY2(alphaAt(160) > 100 && alphaAt(160) < 160, qPrintable(QString::number(alphaAt(160))));
        QCOMPARE(alphaAt(245), 0);
    }

    // Found by search, and typed into: the run keeps its mask, in the
    // window and in the saved file, where the letters typed past the
    // fading's black end show nowhere.
    void editedRunKeepsItsMask()
    {
        OpenedDocument doc(kFixture);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        QVERIFY(page->findText(QStringLiteral("Fading")) >= 0);
        const int index = findText(page, QStringLiteral("Fading"));
        QVERIFY(index >= 0);
        QVERIFY(page->model().shapes[index].softMask);

        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        QPDFPlainTextEdit* e = page->textEditor()->textEdit();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(e, &end);
        for (const QChar c : QStringLiteral("in")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(e, &press);
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &escape);
        QVERIFY(!page->textEditor());
        const PdfShape& edited = page->model().shapes[index];
        QCOMPARE(edited.text, QStringLiteral("Fadingin"));
        QVERIFY(edited.softMask);
        // The window: the typed letters lie past the fading's black end.
        const QImage window = renderPageAtZoom(page->model(), 1.0, PagePaintSettings());
        QVERIFY(!window.isNull());
        QVERIFY(strongBlue(window, QRect(80, 60, 60, 80)) > 100);
        QCOMPARE(strongBlue(window, QRect(240, 0, 60, 200)), 0);

        const QString saved = scratchIn(QStringLiteral("faded-text"), QStringLiteral("edited.pdf"));
        const PdfSaveResult r = savePdf(*doc.document.model(), saved, file_settings_t(), 0, 1);
        QVERIFY2(r.saved, qPrintable(r.error));
        QVERIFY(pageText(saved, 1).contains(QLatin1String("Fadingin")));
        const QString scratch = QFileInfo(saved).absolutePath() + QStringLiteral("/edited");
        QVERIFY(QDir().mkpath(scratch));
        const QImage shown = renderWithPdftoppm(saved, 1, 72, scratch);
        QVERIFY(!shown.isNull());
        // Strong blue at the left, where the fading shows the words; none
        // past its black end at x 240, where the typed letters went.
        QVERIFY(strongBlue(shown, QRect(80, 60, 60, 80)) > 100);
        QCOMPARE(strongBlue(shown, QRect(240, 0, 60, 200)), 0);
    }
};

QTEST_MAIN(TestFadedText)
#include "tst_faded_text.moc"
