// Pictures the loader makes of effects (groups under soft masks), saved
// with no edit: a page made in the test holds soft-masked marks a point or
// less across (each loaded as a picture of one pixel) beside a wide fading.
//  - The small marks are saved as fills of their colour, no picture each.
//  - pdftoppm paints the saved page as it paints the fixture.

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "process_run.h"
#include "render_compare.h"
#include "scratch_file.h"

#include <QFile>
#include <QtTest>

namespace {

// A luminosity soft mask: a group form filling its box in gray `level`
// (0..1), or with a gray fading across it.
QByteArray maskForm(double w, double h, const char* fill)
{
    const QByteArray content = QByteArray(fill);
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 " + QByteArray::number(w) + ' ' + QByteArray::number(h)
           + "] /Group << /S /Transparency /CS /DeviceGray >> /Resources << /Shading << /F << /ShadingType 2 "
             "/ColorSpace /DeviceGray /Coords [0 0 "
           + QByteArray::number(w) + " 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.2] /N 1 >> "
             ">> >> >> /Length "
           + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// One page: twelve marks of 0.8 pt under a mask in flat gray (one form
// each, alike), and a 300 x 80 pt band under a fading, both red.
QByteArray fixture()
{
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>" << QByteArray() << QByteArray();
    QByteArray gstates, content = "0.9 0.1 0.1 rg\n";
    for (int i = 0; i < 12; ++i) {
        objects << maskForm(0.8, 0.8, "0.6 g 0 0 0.8 0.8 re f");
        gstates += "/M" + QByteArray::number(i) + " << /SMask << /S /Luminosity /G "
                   + QByteArray::number(objects.size()) + " 0 R >> >> ";
        content += "q 1 0 0 1 " + QByteArray::number(60 + 30 * i) + ".1 700.1 cm /M" + QByteArray::number(i)
                   + " gs 0 0 0.8 0.8 re f Q\n";
    }
    objects << maskForm(300, 80, "/F sh");
    gstates += "/Wide << /SMask << /S /Luminosity /G " + QByteArray::number(objects.size()) + " 0 R >> >> ";
    content += "q 1 0 0 1 60 500 cm /Wide gs 0 0 300 80 re f Q\n";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /ExtGState << " + gstates
                 + ">> >> /Contents 4 0 R >>";
    objects[3] = "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    QByteArray out = "%PDF-1.5\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Rows of `pdfimages -list` (headers left out), by width and height.
QStringList pictureSizes(const QString& pdf)
{
    QStringList sizes;
    const QStringList lines = QString::fromLatin1(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out)
                                  .split(QLatin1Char('\n'));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(' ');
        if (f.size() > 4 && f[2] == QLatin1String("image"))
            sizes << f[3] + 'x' + f[4];
    }
    return sizes;
}

} // namespace

class TestEffectPictures : public QObject {
    Q_OBJECT
private slots:
    void smallEffectsSavedAsFills()
    {
        const QString original = scratchIn(QStringLiteral("effect-pictures"), QStringLiteral("marks.pdf"));
        const QString saved = scratchIn(QStringLiteral("effect-pictures"), QStringLiteral("marks-saved.pdf"));
        QFile f(original);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixture());
        f.close();

        OpenedDocument doc(original);
        QCOMPARE(doc.result, 0);
        // The loader makes pictures of the masked marks: what is tested is
        // that the save writes no picture for those of one pixel.
        int onePixel = 0;
        for (const PdfShape& s : doc.document.model()->pageModel(0)->shapes)
            onePixel += s.type == PdfShape::Image && s.image.width() * s.image.height() == 1;
        QVERIFY2(onePixel > 0, "the marks are no longer loaded as pictures of one pixel");

        const PdfSaveResult result = savePdf(*doc.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(result.saved, qPrintable(result.error));
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);
        // The wide fading alone is a picture.
        QCOMPARE(pictureSizes(saved), QStringList{QStringLiteral("300x80")});

        // Colour at 300 dpi, where a mark is three pixels across.
        const QImage before = renderWithPdftoppm(original, 1, 300, scratchIn(QStringLiteral("effect-pictures/o"), QString()));
        const QImage after = renderWithPdftoppm(saved, 1, 300, scratchIn(QStringLiteral("effect-pictures/s"), QString()));
        const PixelDifference d = compareGray(before, after);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean < 0.5, qPrintable(QString::number(d.mean)));
        // A mark's middle shows the colour of its loaded picture over white.
        QColor loaded;
        for (const PdfShape& s : doc.document.model()->pageModel(0)->shapes)
            if (s.type == PdfShape::Image && s.image.width() * s.image.height() == 1)
                loaded = s.image.pixelColor(0, 0);
        QVERIFY(loaded.isValid());
        const auto overWhite = [&](int c) { return qRound(c * loaded.alphaF() + 255 * (1 - loaded.alphaF())); };
        const QRgb expected = qRgb(overWhite(loaded.red()), overWhite(loaded.green()), overWhite(loaded.blue()));
        const QRgb shown = after.pixel(qRound(60.5 * 300 / 72), qRound((842 - 700.5) * 300 / 72));
        QVERIFY2(nearRgb(expected, shown, 6), qPrintable(rgbText(expected) + QStringLiteral(" / ") + rgbText(shown)));
    }
};

QTEST_MAIN(TestEffectPictures)
#include "tst_effect_pictures.moc"
