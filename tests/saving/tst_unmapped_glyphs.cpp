// A glyph its font's ToUnicode map leaves out has no text of its own: it is
// read as nothing, as other readers read it, and a save gives it none
// (tests/data/text/unmapped-matra.pdf, made by make_unmapped_fixtures.py
// there: XeTeX-like Devanagari whose i-matra has no entry, once bare and
// once inside a span whose /ActualText gives the words whole). Fonts without
// any ToUnicode keep the reading other readers make of their codes
// (no-map-*.pdf of make_read_back_fixtures.py).
// - pdftotext and mutool read the same words from the save as from the
//   original;
// - the saved font still draws the glyph without text: pdftoppm draws the
//   saved page as the original;
// - the window's search finds what readers read: the bare line's words
//   without the matra, the span's words whole, never a glyph number.

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "process_run.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QtTest>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/text/");
const QString kMatra = QStringLiteral("unmapped-matra.pdf");
// "दुनिया हिन्दी" as the span gives it, and the bare line's words as
// readers read them, without the i-matra.
const QString kWords = QStringLiteral("\u0926\u0941\u0928\u093f\u092f\u093e \u0939\u093f\u0928\u094d\u0926\u0940");
const QString kFirstRead = QStringLiteral("\u0926\u0941\u0928\u092f\u093e");
const QString kSecondRead = QStringLiteral("\u0939\u0928\u094d\u0926\u0940");

QString scratch(const QString& name) { return scratchIn(QStringLiteral("unmapped_glyphs"), name); }

QString saved(OpenedDocument& doc, const QString& name)
{
    const QString file = scratch(name);
    QFile::remove(file);
    const PdfSaveResult r = savePdf(*doc.document.model(), file, file_settings_t(), -1, -1);
    if (!r.saved)
        qWarning("not saved: %s", qPrintable(r.error));
    return r.saved ? file : QString();
}

// A reader's text of a file, blanks made one.
QString readerText(const QString& reader, const QString& file)
{
    const QStringList args = reader == QLatin1String("pdftotext")
                                 ? QStringList{file, QStringLiteral("-")}
                                 : QStringList{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                               QStringLiteral("txt"), file};
    return QString::fromUtf8(run(reader, args).out).simplified();
}

QImage rendered(const QString& file, const QString& png)
{
    const QString root = scratch(png);
    QFile::remove(root + QStringLiteral(".png"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), file, root});
    return QImage(root + QStringLiteral(".png"));
}

} // namespace

class UnmappedGlyphsTest : public QObject {
    Q_OBJECT
private slots:
    void savedReadsAsOriginal_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reader");
        const QStringList readers{QStringLiteral("pdftotext"), QStringLiteral("mutool")};
        for (const QString& reader : readers) {
            QTest::addRow("i-matra left out of a ToUnicode, %s", qPrintable(reader)) << kMatra << reader;
            QTest::addRow("no ToUnicode, CIDs as characters, %s", qPrintable(reader))
                << QStringLiteral("no-map-cid.pdf") << reader;
            QTest::addRow("no ToUnicode, glyph indices, %s", qPrintable(reader))
                << QStringLiteral("no-map-gids.pdf") << reader;
        }
    }
    void savedReadsAsOriginal()
    {
        QFETCH(QString, file);
        QFETCH(QString, reader);
        OpenedDocument doc(kData + file);
        QCOMPARE(doc.result, 0);
        const QString out = saved(doc, file);
        QVERIFY(!out.isEmpty());
        const QString before = readerText(reader, kData + file);
        QVERIFY(!before.isEmpty());
        QCOMPARE(readerText(reader, out), before);
    }

    // The glyph without text keeps a code of the saved font and is drawn.
    void savedDrawsEveryGlyph()
    {
        OpenedDocument doc(kData + kMatra);
        QCOMPARE(doc.result, 0);
        const QString out = saved(doc, kMatra);
        QVERIFY(!out.isEmpty());
        const PixelDifference d =
            compareGray(rendered(kData + kMatra, QStringLiteral("original")), rendered(out, QStringLiteral("saved")));
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean < 0.5 && d.p99 < 40, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }

    void searchFindsWhatReadersRead_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("hits");
        QTest::newRow("the span's words") << kWords << 1;
        QTest::newRow("a bare word without its matra") << kFirstRead << 1;
        QTest::newRow("the other bare word") << kSecondRead << 1;
        // The glyph number U+025F the matra once stood in for.
        QTest::newRow("no glyph number") << QStringLiteral("\u025f") << 0;
    }
    void searchFindsWhatReadersRead()
    {
        QFETCH(QString, needle);
        QFETCH(int, hits);
        OpenedDocument doc(kData + kMatra);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        const QList<search_st_t> found = page->search(needle, true);
        QCOMPARE(found.size(), hits);
        for (const search_st_t& hit : found) {
            QVERIFY2(hit.text.contains(needle), qPrintable(hit.text));
            QVERIFY(page->gotoSearchResult(hit.shapeNo, needle, true, hit.position) >= 0);
        }
        QCOMPARE(page->findText(needle) >= 0, hits > 0);
    }
};

QTEST_MAIN(UnmappedGlyphsTest)
#include "tst_unmapped_glyphs.moc"
