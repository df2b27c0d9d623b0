// Strokes whose pen the matrix draws out of round (MetaPost's calligraphic
// pens, a pen under an uneven cm) paint what other readers paint: an L and
// a circle under a 2 x 0.5 scale, a curve under a skewed matrix, a dashed
// line and round dots, drawn by our page painter and by pdftoppm from the
// saved file, each against pdftoppm of the fixture (tests/data/strokes,
// make.py). Such a pen has no one width on the page; kept as one width, the
// strokes came out thinner one way and thicker the other (mean difference
// near 7 of 255).
#include "render_compare.h"

#include <QDir>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/strokes/uneven-pens.pdf");

} // namespace

class TstUnevenPens : public QObject {
    Q_OBJECT
private slots:
    void paintedAsOtherReadersPaint_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("72 dpi") << 72;
        QTest::newRow("150 dpi") << 150;
    }

    void paintedAsOtherReadersPaint()
    {
        QFETCH(int, dpi);
        const QString scratch = QStringLiteral(QUILL_TEST_TMP "/%1").arg(dpi);
        QVERIFY(QDir().mkpath(scratch + QStringLiteral("/saved")));
        const QImage theirs = renderWithPdftoppm(kFixture, 1, dpi, scratch);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), kFixture, 1, dpi, scratch);
        const PixelDifference shown = compareGray(ours, theirs);
        QVERIFY2(shown.compared && shown.mean <= 2.5, qPrintable(QStringLiteral("window: %1 %2").arg(shown.mean).arg(shown.why)));

        const QString saved = scratch + QStringLiteral("/saved.pdf");
        QFile::remove(saved);
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), kFixture, saved});
        QVERIFY2(save.exitCode == 0, save.err.constData());
        const QImage again = renderWithPdftoppm(saved, 1, dpi, scratch + QStringLiteral("/saved"));
        const PixelDifference kept = compareGray(again, theirs);
        QVERIFY2(kept.compared && kept.mean <= 2.5, qPrintable(QStringLiteral("saved: %1 %2").arg(kept.mean).arg(kept.why)));
    }

    // A dash pattern far finer than its stroke under an uneven pen (hundreds
    // of millions of dashes) is not cut into an outline: the page still
    // opens, draws and saves.
    void finestDashesStayBounded()
    {
        const QByteArray content = "q 1000 0 0 1 0 50 cm 1 w [0.000001 0.000001] 0 d 0 0 m 1000 0 l S Q\n";
        QByteArray pdf = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream"};
        for (qsizetype i = 0; i < objects.size(); ++i) {
            offsets << pdf.size();
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = pdf.size();
        pdf += "xref\n0 5\n0000000000 65535 f \n";
        for (const qsizetype o : offsets)
            pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        const QString file = QStringLiteral(QUILL_TEST_TMP "/fine-dashes.pdf");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size());
        out.close();
        const QString saved = QStringLiteral(QUILL_TEST_TMP "/fine-dashes-saved.pdf");
        QFile::remove(saved);
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), file, saved});
        QVERIFY2(save.exitCode == 0, save.err.constData());
        QVERIFY(!renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 72, QStringLiteral(QUILL_TEST_TMP)).isNull());
    }
};

QTEST_GUILESS_MAIN(TstUnevenPens)
#include "tst_uneven_pens.moc"
