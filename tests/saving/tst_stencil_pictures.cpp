// One-pixel stencils and small pictures stretched to boxes, strips and
// slanted rules (tests/data/stencils, made by its make.py): drawn whole by
// our page painter, saved so that pdftoppm draws the same page from the
// saved file, and turned whole with their page. Untouched stencils and
// pictures go back as the file stored them, with the picture's own
// /Metadata and /Name, and thousands of identical inline stencils do not
// make a saved file grow.

#include "process_run.h"
#include "render_compare.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/stencils/") + name;
}

// Pixels that show ink: darker than a light tint of the page.
qint64 inked(const QImage& page)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    qint64 n = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            n += row[x] < 230 ? 1 : 0;
    }
    return n;
}

// Empty when `ours` shows the page as `theirs` does: a mean gray difference
// of at most 2 and as much ink within a quarter (a box or rule that
// vanished, or became a block around itself, changes both).
QString differs(const QImage& ours, const QImage& theirs)
{
    const PixelDifference d = compareGray(ours, theirs);
    if (!d.compared)
        return d.why;
    const qint64 a = inked(ours), b = inked(theirs);
    if (d.mean > 2.0 || a * 4 < b * 3 || a * 3 > b * 4)
        return QStringLiteral("mean %1, ink %2 against %3").arg(d.mean).arg(a).arg(b);
    return QString();
}

// A rectangle or point of page 1 (points, y up, on a 300 x 300 page) in
// the pixels of that page drawn at `scale` pixels per point and turned by
// `rotate` (0 or 90, clockwise).
QPointF onDevice(double x, double y, double scale, int rotate)
{
    constexpr double kPageSide = 300.0;
    return rotate == 90 ? QPointF(y * scale, x * scale) : QPointF(x * scale, (kPageSide - y) * scale);
}

bool painted(const QImage& gray, int x, int y, int level)
{
    return x >= 0 && y >= 0 && x < gray.width() && y < gray.height() && gray.constScanLine(y)[x] < level;
}

// What the fixture's sidecar says page 1 paints and `page` does not show
// (empty when all is there): the pixels inside every box (a box thinner
// than three pixels: one pixel across it at every step along it, within a
// pixel of it), and a dark pixel within one and a half of every point along
// each rule's middle line.
QString missing(const QImage& page, const QString& sidecar, double scale, int rotate)
{
    QFile file(sidecar);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no ") + sidecar;
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    QStringList found;
    const QJsonArray boxes = all.value(QStringLiteral("boxes")).toArray();
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QJsonArray b = boxes[i].toArray();
        const QRectF d = QRectF(onDevice(b[0].toDouble(), b[1].toDouble(), scale, rotate),
                                onDevice(b[2].toDouble(), b[3].toDouble(), scale, rotate))
                             .normalized();
        const int x0 = int(std::ceil(d.left())), x1 = int(std::floor(d.right())) - 1;
        const int y0 = int(std::ceil(d.top())), y1 = int(std::floor(d.bottom())) - 1;
        int gaps = 0;
        if (d.width() >= 3 && d.height() >= 3) {
            for (int y = y0 + 1; y < y1; ++y)
                for (int x = x0 + 1; x < x1; ++x)
                    gaps += painted(gray, x, y, 235) ? 0 : 1;
        } else {
            const bool across = d.width() < d.height();   // a vertical strip: look across each row
            const int from = across ? y0 + 1 : x0 + 1, to = across ? y1 - 1 : x1 - 1;
            const int side0 = int(std::floor(across ? d.left() : d.top())) - 1;
            const int side1 = int(std::ceil(across ? d.right() : d.bottom())) + 1;
            for (int step = from; step <= to; ++step) {
                bool any = false;
                for (int side = side0; side <= side1 && !any; ++side)
                    any = across ? painted(gray, side, step, 235) : painted(gray, step, side, 235);
                gaps += any ? 0 : 1;
            }
        }
        if (gaps)
            found << QStringLiteral("box %1: %2 pixels missing").arg(i).arg(gaps);
    }
    const QJsonArray rules = all.value(QStringLiteral("rules")).toArray();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QJsonArray r = rules[i].toArray();
        const QPointF a = onDevice(r[0].toDouble(), r[1].toDouble(), scale, rotate);
        const QPointF b = onDevice(r[2].toDouble(), r[3].toDouble(), scale, rotate);
        const int steps = int(QLineF(a, b).length());
        int gaps = 0;
        for (int k = 2; k < steps - 2; ++k) {
            const QPointF p = a + (b - a) * (double(k) / steps);
            bool any = false;
            for (int dy = -1; dy <= 1 && !any; ++dy)
                for (int dx = -1; dx <= 1 && !any; ++dx)
                    any = painted(gray, int(std::floor(p.x())) + dx, int(std::floor(p.y())) + dy, 160);
            gaps += any ? 0 : 1;
        }
        if (gaps)
            found << QStringLiteral("rule %1: %2 of %3 points missing").arg(i).arg(gaps).arg(steps);
    }
    return found.join(QStringLiteral("; "));
}

struct Listed {
    QByteArray kind;      // type, size, colour, components, depth, encoding, interpolation
    QByteArray object;
};

// The pictures pdfimages lists, in drawing order.
QList<Listed> pictures(const QString& file)
{
    QList<Listed> out;
    const QList<QByteArray> lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out.split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() > 10)
            out.append({f.mid(2, 8).join(' '), f[10]});
    }
    return out;
}

QByteArray showObject(const QString& file, const QByteArray& object, const QString& how = QString())
{
    QStringList args {QStringLiteral("--show-object=") + QString::fromLatin1(object)};
    if (!how.isEmpty())
        args << how;
    return run(QStringLiteral("qpdf"), args << file).out;
}

// `source` saved by quillmark-inspect `command` (save, or pages-edit with
// its options) into the scratch folder; empty when that failed.
QString saveInto(const QTemporaryDir& scratch, const QString& source,
                 const QStringList& command = {QStringLiteral("save")})
{
    const QString saved = scratch.filePath(QStringLiteral("saved.pdf"));
    const Run r = run(QStringLiteral(QUILL_INSPECT), QStringList {command.first(), source, saved} + command.mid(1),
                      300000);
    return r.exitCode == 0 && QFileInfo(saved).size() > 0 ? saved : QString();
}

} // namespace

class TstStencilPictures : public QObject {
    Q_OBJECT
private slots:
    // Boxes and strips drawn as stencils under a 0.1 scale (upright and
    // upside down, inline and as objects), and rules at 45, 135, 30 and -20
    // degrees with two slanted pictures; each on an upright and a turned
    // page.
    void drawnAndSavedWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        QTest::newRow("boxes, 72 dpi") << "boxes.pdf" << 1 << 72;
        QTest::newRow("boxes, 150 dpi") << "boxes.pdf" << 1 << 150;
        QTest::newRow("boxes on a turned page") << "boxes.pdf" << 2 << 72;
        QTest::newRow("slanted rules, 72 dpi") << "slants.pdf" << 1 << 72;
        QTest::newRow("slanted rules, 150 dpi") << "slants.pdf" << 1 << 150;
        QTest::newRow("slanted rules on a turned page") << "slants.pdf" << 2 << 96;
    }

    void drawnAndSavedWhole()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(int, dpi);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString source = fixture(file);
        const QImage theirs = renderWithPdftoppm(source, page, dpi, scratch.path());
        QVERIFY(!theirs.isNull());
        // Both pages paint what page 1 paints, the second turned.
        const QString sidecar = fixture(QString(file).replace(QStringLiteral(".pdf"), QStringLiteral(".json")));
        const double scale = dpi / 72.0;
        const int rotate = page == 2 ? 90 : 0;
        const QString oracle = missing(theirs, sidecar, scale, rotate);
        QVERIFY2(oracle.isEmpty(), qPrintable(QStringLiteral("pdftoppm: ") + oracle));

        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), source, page, dpi, scratch.path());
        const QString drawn = differs(ours, theirs) + missing(ours, sidecar, scale, rotate);
        QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("drawn: ") + drawn));

        const QString saved = saveInto(scratch, source);
        QVERIFY(!saved.isEmpty());
        QTemporaryDir again;
        QVERIFY(again.isValid());
        const QImage reread = renderWithPdftoppm(saved, page, dpi, again.path());
        const QString written = differs(reread, theirs) + missing(reread, sidecar, scale, rotate);
        QVERIFY2(written.isEmpty(), qPrintable(QStringLiteral("saved: ") + written));
    }

    // The Rotate Pages operation turns slanted pictures and stretched
    // stencils with their page: pdftoppm draws the result as it draws the
    // file turned by qpdf.
    void turnedWithThePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("boxes") << "boxes.pdf";
        QTest::newRow("slanted rules") << "slants.pdf";
    }

    void turnedWithThePage()
    {
        QFETCH(QString, file);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString turned = scratch.filePath(QStringLiteral("turned.pdf"));
        QCOMPARE(run(QStringLiteral("qpdf"), {fixture(file), QStringLiteral("--rotate=+90:1"), turned}).exitCode, 0);
        const QStringList rotate {QStringLiteral("pages-edit"), QStringLiteral("--rotate"), QStringLiteral("1:90")};
        const QString edited = saveInto(scratch, fixture(file), rotate);
        QVERIFY(!edited.isEmpty());
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QImage page = renderWithPdftoppm(edited, 1, 72, scratch.path());
        const QString sidecar = fixture(QString(file).replace(QStringLiteral(".pdf"), QStringLiteral(".json")));
        const QString wrong =
            differs(page, renderWithPdftoppm(turned, 1, 72, other.path())) + missing(page, sidecar, 1.0, 90);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Untouched stencils and pictures are written as the file stored them:
    // the same bytes, the same listing in pdfimages, a picture's own
    // metadata and name with it.
    void keptAsStored_data()
    {
        QTest::addColumn<int>("drawn");            // its place in the drawing order
        QTest::addColumn<QByteArray>("object");    // in kept.pdf
        QTest::addColumn<QByteArray>("entries");   // that the saved dictionary keeps
        // The stream's bytes: a stream stored without a filter may be
        // compressed, losslessly.
        QTest::addColumn<QString>("bytes");
        const QString raw = QStringLiteral("--raw-stream-data"), data = QStringLiteral("--filtered-stream-data");
        QTest::newRow("one-byte stencil") << 0 << QByteArray("5") << QByteArray("/ImageMask true") << data;
        QTest::newRow("Flate stencil, decoded inverted")
            << 1 << QByteArray("6") << QByteArray("/Decode [ 1 0 ]") << raw;
        QTest::newRow("picture with metadata and name") << 2 << QByteArray("7") << QByteArray("/Name /Gray4") << data;
    }

    void keptAsStored()
    {
        QFETCH(int, drawn);
        QFETCH(QByteArray, object);
        QFETCH(QByteArray, entries);
        QFETCH(QString, bytes);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString source = fixture(QStringLiteral("kept.pdf"));
        const QString saved = saveInto(scratch, source);
        QVERIFY(!saved.isEmpty());
        const QList<Listed> before = pictures(source), after = pictures(saved);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after[drawn].kind, before[drawn].kind);
        const QByteArray number = after[drawn].object;
        QCOMPARE(showObject(saved, number, bytes), showObject(source, object, bytes));
        const QByteArray dictionary = showObject(saved, number);
        QVERIFY2(dictionary.contains(entries), dictionary.constData());
        if (dictionary.contains("/Metadata")) {
            const QByteArray meta = dictionary.mid(dictionary.indexOf("/Metadata") + 10).split(' ').first();
            QCOMPARE(showObject(saved, meta, QStringLiteral("--filtered-stream-data")),
                     showObject(source, "8", QStringLiteral("--filtered-stream-data")));
        }
    }

    // Every picture of a fixture, inline or not, is listed after a save as
    // it was before: its kind, size, colour, depth and encoding.
    void listedAsBefore_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name : {"boxes.pdf", "slants.pdf", "kept.pdf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void listedAsBefore()
    {
        QFETCH(QString, file);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString saved = saveInto(scratch, fixture(file));
        QVERIFY(!saved.isEmpty());
        const auto kinds = [](const QList<Listed>& listed) {
            QList<QByteArray> out;
            for (const Listed& p : listed)
                out.append(p.kind);
            return out;
        };
        QCOMPARE(kinds(pictures(saved)), kinds(pictures(fixture(file))));
    }

    // 10,000 rules drawn as inline 1 x 1 stencils (made by make.py): the
    // saved file lists them all, shares one stencil stream among them, and
    // stays within 1.3 times the size of the original.
    void manyInlineStencilsKeepTheSize()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString source = scratch.filePath(QStringLiteral("many.pdf"));
        const Run made =
            run(QStringLiteral("python3"), {fixture(QStringLiteral("make.py")), QStringLiteral("many"), source});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const QString saved = saveInto(scratch, source);
        QVERIFY(!saved.isEmpty());
        const QList<Listed> listed = pictures(saved);
        QCOMPARE(listed.size(), 10000);
        QSet<QByteArray> objects;
        for (const Listed& p : listed)
            objects.insert(p.object);
        QCOMPARE(objects.size(), 1);
        const double ratio = double(QFileInfo(saved).size()) / double(QFileInfo(source).size());
        QVERIFY2(ratio <= 1.3, qPrintable(QStringLiteral("saved at %1 times the size").arg(ratio)));
    }
};

QTEST_GUILESS_MAIN(TstStencilPictures)
#include "tst_stencil_pictures.moc"
