// A page object is built once and moved, never copied, on its way from the
// interpreter to its page: on the loader thread into the build list, over
// the hand-over to the GUI thread and into the page; and on the GUI thread
// when a page's content is imported into an existing page. The copies of
// page objects are counted (ShapeCopyCount) around each road.
#include "OnePagePdf.h"

#include "Document.h"
#include "PageModel.h"
#include "PdfShape.h"
#include "PdfThread.h"
#include "QPDFParser.h"

#include <QSet>
#include <QtTest>

namespace {

// One page with an object of every kind the loader makes: filled and dashed
// paths, a text run, an image, an image seen through glyph outlines, and a
// link, a text field, a note and a square annotation with its appearance.
QString writeEveryKindPdf()
{
    static const char content[] =
        "0 0 1 rg 10 10 50 50 re f\n"
        "[3 2] 0 d 2 w 10 10 m 100 100 l S\n"
        "BT /F1 12 Tf 10 150 Td (Hello) Tj ET\n"
        "q 20 0 0 20 100 100 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x00\xff\xff\x00 EI Q\n"
        "BT 7 Tr /F1 40 Tf 150 20 Td (A) Tj ET q 60 0 0 60 150 10 cm /Im1 Do Q\n";
    return writePdfObjects(QStringLiteral("every-kind.pdf"), {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >>"
        " /XObject << /Im1 10 0 R >> >> /Contents 4 0 R /Annots [6 0 R 7 0 R 8 0 R 9 0 R] >>",
        pdfStreamObject("", QByteArray(content, int(sizeof content) - 1)),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /Border [0 0 0] /A << /S /URI /URI (http://a.example/) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (x) /Rect [100 150 200 170] >>",
        "<< /Type /Annot /Subtype /Text /Rect [250 150 270 170] /Contents (note) >>",
        "<< /Type /Annot /Subtype /Square /Rect [200 20 240 60] /AP << /N 11 0 R >> >>",
        pdfStreamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                        QByteArray(12, '\x80')),
        pdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 40 40]", "1 0 0 rg 0 0 40 40 re f"),
    });
}

// The kinds of kEveryKind the page lacks, by name.
QStringList missingKinds(const QList<PdfShape>& shapes)
{
    QSet<int> kinds;
    for (const PdfShape& s : shapes)
        kinds.insert(s.type);
    QStringList missing;
    for (int kind : {PdfShape::Path, PdfShape::Text, PdfShape::Image, PdfShape::ClipImageText, PdfShape::Link,
                     PdfShape::TextField, PdfShape::Popup})
        if (!kinds.contains(kind))
            missing << PdfShape::typeName(kind);
    return missing;
}

} // namespace

class TstObjectHandover : public QObject {
    Q_OBJECT
private slots:
    void loaderThreadToPage()
    {
        const QString file = writeEveryKindPdf();
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);   // the standard fonts
        loader.setDocument(doc.model());
        const std::int64_t before = ShapeCopyCount::copies();
        QCOMPARE(loader.open(file, QString()), 0);
        PdfThread thread;
        QEventLoop loop;
        connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread.startLoading(&loader);
        loop.exec();
        thread.wait();
        const PageModel* page = doc.model()->pageModel(0);
        QVERIFY(page && page->loaded);
        const QStringList missing = missingKinds(page->shapes);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        QCOMPARE(ShapeCopyCount::copies() - before, std::int64_t(0));
    }

    // The loop builds every page in one list it keeps from page to page:
    // each page receives its own objects, however many the page before had,
    // and none is copied on the way.
    void everyPageReceivesItsOwnObjects()
    {
        // Pages of 3, 1 and 2 filled squares, 20 units apart per page.
        const QList<int> counts{3, 1, 2};
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
        for (int p = 0; p < counts.size(); ++p) {
            QByteArray content;
            for (int k = 0; k < counts[p]; ++k)
                content += QByteArray::number(10 + 20 * k + 100 * p) + " 10 10 10 re f\n";
            objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] /Contents "
                           + QByteArray::number(4 + 2 * p) + " 0 R >>"
                    << pdfStreamObject("", content);
        }
        const QString file = writePdfObjects(QStringLiteral("three-pages.pdf"), objects);
        Document doc(nullptr, 800, 600, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        loader.setDocument(doc.model());
        const std::int64_t before = ShapeCopyCount::copies();
        QCOMPARE(loader.open(file, QString()), 0);
        PdfThread thread;
        QEventLoop loop;
        connect(&loader, &QPDFParser::Exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread.startLoading(&loader);
        loop.exec();
        thread.wait();
        QCOMPARE(doc.model()->pageCount(), 3);
        for (int p = 0; p < counts.size(); ++p) {
            const PageModel* page = doc.model()->pageModel(p);
            QVERIFY(page && page->loaded);
            QCOMPARE(page->shapes.size(), counts[p]);
            for (const PdfShape& s : page->shapes) {
                QCOMPARE(s.type, PdfShape::Path);
                const double x = s.unzoomedPath.controlPointRect().x();
                QVERIFY2(x >= 100 * p && x < 100 * (p + 1), qPrintable(QString::number(x)));
            }
        }
        QCOMPARE(ShapeCopyCount::copies() - before, std::int64_t(0));
    }

    // The same page run into an existing page on the GUI thread (the road of
    // the formatted-text insertion and of importing one page's content).
    void importIntoPage()
    {
        const QString file = writeEveryKindPdf();
        Document doc(nullptr, 800, 600, QString());
        doc.model()->addPage(300, 200, 0, 0, 0, 0);
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        loader.setDocument(doc.model());
        const std::int64_t before = ShapeCopyCount::copies();
        QCOMPARE(loader.importPageContent(file, 0, 0), 0);
        const PageModel* page = doc.model()->pageModel(0);
        QVERIFY(page);
        const QStringList missing = missingKinds(page->shapes);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        QCOMPARE(ShapeCopyCount::copies() - before, std::int64_t(0));
    }

    // The count sees a copy: the test above would see one on the road.
    void countSeesACopy()
    {
        const PdfShape a(PdfShape::Path, Qt::black, QString(), QRectF(0, 0, 1, 1));
        const std::int64_t before = ShapeCopyCount::copies();
        QList<PdfShape> list;
        list.append(a);
        PdfShape moved = std::move(list.first());
        list.append(std::move(moved));
        QCOMPARE(ShapeCopyCount::copies() - before, std::int64_t(1));
    }
};

QTEST_MAIN(TstObjectHandover)
#include "tst_object_handover.moc"
