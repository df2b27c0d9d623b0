// Text runs as the loader makes them, read back through quillmark-inspect:
// which glyphs join one run and which start a new one, the colour and
// render mode each run is painted with, glyph placement from the widths, and
// the text from encodings, /Differences and ToUnicode.
#include "TextPdf.h"

#include "hang_bound.h"
#include "reader_fonts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

const QByteArray kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
const QByteArray kCourier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";

// The Text objects of page 1.
QJsonArray textObjects(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral(QUILL_INSPECT), {"objects", file});
    if (!p.waitForFinished(kHangMs) || p.exitCode() != 0)
        return {};
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QJsonArray texts;
    for (const QJsonValue& o : root["pages"].toArray()[0].toObject()["objects"].toArray())
        if (o["kind"].toString() == "Text")
            texts.append(o);
    return texts;
}

QString summary(const QJsonArray& runs)
{
    QStringList parts;
    for (const QJsonValue& r : runs)
        parts << r["text"].toString() + "|" + r["fill"].toString() + "|" + QString::number(r["renderMode"].toInt());
    return parts.join(" / ");
}

} // namespace

class TstTextRuns : public QObject {
    Q_OBJECT

private slots:
    void runs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QString black = "#000000ff", red = "#ff0000ff", blue = "#0000ffff";
        QTest::newRow("same line joins") << QByteArray("BT /F1 12 Tf 10 100 Td (Hello) Tj 50 0 Td (World) Tj ET")
                                         << "Hello World|" + black + "|0";   // the gap is a word space
        QTest::newRow("new line splits") << QByteArray("BT /F1 12 Tf 10 100 Td (Hello) Tj 0 -14 Td (World) Tj ET")
                                         << "Hello|" + black + "|0 / World|" + black + "|0";
        QTest::newRow("quote continues") << QByteArray("BT /F1 12 Tf 14 TL 10 100 Td (Line one) Tj (Line two) ' ET")
                                         << "Line one Line two|" + black + "|0";   // a new line parts words
        QTest::newRow("T* splits") << QByteArray("BT /F1 12 Tf 14 TL 10 100 Td (One) Tj T* (Two) Tj ET")
                                   << "One|" + black + "|0 / Two|" + black + "|0";
        QTest::newRow("colour change splits")
            << QByteArray("BT /F1 12 Tf 10 100 Td 1 0 0 rg (Hello) Tj 0 0 1 rg (World) Tj ET")
            << "Hello|" + red + "|0 / World|" + blue + "|0";
        // Each glyph keeps the colour it was shown in.
        QTest::newRow("q and Q end a run") << QByteArray("BT /F1 12 Tf 10 100 Td q 1 0 0 rg (A) Tj Q (B) Tj ET")
                                           << "A|" + red + "|0 / B|" + black + "|0";
        QTest::newRow("cm ends a run") << QByteArray("BT /F1 12 Tf 10 100 Td (A) Tj 1 0 0 1 5 0 cm (B) Tj ET")
                                       << "A|" + black + "|0 /  B|" + black + "|0";   // B starts after a gap
        QTest::newRow("render mode splits")
            << QByteArray("BT /F1 12 Tf 10 100 Td 2 Tr (A) Tj 0 Tr (B) Tj ET") << "A|" + black + "|2 / B|" + black + "|0";
        QTest::newRow("invisible") << QByteArray("BT /F1 12 Tf 3 Tr 10 100 Td (A) Tj ET") << "A|" + black + "|3";
        // Its words stay as invisible text when no picture showed them.
        QTest::newRow("clip only draws nothing")
            << QByteArray("BT /F1 12 Tf 7 Tr 10 100 Td (A) Tj ET") << "A|" + black + "|3";
        QTest::newRow("mode past 7 draws nothing") << QByteArray("BT /F1 12 Tf 9 Tr 10 100 Td (A) Tj ET") << "";
        QTest::newRow("content ends inside BT") << QByteArray("BT /F1 12 Tf 10 100 Td (Left) Tj")
                                                << "Left|" + black + "|0";
        QTest::newRow("missing font, then a good one")
            << QByteArray("BT /F9 12 Tf 10 100 Td (Lost) Tj /F1 12 Tf (Kept) Tj ET") << "Kept|" + black + "|0";
        QTest::newRow("TJ array") << QByteArray("BT /F1 12 Tf 10 100 Td [(Wo) 120 (rld)] TJ ET")
                                  << "World|" + black + "|0";
    }
    void runs()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString file = writeTextPdf(QString(QTest::currentDataTag()).replace(' ', '_') + ".pdf", content,
                                          "/F1 5 0 R", {kHelvetica});
        QCOMPARE(summary(textObjects(file)), expected);
    }

    // Clip-only and fill-and-clip runs wait for the next image, which is
    // shown through each of them (the last run first) instead of becoming
    // an Image object; the image after the Q that ends the runs' state is
    // an ordinary one. A clip-only run no image was shown through keeps its
    // words as invisible text, made where its clip ends.
    void clipTextShowsTheNextImage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QByteArray image = " q 200 0 0 100 10 40 cm /Im1 Do Q";
        QTest::newRow("clip run") << "BT /F1 40 Tf 7 Tr 10 100 Td (AB) Tj ET" + image << "ClipImageText:AB";
        QTest::newRow("two runs, last first")
            << "BT /F1 40 Tf 7 Tr 10 100 Td (A) Tj 0 -50 Td (B) Tj ET" + image << "ClipImageText:B / ClipImageText:A";
        QTest::newRow("fill and clip") << "BT /F1 40 Tf 4 Tr 10 100 Td (A) Tj ET" + image << "Text:A / ClipImageText:A";
        QTest::newRow("no clip") << "BT /F1 40 Tf 10 100 Td (A) Tj ET" + image << "Text:A / Image";
        QTest::newRow("runs used once") << "q BT /F1 40 Tf 7 Tr 10 100 Td (A) Tj ET" + image + " Q" + image
                                        << "ClipImageText:A / Image";
        // The run clips as long as the state it was made in: Q ends it.
        QTest::newRow("released at Q") << "q BT /F1 40 Tf 7 Tr 10 100 Td (A) Tj ET Q" + image << "Text:A / Image";
        QTest::newRow("released at inner Q")
            << "q q BT /F1 40 Tf 7 Tr 10 100 Td (A) Tj ET Q" + image + " Q" << "Text:A / Image";
        QTest::newRow("outer run kept at inner Q")
            << "BT /F1 40 Tf 7 Tr 10 100 Td (A) Tj ET q BT /F1 40 Tf 7 Tr 10 50 Td (B) Tj ET Q" + image
            << "Text:B / ClipImageText:A";
    }
    void clipTextShowsTheNextImage()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString file = writePdfObjects(
            QString(QTest::currentDataTag()).replace(' ', '_').remove(',') + ".pdf",
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> "
             "/XObject << /Im1 6 0 R >> >> /Contents 4 0 R >>",
             pdfStreamObject("", content), kHelvetica,
             pdfStreamObject("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
                             "/BitsPerComponent 8",
                             QByteArray("\xff\x00\x00\x00\x00\xff", 6))});
        QProcess p;
        p.start(QStringLiteral(QUILL_INSPECT), {"objects", file});
        QVERIFY(p.waitForFinished(kHangMs));
        QCOMPARE(p.exitCode(), 0);
        const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QStringList kinds;
        for (const QJsonValue& o : root["pages"].toArray()[0].toObject()["objects"].toArray()) {
            const QString kind = o["kind"].toString();
            kinds << (o["text"].isString() ? kind + ":" + o["text"].toString() : kind);
        }
        QCOMPARE(kinds.join(" / "), expected);
    }

    // A glyph that stands for several characters (a ligature) keeps them all
    // in the object's text and through a save, and the glyphs after it keep
    // their places.
    void ligaturesKeepTheirLetters()
    {
        const QByteArray toUnicode = "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                     "1 beginbfchar <41> <00660069> endbfchar\n"
                                     "1 beginbfrange <61> <7A> <0061> endbfrange endcmap";
        const QString file = writeTextPdf("ligatures.pdf", "BT /F1 20 Tf 10 100 Td (AxAyz) Tj ET", "/F1 5 0 R",
                                          {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
                                           streamObject("", toUnicode)});
        const QString expected = QStringLiteral("fixfiyz");
        const QJsonArray runs = textObjects(file);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0]["text"].toString(), expected);
        QCOMPARE(runs[0]["glyphs"].toInt(), 5);

        const QString saved = QStringLiteral(QUILL_TEST_TMP "/ligatures-saved.pdf");
        QFile::remove(saved);
        QProcess save;
        save.start(QStringLiteral(QUILL_INSPECT), {"save", file, saved});
        QVERIFY(save.waitForFinished(kHangMs));
        QCOMPARE(save.exitCode(), 0);
        const QJsonArray again = textObjects(saved);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0]["text"].toString(), expected);
        QCOMPARE(again[0]["glyphs"].toInt(), 5);
        const QJsonArray before = runs[0]["origins"].toArray(), after = again[0]["origins"].toArray();
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            QVERIFY2(qAbs(after[i][0].toDouble() - before[i][0].toDouble()) < 0.05, qPrintable(QString::number(i)));
        QProcess text;
        text.setProcessEnvironment(readerEnvironment());
        text.start(QStringLiteral("pdftotext"), {saved, "-"});
        QVERIFY(text.waitForFinished(kHangMs));
        QCOMPARE(QString::fromUtf8(text.readAllStandardOutput()).simplified(), expected);
    }

    // Text painted with a tiling pattern shows the pattern's cells through
    // its glyphs: one ClipImageText object, whose ink takes the cells'
    // colour (for an uncoloured pattern, the colour given with it), never
    // the colour set before the pattern.
    void patternPaintShowsThroughGlyphs_data()
    {
        QTest::addColumn<QByteArray>("paint");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("uncoloured pattern") << QByteArray("1 0 0 rg /Cs1 cs 0 0 1 /P1 scn") << QColor(0, 0, 255);
        QTest::newRow("coloured pattern") << QByteArray("1 0 0 rg /Pattern cs /P2 scn") << QColor(0, 255, 0);
    }
    void patternPaintShowsThroughGlyphs()
    {
        QFETCH(QByteArray, paint);
        QFETCH(QColor, ink);
        const QByteArray cell = "/PatternType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>";
        const QString file = writePdfObjects(
            QString(QTest::currentDataTag()).replace(' ', '_') + ".pdf",
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> "
             "/ColorSpace << /Cs1 [/Pattern /DeviceRGB] >> /Pattern << /P1 6 0 R /P2 7 0 R >> >> "
             "/Contents 4 0 R >>",
             pdfStreamObject("", paint + " BT /F1 120 Tf 10 40 Td (A) Tj ET"), kHelvetica,
             pdfStreamObject("/PaintType 2 " + cell, "0 0 5 5 re f"),
             pdfStreamObject("/PaintType 1 " + cell, "0 1 0 rg 0 0 5 5 re f")});
        QProcess p;
        p.start(QStringLiteral(QUILL_INSPECT), {"objects", file});
        QVERIFY(p.waitForFinished(kHangMs));
        const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QStringList kinds;
        for (const QJsonValue& o : root["pages"].toArray()[0].toObject()["objects"].toArray())
            kinds << o["kind"].toString() + ":" + o["text"].toString();
        QCOMPARE(kinds, QStringList{"ClipImageText:A"});

        const QString png = QStringLiteral(QUILL_TEST_TMP "/") + QTest::currentDataTag() + ".png";
        QProcess render;
        render.start(QStringLiteral(QUILL_INSPECT), {"render", file, "--page", "1", "--dpi", "72", png});
        QVERIFY(render.waitForFinished(kHangMs));
        QCOMPARE(render.exitCode(), 0);
        const QImage page(png);
        QVERIFY(!page.isNull());
        int inked = 0, red = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) < 60)
                    ++inked;
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    ++red;
            }
        QVERIFY2(inked > 500, qPrintable(QString::number(inked)));
        QCOMPARE(red, 0);
    }

    void glyphsArePlacedByWidths()
    {
        // /LastChar past 255 keeps the widths that fit; Tz halves advances;
        // TJ adjustments and word spacing move the glyphs after them.
        const QByteArray widths = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 300 "
                                  "/Widths [250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                                  "1000 500] >>";
        const QString file = writeTextPdf(
            "widths.pdf",
            "BT /F1 10 Tf 10 100 Td (AB) Tj ET BT /F1 10 Tf 10 50 Td 50 Tz (AB) Tj ET "
            "BT /F1 10 Tf 100 Tz 10 20 Td [(A) -1000 (B)] TJ ET BT /F1 10 Tf 3 Tw 10 150 Td (A B) Tj ET",
            "/F1 5 0 R", {widths});
        const QJsonArray runs = textObjects(file);
        QCOMPARE(runs.size(), 4);
        auto x = [&](int run, int glyph) { return runs[run]["origins"][glyph][0].toDouble(); };
        QCOMPARE(x(0, 0), 10.0);
        QCOMPARE(x(0, 1), 20.0);           // 1000/1000 em of 10 points
        QCOMPARE(x(1, 1), 15.0);           // scaled to 50 %
        QCOMPARE(x(2, 1), 30.0);           // 10 + a -1000 adjustment of 10
        QCOMPARE(x(3, 2), 10.0 + 10 + 2.5 + 3);   // A, space, word spacing
        QCOMPARE(runs[0]["fontSize"].toDouble(), 10.0);
    }

    void textFromEncodings()
    {
        const QByteArray toUnicode = "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                     "1 beginbfrange <41> <43> [<0058> <00660069> <005A>] endbfrange\n"
                                     "1 beginbfchar <44> <0000> endbfchar endcmap";
        const QString file = writeTextPdf(
            "encodings.pdf",
            "BT /F1 12 Tf 10 150 Td (A\\200\\177) Tj ET BT /F2 12 Tf 10 100 Td (ABCD) Tj ET "
            "BT /F3 12 Tf 10 50 Td (Ab) Tj ET",
            "/F1 5 0 R /F2 6 0 R /F3 << /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding << "
            "/BaseEncoding /WinAnsiEncoding /Differences [65 /B 98 /uni00E9] >> >>",
            {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>",
             streamObject("", toUnicode)});
        const QJsonArray runs = textObjects(file);
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[0]["text"].toString(), QString::fromUtf8("A\u20AC\u2022"));
        // A value 0 reads as "?" (a glyph keeps a character); a glyph of two
        // values keeps both.
        QCOMPARE(runs[1]["text"].toString(), QString("XfiZ?"));
        QCOMPARE(runs[1]["glyphs"].toInt(), 4);
        QCOMPARE(runs[2]["text"].toString(), QString::fromUtf8("B\u00E9"));
        QCOMPARE(runs[2]["face"].toString(), QString("NimbusMonoPS-Regular"));
    }

    void directFontsStayApart()
    {
        const QString file = writeTextPdf("direct.pdf",
                                          "BT /F1 12 Tf 10 100 Td (A) Tj /F2 12 Tf (B) Tj ET",
                                          "/F1 " + kHelvetica + " /F2 " + kCourier);
        const QJsonArray runs = textObjects(file);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0]["face"].toString(), QString("NimbusSans-Regular"));
        QCOMPARE(runs[1]["face"].toString(), QString("NimbusMonoPS-Regular"));
    }
};

QTEST_MAIN(TstTextRuns)
#include "tst_text_runs.moc"
