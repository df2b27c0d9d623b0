// The loader's document font cache: a font object used on many pages is
// loaded once, a font that failed once is not tried again, and the cache
// keeps to its byte budget by releasing the least recently used fonts
// between pages, never a font of the page being run and never one a text
// run still holds.
#include "DocPage.h"
#include "Document.h"
#include "DocumentFontCache.h"
#include "OnePagePdf.h"
#include "QPDFParser.h"
#include "font_record.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// A document of `pages` pages, each showing text in font 5 (/F1, with a
// ToUnicode map) and then in /F2, object 6, which is no font at all.
QString writeSharedFontPdf(const QString& name, int pages)
{
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "1 begincodespacerange <00> <FF> endcodespacerange\n"
                            "1 beginbfrange <41> <43> <0058> endbfrange\n"
                            "endcmap CMapName currentdict /CMap defineresource pop end end";
    const QByteArray content = "BT /F1 12 Tf 10 100 Td (ABC) Tj ET BT /F2 12 Tf 10 50 Td (ABC) Tj ET";
    QByteArray kids;
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(9 + p) + " 0 R ";
    QList<QByteArray> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
        pdfStreamObject("", content),
        "<< /Font << /F1 5 0 R /F2 6 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>",
        "42",
        pdfStreamObject("", cmap),
        "null",
    };
    for (int p = 0; p < pages; ++p)
        objs << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources 4 0 R /Contents 3 0 R >>";
    return writePdfObjects(name, objs);
}

QStringList pageTexts(const DocPage* page)
{
    QStringList texts;
    for (const PdfShape& s : page->model().shapes)
        if (s.type == PdfShape::Text)
            texts << s.text;
    return texts;
}

} // namespace

class TstFontCache : public QObject {
    Q_OBJECT

private slots:
    void oneFontOnManyPagesLoadsOnce()
    {
        const int pages = 100;
        const QString file = writeSharedFontPdf("shared-font.pdf", pages);
        Document doc(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        // The substitute fonts beside quillmark-inspect, as the program has them.
        loader.programDir = QFileInfo(QStringLiteral(QUILL_INSPECT)).absolutePath() + QLatin1Char('/');
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        QCOMPARE(doc.pageCount(), pages);
        const DocumentFontCache& cache = loader.fontCache();
        QCOMPARE(cache.loads(), 1L);
        QCOMPARE(cache.hits(), long(pages - 1));
        QCOMPARE(cache.failedLoads(), 1L);
        // Every page shows the text through the one record's ToUnicode map.
        for (int i = 0; i < pages; ++i)
            QCOMPARE(pageTexts(doc.page(i)), QStringList{"XYZ"});
    }

    // Budget of 3 records' worth: at each page's end the least recently
    // used go first, while a page's own fonts stay until its end.
    void leastRecentlyUsedReleasedBetweenPages()
    {
        font_record* probe = font_record_create();
        const std::int64_t one = font_record_bytes(probe);
        font_record_release(probe);
        DocumentFontCache cache(3 * one);
        // Page 1 uses fonts 1..5: all stay while the page runs.
        for (int n = 1; n <= 5; ++n)
            cache.add(n, font_record_create(), false, QByteArray());
        QCOMPARE(cache.size(), 5);
        QVERIFY(cache.find(1, "F1"));
        cache.endPage();
        // Font 1 was used last: it stays with two of the others.
        QCOMPARE(cache.size(), 3);
        QVERIFY(cache.find(1, "F1"));
        QCOMPARE(cache.evictions(), 2L);
        // Page 2 uses font 1 and loads 6; font 1 was used most recently.
        cache.add(6, font_record_create(), false, QByteArray());
        cache.endPage();
        QCOMPARE(cache.size(), 3);
        QVERIFY(cache.find(1, "F1"));
        QVERIFY(cache.find(6, "F1"));
    }

    // A record released by the cache lives on while someone holds it, as a
    // pending clip-text run holds its font.
    void releasedRecordKeptByHolder()
    {
        DocumentFontCache cache(0);
        font_record* f = font_record_create();
        cache.add(7, f, false, QByteArray());
        font_record_retain(f);
        cache.endPage();
        QCOMPARE(cache.size(), 0);
        QCOMPARE(f->refs, 1);
        font_record_release(f);
    }

    // A font named by the page (its file gives no name) is found only
    // under that name: another name loads a record of its own for the page.
    void pageNamedFontFoundUnderItsName()
    {
        DocumentFontCache cache;
        font_record* f = font_record_create();
        cache.add(8, f, true, "F1");
        QCOMPARE(cache.find(8, "F1"), f);
        QCOMPARE(cache.find(8, "F2"), nullptr);
        cache.add(8, font_record_create(), true, "F2");
        QCOMPARE(cache.size(), 1);
        cache.endPage();
        QCOMPARE(cache.find(8, "F1"), f);
        // Direct fonts (no number) are never found again.
        cache.add(-1, font_record_create(), false, QByteArray());
        QCOMPARE(cache.find(-1, QByteArray()), nullptr);
        cache.endPage();
        QCOMPARE(cache.loads(), 3L);
    }
};

QTEST_MAIN(TstFontCache)
#include "tst_font_cache.moc"
