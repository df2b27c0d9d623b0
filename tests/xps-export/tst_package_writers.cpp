// The XPS, DOCX and HTML writers on records made in the test: what their
// markup says for texts that need escaping, fill rules, open and closed
// figures, runs that cannot be placed, fonts without a program and small
// pictures, and what they report when the target cannot be written.

#include "DocxWriter.h"
#include "HtmlConverter.h"
#include "XpsWriter.h"
#include "ZipReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <limits>

// QTest keeps column values as QVariant, so the record types must be known to the meta-type system
// before addColumn and QFETCH can carry them. The macro has to stand at global scope, outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(ExportTextRun)
Q_DECLARE_METATYPE(QVector<ExportTextRun>)

namespace {

// The build passes the scratch folder in as a string macro. The rows of one data-driven test write
// to the same file name, so each row has to replace the package the row before it left.
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);
// The last character, U+0001, is not allowed in XML 1.0 even as a character reference, so a writer
// cannot escape it and has to drop it. The other characters must come back unchanged once the
// entities are read.
const QString kAwkward = QStringLiteral("Tom & Jerry <\"quoted\"> 'x'\x01");

// Lays the text out level from x = 50 on the baseline y = 100, 7 units a glyph: "ab" gets glyphs 3
// and 4 at x = 50 and 57. Blanks in the text are glyphs here, unlike in placed(), and the matrix
// keeps the defaults of ExportTextRun.
ExportTextRun run(const QString& text, int font = 0)
{
    ExportTextRun r;
    r.text = text;
    // One glyph id and one origin are added for each UTF-16 unit, so the same index serves the
    // text, the ids and the origins. Tests that overwrite single entries rely on this.
    for (int i = 0; i < text.size(); ++i) {
        r.glyphIds.append(3 + i);
        r.origins.append(QPointF(50 + 7 * i, 100));
    }
    r.fontIndex = font;
    r.fontSize = 12;
    r.colour = Qt::black;
    // The box reaches 12 units above the baseline and 2 below it, from y = 88 to 102.
    r.bounds = QRectF(50, 88, 7 * text.size(), 14);
    return r;
}

// A run of `text` set from (x, y) in glyphs of `size` a step of 0.6 of
// it apart, its baseline turned `degrees` counterclockwise. A blank is no
// glyph: it leaves a gap and marks the next glyph as following a word space,
// as the page export gives a word space the loader found. A newline goes on
// 1.2 sizes lower (in the run's turn) at x.
ExportTextRun placed(const QString& text, double x, double y, double size = 10, int degrees = 0)
{
    ExportTextRun r;
    // std::cos and std::sin take radians. At 90 degrees the cosine comes out as a tiny number
    // rather than zero, so the turned runs made here are not exactly axis-parallel.
    const double radians = degrees * M_PI / 180.0;
    r.a = std::cos(radians);
    r.b = std::sin(radians);
    r.c = -r.b;
    r.d = r.a;
    r.fontSize = size;
    r.fontIndex = 0;
    r.colour = Qt::black;
    // Page y grows downwards, so a counterclockwise turn makes the y step of the baseline
    // negative. At 90 degrees `along` is about (0, -1) and `across` about (1, 0): the text climbs
    // the page and its next line lies to the right.
    const QPointF along(r.a, -r.b), across(r.b, r.a);
    // `pen` is the distance gone along the baseline and `line` the distance across it. Both are
    // kept in the run's own turn and become page coordinates only when an origin is stored.
    double pen = 0, line = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            pen = 0;
            line += 1.2 * size;
            // The index is that of the next glyph, as the newline itself adds none: for "first
            // line\nsecond" it is 9, the length of "firstline". The line break thus counts as a
            // word space too.
            r.wordSpaces.append(int(r.text.size()));
            continue;
        }
        if (c == QLatin1Char(' ')) {
            // A blank adds 0.3 of the size to the step of 0.6, so at size 10 glyphs lie 6 units
            // apart within a word and 9 across a blank.
            pen += 0.3 * size;
            // Several blanks in a row widen the gap each time but are recorded once, since they
            // all stand before the same glyph.
            if (r.wordSpaces.isEmpty() || r.wordSpaces.last() != r.text.size())
                r.wordSpaces.append(int(r.text.size()));
            continue;
        }
        r.text += c;
        // Every glyph gets the same id, as the tests using these runs look at places and
        // characters. A test that needs a ligature overwrites an entry afterwards.
        r.glyphIds.append(3);
        r.origins.append(QPointF(x, y) + pen * along + line * across);
        pen += 0.6 * size;
    }
    return r;
}

// The paragraph texts of the DOCX package of one page holding `runs`.
QStringList docxParagraphs(const QString& name, const QVector<ExportTextRun>& runs)
{
    // The writer is driven in a fixed order: static parts, page, texts, then writeDocument, which
    // reports whether the package was saved. Only after that is the file opened for reading.
    const QString path = kScratch + QLatin1Char('/') + name;
    DocxWriter writer(path);
    writer.writeStaticParts();
    writer.beginPage(612, 792);
    // The runs are added in the order given, which stands for the drawing order. A test can so
    // draw the right column first and see whether the reading order still comes out.
    for (const ExportTextRun& r : runs)
        writer.addText(r);
    // A failed save comes back as a one-entry list, so the caller's QCOMPARE shows "not saved"
    // instead of an unexplained empty list.
    if (!writer.writeDocument().saved)
        return {QStringLiteral("not saved")};
    ZipReader zip(path);
    QXmlStreamReader doc(zip.fileData(QStringLiteral("word/document.xml")));
    QStringList paragraphs;
    while (!doc.atEnd()) {
        doc.readNext();
        // Each paragraph element opens a new entry and the text elements after it are joined onto
        // that entry, so a paragraph split into several runs compares as one string. A paragraph
        // without text stays in the list as an empty string. name() leaves out the namespace
        // prefix, so "p" matches "w:p".
        if (doc.isStartElement() && doc.name() == QLatin1String("p"))
            paragraphs << QString();
        else if (doc.isStartElement() && doc.name() == QLatin1String("t") && !paragraphs.isEmpty())
            paragraphs.last() += doc.readElementText();
    }
    return paragraphs;
}

ExportObject textObject(const ExportTextRun& r)
{
    ExportObject o;
    o.kind = ExportObject::Text;
    o.text = r;
    return o;
}

// Both brush and pen are handed in, so a caller that wants only a fill or only a stroke passes
// Qt::NoPen or Qt::NoBrush for the other.
ExportObject pathObject(const QPainterPath& p, const QBrush& brush, const QPen& pen)
{
    ExportObject o;
    o.kind = ExportObject::Path;
    o.path.path = p;
    o.path.brush = brush;
    o.path.pen = pen;
    return o;
}

QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, so a check on the encoded size cannot
    // pass one time and fail the next.
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// Reads every token and leaves the verdict to the reader. atEnd() also turns true after an error,
// so the loop ends on broken markup. `why` is written only on failure, and empty input is an error
// as well, so an empty part does not pass.
bool wellFormed(const QByteArray& xml, QString* why)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        *why = reader.errorString() + QStringLiteral(" at line %1").arg(reader.lineNumber());
    return !reader.hasError();
}

// The XPS package of one page holding `objects`, with font 0 given a
// program and font 1 none; the title and an outline entry are awkward text.
QString writeXps(const QString& name, const QVector<ExportObject>& objects, ExportResult* result = nullptr)
{
    // Info and fonts are set before the package parts are written, the page is opened before
    // anything is drawn, and the outline comes after the page. finish() closes the package and
    // gives the result, so the returned path is ready to be read.
    const QString path = kScratch + QLatin1Char('/') + name;
    XpsWriter writer(path);
    ExportInfo info;
    info.title = kAwkward;
    info.author = kAwkward;
    writer.setInfo(info);
    ExportFont withProgram;
    // These bytes are no real font program. The tests only look at whether a part is stored for
    // the font and whether runs using it are drawn.
    withProgram.data = QByteArray("font bytes");
    writer.setFonts({withProgram, ExportFont()});
    writer.writePackageParts();
    writer.beginPage(595, 842);
    for (const ExportObject& o : objects) {
        // `kind` tells which member of the object holds the data. Whatever is neither text nor
        // path is handed on as an image.
        if (o.kind == ExportObject::Text)
            writer.drawText(o.text);
        else if (o.kind == ExportObject::Path)
            writer.drawPath(o.path);
        else
            writer.drawImage(o.image);
    }
    writer.writeDocumentStructure({{kAwkward, 0, 1}});
    const ExportResult r = writer.finish();
    // A caller that passes no result does not see a failed save here; it shows up only in that
    // caller's checks on the package contents.
    if (result)
        *result = r;
    return path;
}

// The fixed part name is enough because writeXps opens exactly one page.
QByteArray pageMarkup(const QString& package)
{
    ZipReader zip(package);
    return zip.fileData(QStringLiteral("Documents/1/Pages/1.fpage"));
}

// The value of `attribute` of the page's first Glyphs element, entities read.
QString glyphsAttribute(const QByteArray& page, const QString& attribute)
{
    // Reading through an XML reader gives the value as a consumer would see it, while the tests
    // that search the raw bytes check the escaping itself.
    QXmlStreamReader reader(page);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Glyphs"))
            return reader.attributes().value(attribute).toString();
    // A page without a Glyphs element gives a null string, which compares equal to an empty one.
    return QString();
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row. The class has no fields; the
// tests have only the scratch folder in common.
class PackageWritersTest : public QObject {
    Q_OBJECT
private slots:
    void xpsPartsAreWellFormed();
    void xpsGlyphStrings_data();
    void xpsGlyphStrings();
    void xpsRunsThatCannotBePlaced_data();
    void xpsRunsThatCannotBePlaced();
    void xpsFillRulesAndFigures_data();
    void xpsFillRulesAndFigures();
    void xpsTurnedRunKeepsItsGlyphPlaces();
    void xpsRunOverTwoLinesStaysOneElement();
    void xpsSmallNoisyPictureIsWhole();
    void xpsWordSpacesJoinTheText_data();
    void xpsWordSpacesJoinTheText();
    void docxBodyHoldsTextInReadingOrder();
    void docxParagraphsAreBlocksInReadingOrder_data();
    void docxParagraphsAreBlocksInReadingOrder();
    void htmlEscapesAndRelativePictures();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
    void htmlFolderFailureKeepsTheOldPage();
};

void PackageWritersTest::xpsPartsAreWellFormed()
{
    // One run and one picture make the package hold a font and an image next to its markup parts,
    // with awkward text in the title, the author, the outline and the run.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ExportObject image;
    image.kind = ExportObject::Image;
    image.image.image = picture;
    image.image.rect = QRectF(10, 10, 80, 60);
    const QString package = writeXps(QStringLiteral("wellformed.xps"), {textObject(run(kAwkward)), image});
    ZipReader zip(package);
    const QStringList names = zip.fileNames();
    // The font part is named after the index the run used, here 0.
    QVERIFY(names.contains(QStringLiteral("Documents/1/Resources/Fonts/f0.ttf")));
    for (const QString& name : names) {
        // Fonts and pictures are binary and would fail the XML check, so resource parts are left
        // out.
        if (name.contains(QLatin1String("/Resources/")))
            continue;
        QString why;
        QVERIFY2(wellFormed(zip.fileData(name), &why), qPrintable(name + QStringLiteral(": ") + why));
    }
    // The core properties give the title back once the entities are read.
    QXmlStreamReader core(zip.fileData(QStringLiteral("package/services/metadata/core-properties.coreprop")));
    QString title;
    while (!core.atEnd())
        if (core.readNext() == QXmlStreamReader::StartElement && core.qualifiedName() == QLatin1String("dc:title"))
            title = core.readElementText();
    // Only U+0001 may be missing. Text escaped twice would still be well-formed above but would
    // differ here, as "&amp;" would be read back in place of "&".
    QCOMPARE(title, QString(kAwkward).remove(QChar(1)));
}

void PackageWritersTest::xpsGlyphStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ampersand") << QStringLiteral("R & D") << QByteArray("UnicodeString=\"R &amp; D\"");
    // In XPS markup an attribute value that begins with a brace is read as a markup extension. The
    // prefix {} marks it as literal text; a brace further in, as in the next row, needs none.
    QTest::newRow("leading brace") << QStringLiteral("{x}") << QByteArray("UnicodeString=\"{}{x}\"");
    QTest::newRow("inner brace") << QStringLiteral("a{b}") << QByteArray("UnicodeString=\"a{b}\"");
    QTest::newRow("markup") << QStringLiteral("a<b\"c'") << QByteArray("UnicodeString=\"a&lt;b&quot;c&apos;\"");
}

void PackageWritersTest::xpsGlyphStrings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QByteArray page = pageMarkup(writeXps(QStringLiteral("strings.xps"), {textObject(run(text))}));
    // The comparison is on raw bytes, so it fixes which characters are written as entities.
    QVERIFY2(page.contains(expected), page.constData());
    // Every glyph but the last carries the 7-unit step as hundredths of 12.
    QVERIFY2(page.contains("Indices=\"3,58.333;"), page.constData());
}

void PackageWritersTest::xpsRunsThatCannotBePlaced_data()
{
    QTest::addColumn<ExportTextRun>("textRun");
    // Each row below spoils one property of an otherwise good run, so a failing row points at the
    // property that was not checked.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExportTextRun r = run(QStringLiteral("abc"));
    r.origins[1] = QPointF(nan, 100);
    QTest::newRow("position not a number") << r;
    r = run(QStringLiteral("abc"));
    r.a = 0;
    r.d = 0;
    QTest::newRow("singular matrix") << r;
    r = run(QStringLiteral("abc"));
    r.fontSize = std::numeric_limits<double>::infinity();
    QTest::newRow("infinite size") << r;
    r = run(QStringLiteral("abc"));
    r.origins.clear();
    r.glyphIds.clear();
    QTest::newRow("no positions") << r;
    // writeXps sets up two fonts: index 1 is in the list but has no data, while -1 lies outside
    // the list.
    QTest::newRow("font without a program") << run(QStringLiteral("abc"), 1);
    QTest::newRow("no font") << run(QStringLiteral("abc"), -1);
}

void PackageWritersTest::xpsRunsThatCannotBePlaced()
{
    QFETCH(ExportTextRun, textRun);
    ExportResult result;
    const QString package = writeXps(QStringLiteral("unplaced.xps"), {textObject(textRun)}, &result);
    // One bad run must not cost the whole package: the save succeeds and the page is there, only
    // without the run. The check for a non-empty page matters, since the "does not contain" checks
    // after it would pass on an empty one.
    QVERIFY(result.saved);
    const QByteArray page = pageMarkup(package);
    QVERIFY(!page.isEmpty());
    QVERIFY2(!page.contains("<Glyphs"), page.constData());
    QVERIFY(!page.contains("nan") && !page.contains("inf"));
    // A font that is not used is not stored.
    QVERIFY(!ZipReader(package).fileNames().contains(QStringLiteral("Documents/1/Resources/Fonts/f1.ttf")));
}

void PackageWritersTest::xpsFillRulesAndFigures_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QByteArray>("data");
    // A five-pointed star drawn in one stroke winds twice around its middle, so the two fill rules
    // paint it differently: winding fills the middle, even-odd leaves it open.
    QPainterPath star;
    star.moveTo(0, -100);
    star.lineTo(59, 81);
    star.lineTo(-95, -31);
    star.lineTo(95, -31);
    star.lineTo(-59, 81);
    // Closing the figure adds a line back to its start, which is why the expected data ends in
    // "0,-100 Z" and not just in "Z".
    star.closeSubpath();
    QPainterPath winding = star;
    winding.setFillRule(Qt::WindingFill);
    QTest::newRow("winding fill") << winding << true
                                  << QByteArray("Data=\"F1 M 0,-100 L 59,81 -95,-31 95,-31 -59,81 0,-100 Z\"");
    // A QPainterPath uses the odd-even rule unless told otherwise, so the unchanged star is
    // expected with F0. The stroked paths below carry F0 for the same reason.
    QTest::newRow("even-odd fill") << star << true
                                   << QByteArray("Data=\"F0 M 0,-100 L 59,81 -95,-31 95,-31 -59,81 0,-100 Z\"");
    // This figure does not return to its start, so its data must end without Z; a Z would stroke a
    // third edge.
    QPainterPath open;
    open.moveTo(80, 300);
    open.lineTo(200, 380);
    open.lineTo(320, 300);
    QTest::newRow("open stroked polyline") << open << false << QByteArray("Data=\"F0 M 80,300 L 200,380 320,300\"");
    // addRect closes its own figure and moveTo starts another, so Z has to be decided figure by
    // figure: the rectangle gets one, the curve after it does not.
    QPainterPath two;
    two.addRect(0, 0, 10, 10);
    two.moveTo(20, 20);
    two.cubicTo(30, 20, 30, 30, 20, 30);
    QTest::newRow("closed then open curve")
        << two << false << QByteArray("Data=\"F0 M 0,0 L 10,0 10,10 0,10 0,0 Z M 20,20 C 30,20 30,30 20,30\"");
}

void PackageWritersTest::xpsFillRulesAndFigures()
{
    QFETCH(QPainterPath, path);
    QFETCH(bool, filled);
    QFETCH(QByteArray, data);
    // A path is either filled or stroked, so each row also shows that the missing half leaves no
    // attribute behind.
    const QBrush brush = filled ? QBrush(Qt::red) : QBrush(Qt::NoBrush);
    const QPen pen = filled ? QPen(Qt::NoPen) : QPen(QBrush(Qt::blue), 6);
    const QByteArray page = pageMarkup(writeXps(QStringLiteral("paths.xps"), {pathObject(path, brush, pen)}));
    QVERIFY2(page.contains(data), page.constData());
    // Colours are written with alpha first: opaque blue is #FF0000FF and opaque red #FFFF0000.
    QCOMPARE(page.contains("Stroke=\"#FF0000FF\" StrokeThickness=\"6\""), !filled);
    QCOMPARE(page.contains("Fill=\"#FFFF0000\""), filled);
}

void PackageWritersTest::xpsTurnedRunKeepsItsGlyphPlaces()
{
    // A run turned a quarter clockwise on the page: its glyphs step down.
    ExportTextRun r = run(QStringLiteral("ab"));
    // This is the matrix placed() would make for -90 degrees, here with exact zeros and ones so
    // that the markup can be compared as text.
    r.a = 0;
    r.b = -1;
    r.c = 1;
    r.d = 0;
    r.origins = {QPointF(100, 100), QPointF(100, 112)};
    const QByteArray page = pageMarkup(writeXps(QStringLiteral("turned.xps"), {textObject(r)}));
    // b and c change sign in the transform because page y grows downwards, and its last two
    // numbers are the first glyph's origin. With the turn held there, the 12-unit step down the
    // page is a plain advance of 100 hundredths of the 12-unit size.
    QVERIFY2(page.contains("RenderTransform=\"0,1,-1,0,100,100\""), page.constData());
    QVERIFY2(page.contains("Indices=\"3,100;4\""), page.constData());
    QCOMPARE(page.count("<Glyphs"), 1);
}

void PackageWritersTest::xpsRunOverTwoLinesStaysOneElement()
{
    // "ab" on one line, "cd" on the next, back at the left margin.
    ExportTextRun r = run(QStringLiteral("abcd"));
    // The step from "a" to "b" is 12 units, an advance of 100. "b" gets 0, so the pen stays at 62,
    // and "c" at 50 needs -100 sideways and -150 down. Offsets do not move the pen: after the
    // advance of "c" it is at 74, so "d" at 62 needs the same offsets again.
    r.origins = {QPointF(50, 100), QPointF(62, 100), QPointF(50, 118), QPointF(62, 118)};
    const QByteArray page = pageMarkup(writeXps(QStringLiteral("twolines.xps"), {textObject(r)}));
    QCOMPARE(page.count("<Glyphs"), 1);
    // The pen stands still at the line break; "c" and "d" go back 12 units
    // and down 18 (offsets in hundredths of the 12-unit em).
    QVERIFY2(page.contains("Indices=\"3,100;4,0;5,100,-100,-150;6,0,-100,-150\""), page.constData());
    QVERIFY(page.contains("UnicodeString=\"abcd\""));
}

void PackageWritersTest::xpsSmallNoisyPictureIsWhole()
{
    // A column of 167 noisy pixels: too many bytes for PNG by size, and
    // their JPEG stream is longer than the pixels.
    ExportObject image;
    image.kind = ExportObject::Image;
    image.image.image = noise(1, 167);
    image.image.rect = QRectF(10, 10, 10, 167);
    const QString package = writeXps(QStringLiteral("noise.xps"), {image});
    const QByteArray jpeg = ZipReader(package).fileData(QStringLiteral("Documents/1/Resources/Images/1.jpg"));
    // 167 pixels of 3 bytes make 501. The check makes sure that the stream really is longer than
    // the raw pixels, so the test cannot go on passing without meeting that case.
    QVERIFY2(jpeg.size() > 167 * 3, qPrintable(QString::number(jpeg.size())));
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    const QImage back = reader.read();
    // Decoding the stored stream shows that it was not cut off, and the Viewbox below must span
    // the full height as well.
    QCOMPARE(back.size(), QSize(1, 167));
    QVERIFY(pageMarkup(package).contains("Viewbox=\"0,0,1,167\""));
}

void PackageWritersTest::xpsWordSpacesJoinTheText_data()
{
    QTest::addColumn<ExportTextRun>("textRun");
    QTest::addColumn<QString>("unicode");
    QTest::newRow("gaps between words") << placed(QStringLiteral("are made to"), 50, 100)
                                        << QStringLiteral("are made to");
    QTest::newRow("run going on on the next line") << placed(QStringLiteral("first line\nsecond"), 50, 100)
                                                   << QStringLiteral("first line second");
    // The blank is recorded at index 0, where there is no earlier glyph, so it can only be mapped
    // with the first one.
    QTest::newRow("before the first glyph") << placed(QStringLiteral(" Red words"), 50, 100)
                                            << QStringLiteral(" Red words");
    // Here the recorded index is 4, the length of the text. No glyph follows, yet the count in the
    // test below still requires the blank to belong to one.
    QTest::newRow("after the last glyph") << placed(QStringLiteral("word "), 50, 100) << QStringLiteral("word ");
    // A place marked beside a blank the text already has adds none.
    ExportTextRun spaced = run(QStringLiteral("ab cd"));
    // Index 2 is the place before the blank's own glyph and index 3 the place after it; neither
    // may double the blank.
    spaced.wordSpaces = {2, 3};
    QTest::newRow("beside a space glyph") << spaced << QStringLiteral("ab cd");
    // "fi" drawn by one glyph: the cluster takes the blank and both letters.
    ExportTextRun ligature = placed(QStringLiteral("a fine"), 50, 100);
    // The text without its blank is "afine", so entry 2 is the "i"; -1 marks it as drawn by the
    // glyph before it. The cluster then spans blank, "f" and "i", and with "a", "n" and "e" makes
    // up the 6 characters of "a fine".
    ligature.glyphIds[2] = -1;
    QTest::newRow("before a ligature") << ligature << QStringLiteral("a fine");
}

// A word space the page holds between two glyphs goes back into the run's
// character string, mapped with the glyph after it, so the text of the
// package reads as the page's; the glyphs and their advances stay as they
// were, and every character of the string belongs to a glyph.
void PackageWritersTest::xpsWordSpacesJoinTheText()
{
    QFETCH(ExportTextRun, textRun);
    QFETCH(QString, unicode);
    const QByteArray page = pageMarkup(writeXps(QStringLiteral("wordspaces.xps"), {textObject(textRun)}));
    QString why;
    QVERIFY2(wellFormed(page, &why), qPrintable(why));
    QCOMPARE(glyphsAttribute(page, QStringLiteral("UnicodeString")), unicode);

    QString indices = glyphsAttribute(page, QStringLiteral("Indices"));
    // An entry may start with (n:1), meaning that n characters share one glyph. An entry without
    // it stands for one character, so the sum must equal the length of the string.
    const QRegularExpression cluster(QStringLiteral("\\((\\d+):1\\)"));
    int units = 0;
    for (const QString& entry : indices.split(QLatin1Char(';'))) {
        const QRegularExpressionMatch m = cluster.match(entry);
        units += m.hasMatch() ? m.captured(1).toInt() : 1;
    }
    QCOMPARE(units, int(unicode.size()));

    // The same run without its word spaces serves as the reference: once the cluster prefixes are
    // taken off both strings, glyph ids, advances and offsets must be equal.
    ExportTextRun unspaced = textRun;
    unspaced.wordSpaces.clear();
    const QByteArray before = pageMarkup(writeXps(QStringLiteral("nospaces.xps"), {textObject(unspaced)}));
    QString plain = glyphsAttribute(before, QStringLiteral("Indices"));
    // remove() changes `indices` in place, so the characters had to be counted before this step.
    QCOMPARE(indices.remove(cluster), plain.remove(cluster));
    QCOMPARE(glyphsAttribute(page, QStringLiteral("RenderTransform")), glyphsAttribute(before, QStringLiteral("RenderTransform")));
}

void PackageWritersTest::docxBodyHoldsTextInReadingOrder()
{
    const QString path = kScratch + QStringLiteral("/order.docx");
    DocxWriter writer(path);
    ExportInfo info;
    info.author = kAwkward;
    info.title = kAwkward;
    writer.setInfo(info);
    writer.writeStaticParts();
    writer.beginPage(595, 842);
    // The second line lies at y = 130 and the picture between y = 110 and 120, below the first
    // line's baseline at 100. That gives first line, picture, second line, while the calls below
    // add them in another order.
    ExportTextRun second = run(QStringLiteral("second line"));
    for (QPointF& p : second.origins)
        p.ry() = 130;
    ExportTextRun left = run(QStringLiteral("{first"));
    ExportTextRun right = run(QStringLiteral("& last"));
    // "{first" has its last glyph at x = 85 and this run now starts at 100. The step of 15 against
    // the usual 7 has to be read as a blank between the two runs.
    for (QPointF& p : right.origins)
        p.rx() += 50;   // a word gap after "{first" on the same line
    writer.addText(second);
    writer.addText(right);
    writer.addText(left);
    ExportImage picture;
    picture.image = noise(8, 8);
    picture.rect = QRectF(50, 110, 40, 10);
    writer.addImage(picture);
    writer.beginPage(595, 842);
    writer.addText(run(QStringLiteral("next page")));
    QVERIFY(writer.writeDocument().saved);

    ZipReader zip(path);
    for (const QString& name : zip.fileNames()) {
        // Only markup parts can be parsed as XML; the stored picture is checked by its name alone.
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        QString why;
        QVERIFY2(wellFormed(zip.fileData(name), &why), qPrintable(name + QStringLiteral(": ") + why));
    }
    QVERIFY(zip.fileNames().contains(QStringLiteral("word/media/image1.png")));
    // Paragraph texts and breaks in order.
    QXmlStreamReader doc(zip.fileData(QStringLiteral("word/document.xml")));
    // Texts, page breaks and pictures go into one list, so a single comparison checks their order
    // against each other as well as their content.
    QStringList items;
    while (!doc.atEnd()) {
        doc.readNext();
        if (!doc.isStartElement())
            continue;
        if (doc.name() == QLatin1String("t"))
            items << doc.readElementText();
        else if (doc.name() == QLatin1String("br"))
            items << QStringLiteral("<break>");
        else if (doc.name() == QLatin1String("inline"))
            items << QStringLiteral("<picture>");
    }
    // The two runs of the first line must come out as a single text item, blank included, and the
    // second beginPage as a break before "next page".
    QCOMPARE(items, (QStringList{QStringLiteral("{first & last"), QStringLiteral("<picture>"),
                                 QStringLiteral("second line"), QStringLiteral("<break>"),
                                 QStringLiteral("next page")}));
}

void PackageWritersTest::docxParagraphsAreBlocksInReadingOrder_data()
{
    QTest::addColumn<QVector<ExportTextRun>>("runs");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("word spaces between glyphs")
        << QVector<ExportTextRun>{placed(QStringLiteral("The macros can all be used"), 50, 100)}
        << QStringList{QStringLiteral("The macros can all be used")};
    // The first three lines lie 12 units apart and the fourth 36 below the third, so only that
    // wider gap ends the paragraph.
    QTest::newRow("lines of a block, then a block after a wider gap")
        << QVector<ExportTextRun>{placed(QStringLiteral("alpha beta"), 50, 100),
                                  placed(QStringLiteral("gamma delta"), 50, 112),
                                  placed(QStringLiteral("epsilon"), 50, 124),
                                  placed(QStringLiteral("zeta eta"), 50, 160)}
        << QStringList{QStringLiteral("alpha beta gamma delta epsilon"), QStringLiteral("zeta eta")};
    QTest::newRow("one run going on on the next line")
        << QVector<ExportTextRun>{placed(QStringLiteral("first line\nsecond line"), 50, 100)}
        << QStringList{QStringLiteral("first line second line")};
    // "left one" ends at x = 95 and "right one" starts at 300 on the same baseline. Reading
    // straight across would mix the columns, so the gap has to part them.
    QTest::newRow("two columns drawn line by line across")
        << QVector<ExportTextRun>{placed(QStringLiteral("left one"), 50, 100), placed(QStringLiteral("right one"), 300, 100),
                                  placed(QStringLiteral("left two"), 50, 112), placed(QStringLiteral("right two"), 300, 112)}
        << QStringList{QStringLiteral("left one left two"), QStringLiteral("right one right two")};
    // At size 18 the heading runs from x = 50 to about 320, past the right column's start at 300.
    // It belongs to both columns and must come before them, although it is drawn last.
    QTest::newRow("heading over two columns, right column drawn first")
        << QVector<ExportTextRun>{placed(QStringLiteral("right one\nright two"), 300, 100),
                                  placed(QStringLiteral("left one\nleft two"), 50, 100),
                                  placed(QStringLiteral("A heading over both columns"), 50, 70, 18)}
        << QStringList{QStringLiteral("A heading over both columns"), QStringLiteral("left one left two"),
                       QStringLiteral("right one right two")};
    // The lines turned 90 degrees climb from y = 500, the second one 12 units to the right of the
    // first; the one turned -90 runs down from y = 100. The body is expected first although the
    // left margin text lies further left.
    QTest::newRow("lines turned a quarter up and down")
        << QVector<ExportTextRun>{placed(QStringLiteral("body text on the page\nwith most of its words"), 100, 100),
                                  placed(QStringLiteral("along the left margin"), 30, 500, 10, 90),
                                  placed(QStringLiteral("going on upwards"), 42, 500, 10, 90),
                                  placed(QStringLiteral("down the right margin"), 580, 100, 10, -90)}
        << QStringList{QStringLiteral("body text on the page with most of its words"),
                       QStringLiteral("along the left margin going on upwards"),
                       QStringLiteral("down the right margin")};
}

// The DOCX body as a reader would have it: words apart where the page had
// word spaces, the lines of one block one paragraph, columns one after the
// other, turned text read in its own direction.
void PackageWritersTest::docxParagraphsAreBlocksInReadingOrder()
{
    QFETCH(QVector<ExportTextRun>, runs);
    QFETCH(QStringList, paragraphs);
    QCOMPARE(docxParagraphs(QStringLiteral("blocks.docx"), runs), paragraphs);
}

void PackageWritersTest::htmlEscapesAndRelativePictures()
{
    // The folder of the page is made here; the blank in the file name is there to show how the
    // picture link is written.
    QDir(kScratch).mkpath(QStringLiteral("html"));
    const QString path = kScratch + QStringLiteral("/html/my page.html");
    HtmlConverter html;
    // The family name tries to close the attribute and open an element. Quotes, angle brackets and
    // slashes must be dropped, while the -Bold ending must still give a bold weight.
    html.fontFamilies = {QStringLiteral("Evil\"><script>x</script>-Bold")};
    QVERIFY(html.begin(path, kAwkward));
    html.addText(run(QStringLiteral("R&D")));
    ExportImage picture;
    picture.image = noise(8, 8);
    picture.rect = QRectF(50, 110, 40, 10);
    html.addImage(picture);
    QVERIFY(html.end().saved);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray page = f.readAll();
    QString why;
    // The page is checked as XML, which is stricter than HTML about closed elements and quoted
    // attributes.
    QVERIFY2(wellFormed(page, &why), qPrintable(why));
    QVERIFY(page.contains("<title>Tom &amp; Jerry &lt;&quot;quoted&quot;&gt; &apos;x&apos;</title>"));
    // The run's letters are placed one by one, so each has its own div, and the ampersand is
    // escaped within its own.
    QVERIFY(page.contains(">R</div>") && page.contains(">&amp;</div>") && page.contains(">D</div>"));
    QVERIFY(!page.contains("<script"));
    QVERIFY(page.contains("font-family:'Evilscriptxscript-Bold';font-weight:bold"));
    // The link is relative and named after the page without its ending, so page and folder can be
    // moved together. The blank is written as %20 in the markup but stays a blank in the folder's
    // name on disk, as the next check shows.
    QVERIFY2(page.contains("<img src=\"my%20page/image_1.png\""), page.constData());
    QVERIFY(QFile::exists(kScratch + QStringLiteral("/html/my page/image_1.png")));
}

void PackageWritersTest::unwritableTargetIsReported_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xps") << QStringLiteral("xps");
    QTest::newRow("docx") << QStringLiteral("docx");
    QTest::newRow("html") << QStringLiteral("html");
}

void PackageWritersTest::unwritableTargetIsReported()
{
    QFETCH(QString, format);
    // A folder that is a regular file cannot hold anything, not even for root.
    const QString blocker = kScratch + QStringLiteral("/blocker-") + format;
    {
        // The inner scope closes the file before a writer tries to use its path as a folder.
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    const QString target = blocker + QStringLiteral("/out.") + format;
    ExportResult result;
    if (format == QLatin1String("xps")) {
        // writeXps puts the scratch folder in front of the name itself, so this spells out the
        // same path as `target`.
        writeXps(QStringLiteral("blocker-xps/out.xps"), {textObject(run(QStringLiteral("x")))}, &result);
    } else if (format == QLatin1String("docx")) {
        DocxWriter writer(target);
        // The calls go on as if the target were fine. The writer has to bear them and report the
        // failure in the result of writeDocument.
        writer.writeStaticParts();
        writer.beginPage(100, 100);
        writer.addText(run(QStringLiteral("x")));
        result = writer.writeDocument();
    } else {
        HtmlConverter html;
        // The HTML converter already reports the failure from begin(), but a caller may go on:
        // addText must do no harm and end() must still return the error.
        QVERIFY(!html.begin(target, QStringLiteral("t")));
        html.addText(run(QStringLiteral("x")));
        result = html.end();
    }
    QVERIFY(!result.saved);
    QVERIFY(!result.error.isEmpty());
    // Nothing may be left at the target path, not even an empty file.
    QVERIFY(!QFile::exists(target));
}

void PackageWritersTest::htmlFolderFailureKeepsTheOldPage()
{
    QDir(kScratch).mkpath(QStringLiteral("old"));
    const QString path = kScratch + QStringLiteral("/old/page.html");
    {
        // The old page must be closed, and so flushed to disk, before the converter runs, or the
        // final comparison could read an incomplete file.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old page");
        // The picture folder's name is taken by a file.
        QFile blocker(kScratch + QStringLiteral("/old/page"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    HtmlConverter html;
    // The picture folder would be called "page", the name the blocker holds, so begin() fails. It
    // must do so before the old page is opened for writing, which would empty it.
    QVERIFY(!html.begin(path, QStringLiteral("t")));
    const ExportResult result = html.end();
    QVERIFY(!result.saved);
    // The message has to point at the folder, as the page file itself could have been written.
    QVERIFY(result.error.contains(QLatin1String("folder")));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old page"));
}

// The guiless main sets up a QCoreApplication, so the tests need no display. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(PackageWritersTest)
#include "tst_package_writers.moc"
