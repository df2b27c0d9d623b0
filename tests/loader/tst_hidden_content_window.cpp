// The window honours the document's optional content: on pages the loader
// filled from tests/data/layers (red: hidden, black: shown), a hidden word is
// not found by search, and a click where a hidden object lies picks nothing
// hidden, neither as loaded nor after the page is turned. Visibility
// expressions past the reading bounds end the load all the same.
#include "DocPage.h"
#include "Document.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "hang_bound.h"

#include <QtTest>

class TstHiddenContentWindow : public QObject {
    Q_OBJECT
private slots:
    void hiddenNotFoundNorPicked_data();
    void hiddenNotFoundNorPicked();
};

void TstHiddenContentWindow::hiddenNotFoundNorPicked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("marks inside text objects") << "in-text.pdf" << "PLAIN";
    QTest::newRow("visibility expressions") << "expression.pdf" << "AFTER";
    QTest::newRow("membership given in place") << "in-place.pdf" << "SHOWN";
    QTest::newRow("marks inside a form") << "in-form.pdf" << "FORM";
    QTest::newRow("marks inside a pattern cell") << "in-pattern.pdf" << "SHOWN";
    QTest::newRow("marks inside glyph procedures") << "in-glyph.pdf" << "SHOWN";
    // Expressions past the bounds: their groups decide, and the load ends.
    QTest::newRow("hostile expressions") << "hostile-expressions.pdf" << "SHOWN";
}

void TstHiddenContentWindow::hiddenNotFoundNorPicked()
{
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QWidget view;
    view.resize(800, 600);
    Document doc(&view, 800, 600, QString());
    QPDFParser loader(nullptr, 0);
    loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
    loader.setDocument(doc.model());
    QCOMPARE(loader.open(QStringLiteral(QUILL_TEST_DATA "/layers/") + file, QString()), 0);
    doc.layoutPages(false);
    bool exited = false;
    connect(&loader, &QPDFParser::Exit, this, [&] { exited = true; });
    PdfThread thread;
    thread.startLoading(&loader);
    QTRY_VERIFY_WITH_TIMEOUT(exited, kHangMs);
    QVERIFY(thread.wait(kHangMs));
    QCoreApplication::processEvents();

    for (const bool turned : {false, true}) {
        if (turned)
            doc.rotatePages(1, 1, 0);
        DocPage* page = doc.page(0);
        QVERIFY(page && page->model().loaded);
        const QByteArray when = turned ? "after a turn" : "as loaded";
        QVERIFY2(page->search(QStringLiteral("HIDDEN"), false).isEmpty(), when);
        QCOMPARE(page->findText(QStringLiteral("hidden")), -1);
        QVERIFY2(page->search(shown, false).size() == 1, when);

        // Every hidden object: a click at its middle picks none of them.
        const QList<PdfShape>& shapes = page->model().shapes;
        int hidden = 0;
        for (const PdfShape& s : shapes) {
            if (!s.hidden())
                continue;
            ++hidden;
            const int picked = page->shapeAt(s.rect.center().toPoint());
            QVERIFY2(picked < 0 || !shapes[picked].hidden(), when);
        }
        QVERIFY2(hidden >= 2, qPrintable(QString::number(hidden)));   // the word and the square at least
    }
}

QTEST_MAIN(TstHiddenContentWindow)
#include "tst_hidden_content_window.moc"
