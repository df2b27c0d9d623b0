// Text runs as the loader makes them, read back through quillmark-inspect:
// which glyphs join one run and which start a new one, the colour and
// render mode each run is painted with, glyph placement from the widths, and
// the text from encodings, /Differences and ToUnicode.
#include "TextPdf.h"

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
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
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
                                         << "HelloWorld|" + black + "|0";
        QTest::newRow("new line splits") << QByteArray("BT /F1 12 Tf 10 100 Td (Hello) Tj 0 -14 Td (World) Tj ET")
                                         << "Hello|" + black + "|0 / World|" + black + "|0";
        QTest::newRow("quote continues") << QByteArray("BT /F1 12 Tf 14 TL 10 100 Td (Line one) Tj (Line two) ' ET")
                                         << "Line oneLine two|" + black + "|0";
        QTest::newRow("T* splits") << QByteArray("BT /F1 12 Tf 14 TL 10 100 Td (One) Tj T* (Two) Tj ET")
                                   << "One|" + black + "|0 / Two|" + black + "|0";
        QTest::newRow("colour change splits")
            << QByteArray("BT /F1 12 Tf 10 100 Td 1 0 0 rg (Hello) Tj 0 0 1 rg (World) Tj ET")
            << "Hello|" + red + "|0 / World|" + blue + "|0";
        // Each glyph keeps the colour it was shown in.
        QTest::newRow("q and Q end a run") << QByteArray("BT /F1 12 Tf 10 100 Td q 1 0 0 rg (A) Tj Q (B) Tj ET")
                                           << "A|" + red + "|0 / B|" + black + "|0";
        QTest::newRow("cm ends a run") << QByteArray("BT /F1 12 Tf 10 100 Td (A) Tj 1 0 0 1 5 0 cm (B) Tj ET")
                                       << "A|" + black + "|0 / B|" + black + "|0";
        QTest::newRow("render mode splits")
            << QByteArray("BT /F1 12 Tf 10 100 Td 2 Tr (A) Tj 0 Tr (B) Tj ET") << "A|" + black + "|2 / B|" + black + "|0";
        QTest::newRow("invisible") << QByteArray("BT /F1 12 Tf 3 Tr 10 100 Td (A) Tj ET") << "A|" + black + "|3";
        QTest::newRow("clip only draws nothing") << QByteArray("BT /F1 12 Tf 7 Tr 10 100 Td (A) Tj ET") << "";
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
        // A value 0 reads "?"; a glyph's second value stays with the run's
        // items and is not part of the object's one-character-per-glyph text.
        QCOMPARE(runs[1]["text"].toString(), QString("XfZ?"));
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
