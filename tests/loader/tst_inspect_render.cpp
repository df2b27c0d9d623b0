// quillmark-inspect render: the path fixtures painted by the page painter
// against pdftoppm at the same dpi (pixel size = points x dpi / 72, gray mean
// difference at most 3 of 255), and its exit statuses.
#include "render_compare.h"

#include <QTemporaryDir>
#include <QtTest>

// Qt Test calls each _data slot first and then runs the slot of the same name once per row, so a
// new case is just a new row. Rendering rows go through both renderers into a fresh temporary
// directory and are checked for size, then for gray difference; the failure rows look only at the
// exit status and at the output path. The two static helpers stand above the slots section so that
// Qt Test does not run them as tests.
class TstInspectRender : public QObject {
    Q_OBJECT

    static QString data(const QString& name) { return QStringLiteral(QUILL_TEST_DATA "/loader/") + name; }
    static QString inspect() { return QStringLiteral(QUILL_INSPECT); }

private slots:
    void matchesPdftoppm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QSize>("size");
        QTest::newRow("paths 72 dpi") << "paths.pdf" << 1 << 72 << "" << QSize(595, 842);
        // The expected size is points x dpi / 72, rounded: 595 x 150 / 72 = 1239.6 gives 1240, and
        // 842 x 150 / 72 = 1754.2 gives 1754.
        QTest::newRow("paths 150 dpi") << "paths.pdf" << 1 << 150 << "" << QSize(1240, 1754);
        // A quarter turn swaps the sides, so 595 x 842 is expected as 842 x 595.
        QTest::newRow("rotated +90") << "rot90.pdf" << 1 << 72 << "" << QSize(842, 595);
        QTest::newRow("rotated +270") << "rot270.pdf" << 1 << 72 << "" << QSize(842, 595);
        QTest::newRow("landscape") << "landscape.pdf" << 1 << 72 << "" << QSize(842, 595);
        QTest::newRow("negative origin") << "negorigin.pdf" << 1 << 72 << "" << QSize(400, 300);
        QTest::newRow("encrypted") << "encrypted.pdf" << 1 << 72 << "secret" << QSize(595, 842);
        QTest::newRow("last of twelve") << "pages.pdf" << 12 << 72 << "" << QSize(595, 842);
    }

    void matchesPdftoppm()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(int, dpi);
        QFETCH(QString, password);
        QFETCH(QSize, size);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(inspect(), data(file), page, dpi, scratch.path(), password);
        const QImage theirs = renderWithPdftoppm(data(file), page, dpi, scratch.path(), password);
        QVERIFY(!ours.isNull());
        QVERIFY(!theirs.isNull());
        // One pixel of slack either way allows for rounding a fractional page size up or down.
        QVERIFY2(qAbs(ours.width() - size.width()) <= 1 && qAbs(ours.height() - size.height()) <= 1,
                 qPrintable(QString("%1 x %2").arg(ours.width()).arg(ours.height())));
        const PixelDifference d = compareGray(ours, theirs);
        // Checked before the mean, because the figures say nothing when the images could not be
        // compared; why then gives the reason.
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QString("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }

    void exitStatuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no such page") << QStringList{"render", data("paths.pdf"), "--page", "2", "x.png"} << 3;
        QTest::newRow("password needed") << QStringList{"render", data("encrypted.pdf"), "--page", "1", "x.png"} << 1;
        QTest::newRow("not a pdf") << QStringList{"render", data("notpdf.pdf"), "--page", "1", "x.png"} << 2;
        // Mistakes in the arguments themselves, here a missing --page and a dpi of zero, share
        // status 4.
        QTest::newRow("no page given") << QStringList{"render", data("paths.pdf"), "x.png"} << 4;
        QTest::newRow("dpi zero") << QStringList{"render", data("paths.pdf"), "--page", "1", "--dpi", "0", "x.png"} << 4;
    }

    void exitStatuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // Each row must keep the output name as its last argument, since it is replaced here by a
        // path inside the temporary directory.
        args.last() = scratch.filePath(args.last());
        QCOMPARE(run(inspect(), args).exitCode, status);
        // A failed render must leave no output file behind.
        QCOMPARE(QFile::exists(args.last()), false);
    }
};

QTEST_GUILESS_MAIN(TstInspectRender)
#include "tst_inspect_render.moc"
