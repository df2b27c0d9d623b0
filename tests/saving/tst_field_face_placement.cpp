// Text fields show their text where other readers showed it before a save,
// in the window and in the face the writer draws for the saved file:
// tests/data/interactive/field-placement.pdf (make_field_placement.py there)
// holds a multi-line field, its lines from the top, and a field on a page
// with /Rotate 90 whose text runs along the field, down the turned page.
// The window is `quillmark-inspect render` of the original; the saved face
// is `pdftoppm` of the file `quillmark-inspect save` writes.

#include "render_compare.h"

#include <QDir>
#include <QtTest>

namespace {

const QString kFile = QStringLiteral(QUILL_TEST_DATA "/interactive/field-placement.pdf");

// The box of the pixels darker than mid gray inside `pdfArea` (points, y up,
// of a page 300 points high shown at 72 dpi).
QRect inkBox(const QImage& page, const QRectF& pdfArea)
{
    return darkBox(page, QRectF(pdfArea.x(), 300 - pdfArea.bottom(), pdfArea.width(), pdfArea.height()).toAlignedRect());
}

bool near(const QRect& a, const QRect& b, int slack)
{
    return qAbs(a.left() - b.left()) <= slack && qAbs(a.right() - b.right()) <= slack
           && qAbs(a.top() - b.top()) <= slack && qAbs(a.bottom() - b.bottom()) <= slack;
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TstFieldFacePlacement : public QObject {
    Q_OBJECT

    QString scratch;
    QString saved;

private slots:
    void initTestCase()
    {
        scratch = QStringLiteral(QUILL_TEST_TMP "/field-placement");
        QVERIFY(QDir(scratch).removeRecursively() || !QDir(scratch).exists());
        for (const char* sub : {"original", "window", "saved"})
            QVERIFY(QDir().mkpath(scratch + QLatin1Char('/') + QLatin1String(sub)));
        saved = scratch + QStringLiteral("/saved.pdf");
        const Run s = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kFile, saved}, 300000);
        QVERIFY2(s.exitCode == 0, s.err.constData());
    }

    void textWhereReadersShowedIt_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QRectF>("inside");   // the field inside its border, points of the page as shown
        QTest::newRow("multi-line field: lines from the top") << 1 << QRectF(43, 103, 214, 114);
        QTest::newRow("field on a turned page: along the field") << 2 << QRectF(123, 43, 24, 214);
    }
    void textWhereReadersShowedIt()
    {
        QFETCH(int, page);
        QFETCH(QRectF, inside);
        const QRect original = inkBox(renderWithPdftoppm(kFile, page, 72, scratch + "/original"), inside);
        const QRect window =
            inkBox(renderWithInspect(QStringLiteral(QUILL_INSPECT), kFile, page, 72, scratch + "/window"), inside);
        const QRect face = inkBox(renderWithPdftoppm(saved, page, 72, scratch + "/saved"), inside);
        QVERIFY2(!original.isNull(), "the original shows no text there");
        QVERIFY2(near(window, original, 2),
                 qPrintable("window " + describe(window) + " vs original " + describe(original)));
        QVERIFY2(near(face, original, 2),
                 qPrintable("saved face " + describe(face) + " vs original " + describe(original)));
    }
};

QTEST_MAIN(TstFieldFacePlacement)
#include "tst_field_face_placement.moc"
