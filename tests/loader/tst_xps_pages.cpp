// XPS packages opened into the document: pages and sizes (1/96 inch scaled
// to points), objects of the fixed-page markup, text in the package's own
// fonts, brushes, the outline and the document information; renderings of
// packages made from PDF fixtures against pdftoppm of those PDFs.
#include "XpsLoad.h"

#include "process_run.h"
#include "render_compare.h"

#include "hang_bound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

QString xps(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/xps/") + name;
}

QString normalised(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

QString shapesText(const QList<PdfShape>& shapes)
{
    QString text;
    for (const PdfShape& s : shapes)
        if (s.type == PdfShape::Text)
            text += s.text + QLatin1Char(' ');
    return text;
}

QList<const PdfShape*> ofType(const QList<PdfShape>& shapes, PdfShape::Type type)
{
    QList<const PdfShape*> out;
    for (const PdfShape& s : shapes)
        if (s.type == type)
            out << &s;
    return out;
}

int gray(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// An outline tree as text: titles in order, children in brackets after
// their parent ("1,2(2.1,2.2),3"); `kids` names the children's key.
QString outlineTree(const QJsonArray& entries, const QString& kids)
{
    QStringList parts;
    for (const QJsonValue& v : entries) {
        const QJsonObject e = v.toObject();
        QString part = e[QLatin1String("title")].toString();
        const QJsonArray children = e[kids].toArray();
        if (!children.isEmpty())
            part += QLatin1Char('(') + outlineTree(children, kids) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// The bookmark tree quillmark-inspect shows for a file.
QString inspectedOutline(const QString& file)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("outline"), file}, 300000);
    if (r.exitCode != 0)
        return QString::fromUtf8("outline failed: " + r.err);
    return outlineTree(QJsonDocument::fromJson(r.out).object().value(QLatin1String("bookmarks")).toArray(),
                       QStringLiteral("children"));
}

} // namespace

class TstXpsPages : public QObject {
    Q_OBJECT
private slots:
    // Packages that ghostscript made from PDF fixtures: the page count and
    // sizes of the PDF (within the 1/96-inch rounding of the package), the
    // same text, and each page drawn as poppler draws the PDF.
    void madeFromPdf_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("pdf");
        // ghostscript's xpswrite draws text as filled rectangles, so a package
        // made from a PDF with text has none to compare.
        QTest::addColumn<bool>("sameText");
        QTest::newRow("paths") << "paths.xps" << "export/paths.pdf" << true;
        QTest::newRow("images") << "images.xps" << "images/images.pdf" << true;
        QTest::newRow("text as ghostscript draws it") << "styles.xps" << "text/styles.pdf" << false;
        QTest::newRow("landscape") << "landscape.xps" << "loader/landscape.pdf" << true;
    }
    void madeFromPdf()
    {
        QFETCH(QString, package);
        QFETCH(QString, pdf);
        QFETCH(bool, sameText);
        const QString pdfPath = QStringLiteral(QUILL_TEST_DATA "/") + pdf;
        XpsLoad x;
        QVERIFY(x.load(xps(package)));

        const Run info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                        QStringLiteral("-l"), QStringLiteral("999"), pdfPath});
        QCOMPARE(info.exitCode, 0);
        const QRegularExpression sizeLine(QStringLiteral("Page +(\\d+) size: +([\\d.]+) x ([\\d.]+)"));
        int pages = 0;
        for (auto it = sizeLine.globalMatch(QString::fromUtf8(info.out)); it.hasNext();) {
            const auto m = it.next();
            const int i = m.captured(1).toInt() - 1;
            QVERIFY2(i < x.document->pageCount(), qPrintable(QStringLiteral("page %1 missing").arg(i + 1)));
            QVERIFY(qAbs(x.document->page(i)->model().pageWidth - m.captured(2).toDouble()) < 1.0);
            QVERIFY(qAbs(x.document->page(i)->model().pageHeight - m.captured(3).toDouble()) < 1.0);
            ++pages;
        }
        QCOMPARE(x.document->pageCount(), pages);
        QCOMPARE(x.announced.size(), pages);

        QString ours;
        for (int i = 0; i < pages; ++i)
            ours += shapesText(x.shapes(i));
        const Run text = run(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")});
        QCOMPARE(text.exitCode, 0);
        if (sameText)
            QCOMPARE(normalised(ours), normalised(QString::fromUtf8(text.out)));

        const QString scratch = QStringLiteral(QUILL_TEST_TMP);
        for (int page = 1; page <= pages; ++page) {
            const QImage mine = renderWithInspect(QStringLiteral(QUILL_INSPECT), xps(package), page, 72, scratch);
            const QImage theirs = renderWithPdftoppm(pdfPath, page, 72, scratch);
            const PixelDifference d = compareGray(mine, theirs);
            QVERIFY2(d.compared, qPrintable(d.why));
            QVERIFY2(d.mean < 4.0, qPrintable(QStringLiteral("page %1: mean %2").arg(page).arg(d.mean)));
        }
    }

    // Real text in a real font (words.xps, written by make_xps_fixtures.py
    // with DejaVu Sans Mono): each Glyphs run reads back as its Unicode
    // string, and a PDF saved from the package gives outside readers the
    // same text.
    void wordsReadBack()
    {
        const QStringList words = {
            QStringLiteral("Hello, world."),
            QString::fromUtf8("Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e \u2014 \u00bd price"),
            QString::fromUtf8("Stra\u00dfe, \u00c6sop & \u0152uvre <3> \"quoted\""),
            QString::fromUtf8("\u0391\u03b8\u03ae\u03bd\u03b1 \u041c\u043e\u0441\u043a\u0432\u0430"),
            QStringLiteral("(a+b)=c; 50% off!"),
        };
        XpsLoad x;
        QVERIFY(x.load(xps(QStringLiteral("words.xps"))));
        QStringList texts;
        for (const PdfShape* s : ofType(x.shapes(0), PdfShape::Text))
            texts << s->text;
        QCOMPARE(texts, words);

        const QString saved = QStringLiteral(QUILL_TEST_TMP "/words-saved.pdf");
        QFile::remove(saved);
        const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), xps(QStringLiteral("words.xps")), saved},
                             300000);
        QVERIFY2(save.exitCode == 0, save.err.constData());
        const Run text = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), saved, QStringLiteral("-")});
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(normalised(QString::fromUtf8(text.out)), normalised(words.join(QLatin1Char(' '))));
    }

    // Text runs: one character per glyph, the font from the package (also an
    // obfuscated one) registered under its part name, the size from the run's
    // matrix, clusters as the Indices text maps them.
    void glyphRuns()
    {
        XpsLoad x;
        QVERIFY(x.load(xps(QStringLiteral("text.xps"))));
        const QList<const PdfShape*> runs = ofType(x.shapes(0), PdfShape::Text);
        QCOMPARE(runs.size(), 5);
        for (const PdfShape* s : runs) {
            QCOMPARE(s->text.size(), s->glyphIds.size());
            QCOMPARE(s->glyphPositions.size(), s->glyphIds.size());
            QVERIFY(s->fontIndex >= 0);
        }
        QCOMPARE(runs[0]->text, QStringLiteral("AAA"));
        QCOMPARE(runs[0]->fontSize, 72.0);
        QCOMPARE(x.document->model()->findFont(QStringLiteral("quill.ttf"), QStringLiteral("Quill Test")), runs[0]->fontIndex);
        QCOMPARE(runs[0]->glyphPositions[0].x, 72.0);
        QCOMPARE(runs[0]->glyphPositions[0].y, 144.0);

        // The obfuscated part opens once its key is undone.
        QCOMPARE(runs[1]->text, QStringLiteral("BA"));
        QVERIFY(x.document->model()->findFont(QStringLiteral("0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0"),
                                     QStringLiteral("Quill Test")) >= 0);

        // "(2:1)" gives both characters of the cluster, the second an entry
        // of its own on the glyph; "(1:2)" two glyphs of one character; an
        // advance of 50 moves half the em (24 units).
        QCOMPARE(runs[2]->text, QStringLiteral("fixxA"));
        QCOMPARE(runs[2]->glyphIds[1], -1);
        QCOMPARE(runs[2]->glyphPositions[1].x, runs[2]->glyphPositions[0].x);
        QCOMPARE(runs[2]->glyphPositions[3].x - runs[2]->glyphPositions[2].x, 0.5 * 24 * 0.75);
        QCOMPARE(runs[2]->glyphPositions[4].x - runs[2]->glyphPositions[3].x,
                 runs[2]->glyphPositions[2].x - runs[2]->glyphPositions[0].x);

        // Rotated and mirrored: the size is the matrix's scale, never 0.
        QCOMPARE(runs[3]->fontSize, 15.0);

        // A character past U+FFFF keeps both its code units.
        QCOMPARE(runs[4]->text, QString::fromUtf8("A\xF0\x9F\x98\x80" "A"));

        // The glyph of 'A' is a square from 100 to 1000 units across and 0 to
        // 700 up (2048 per em): at 72 points it stands on the baseline.
        const QImage page = renderWithInspect(QStringLiteral(QUILL_INSPECT), xps(QStringLiteral("text.xps")), 1, 72,
                                              QStringLiteral(QUILL_TEST_TMP));
        QVERIFY(!page.isNull());
        QVERIFY(gray(page, 90, 130) < 64);   // inside the first square
        QVERIFY(gray(page, 90, 112) > 192);  // above it
        QVERIFY(gray(page, 90, 150) > 192);  // below the baseline
        QVERIFY(gray(page, 73, 130) > 192);  // before its left side
    }

    void brushes()
    {
        XpsLoad x;
        QVERIFY(x.load(xps(QStringLiteral("brushes.xps"))));
        const QList<PdfShape>& shapes = x.shapes(0);
        int tiles = 0;
        // Tiles inside the brushed box (72, 216)-(216, 264); a tile beyond it
        // (rounding at the area's edge) would be clipped away.
        for (const PdfShape* s : ofType(shapes, PdfShape::Image)) {
            const QRectF r = s->unzoomedRect;
            if (r.top() >= 215 && r.bottom() <= 265 && r.left() >= 71 && r.right() <= 217)
                ++tiles;
        }
        QCOMPARE(tiles, 6);

        bool half = false, blue = false;
        for (const PdfShape* s : ofType(shapes, PdfShape::Path)) {
            const QColor c = s->brush.color();
            if (s->brush.style() == Qt::SolidPattern && c.green() == 255 && c.alpha() == 128)
                half = true;
            if (s->brush.style() == Qt::SolidPattern && c == QColor(0, 0, 255))
                blue = true;
            // Under two clips that do not overlap nothing is added.
            QVERIFY(!(c == QColor(255, 0, 0) && s->unzoomedRect.bottom() > 500));
        }
        QVERIFY(half);
        QVERIFY(blue);

        const QImage page = renderWithInspect(QStringLiteral(QUILL_INSPECT), xps(QStringLiteral("brushes.xps")), 1, 72,
                                              QStringLiteral(QUILL_TEST_TMP));
        QVERIFY(!page.isNull());
        const QColor left = page.pixelColor(75, 108), right = page.pixelColor(212, 108);
        QVERIFY(left.red() > 200 && left.blue() < 60);
        QVERIFY(right.blue() > 200 && right.red() < 60);
        // Radial: white in the middle, dark at the rim, and nothing outside
        // the circle although the picture is its box.
        QVERIFY(gray(page, 324, 108) > 220);
        QVERIFY(gray(page, 324, 108 + 33) < 60);
        QVERIFY(gray(page, 290, 74) > 240);
        // The visual brush's square.
        QCOMPARE(page.pixelColor(324, 252), QColor(0, 0, 255));
    }

    // A picture whose file names no resolution is 96 dpi: 96 x 48 pixels
    // fill 96 x 48 units (72 x 36 points) also on a 192 dpi screen, where
    // the image decoder gives it the screen's resolution.
    void pictureWithoutResolutionIs96Dpi()
    {
        const QString config = QStringLiteral(QUILL_TEST_TMP "/screen-192dpi.json");
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1600, "height": 1200,
                     "logicalDpi": 192}]})");
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        // Unscaled, so that the screen's 192 dpi is what the program sees.
        env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), xps(QStringLiteral("no-resolution.xps"))});
        QVERIFY(p.waitForFinished(kHangMs));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        const QJsonArray objects =
            QJsonDocument::fromJson(out.mid(out.indexOf('{'))).object()["pages"].toArray()[0].toObject()["objects"].toArray();
        QJsonObject image;
        for (const QJsonValue& o : objects)
            if (o["kind"].toString() == QLatin1String("Image"))
                image = o.toObject();
        QVERIFY2(!image.isEmpty(), out.constData());
        const QJsonArray bounds = image["bounds"].toArray();
        QVERIFY2(bounds.size() == 4, out.constData());
        QVERIFY2(qAbs(bounds[2].toDouble() - 72) <= 1 && qAbs(bounds[3].toDouble() - 36) <= 1,
                 QJsonDocument(bounds).toJson(QJsonDocument::Compact).constData());
    }

    void outlineAndInformation()
    {
        XpsLoad x;
        QVERIFY(x.load(xps(QStringLiteral("outline.xps"))));
        QCOMPARE(x.document->pageCount(), 3);
        QCOMPARE(x.document->page(0)->model().pageWidth, 612.0);
        QCOMPARE(x.document->page(0)->model().pageHeight, 792.0);
        QCOMPARE(x.document->page(1)->model().pageWidth, 72.0);
        const PdfInfo info = x.loader->documentInfo();
        QCOMPARE(info.Title, QStringLiteral("Fish & Chips \u00e9t\u00e9"));
        QCOMPARE(info.Author, QStringLiteral("A <B>"));
        QCOMPARE(info.Subject, QStringLiteral("Menus"));
        QCOMPARE(info.Keywords, QStringLiteral("food, fish"));
        QCOMPARE(info.description, QStringLiteral("Three pages"));
        QCOMPARE(info.category, QStringLiteral("Test"));

        // The bookmark panel as the inspect tool shows it: two levels, in
        // order, each entry going to its link target's page.
        const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("outline"), xps(QStringLiteral("outline.xps"))});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray top = QJsonDocument::fromJson(r.out).object().value("bookmarks").toArray();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]["title"].toString(), QStringLiteral("Start"));
        QCOMPARE(top[0]["page"].toInt(), 1);
        const QJsonArray children = top[0]["children"].toArray();
        QCOMPARE(children.size(), 2);
        QCOMPARE(children[0]["title"].toString(), QStringLiteral("Middle"));
        QCOMPARE(children[0]["page"].toInt(), 2);
        QCOMPARE(children[1]["title"].toString(), QStringLiteral("End & more"));
        QCOMPARE(children[1]["page"].toInt(), 3);
        QCOMPARE(top[1]["title"].toString(), QStringLiteral("Again"));
        QCOMPARE(top[1]["page"].toInt(), 2);
        QCOMPARE(top[1]["actions"].toArray().size(), 1);
    }

    // Levels 1,1,1,1,2,3,3,2,3,3,2,1: each entry under the nearest entry
    // before it with a lower level, also after a deeper entry ends; the tree
    // stays the same through an XPS package and a PDF saved from it.
    void nestedOutlineKeepsItsLevels()
    {
        const QString expected = QStringLiteral("1,2,3,4(4.1(4.1.1,4.1.2),4.2(4.2.1,4.2.2),4.3),5");
        const QString source = xps(QStringLiteral("nested-outline.xps"));
        QCOMPARE(inspectedOutline(source), expected);

        const QString savedXps = QStringLiteral(QUILL_TEST_TMP "/nested-outline-saved.xps");
        const QString savedPdf = QStringLiteral(QUILL_TEST_TMP "/nested-outline-saved.pdf");
        for (const QString& target : {savedXps, savedPdf}) {
            QFile::remove(target);
            const Run save = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), source, target}, 300000);
            QVERIFY2(save.exitCode == 0, save.err.constData());
            QCOMPARE(inspectedOutline(target), expected);
        }
        const Run qpdf = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), savedPdf});
        QCOMPARE(qpdf.exitCode, 0);
        const QJsonArray outlines = QJsonDocument::fromJson(qpdf.out).object().value(QLatin1String("outlines")).toArray();
        QCOMPARE(outlineTree(outlines, QStringLiteral("kids")), expected);
    }

    // A picture fills its natural size with its fraction (pixels at its
    // resolution in 1/96 inch): a viewbox of that size maps it exactly onto
    // the viewport.
    void pictureNaturalSizeKeepsItsFraction_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("expected");   // points
        QTest::newRow("10 x 5 at 144 dpi") << 0 << QRectF(72, 72, 144, 72);
        QTest::newRow("25 x 10 at 72 dpi") << 1 << QRectF(72, 216, 225, 90);
    }
    void pictureNaturalSizeKeepsItsFraction()
    {
        QFETCH(int, index);
        QFETCH(QRectF, expected);
        XpsLoad x;
        QVERIFY(x.load(xps(QStringLiteral("picture-sizes.xps"))));
        const QList<const PdfShape*> pictures = ofType(x.shapes(0), PdfShape::Image);
        QCOMPARE(pictures.size(), 2);
        const QRectF r = pictures[index]->unzoomedRect;
        // The picture's box is rounded out to whole points; a whole pixel
        // less of natural size leaves it two points short or more.
        const auto near = [](double a, double b) { return std::fabs(a - b) <= 1.0; };
        QVERIFY2(near(r.left(), expected.left()) && near(r.top(), expected.top()) &&
                     near(r.right(), expected.right()) && near(r.bottom(), expected.bottom()),
                 qPrintable(QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }

    // A Glyphs element that goes on on a second line through its glyph
    // offsets gives one text run per line, each on its own baseline.
    void glyphOffsetsToANewLineStartARun()
    {
        XpsLoad x;
        QVERIFY(x.load(xps(QStringLiteral("text-lines.xps"))));
        const QList<const PdfShape*> runs = ofType(x.shapes(0), PdfShape::Text);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0]->text, QStringLiteral("One"));
        QCOMPARE(runs[1]->text, QStringLiteral("Two"));
        for (const PdfShape* r : runs) {
            QCOMPARE(r->glyphPositions.size(), 3);
            QCOMPARE(r->glyphPositions.first().y, r->glyphPositions.last().y);
        }
        // 1.2 em of 20 units lower, at the same left edge (units are 3/4 point).
        QCOMPARE(runs[1]->glyphPositions[0].y - runs[0]->glyphPositions[0].y, 18.0f);
        QCOMPARE(runs[1]->glyphPositions[0].x, runs[0]->glyphPositions[0].x);
        QVERIFY(runs[0]->unzoomedRect.bottom() < runs[1]->unzoomedRect.bottom());
    }

    // Package pages that cannot be loaded become no document page, and the
    // pages after them still get their own objects.
    void unloadablePagesAreSkipped()
    {
        XpsLoad x;
        QVERIFY(x.load(xps(QStringLiteral("hostile/zero-page.xps"))));
        QCOMPARE(x.document->pageCount(), 2);
        QCOMPARE(x.document->page(0)->model().pageWidth, 150.0);
        QCOMPARE(x.document->page(1)->model().pageWidth, 75.0);
        QCOMPARE(x.announced, QList<int>({0, 1}));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(x.shapes(i).size(), 1);
            QVERIFY(x.document->page(i)->model().loaded);
        }
    }

    void notAPackage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("not a zip archive at all");
        QTest::newRow("zip header only") << QByteArray("PK\x03\x04 broken");
        QTest::newRow("empty") << QByteArray();
    }
    void notAPackage()
    {
        QFETCH(QByteArray, bytes);
        const QString path = QStringLiteral(QUILL_TEST_TMP "/broken.xps");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        XpsLoad x;
        QVERIFY(!x.load(path));
        QCOMPARE(x.document->pageCount(), 0);
        QVERIFY(!x.load(QStringLiteral(QUILL_TEST_TMP "/missing.xps")));
    }

    // The loop looks at the stop before every page and always ends with
    // Exit(), also when it was stopped before it began.
    void stopBeforeTheLoop()
    {
        XpsLoad x;
        QVERIFY(x.loader->open(xps(QStringLiteral("paths.xps")), x.document->model()));
        QSignalSpy pages(x.loader.get(), &xpsParser::updatePage);
        QSignalSpy exits(x.loader.get(), &xpsParser::Exit);
        x.loader->abort();
        x.loader->readPages();
        QCOMPARE(pages.size(), 0);
        QCOMPARE(exits.size(), 1);

        XpsLoad y;
        QVERIFY(y.loader->open(xps(QStringLiteral("paths.xps")), y.document->model()));
        QSignalSpy threadExits(y.loader.get(), &xpsParser::Exit);
        XpsThread thread;
        QSignalSpy ends(&thread, &XpsThread::endRead);
        thread.startLoading(y.loader.get());
        thread.stopProcess();
        if (threadExits.isEmpty())
            QVERIFY(threadExits.wait(kHangMs));
        QVERIFY(thread.wait(kHangMs));
        QCoreApplication::processEvents();
        QCOMPARE(threadExits.size(), 1);
        QCOMPARE(ends.size(), 0);
    }
};

QTEST_MAIN(TstXpsPages)
#include "tst_xps_pages.moc"
