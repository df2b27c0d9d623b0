// A document with as many layers as the program keeps, and one more: at the
// bound its /OCProperties is saved and the hidden layer stays hidden; past
// it the entry cannot be kept, and the content of the hidden layer is left
// out of the save with it, so that no reader shows what the document hid.
// The files are made by tests/data/kept/make_many_layers.py.

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "input_bounds.h"
#include "process_run.h"
#include "scratch_file.h"

#include <QFile>
#include <QtTest>

class LayerBoundTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenLayerStaysHidden_data();
    void hiddenLayerStaysHidden();
};

void LayerBoundTest::hiddenLayerStaysHidden_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("kept");   // /OCProperties and the hidden text saved
    QTest::newRow("at the bound") << bounds::kMaxKeptLayers << true;
    QTest::newRow("past the bound") << bounds::kMaxKeptLayers + 1 << false;
}

void LayerBoundTest::hiddenLayerStaysHidden()
{
    QFETCH(int, groups);
    QFETCH(bool, kept);
    const QString name = QString::number(groups);
    const QString source = scratchIn(QStringLiteral("layer-bound"), name + QStringLiteral("-source.pdf"));
    const QString saved = scratchIn(QStringLiteral("layer-bound"), name + QStringLiteral("-saved.pdf"));
    QFile::remove(saved);
    const Run made = run(QStringLiteral("python3"), {QStringLiteral(QUILL_TEST_DATA "/kept/make_many_layers.py"),
                                                     QString::number(groups), source});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    {
        OpenedDocument o(source);
        QCOMPARE(o.result, 0);
        QVERIFY(savePdf(*o.document.model(), saved, file_settings_t(), -1, -1).saved);
    }
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

    // No reader shows the hidden layer; the rest shows.
    const QString text = QString::fromLatin1(run(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")}).out);
    QVERIFY2(!text.contains(QLatin1String("HIDDENTEXT")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("SHOWNTEXT")) && text.contains(QLatin1String("PLAIN")), qPrintable(text));

    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().contains("/OCProperties"), kept);

    // Read back: the hidden text is there, hidden, only while its entry is.
    OpenedDocument back(saved);
    QCOMPARE(back.result, 0);
    int hidden = 0;
    for (const PdfShape& s : back.document.page(0)->model().shapes)
        if (s.type == PdfShape::Text && s.text.contains(QLatin1String("HIDDENTEXT"))) {
            QVERIFY(s.optionalContent && s.optionalContent->hidden);
            ++hidden;
        }
    QCOMPARE(hidden, kept ? 1 : 0);
}

QTEST_MAIN(LayerBoundTest)
#include "tst_layer_bound.moc"
