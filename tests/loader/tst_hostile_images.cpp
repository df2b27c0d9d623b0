// Hostile images, colour spaces and forms, from committed fixtures: each
// file loads to its end with the log line that names what was refused,
// never a crash or a hang (the page loop runs on this thread).
#include "DocPage.h"
#include "Document.h"
#include "QPDFParser.h"

#include "../reading/log_capture.h"

#include <QApplication>
#include <QtTest>

// Loads fixtures with broken images, colour spaces, masks and forms, and checks that the loader
// gets through them and logs what it refused. The log is the shared state: init starts the
// capture, the load fills g_log, the test searches it, and cleanup ends the capture. A second test
// counts the images that survive in the masks fixture. The program has its own main because the
// platform must be chosen before the application object exists.
class TstHostileImages : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every data row, not once for the class, so each
    // fixture is loaded under its own capture.
    void init() { captureLog(); }
    void cleanup() { releaseLog(); }

    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("logLines");
        QTest::newRow("forms calling themselves") << "hostile-forms.pdf"
                                                  << QStringList{"form XObject nested too deeply or calling itself: skipped"};
        QTest::newRow("colour spaces naming themselves")
            << "hostile-colorspaces.pdf"
            << QStringList{"colour space refers to itself", "cannot load colorspace Ind", "cannot load colorspace Sep",
                           "cannot load colorspace Pat", "error load image ColorSpace"};
        QTest::newRow("masks of masks, masks of other sizes")
            << "hostile-masks.pdf"
            << QStringList{"image masks nested too deeply: mask ignored",
                           "image mask size differs from the image: mask resampled"};
        QTest::newRow("sizes and depths")
            << "hostile-sizes.pdf"
            << QStringList{"error load image: negative size or depth", "error load image: unsupported bits per component",
                           "error load image w>max", "error load image: samples past the image budget"};
        // Lines are compared whole, so the space at the end belongs to the expected text.
        QTest::newRow("400,000 BI") << "hostile-inline.pdf" << QStringList{"cannot run_cmd_BI "};
        // The same line as for the forms that call themselves: the groups of soft masks meet the
        // same nesting check.
        QTest::newRow("soft masks whose groups set them again")
            << "hostile-soft-masks.pdf" << QStringList{"form XObject nested too deeply or calling itself: skipped"};
        QTest::newRow("JBIG2 named RGB") << "hostile-jbig2.pdf"
                                         << QStringList{"JBIG2 image with a colour space of more than one component: shown in gray"};
    }

    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, logLines);
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(QStringLiteral(QUILL_TEST_DATA "/images/") + file, QString()), 0);
        loader.loadPages();
        // Each expected line must occur somewhere in the log. Further lines, repeats and their
        // order do not matter.
        for (const QString& line : logLines)
            QVERIFY2(g_log.contains(line), qPrintable(line + " not in: " + g_log.join(" | ").left(2000)));
    }

    // What still loads around the refusals: the short lookup gives zeros
    // past its two bytes, the resampled masks their images.
    void partialResults()
    {
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.setDocument(doc.model());
        QCOMPARE(loader.open(QStringLiteral(QUILL_TEST_DATA "/images/hostile-masks.pdf"), QString()), 0);
        loader.loadPages();
        int images = 0;
        for (const PdfShape& s : doc.page(0)->model().shapes)
            images += s.type == PdfShape::Image ? 1 : 0;
        // A mask nested too deeply costs only the mask: its image is still drawn and counted.
        QCOMPARE(images, 3);
    }
};

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it has to be set first. With it
    // the test needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TstHostileImages t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_hostile_images.moc"
