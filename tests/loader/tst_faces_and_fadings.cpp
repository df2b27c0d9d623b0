// Soft masks and shaded faces read as pdftoppm reads them, in the window and
// in the saved file (tests/data/fadings, made by make_fadings.py and
// make_faces.py there):
// - fadings: a luminosity soft mask placed by the matrix in force where the
//   state is set, turned by the mask group's /Matrix and by what its content
//   does, never by what the painting does after the state; a shear or an
//   unequal scale keeps the fading's lines of one gray parallel to where
//   the mask group's own space puts them;
// - faces: a label filled after its face's shading while the face's clip
//   (a sheared rectangle) is still open stays over the shading. Before,
//   the shading waited in the clip's layer and became an object only when
//   the clip ended, after the label, and covered it. A face's shading
//   under a soft mask reaches the whole face, however the face is sheared.
// - tiles: plain cells of a tiling pattern under a fading meet without a
//   seam, so the fill looks as a plain fill under the same fading does.
#include "render_compare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// Pixels where any channel of a and b differs by more than `tolerance`
// over their common area; -1 when an image is missing.
int pixelsOff(const QImage& a, const QImage& b, int tolerance = 40)
{
    if (a.isNull() || b.isNull())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < std::min(x.width(), y.width()); ++col)
            off += nearRgb(p[col], q[col], tolerance) ? 0 : 1;
    }
    return off;
}

} // namespace

class TstFacesAndFadings : public QObject {
    Q_OBJECT
private slots:
    void asPdftoppmReadsThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::newRow("fading turned at the state") << "fadings.pdf" << 1;
        QTest::newRow("fading turned by the mask group's matrix") << "fadings.pdf" << 2;
        QTest::newRow("fading south, shading turned in the group") << "fadings.pdf" << 3;
        QTest::newRow("ball under a fading south, page flipped") << "fadings.pdf" << 4;
        QTest::newRow("painting scaled after the state") << "fadings.pdf" << 5;
        QTest::newRow("transparency group under a turned fading") << "fadings.pdf" << 6;
        QTest::newRow("fading through nested box forms") << "fadings.pdf" << 7;
        QTest::newRow("ball form under a fitted fading") << "fadings.pdf" << 8;
        QTest::newRow("fading squeezed then turned with a flat ellipse") << "fadings.pdf" << 9;
        QTest::newRow("fading set under a shear") << "fadings.pdf" << 10;
        QTest::newRow("label over a sheared shaded face") << "faces.pdf" << 1;
        QTest::newRow("face and label inside a form") << "faces.pdf" << 3;
        QTest::newRow("face and label inside a transparency group") << "faces.pdf" << 4;
        QTest::newRow("masked shading on a sheared face") << "faces.pdf" << 2;
        QTest::newRow("masked shading on a narrowed side face") << "faces.pdf" << 5;
    }

    // At most a few hundred pixels off, along the edges, where the two
    // renderers cover pixels differently.
    void asPdftoppmReadsThem()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        const QString pdf = QStringLiteral(QUILL_TEST_DATA "/fadings/") + file;
        const QString scratch = QStringLiteral(QUILL_TEST_TMP "/%1-%2").arg(QFileInfo(file).baseName()).arg(page);
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QString saved = scratch + QStringLiteral("/saved.pdf");
        QFile::remove(saved);
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), pdf, saved});
        QVERIFY2(save.exitCode == 0, save.err.constData());
        const QImage theirs = renderWithPdftoppm(pdf, page, 72, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), pdf, page, 72, scratch);
        const QImage again = renderWithPdftoppm(saved, page, 72, scratch + QStringLiteral("/saved"));
        QVERIFY(!theirs.isNull() && !ours.isNull() && !again.isNull());
        const int window = pixelsOff(ours, theirs);
        const int inFile = pixelsOff(again, theirs);
        QVERIFY2(window >= 0 && window <= 300, qPrintable(QStringLiteral("window: %1 pixels off").arg(window)));
        QVERIFY2(inFile >= 0 && inFile <= 400, qPrintable(QStringLiteral("saved: %1 pixels off").arg(inFile)));
    }

    void tilesMeetWithoutSeams_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("upright cells") << 11;
        QTest::newRow("cells turned by 30 degrees") << 13;
    }

    // pdftoppm shows seams of its own between cells: the oracle is its
    // picture of page 12, the same fading over a plain fill.
    void tilesMeetWithoutSeams()
    {
        QFETCH(int, page);
        const QString pdf = QStringLiteral(QUILL_TEST_DATA "/fadings/fadings.pdf");
        const QString scratch = QStringLiteral(QUILL_TEST_TMP "/tiles-%1").arg(page);
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QString saved = scratch + QStringLiteral("/saved.pdf");
        QFile::remove(saved);
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), pdf, saved});
        QVERIFY2(save.exitCode == 0, save.err.constData());
        const QImage plain = renderWithPdftoppm(pdf, 12, 72, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), pdf, page, 72, scratch);
        const QImage again = renderWithPdftoppm(saved, page, 72, scratch + QStringLiteral("/saved"));
        QVERIFY(!plain.isNull() && !ours.isNull() && !again.isNull());
        const int window = pixelsOff(ours, plain);
        const int inFile = pixelsOff(again, plain);
        QVERIFY2(window >= 0 && window <= 100, qPrintable(QStringLiteral("window: %1 pixels off").arg(window)));
        QVERIFY2(inFile >= 0 && inFile <= 300, qPrintable(QStringLiteral("saved: %1 pixels off").arg(inFile)));
    }
};

QTEST_GUILESS_MAIN(TstFacesAndFadings)
#include "tst_faces_and_fadings.moc"
