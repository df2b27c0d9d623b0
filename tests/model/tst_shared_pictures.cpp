// A picture drawn on two pages is decoded once per load and its two objects
// share its pixels; turning one page turns that page's picture alone (the
// other object keeps its pixels and its look), and a save writes the image's
// own stream once, named by both pages.

#include "DocumentModel.h"
#include "DocumentSave.h"
#include "PageModel.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "process_run.h"
#include "render_compare.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// An 8 x 6 picture whose every pixel differs (no turn or mirror of it equals
// it), drawn on two pages at the same place, without /Interpolate so that
// renderers show its pixels as blocks.
QString writeTwoPages()
{
    QByteArray pixels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (const int v : {30 * x + 10, 40 * y + 5, x * y * 5 + 60})
                pixels += char(v);
    const QByteArray content = "q 240 0 0 180 100 500 cm /Im Do Q\n";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im 6 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im 6 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 8 /Height 6 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/Length 144 >>\nstream\n" + pixels + "\nendstream",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << int(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = int(out.size());
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    const QString path = scratch(QStringLiteral("two-pages.pdf"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(out);
    return path;
}

const PdfShape* pictureOf(const DocumentModel& model, int page)
{
    const PageModel* p = model.pageModel(page);
    if (!p)
        return nullptr;
    for (const PdfShape& s : p->shapes)
        if (s.type == PdfShape::Image)
            return &s;
    return nullptr;
}

// pdfimages' rows for the pictures of a file: "page width height object".
QList<QByteArray> pictureRows(const QString& file)
{
    QList<QByteArray> rows;
    const QList<QByteArray> lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out.split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 11 && f[2] == "image")
            rows << f[0] + ' ' + f[3] + ' ' + f[4] + ' ' + f[10];
    }
    return rows;
}

} // namespace

class TstSharedPictures : public QObject {
    Q_OBJECT
private slots:
    void turnedOnOnePageOnly()
    {
        QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP)));
        const QString source = writeTwoPages();
        DocumentModel model;
        {
            QPDFParser loader(nullptr, 0);
            loader.setDocument(&model);
            QCOMPARE(loader.open(source, QString()), 0);
            loader.loadPages();
            QCOMPARE(loader.device()->work.imagesDecoded, 1L);
        }
        const PdfShape* first = pictureOf(model, 0);
        const PdfShape* second = pictureOf(model, 1);
        QVERIFY(first && second);
        QCOMPARE(first->image.cacheKey(), second->image.cacheKey());
        QVERIFY(first->originalImage() && second->originalImage());
        const QImage look = second->image.copy();
        QCOMPARE(look.size(), QSize(8, 6));

        model.rotatePages(0, 0, 0);
        first = pictureOf(model, 0);
        second = pictureOf(model, 1);
        QVERIFY(first && second);
        QCOMPARE(second->image, look);
        QVERIFY(second->originalImage());
        QCOMPARE(first->image, look.transformed(QTransform().rotate(90)));
        // The turn goes into the placement: the stream still stands for it.
        QVERIFY(first->originalImage());

        const QString saved = scratch(QStringLiteral("two-pages-saved.pdf"));
        QFile::remove(saved);
        const PdfSaveResult result = savePdf(model, saved, file_settings_t(), -1, -1);
        QVERIFY2(result.saved, qPrintable(result.error));
        const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
        QVERIFY2(check.exitCode == 0, check.out.constData());
        // One stream of the image's own 8 x 6 pixels, drawn on both pages.
        const QList<QByteArray> rows = pictureRows(saved);
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows[0].startsWith("1 8 6 ") && rows[1].startsWith("2 8 6 "), rows.join(" | ").constData());
        QCOMPARE(rows[0].split(' ').last(), rows[1].split(' ').last());

        // The untouched page looks as the file drew it, the turned one as
        // the file's page turned a quarter clockwise.
        QTemporaryDir renders;
        QVERIFY(renders.isValid());
        const QString before = renders.path() + QStringLiteral("/before");
        const QString after = renders.path() + QStringLiteral("/after");
        QVERIFY(QDir().mkpath(before) && QDir().mkpath(after));
        const PixelDifference kept =
            compareGray(renderWithPdftoppm(source, 2, 36, before), renderWithPdftoppm(saved, 2, 36, after));
        QVERIFY2(kept.compared, qPrintable(kept.why));
        QVERIFY2(kept.mean < 1.0 && kept.p99 <= 8, qPrintable(QStringLiteral("mean %1, p99 %2").arg(kept.mean).arg(kept.p99)));
        const QImage turnedSource =
            renderWithPdftoppm(source, 1, 36, before).transformed(QTransform().rotate(90));
        const PixelDifference turned = compareGray(turnedSource, renderWithPdftoppm(saved, 1, 36, after));
        QVERIFY2(turned.compared, qPrintable(turned.why));
        QVERIFY2(turned.mean < 2.0 && turned.p99 <= 16,
                 qPrintable(QStringLiteral("mean %1, p99 %2").arg(turned.mean).arg(turned.p99)));
    }
};

QTEST_GUILESS_MAIN(TstSharedPictures)
#include "tst_shared_pictures.moc"
