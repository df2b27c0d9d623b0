// Image fixtures against poppler: the Image objects of `quillmark-inspect
// objects` match the image rows of `pdfimages -list` (count and pixel size
// per page, soft masks aside), sit at the rectangles the fixture placed them
// (within one point), and `quillmark-inspect render` at 72 dpi differs from
// `pdftoppm -r 72` by a gray mean of at most 3 of 255 per page of the image
// fixtures; pages poppler draws stretched against the pictures' own pixels.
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
        // Left out: the CCITT, JBIG2 and CMYK JPEG pages. Poppler draws every
        // image one device pixel wider and taller than its rectangle,
        // resampled over the larger area: our CCITT page stretched so gives
        // poppler's within 0.10 (CMYK JPEG: 0.52), unstretched they differ by
        // 10.1 and 8.5 (JBIG2: 7.9, its averaging shifted by half a pixel).
        // Those pages are compared with their pictures' own pixels below.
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

    void renderMatchesPicturePixels_data()
    {
        // Pages whose pictures sit on whole device pixels at 72 dpi, each
        // device pixel covering `reduction` x `reduction` picture pixels:
        // the page must equal the pictures pdfimages extracts (poppler's
        // own decoding and colour conversion, at the pictures' own pixels),
        // area-averaged, on white.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<QList<QPoint>>("origins");   // device top left of picture k
        QTest::addColumn<int>("reduction");
        QTest::newRow("CCITT G4 at its own size")
            << "codecs/ccitt-g4.pdf" << QSize(180, 84) << QList<QPoint>{{10, 10}} << 1;
        QTest::newRow("CMYK JPEG at its own size")
            << "codecs/dct-cmyk.pdf" << QSize(84, 68) << QList<QPoint>{{10, 10}} << 1;
        // Two 800 x 1200 pictures at 200 x 300 points; a third one does not
        // decode (no globals) and leaves its place white.
        QTest::newRow("JBIG2 at a quarter")
            << "jbig2/jbig2-embedded.pdf" << QSize(600, 300) << QList<QPoint>{{0, 0}, {200, 0}} << 4;
    }

    void renderMatchesPicturePixels()
    {
        QFETCH(QString, file);
        QFETCH(QSize, pageSize);
        QFETCH(QList<QPoint>, origins);
        QFETCH(int, reduction);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const Run extracted = run(QStringLiteral("pdfimages"),
                                  {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                   QStringLiteral("-l"), QStringLiteral("1"), data(file), scratch.path() + "/img"});
        QCOMPARE(extracted.exitCode, 0);
        QImage expected(pageSize, QImage::Format_Grayscale8);
        expected.fill(255);
        const int area = reduction * reduction;
        for (int k = 0; k < origins.size(); ++k) {
            const QImage picture = QImage(scratch.path() + QString("/img-%1.png").arg(k, 3, 10, QChar('0')))
                                       .convertToFormat(QImage::Format_Grayscale8);
            QVERIFY(!picture.isNull());
            const int w = picture.width() / reduction, h = picture.height() / reduction;
            QVERIFY(QRect(origins[k], QSize(w, h)).intersected(expected.rect()) == QRect(origins[k], QSize(w, h)));
            for (int y = 0; y < h; ++y) {
                uchar* row = expected.scanLine(origins[k].y() + y);
                for (int x = 0; x < w; ++x) {
                    int sum = 0;
                    for (int j = 0; j < reduction; ++j)
                        for (int i = 0; i < reduction; ++i)
                            sum += picture.constScanLine(reduction * y + j)[reduction * x + i];
                    row[origins[k].x() + x] = uchar((sum + area / 2) / area);
                }
            }
        }
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), data(file), 1, 72, scratch.path());
        const PixelDifference d = compareGray(ours, expected);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QString("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }
};

QTEST_GUILESS_MAIN(TstImageOracle)
#include "tst_image_oracle.moc"
