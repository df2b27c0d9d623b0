// Printing: the page range a print job covers, the print road written to
// PDF by quillmark-inspect (sheets compared with the editor's own render of
// each page, a highlight printed, a range past the last page cut), and
// File > Print in the window, whose dialog offers only the document's pages.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "PrintRange.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "render_compare.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include <memory>

namespace {

const QString kPages = QStringLiteral(QUILL_TEST_DATA "/print/pages.pdf");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

int pdfPageCount(const QString& pdf)
{
    const Run r = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

private slots:
    void initTestCase() { useScratchSettings(scratch(QStringLiteral("settings"))); }

    void clampedRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");    // first > last: nothing to print
        QTest::newRow("all pages") << 0 << 0 << 5 << 1 << 5;
        QTest::newRow("inside") << 2 << 3 << 5 << 2 << 3;
        QTest::newRow("to past the end") << 2 << 99 << 3 << 2 << 3;
        QTest::newRow("from past the end") << 4 << 9 << 3 << 4 << 3;
        QTest::newRow("from below one") << -5 << 2 << 3 << 1 << 2;
        QTest::newRow("no pages") << 0 << 0 << 0 << 1 << 0;
    }
    void clampedRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(int, last);
        const PrintRange r = clampPrintRange(from, to, count);
        QCOMPARE(r.isEmpty(), first > last);
        if (!r.isEmpty()) {
            QCOMPARE(r.first, first);
            QCOMPARE(r.last, last);
        }
    }

    // Pages 2 to 3 (and 2 to 99, cut at 3) print as two sheets, each the
    // editor's own render of its page.
    void printedSheetsMatchTheScreen_data()
    {
        QTest::addColumn<QString>("range");
        QTest::newRow("2-3") << QStringLiteral("2-3");
        QTest::newRow("2-99 cut at the last page") << QStringLiteral("2-99");
    }
    void printedSheetsMatchTheScreen()
    {
        QFETCH(QString, range);
        const QString out = scratch(QStringLiteral("printed.pdf"));
        QFile::remove(out);
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("print"), kPages, out,
                                                          QStringLiteral("--pages"), range}, 300000);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pdfPageCount(out), 2);

        const int dpi = 100;
        for (int sheet = 1; sheet <= 2; ++sheet) {
            const int page = sheet + 1;
            const QImage printed = renderWithPdftoppm(out, sheet, dpi, QStringLiteral(QUILL_TEST_TMP));
            QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kPages, page, dpi, QStringLiteral(QUILL_TEST_TMP));
            QVERIFY(!printed.isNull() && !ours.isNull());
            ours = ours.scaled(printed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const PixelDifference d = compareGray(printed, ours);
            QVERIFY2(d.compared, qPrintable(d.why));
            qInfo("sheet %d (page %d): mean gray difference %.2f", sheet, page, d.mean);
            QVERIFY2(d.mean <= 6.0, qPrintable(QStringLiteral("sheet %1: mean %2").arg(sheet).arg(d.mean)));

            if (page == 2) {
                // The highlight over the grey bar (60..240 x 300..330 points
                // from the top) is printed yellow: red and green well above
                // blue. The same spot of page 3 is not.
                const QColor c = printed.pixelColor(150 * dpi / 72, 315 * dpi / 72);
                QVERIFY2(c.red() > c.blue() + 80 && c.green() > c.blue() + 80,
                         qPrintable(QStringLiteral("highlight printed as %1").arg(c.name())));
            }
        }
    }

    void rangeStartingPastTheLastPagePrintsNothing()
    {
        const QString out = scratch(QStringLiteral("nothing.pdf"));
        QFile::remove(out);
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("print"), kPages, out,
                                                          QStringLiteral("--pages"), QStringLiteral("7-9")}, 300000);
        QCOMPARE(r.exitCode, 5);
        QVERIFY(!QFile::exists(out));
    }

    // File > Print: the dialog offers pages 1 to the page count; an accepted
    // dialog prints its range, and a printer range past the last page is
    // cut by the document.
    void printCommandOffersTheDocumentsPages()
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        w->openPdfFile(kPages);
        QVERIFY(QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs));
        QCoreApplication::processEvents();
        QVERIFY(w->form().actionPrint->isEnabled());
        QCOMPARE(w->form().actionPrint->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

        const QString out = scratch(QStringLiteral("window.pdf"));
        QFile::remove(out);
        int minPage = -1, maxPage = -1;
        QString docName;
        w->setRunDialog([&](QDialog* dialog) {
            auto* print = qobject_cast<QPrintDialog*>(dialog);
            if (!print)
                return int(QDialog::Rejected);
            minPage = print->minPage();
            maxPage = print->maxPage();
            QPrinter* printer = print->printer();
            docName = printer->docName();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            printer->setFromTo(2, 99);
            return int(QDialog::Accepted);
        });
        w->form().actionPrint->trigger();
        QCOMPARE(minPage, 1);
        QCOMPARE(maxPage, 3);
        QCOMPARE(docName, w->windowTitle());
        QCOMPARE(pdfPageCount(out), 2);

        // A rejected dialog prints nothing.
        QFile::remove(out);
        w->setRunDialog([](QDialog*) { return int(QDialog::Rejected); });
        w->form().actionPrint->trigger();
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
