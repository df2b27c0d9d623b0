// The window's search on pages the loader filled from the text fixtures
// whose words are placed apart rather than spaced (TeX output, a Type 3
// font) and from bitmap fonts whose text comes from a ToUnicode map or from
// numeric glyph names: a phrase of two or three words is found on its page
// and marked.
#include "DocPage.h"
#include "Document.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "hang_bound.h"

#include <QtTest>

class TstTextSearchLoad : public QObject {
    Q_OBJECT
private slots:
    void phraseIsFound_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("TJ kerning between words") << "text/texstyle.pdf" << "collection of little";
        QTest::newRow("across a ligature") << "text/texstyle.pdf" << "a file and";
        QTest::newRow("runs moved by Td") << "text/texstyle.pdf" << "TeX places words";
        QTest::newRow("Type 3, kerning") << "text/type3text.pdf" << "spacing by kerning";
        QTest::newRow("Type 3, space glyphs") << "text/type3text.pdf" << "glyphs draw";
        QTest::newRow("bitmap font, ToUnicode") << "type3/numeric-names.pdf" << "glyphs keep their";
        QTest::newRow("bitmap font, numeric names") << "type3/numeric-names.pdf" << "finds every";
    }
    void phraseIsFound()
    {
        QFETCH(QString, file);
        QFETCH(QString, phrase);
        QWidget view;
        view.resize(800, 600);
        Document doc(&view, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);   // the substitute fonts
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(QStringLiteral(QUILL_TEST_DATA "/") + file, QString()), 0);
        doc.layoutPages(false);
        bool exited = false;
        connect(&loader, &QPDFParser::Exit, this, [&] { exited = true; });
        PdfThread thread;
        thread.startLoading(&loader);
        QTRY_VERIFY_WITH_TIMEOUT(exited, kHangMs);
        QVERIFY(thread.wait(kHangMs));
        QCoreApplication::processEvents();

        DocPage* page = doc.page(0);
        QVERIFY(page && page->model().loaded);
        // Find (marks the hit on the page), then the search panel's list.
        const int found = page->findText(phrase);
        QVERIFY2(found >= 0, qPrintable(QString::number(found)));
        QCOMPARE(page->selectedTextRects().size(), 1);
        const QList<search_st_t> hits = page->search(phrase, false);
        QCOMPARE(hits.size(), 1);
        QVERIFY2(hits[0].text.contains(phrase, Qt::CaseInsensitive), qPrintable(hits[0].text));
    }
};

QTEST_MAIN(TstTextSearchLoad)
#include "tst_text_search_load.moc"
