// The document model without widgets: a committed file is loaded through
// the loader into a DocumentModel of its own, an object is moved, the move
// is undone and redone, and the model is saved through the save road. The
// saved file passes qpdf --check and holds the object where it was put.
// This target links no Qt Widgets (QCoreApplication only).

#include "DocumentModel.h"
#include "DocumentSave.h"
#include "PageModel.h"
#include "QPDFParser.h"
#include "process_run.h"

#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/model/moved.pdf");

// The path object filled with `colour` on the model's first page, or -1.
int pathFilledWith(const PageModel& page, const QColor& colour)
{
    for (int i = 0; i < page.shapes.size(); ++i) {
        const PdfShape& s = page.shapes[i];
        if (s.type == PdfShape::Path && s.brush.color() == colour)
            return i;
    }
    return -1;
}

// Loads `file` into `model` on this thread (the page loop runs here).
bool load(DocumentModel& model, const QString& file)
{
    QPDFParser loader(nullptr, 0);
    loader.setDocument(&model);
    if (loader.open(file, QString()) != 0)
        return false;
    loader.loadPages();
    return model.pageCount() == 1 && model.pageModel(0)->loaded;
}

} // namespace

class TstModelRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void moveUndoRedoSave()
    {
        DocumentModel model;
        QVERIFY(load(model, kFixture));
        PageModel& page = *model.pageModel(0);
        QCOMPARE(page.shapes.size(), 2);
        const int red = pathFilledWith(page, Qt::red);
        QVERIFY(red >= 0);
        const QString id = page.shapes[red].objectId;
        // PDF y 600..680 on a 792-point page: 112..192 from the top.
        const QRectF before(100, 112, 80, 80);
        QCOMPARE(page.shapes[red].unzoomedPath.boundingRect(), before);

        const QRectF after = before.translated(50, 70);
        QVERIFY(page.moveObjectBy(id, 50, 70));
        QVERIFY(!page.moveObjectBy(QStringLiteral("no such id"), 1, 1));
        QCOMPARE(page.shapeById(id).unzoomedPath.boundingRect(), after);
        QCOMPARE(page.undoStack.size(), 1);

        QVERIFY(page.undoStep().applied);
        QCOMPARE(page.shapeById(id).unzoomedPath.boundingRect(), before);
        QCOMPARE(page.redoStack.size(), 1);
        QVERIFY(page.redoStep().applied);
        QCOMPARE(page.shapeById(id).unzoomedPath.boundingRect(), after);
        QVERIFY(!page.redoStep().applied);

        const QString saved = QStringLiteral(QUILL_TEST_TMP "/moved-saved.pdf");
        QFile::remove(saved);
        const PdfSaveResult result = savePdf(model, saved, file_settings_t(), -1, -1);
        QVERIFY2(result.saved, qPrintable(result.error));
        const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
        QVERIFY2(check.exitCode == 0, check.out.constData());

        // Read back: the red square where it was put, the blue one untouched.
        DocumentModel reread;
        QVERIFY(load(reread, saved));
        const PageModel& again = *reread.pageModel(0);
        const int redAgain = pathFilledWith(again, Qt::red);
        const int blueAgain = pathFilledWith(again, Qt::blue);
        QVERIFY(redAgain >= 0 && blueAgain >= 0);
        QCOMPARE(again.shapes[redAgain].unzoomedPath.boundingRect(), after);
        QCOMPARE(again.shapes[blueAgain].unzoomedPath.boundingRect(), QRectF(300, 412, 80, 80));
    }
};

QTEST_GUILESS_MAIN(TstModelRoundTrip)
#include "tst_model_round_trip.moc"
