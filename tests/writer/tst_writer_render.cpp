// What the writer wrote, read back by our loader and painted, looks like
// what poppler paints from the same file.
#include "QPDFWriter.h"
#include "WriterScenes.h"
#include "render_compare.h"

#include <QtTest>

class WriterRenderTest : public QObject {
    Q_OBJECT
private slots:
    void readBackMatchesPoppler_data();
    void readBackMatchesPoppler();
};

void WriterRenderTest::readBackMatchesPoppler_data()
{
    QTest::addColumn<QString>("scene");
    QTest::newRow("clip and alpha") << "clipalpha";
    QTest::newRow("modes") << "modes";
    QTest::newRow("dashes") << "dashes";
}

void WriterRenderTest::readBackMatchesPoppler()
{
    QFETCH(QString, scene);
    const QString path = scratchPath(scene + ".pdf");
    QVERIFY(writeScene(scene, path));
    const int dpi = 50;
    // The loader reads back all the file uses: the page's named colour
    // space and its alpha states.
    const Run load = run(QUILL_INSPECT, {"objects", path});
    QCOMPARE(load.exitCode, 0);
    for (const char* unread : {"cannot load colorspace", "cannot run_cmd_gs", "cannot run extgstate"})
        QVERIFY2(!load.err.contains(unread), unread);
    const QImage ours = renderWithInspect(QUILL_INSPECT, path, 1, dpi, QUILL_TEST_TMP);
    const QImage poppler = renderWithPdftoppm(path, 1, dpi, QUILL_TEST_TMP);
    const PixelDifference d = compareGray(ours, poppler);
    QVERIFY2(d.compared, qPrintable(d.why));
    QVERIFY2(d.mean <= 2.0, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
}

QTEST_GUILESS_MAIN(WriterRenderTest)
#include "tst_writer_render.moc"
