// Printing: the page range a print job covers, the print road written to
// PDF by quillmark-inspect (sheets compared with the editor's own render of
// each page, a highlight printed, a range past the last page cut), and
// File > Print in the window, whose dialog offers only the document's pages
// and, for printing to a file, a writable name beside the document that
// never overwrites a file.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "PrintFileName.h"
#include "PrintRange.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "render_compare.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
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

    // The name offered for printing to a file: the document's folder and
    // name with ".pdf", numbered past names that are taken (a PDF's own
    // name first of all), the home folder when the document's folder is
    // gone.
    void printFileNameBesideTheDocument_data()
    {
        QTest::addColumn<QString>("document");   // relative: in a scratch folder
        QTest::addColumn<QStringList>("present");  // files made there first
        QTest::addColumn<QString>("offered");    // relative: in that folder; absolute as is
        QTest::newRow("a PDF: its own name is taken") << "report.pdf" << QStringList {"report.pdf"}
                                                      << "report-1.pdf";
        QTest::newRow("numbered past taken names") << "report.pdf"
                                                   << QStringList {"report.pdf", "report-1.pdf"} << "report-2.pdf";
        QTest::newRow("an XPS: its name with .pdf") << "slides.xps" << QStringList {"slides.xps"} << "slides.pdf";
        QTest::newRow("a name with dots keeps them") << "q3.v2.xps" << QStringList {"q3.v2.xps"} << "q3.v2.pdf";
        QTest::newRow("folder gone: the home folder")
            << "/nonexistent-quillmark/notes-54a.pdf" << QStringList()
            << QDir(QDir::homePath()).filePath(QStringLiteral("notes-54a.pdf"));
    }
    void printFileNameBesideTheDocument()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, present);
        QFETCH(QString, offered);
        QDir folder(scratch(QStringLiteral("print-names")));
        folder.removeRecursively();
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        for (const QString& name : present) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString path = QDir::isAbsolutePath(document) ? document : folder.filePath(document);
        const QString expected = QDir::isAbsolutePath(offered) ? offered : folder.filePath(offered);
        if (QDir::isAbsolutePath(offered) && QFileInfo::exists(expected))
            QSKIP("the home folder already holds the name this row expects");
        QCOMPARE(printFileName(path), expected);
    }

    // File > Print > Print to File: the dialog offers a writable name beside
    // the document (not the one of the open PDF), and printing there writes
    // the pages asked and leaves the document untouched.
    void printToFileBesideTheDocument()
    {
        QDir folder(scratch(QStringLiteral("print-to-file")));
        folder.removeRecursively();
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString document = folder.filePath(QStringLiteral("pages.pdf"));
        QVERIFY(QFile::copy(kPages, document));
        auto hash = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                               : QByteArray();
        };
        const QByteArray before = hash(document);

        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        w->openPdfFile(document);
        QVERIFY(QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs));
        QCoreApplication::processEvents();

        const QString expected = folder.filePath(QStringLiteral("pages-1.pdf"));
        QString offered;
        w->setRunDialog([&](QDialog* dialog) {
            auto* print = qobject_cast<QPrintDialog*>(dialog);
            auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            if (!print || !fileName || !printers || !range || !from || !to)
                return int(QDialog::Rejected);
            // Shown as the user sees it: the file printer is listed then.
            print->show();
            offered = fileName->text();
            // The user picks the file printer and pages 2 to 3, and prints.
            printers->setCurrentIndex(printers->findText(QPrintDialog::tr("Print to File (PDF)")));
            range->setChecked(true);
            from->setValue(2);
            to->setValue(3);
            print->accept();
            return print->result();
        });
        w->form().actionPrint->trigger();

        QCOMPARE(offered, expected);
        QVERIFY(QFileInfo(QFileInfo(offered).absolutePath()).isWritable());
        QCOMPARE(pdfPageCount(expected), 2);
        QCOMPARE(hash(document), before);
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
