// Files shaped as office suites, Cairo and Ghostscript write them
// (tests/data/producers/make.py), saved by `quillmark-inspect save` and read
// back by other programs: a shading background drawn to pixels still
// reaches the page's last pixel column and row when the page is a fraction
// of a point wider and taller than whole points (pdftoppm); subsets of
// programs without a name table keep the names the file gave them
// (pdffonts); the metadata packet's dates carry their zone.

#include "inspect_save.h"
#include "render_compare.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString data(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/") + name;
}

QString scratch(const QString& name)
{
    QDir().mkpath(QStringLiteral(QUILL_TEST_TMP));
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// The largest channel difference between the two renderings along the
// pixel column and row `inset` in from the right and bottom edges; 256 when
// their sizes differ.
int edgeDifference(const QImage& a, const QImage& b, int inset, QString* where)
{
    if (a.size() != b.size() || a.width() <= inset || a.height() <= inset)
        return 256;
    const QImage ra = a.convertToFormat(QImage::Format_RGB32), rb = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    auto compare = [&](int x, int y) {
        const QRgb p = ra.pixel(x, y), q = rb.pixel(x, y);
        const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        if (d > worst) {
            worst = d;
            *where = QStringLiteral("(%1, %2): %3 and %4").arg(x).arg(y).arg(rgbText(p), rgbText(q));
        }
    };
    const int column = ra.width() - 1 - inset, row = ra.height() - 1 - inset;
    for (int y = 0; y <= row; ++y)
        compare(column, y);
    for (int x = 0; x <= column; ++x)
        compare(x, row);
    return worst;
}

// The lightest gray of the pixel column and row `inset` in from the right
// and bottom edges: near 255 only where nothing is painted there.
int lightestEdge(const QImage& image, int inset)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int column = gray.width() - 1 - inset, row = gray.height() - 1 - inset;
    int lightest = 0;
    for (int y = 0; y <= row; ++y)
        lightest = std::max(lightest, int(gray.constScanLine(y)[column]));
    for (int x = 0; x <= column; ++x)
        lightest = std::max(lightest, int(gray.constScanLine(row)[x]));
    return lightest;
}

// The font names pdffonts lists, their subset tags left out, sorted.
QStringList fontNames(const QString& pdf)
{
    const Run r = run(QStringLiteral("pdffonts"), {pdf});
    QStringList names;
    if (r.exitCode != 0)
        return {QStringLiteral("pdffonts failed: ") + QString::fromLatin1(r.err)};
    const QList<QByteArray> lines = r.out.split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray name = lines[i].simplified().split(' ').value(0);
        if (name.isEmpty())
            continue;
        const bool tagged = name.size() > 7 && name[6] == '+';
        names << QString::fromLatin1(tagged ? name.mid(7) : name);
    }
    names.sort();
    return names;
}

// The text of one date element of the file's metadata packet.
QString xmpDate(const QByteArray& file, const char* element)
{
    const QRegularExpression re(QStringLiteral("<xmp:%1>([^<]*)</xmp:%1>").arg(QLatin1String(element)));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(file));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

class ProducerFilesSaveTest : public QObject {
    Q_OBJECT
private slots:
    void shadingBackgroundReachesPageEdges_data();
    void shadingBackgroundReachesPageEdges();
    void namelessProgramsKeepFileNames_data();
    void namelessProgramsKeepFileNames();
    void metadataDatesKeepTheirZone_data();
    void metadataDatesKeepTheirZone();
};

// A page of 793.70 x 446.46 pt drawn at 144 dpi: its last two pixel
// columns and rows lie past whole points, where a background cut to whole
// points leaves white (the last one in part past the page).
void ProducerFilesSaveTest::shadingBackgroundReachesPageEdges_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("sh clipped to the page") << 1;
    QTest::newRow("shading pattern fill") << 2;
    QTest::newRow("sh filling the page") << 3;
    QTest::newRow("turned by 90") << 4;
    QTest::newRow("turned by 270") << 5;
}

void ProducerFilesSaveTest::shadingBackgroundReachesPageEdges()
{
    QFETCH(int, page);
    const QString source = data(QStringLiteral("producers/slides.pdf"));
    const QString copy = scratch(QStringLiteral("slides-%1.pdf").arg(page));
    QVERIFY(savedThrough({QStringLiteral("save")}, source, copy));
    const QString folder = scratch(QStringLiteral("slides-%1").arg(page));
    QDir().mkpath(folder + QStringLiteral("/source"));
    QDir().mkpath(folder + QStringLiteral("/saved"));
    const QImage before = renderWithPdftoppm(source, page, 144, folder + QStringLiteral("/source"));
    const QImage after = renderWithPdftoppm(copy, page, 144, folder + QStringLiteral("/saved"));
    QVERIFY(!before.isNull() && !after.isNull());
    QCOMPARE(after.size(), before.size());
    QVERIFY2(lightestEdge(before, 1) < 200, "the fixture paints its edges");
    // The last whole pixels look as the source's; the last ones, which the
    // page covers only in part, are painted too (a renderer may give a
    // clip's edge its part of the pixel).
    QString where;
    const int difference = edgeDifference(before, after, 1, &where);
    QVERIFY2(difference <= 24, qPrintable(QStringLiteral("%1 at %2").arg(difference).arg(where)));
    QVERIFY(lightestEdge(after, 0) < 240);
}

void ProducerFilesSaveTest::namelessProgramsKeepFileNames_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("TrueType and CID TrueType")
        << "producers/nameless-fonts.pdf" << QStringList{"DejaVuSansCondensed-BoldOblique", "DejaVuSerif"};
    QTest::newRow("TrueType") << "textedit/nameless-truetype.pdf" << QStringList{"DejaVuSans"};
}

void ProducerFilesSaveTest::namelessProgramsKeepFileNames()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, names);
    QCOMPARE(fontNames(data(fixture)), names);
    const QString copy = scratch(QFileInfo(fixture).fileName());
    QVERIFY(savedThrough({QStringLiteral("save")}, data(fixture), copy));
    QCOMPARE(fontNames(copy), names);
}

// The creation date comes from the information dictionary, the
// modification date is the save's own, in UTC.
void ProducerFilesSaveTest::metadataDatesKeepTheirZone_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("created");
    QTest::newRow("UTC") << "producers/xmp-dates.pdf" << "2026-12-18T03:54:36Z";
    QTest::newRow("an hour east") << "roundtrip/xmp.pdf" << "2020-01-02T03:04:05+01:00";
}

void ProducerFilesSaveTest::metadataDatesKeepTheirZone()
{
    QFETCH(QString, fixture);
    QFETCH(QString, created);
    const QString copy = scratch(QStringLiteral("dates-") + QFileInfo(fixture).fileName());
    QVERIFY(savedThrough({QStringLiteral("save")}, data(fixture), copy));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(xmpDate(bytes, "CreateDate"), created);
    const QString modified = xmpDate(bytes, "ModifyDate");
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(modified).hasMatch(),
             qPrintable(modified));
}

QTEST_GUILESS_MAIN(ProducerFilesSaveTest)
#include "tst_producer_files_save.moc"
