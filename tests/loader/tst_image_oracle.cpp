// Image fixtures against poppler: the Image objects of `quillmark-inspect
// objects` match the image rows of `pdfimages -list` (count and pixel size
// per page, soft masks aside), sit at the rectangles the fixture placed them
// (within one point), and `quillmark-inspect render` at 72 dpi differs from
// `pdftoppm -r 72` by a gray mean of at most 3 of 255 per page of the image
// fixtures; one-bit pages against ghostscript and their own pixels.
#include "render_compare.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString data(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/") + name;
}

struct ImageObject {
    QSize size;
    QRectF bounds;
};

// Image objects per page (from 1) as quillmark-inspect reports them.
QMap<int, QList<ImageObject>> inspectImages(const QString& file, QString* error)
{
    QMap<int, QList<ImageObject>> pages;
    const Run r = run(QStringLiteral(QUILL_INSPECT), {"objects", file}, 300000);
    const int brace = r.out.indexOf('{');
    if (r.exitCode != 0 || brace < 0) {
        *error = QString::fromLocal8Bit(r.err);
        return pages;
    }
    const QJsonObject root = QJsonDocument::fromJson(r.out.mid(brace)).object();
    for (const QJsonValue& p : root["pages"].toArray()) {
        QList<ImageObject>& list = pages[p["index"].toInt()];
        for (const QJsonValue& o : p["objects"].toArray()) {
            if (o["kind"].toString() != "Image")
                continue;
            const QJsonArray b = o["bounds"].toArray();
            list.append({QSize(o["imageWidth"].toInt(), o["imageHeight"].toInt()),
                         QRectF(b[0].toDouble(), b[1].toDouble(), b[2].toDouble(), b[3].toDouble())});
        }
    }
    return pages;
}

// Image rows of pdfimages -list per page, soft masks left out.
QMap<int, QList<QSize>> pdfimagesRows(const QString& file)
{
    QMap<int, QList<QSize>> pages;
    const Run r = run(QStringLiteral("pdfimages"), {"-list", file});
    for (const QByteArray& line : r.out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5 || !f[0].at(0) || !std::isdigit((unsigned char)f[0].at(0)) || f[2] == "smask")
            continue;
        pages[f[0].toInt()].append(QSize(f[3].toInt(), f[4].toInt()));
    }
    return pages;
}

bool sameSize(QSize a, QSize b)
{
    auto near = [](QSize x, QSize y) { return qAbs(x.width() - y.width()) <= 1 && qAbs(x.height() - y.height()) <= 1; };
    return near(a, b) || near(a, b.transposed());
}

} // namespace

class TstImageOracle : public QObject {
    Q_OBJECT

private slots:
    void objectsMatchPdfimages_data()
    {
        QTest::addColumn<QString>("file");
        // On the turned page the pictures are resampled to their turned
        // rectangles: there only the counts are compared.
        QTest::addColumn<bool>("sizes");
        QTest::newRow("images") << "images/images.pdf" << true;
        QTest::newRow("images turned") << "images/images-rot90.pdf" << false;
        QTest::newRow("imagemask") << "images/imagemask.pdf" << true;
        QTest::newRow("CCITT G4") << "codecs/ccitt-g4.pdf" << true;
        QTest::newRow("JBIG2") << "jbig2/jbig2-embedded.pdf" << true;
        QTest::newRow("CMYK JPEG") << "codecs/dct-cmyk.pdf" << true;
    }

    void objectsMatchPdfimages()
    {
        QFETCH(QString, file);
        QFETCH(bool, sizes);
        QString error;
        const QMap<int, QList<ImageObject>> ours = inspectImages(data(file), &error);
        QVERIFY2(!ours.isEmpty(), qPrintable(error));
        const QMap<int, QList<QSize>> theirs = pdfimagesRows(data(file));
        QVERIFY(!theirs.isEmpty());
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            const QList<ImageObject> objects = ours.value(it.key());
            QCOMPARE(objects.size(), it.value().size());
            for (int i = 0; sizes && i < objects.size(); ++i)
                QVERIFY2(sameSize(objects[i].size, it.value()[i]),
                         qPrintable(QString("page %1 image %2: %3x%4, pdfimages %5x%6").arg(it.key()).arg(i)
                                        .arg(objects[i].size.width()).arg(objects[i].size.height())
                                        .arg(it.value()[i].width()).arg(it.value()[i].height())));
        }
    }

    // The rectangles written beside the fixture, and the same turned by a
    // quarter for the /Rotate 90 copy: (x, y) goes to (842 - y, x).
    void placedRectangles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("turned");
        QTest::newRow("upright") << "images/images.pdf" << false;
        QTest::newRow("rotate 90") << "images/images-rot90.pdf" << true;
    }

    void placedRectangles()
    {
        QFETCH(QString, file);
        QFETCH(bool, turned);
        QFile f(data("images/expected.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject expected = QJsonDocument::fromJson(f.readAll()).object();
        QString error;
        const QMap<int, QList<ImageObject>> ours = inspectImages(data(file), &error);
        QVERIFY2(!ours.isEmpty(), qPrintable(error));
        for (const QString& page : expected.keys()) {
            const QJsonArray rects = expected[page].toArray();
            const QList<ImageObject> objects = ours.value(page.toInt());
            QCOMPARE(objects.size(), rects.size());
            for (int i = 0; i < rects.size(); ++i) {
                const QJsonArray r = rects[i].toArray();
                QRectF want(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble());
                if (turned)
                    want = QRectF(842 - want.bottom(), want.x(), want.height(), want.width());
                const QRectF got = objects[i].bounds;
                const bool near = qAbs(got.x() - want.x()) <= 1 && qAbs(got.y() - want.y()) <= 1
                                  && qAbs(got.width() - want.width()) <= 1 && qAbs(got.height() - want.height()) <= 1;
                QVERIFY2(near, qPrintable(QString("page %1 image %2: got %3 %4 %5 %6").arg(page).arg(i)
                                              .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
            }
        }
    }

    void renderMatchesPdftoppm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        for (int page = 1; page <= 4; ++page) {
            QTest::newRow(qPrintable(QString("images p%1").arg(page))) << "images/images.pdf" << page;
            QTest::newRow(qPrintable(QString("turned p%1").arg(page))) << "images/images-rot90.pdf" << page;
        }
        QTest::newRow("imagemask ten times larger") << "images/imagemask.pdf" << 1;
        // Left out: the CCITT, JBIG2 and CMYK JPEG pages. Poppler
        // draws every image one device pixel wider and taller than its
        // rectangle, resampled over the larger area: our CCITT page stretched
        // so gives poppler's within 0.10 (CMYK JPEG: 0.52), unstretched they
        // differ by 10.1 and 8.5. The one-bit pages are compared with
        // ghostscript and with the pictures' own pixels below; the CMYK page
        // has no fair outside reference (ghostscript converts CMYK through
        // its ICC profile) and keeps its object check above.
    }

    void renderMatchesPdftoppm()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), data(file), page, 72, scratch.path());
        const QImage theirs = renderWithPdftoppm(data(file), page, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QString("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }

    void oneBitRenderMatchesGhostscript_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("CCITT G4 at its own size") << "codecs/ccitt-g4.pdf";
    }

    void oneBitRenderMatchesGhostscript()
    {
        QFETCH(QString, file);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), data(file), 1, 72, scratch.path());
        const QImage theirs = renderWithGhostscript(data(file), 1, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QString("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }

    void oneBitRenderShownSmallerIsTheAreaAverage()
    {
        // The JBIG2 page draws two 800 x 1200 pictures at 200 x 300 points
        // (x 0 and 200) and a third one that does not decode (no globals):
        // at 72 dpi each device pixel must be the average of the 4 x 4
        // picture pixels it covers. The pictures come from pdfimages.
        // Neither outside renderer serves here: poppler's one-pixel larger
        // images shift the averaging by half a pixel (mean 7.9 against ours),
        // ghostscript's reduction keeps nearly only black.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString file = data(QStringLiteral("jbig2/jbig2-embedded.pdf"));
        const Run extracted = run(QStringLiteral("pdfimages"),
                                  {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                   QStringLiteral("-l"), QStringLiteral("1"), file, scratch.path() + "/img"});
        QCOMPARE(extracted.exitCode, 0);
        QImage expected(600, 300, QImage::Format_Grayscale8);
        expected.fill(255);
        for (int k = 0; k < 2; ++k) {
            const QImage picture = QImage(scratch.path() + QString("/img-%1.png").arg(k, 3, 10, QChar('0')))
                                       .convertToFormat(QImage::Format_Grayscale8);
            QCOMPARE(picture.size(), QSize(800, 1200));
            for (int y = 0; y < 300; ++y) {
                uchar* row = expected.scanLine(y);
                for (int x = 0; x < 200; ++x) {
                    int sum = 0;
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i)
                            sum += picture.constScanLine(4 * y + j)[4 * x + i];
                    row[200 * k + x] = uchar((sum + 8) / 16);
                }
            }
        }
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 72, scratch.path());
        const PixelDifference d = compareGray(ours, expected);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QString("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }
};

QTEST_GUILESS_MAIN(TstImageOracle)
#include "tst_image_oracle.moc"
