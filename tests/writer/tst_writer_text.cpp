// Text runs written by the writer: the content operators of each run, the
// font objects shared between runs and pages, and whole text scenes checked
// by outside readers (qpdf, pdffonts, pdftotext, pdftoppm), by FreeType
// reloading every embedded font program, and by our own loader painting the
// file read back.
#include "QPDFWriter.h"
#include "TextScenes.h"
#include "render_compare.h"

#include <QFileInfo>
#include <QtTest>

#include FT_FREETYPE_H

namespace {

// A one-page file of runs made by `draw`, uncompressed so the content can be
// read as it was written.
template <typename Draw>
QByteArray writeUncompressed(const QString& name, Draw draw, int pages = 1, const QString& password = QString())
{
    const QString path = scratchPath(name + ".pdf");
    QPDFWriter w(path, pages);
    w.compress = false;
    w.pdfA = false;
    if (!password.isEmpty()) {
        w.encrypt = true;
        w.userPassword = password;
    }
    if (!w.begin(false, false, false)) return QByteArray();
    w.newPage(0, 0, 400, 400, 0, 0, 400, 400);
    draw(w);
    return w.end() ? fileBytes(path) : QByteArray();
}

// The text between BT and ET of the written file's first text object.
QByteArray firstTextObject(const QByteArray& pdf)
{
    const qsizetype bt = pdf.indexOf("BT\n");
    const qsizetype et = pdf.indexOf("ET\n", bt);
    return bt < 0 || et < 0 ? QByteArray() : pdf.mid(bt, et + 3 - bt);
}

QString withoutSpace(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

QStringList passwordArgs(const QString& scene, const char* flag)
{
    return scene == QLatin1String("protected") ? QStringList{QString::fromLatin1(flag), "user"} : QStringList{};
}

} // namespace

class WriterTextTest : public QObject {
    Q_OBJECT
private slots:
    void runOperators_data();
    void runOperators();
    void fontsSharedByKey();
    void namesAreEscaped();
    void encryptedFontStrings();
    void scenesPassOutsideReaders_data();
    void scenesPassOutsideReaders();
    void embeddedProgramsReload_data();
    void embeddedProgramsReload();
    void readBackMatchesPoppler_data();
    void readBackMatchesPoppler();
    void largeSubsetStaysSmall();
};

void WriterTextTest::runOperators_data()
{
    QTest::addColumn<QList<float>>("matrix");  // empty: drawText
    QTest::addColumn<double>("y0");
    QTest::addColumn<int>("renderMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // The page's y runs down; the text matrix flips it, so y0 is written
    // negated with its sign, also for text above the page's top edge.
    QTest::newRow("plain run") << QList<float>{} << 100.0 << -1 << "AB"
                               << QStringList{"BT\n/F", " 12.00000 Tf\n1 0 0 -1 0 0 Tm\n40.00000 -99.99999  Td <0001>Tj\n",
                                              "0  Td<0002>Tj\nET\n"}
                               << QStringList{"Tr", " w "};
    QTest::newRow("above the page top") << QList<float>{} << -30.0 << -1 << "A"
                                        << QStringList{"40.00000 30.00000  Td <0001>Tj\nET\n"}
                                        << QStringList{"-29.99999"};
    QTest::newRow("render mode and width") << QList<float>{} << 100.0 << 2 << "A"
                                           << QStringList{"Tf\n2 Tr 0.50000 w 1 0 0 -1 0 0 Tm\n"} << QStringList{};
    QTest::newRow("repeated glyph, same code") << QList<float>{} << 100.0 << -1 << "ABA"
                                               << QStringList{"<0001>Tj\n", "<0002>Tj\n"} << QStringList{"<0003>"};
    QTest::newRow("scaled 2 x 3") << QList<float>{2, 0, 0, 3} << 90.0 << -1 << "AB"
                                  << QStringList{"2.00000 0 0 -2.99999 0 0 Tm\n20.00000 -29.99999  Td <0001>Tj\n"}
                                  << QStringList{"1 0 0 -1 0 0 Tm"};
    QTest::newRow("scaled, above the page top") << QList<float>{2, 0, 0, 3} << -90.0 << -1 << "A"
                                                << QStringList{"20.00000 30.00000  Td <0001>Tj\n"} << QStringList{};
    // A run drawn upside down (d < 0) stays upside down, as the window draws
    // it, and its glyphs stay in place.
    QTest::newRow("flipped d keeps its turn and its place") << QList<float>{1, 0, 0, -2} << 80.0 << -1 << "A"
                                                     << QStringList{"1.00000 0 0 2.00000 0 0 Tm\n40.00000 40.00000  Td "}
                                                     << QStringList{};
    // A turned run writes its matrix once, at its first glyph; its glyphs
    // follow in TJ arrays (these, laid across the turned line, each on a
    // line of its own), never a matrix or a string each.
    QTest::newRow("quarter turn: the matrix once")
        << QList<float>{0, 1, -1, 0} << 100.0 << -1 << "ABC"
        << QStringList{"0 -0.99999 -0.99999 0 40.00000 100.00000 Tm\n[<0001>]TJ\n"} << QStringList{"Tj", "Tm\n0 0"};
}

void WriterTextTest::runOperators()
{
    QFETCH(QList<float>, matrix);
    QFETCH(double, y0);
    QFETCH(int, renderMode);
    QFETCH(QString, text);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TestFace f(fontFile("truetype"));
    QVERIFY(f.ok());
    TextRun r = layoutRun(f.face, text, 40, y0, 12);
    const QByteArray pdf = writeUncompressed(QStringLiteral("run-%1").arg(QTest::currentDataTag()), [&](QPDFWriter& w) {
        if (matrix.isEmpty()) {
            w.drawText(r.glyphs, r.positions, f.face, 0, r.text, 12, renderMode, 0.5, false);
        } else {
            const float m[6] = {matrix[0], matrix[1], matrix[2], matrix[3], 0, 0};
            w.drawTextTransformed(r.glyphs, r.positions, 12, f.face, 0, r.text, m, renderMode, 0.5, false);
        }
    });
    QVERIFY(!pdf.isEmpty());
    const QByteArray bt = firstTextObject(pdf);
    for (const QString& s : present) QVERIFY2(bt.contains(s.toLatin1()), qPrintable(s + "\nin\n" + bt));
    for (const QString& s : absent) QVERIFY2(!bt.contains(s.toLatin1()), qPrintable(s + "\nin\n" + bt));
    // Every glyph shown once; an upright run moves to and shows each by
    // itself, a turned one places them in TJ arrays.
    QCOMPARE(int(bt.count('<')), int(text.size()));
    if (!bt.contains("TJ")) {
        QCOMPARE(int(bt.count("Tj\n")), int(text.size()));
        QCOMPARE(int(bt.count(" Td")), int(text.size()));
    }
}

void WriterTextTest::fontsSharedByKey()
{
    TestFace f(fontFile("truetype"));
    QVERIFY(f.ok());
    const TextRun r = layoutRun(f.face, QStringLiteral("Shared"), 40, 100, 12);
    const QByteArray pdf = writeUncompressed(
        QStringLiteral("shared-fonts"),
        [&](QPDFWriter& w) {
            w.drawText(r.glyphs, r.positions, f.face, 0, r.text, 12, -1, 0.5, false);
            w.drawText(r.glyphs, r.positions, f.face, 0, r.text, 12, -1, 0.5, false);
            w.newPage(0, 0, 400, 400, 0, 0, 400, 400);
            w.drawText(r.glyphs, r.positions, f.face, 0, r.text, 12, -1, 0.5, false);
            // The same family under another document font index: a font of its own.
            w.drawText(r.glyphs, r.positions, f.face, 7, r.text, 12, -1, 0.5, false);
        },
        2);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(int(pdf.count("/Subtype /Type0")), 2);
    QCOMPARE(int(pdf.count("/Subtype /CIDFontType2")), 2);
    const QList<int> resources = referencesIn(pdf, QStringLiteral("/Resources (\\d+) 0 R"));
    QCOMPARE(resources.size(), 2);
    const QByteArray first = objectText(pdf, resources[0]);
    const QByteArray second = objectText(pdf, resources[1]);
    const QList<int> fonts1 = referencesIn(first, QStringLiteral("/F(\\d+) \\1 0 R"));
    const QList<int> fonts2 = referencesIn(second, QStringLiteral("/F(\\d+) \\1 0 R"));
    QCOMPARE(fonts1.size(), 1);  // listed once though used twice
    QCOMPARE(fonts2.size(), 2);
    QCOMPARE(fonts2[0], fonts1[0]);
    QVERIFY(fonts2[1] != fonts1[0]);
    QVERIFY(objectText(pdf, fonts1[0]).contains("/Subtype /Type0"));
    QCOMPARE(checkXrefOffsets(pdf), QString());
}

void WriterTextTest::namesAreEscaped()
{
    // The bitmap face has no PostScript name and a family of "Quill (Test) #1".
    TestFace f(fontFile("bitmap"));
    QVERIFY(f.ok());
    const TextRun r = layoutRun(f.face, QStringLiteral("Name"), 40, 100, 12);
    const QByteArray pdf = writeUncompressed(QStringLiteral("names"), [&](QPDFWriter& w) {
        w.drawText(r.glyphs, r.positions, f.face, 0, r.text, 12, -1, 0.5, false);
    });
    const QRegularExpression tagged(QStringLiteral("/FontName /Q[A-Z]{5}\\+Quill-#28Test#29-#231\\n"));
    QVERIFY2(tagged.match(QString::fromLatin1(pdf)).hasMatch(), pdf.constData());
    QCOMPARE(int(pdf.count("+Quill-#28Test#29-#231\n")), 3);  // descriptor, CID font, Type0
    QVERIFY(!pdf.contains("(Test)"));
    const Run check = run("qpdf", {"--check", scratchPath("names.pdf")});
    QVERIFY2(check.exitCode == 0, check.out.constData());
}

void WriterTextTest::encryptedFontStrings()
{
    TestFace f(fontFile("truetype"));
    QVERIFY(f.ok());
    const TextRun r = layoutRun(f.face, QStringLiteral("Secret"), 40, 100, 12);
    const QByteArray pdf = writeUncompressed(
        QStringLiteral("encrypted-fonts"),
        [&](QPDFWriter& w) { w.drawText(r.glyphs, r.positions, f.face, 0, r.text, 12, -1, 0.5, false); }, 1,
        QStringLiteral("pw"));
    QVERIFY(!pdf.isEmpty());
    QVERIFY(pdf.contains("/CIDSystemInfo << /Registry <"));
    QVERIFY(!pdf.contains("(Adobe)"));
    QVERIFY(!pdf.contains("(Identity)"));
    // A reader that decrypts them finds the right values.
    const Run fonts = run("pdffonts", {"-upw", "pw", scratchPath("encrypted-fonts.pdf")});
    QCOMPARE(fonts.exitCode, 0);
    QVERIFY2(fonts.out.contains("CID TrueType"), fonts.out.constData());
    const Run text = run("pdftotext", {"-upw", "pw", scratchPath("encrypted-fonts.pdf"), "-"});
    QVERIFY2(text.out.contains("Secret"), text.out.constData());
}

void WriterTextTest::scenesPassOutsideReaders_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("fonts");
    const QList<QPair<QString, int>> scenes = {{"truetype", 1}, {"cff", 2},      {"type1", 2},
                                               {"styles", 3},   {"transform", 1}, {"modes", 1},
                                               {"bitmap", 1},   {"cjk", 1},       {"protected", 1}};
    for (const auto& s : scenes) QTest::newRow(qPrintable(s.first)) << s.first << s.second;
}

void WriterTextTest::scenesPassOutsideReaders()
{
    QFETCH(QString, scene);
    QFETCH(int, fonts);
    const QString path = scratchPath("scene-" + scene + ".pdf");
    QStringList lines;
    QVERIFY(writeTextScene(scene, path, &lines));

    QStringList checkArgs{"--check"};
    if (scene == QLatin1String("protected")) checkArgs << "--password=user";
    const Run check = run("qpdf", checkArgs << path);
    QVERIFY2(check.exitCode == 0, check.out.constData());
    QVERIFY2(!check.out.contains("WARNING") && !check.err.contains("WARNING"), check.err.constData());

    const Run listed = run("pdffonts", passwordArgs(scene, "-upw") + QStringList{path});
    QCOMPARE(listed.exitCode, 0);
    const QList<QByteArray> rows = listed.out.split('\n').mid(2);
    int seen = 0;
    for (const QByteArray& row : rows) {
        if (row.trimmed().isEmpty()) continue;
        ++seen;
        QVERIFY2(QRegularExpression(QStringLiteral("^Q[A-Z]{5}\\+\\S+\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s"))
                     .match(QString::fromLatin1(row))
                     .hasMatch(),
                 row.constData());
    }
    QCOMPARE(seen, fonts);

    // In content order: the glyphs of turned runs stay in their run's order.
    const Run text = run("pdftotext", QStringList{"-raw"} + passwordArgs(scene, "-upw") + QStringList{path, "-"});
    QCOMPARE(text.exitCode, 0);
    const QString extracted = withoutSpace(QString::fromUtf8(text.out));
    for (const QString& line : lines)
        QVERIFY2(extracted.contains(withoutSpace(line)), qPrintable(line + "\nnot in\n" + extracted.left(400)));
}

void WriterTextTest::embeddedProgramsReload_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString& s : allTextScenes())
        if (s != QLatin1String("protected")) QTest::newRow(qPrintable(s)) << s;
}

void WriterTextTest::embeddedProgramsReload()
{
    QFETCH(QString, scene);
    const QString path = scratchPath("reload-" + scene + ".pdf");
    QStringList lines;
    QVERIFY(writeTextScene(scene, path, &lines));
    const QByteArray pdf = fileBytes(path);
    const QList<int> programs = referencesIn(pdf, QStringLiteral("/FontFile2 (\\d+) 0 R"));
    QVERIFY(!programs.isEmpty());
    FT_Library library = nullptr;
    QCOMPARE(FT_Init_FreeType(&library), 0);
    for (int n : programs) {
        const Run stream = run(QUILL_INSPECT, {"stream", path, QString::number(n)});
        QCOMPARE(stream.exitCode, 0);
        const QByteArray program = stream.out;
        const QByteArray dict = objectText(pdf, n);
        QVERIFY(dict.contains("/Length1 " + QByteArray::number(program.size()) + " "));
        FT_Face face = nullptr;
        QCOMPARE(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(program.constData()),
                                    FT_Long(program.size()), 0, &face),
                 0);
        // The CID font naming this descriptor: its widths against the program's advances.
        const int descriptor = referencesIn(pdf, QStringLiteral("\\n(\\d+) 0 obj\\n<< /Type /FontDescriptor\\n[^>]*/FontFile2 %1 0 R")
                                                     .arg(n))
                                   .value(0, -1);
        QVERIFY(descriptor > 0);
        const QList<int> cidFonts =
            referencesIn(pdf, QStringLiteral("\\n(\\d+) 0 obj\\n<< /Type /Font\\n/Subtype /CIDFontType2\\n[^>]*>>[^>]*/FontDescriptor %1 0 R").arg(descriptor));
        QCOMPARE(cidFonts.size(), 1);
        const QByteArray cid = objectText(pdf, cidFonts[0]);
        QList<int> widths;
        int defaultWidth = -1;
        const qsizetype dw = cid.indexOf("/DW ");
        if (dw >= 0) defaultWidth = cid.mid(dw + 4, cid.indexOf(' ', dw + 4) - dw - 4).toInt();
        const qsizetype w = cid.indexOf("/W [");
        if (w >= 0) {
            // /W [c [w ...] c1 c2 w ...]: expand into one width per glyph.
            QList<QByteArray> tokens = cid.mid(w + 4).replace('[', " [ ").replace(']', " ] ").simplified().split(' ');
            int i = 0;
            while (i < tokens.size() && tokens[i] != "]") {
                const int first = tokens[i++].toInt();
                if (tokens[i] == "[") {
                    ++i;
                    int c = first;
                    while (tokens[i] != "]") {
                        while (widths.size() <= c) widths << -1;
                        widths[c++] = tokens[i++].toInt();
                    }
                    ++i;
                } else {
                    const int last = tokens[i++].toInt();
                    const int value = tokens[i++].toInt();
                    for (int c = first; c <= last; ++c) {
                        while (widths.size() <= c) widths << -1;
                        widths[c] = value;
                    }
                }
            }
        }
        QVERIFY(defaultWidth > 0 || widths.size() == int(face->num_glyphs));
        for (int g = 0; g < face->num_glyphs; ++g) {
            QCOMPARE(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE), 0);
            const double advance = face->glyph->advance.x * 1000.0 / face->units_per_EM;
            const int written = defaultWidth > 0 ? defaultWidth : widths[g];
            // The widths are those the runs asked for: the glyphs' own
            // advances, but for the squeezed run of "transform", whose
            // glyphs ask for 70 % of theirs.
            const bool asked = std::fabs(written - advance) <= 1.0
                               || (scene == QLatin1String("transform")
                                   && std::fabs(written - std::lround(advance) * 7 / 10) <= 1.0);
            QVERIFY2(asked,
                     qPrintable(QStringLiteral("glyph %1: /W %2, program %3").arg(g).arg(written).arg(advance)));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

void WriterTextTest::readBackMatchesPoppler_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString& s : allTextScenes()) QTest::newRow(qPrintable(s)) << s;
}

void WriterTextTest::readBackMatchesPoppler()
{
    QFETCH(QString, scene);
    const QString path = scratchPath("render-" + scene + ".pdf");
    QStringList lines;
    QVERIFY(writeTextScene(scene, path, &lines));
    const QString password = scene == QLatin1String("protected") ? QStringLiteral("user") : QString();
    const int dpi = 72;
    const QImage ours = renderWithInspect(QUILL_INSPECT, path, 1, dpi, QUILL_TEST_TMP, password);
    const QImage poppler = renderWithPdftoppm(path, 1, dpi, QUILL_TEST_TMP, password);
    const PixelDifference d = compareGray(ours, poppler);
    QVERIFY2(d.compared, qPrintable(d.why));
    QVERIFY2(d.mean <= 3.0, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    // On a page of little text the mean above would also pass for a page we
    // painted blank or with the text misplaced: both show about as much ink,
    // and they differ by less than it (edge smoothing differs between the two
    // painters: about half the ink at 72 dpi; misplaced glyphs: twice it).
    QImage white(poppler.size(), QImage::Format_Grayscale8);
    white.fill(255);
    const double inkTheirs = compareGray(poppler, white).mean, inkOurs = compareGray(ours, white).mean;
    QVERIFY2(inkOurs > 0.8 * inkTheirs && inkOurs < 1.25 * inkTheirs && d.mean < 0.7 * inkTheirs,
             qPrintable(QStringLiteral("ink: ours %1, poppler %2, difference %3").arg(inkOurs).arg(inkTheirs).arg(d.mean)));
}

void WriterTextTest::largeSubsetStaysSmall()
{
    const QString path = scratchPath("scene-cjk-size.pdf");
    QStringList lines;
    QVERIFY(writeTextScene(QStringLiteral("cjk"), path, &lines));
    const QByteArray pdf = fileBytes(path);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/Length1 (\\d+) \\n")).match(QString::fromLatin1(pdf));
    QVERIFY(m.hasMatch());
    const qint64 program = m.captured(1).toLongLong();
    const qint64 full = QFileInfo(fontFile("cjk")).size();
    // 3,000 of the face's glyphs: the program holds those alone, a small
    // part of the whole font file, and the saved file stays small too.
    QVERIFY2(program * 100 < full * 15, qPrintable(QStringLiteral("%1 of %2 bytes").arg(program).arg(full)));
    QVERIFY2(qint64(pdf.size()) * 100 < full * 12, qPrintable(QStringLiteral("file %1 bytes").arg(pdf.size())));
}

QTEST_GUILESS_MAIN(WriterTextTest)
#include "tst_writer_text.moc"
