// The text fixtures (tests/data/text, made by make.sh there, and the Type 3
// text of tests/data/type3, made by make_type3_text.py) against the poppler
// tools: the text of every page equals `pdftotext -raw` (white space
// left out) and, with its word spaces, `pdftotext`; every word starts where
// `pdftotext -bbox` puts it (within one point), and the page painted by `quillmark-inspect render` at 72 dpi
// matches `pdftoppm -r 72` (mean gray difference at most 3, the ink box of
// every text run within 2 pixels).
#include "process_run.h"
#include "render_compare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/") + name;
}

// Text as both sides are compared: a glyph whose name has no Unicode value
// comes out of poppler as its code (a control character) and out of ours as
// "?"; the visible-space glyph of typewriter fonts comes out of poppler
// as a space and out of ours as U+2423, the character that shows one.
QString comparable(QString s)
{
    s.replace(QRegularExpression(QStringLiteral("[\\x{01}-\\x{08}\\x{0E}-\\x{1F}]")), QStringLiteral("?"));
    s.replace(QChar(0x2423), QLatin1Char(' '));
    return s;
}

QString withoutSpace(QString s)
{
    s = comparable(s);
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

QJsonArray textRuns(const QString& file)
{
    const Run r = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("objects"), file, "--page", "1"});
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    QJsonArray runs;
    for (const QJsonValue& o : root["pages"].toArray()[0].toObject()["objects"].toArray())
        if (o["kind"].toString() == QLatin1String("Text"))
            runs.append(o);
    return runs;
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

QList<Word> popplerWords(const QString& file)
{
    const Run r = run(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", file, "-"});
    QList<Word> words;
    QXmlStreamReader xml(r.out);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            Word w{QString(), a.value("xMin").toDouble(), a.value("yMin").toDouble(), a.value("xMax").toDouble(),
                   a.value("yMax").toDouble()};
            w.text = xml.readElementText();
            words << w;
        }
    }
    return words;
}

// The box of the pixels darker than mid gray inside `area`; null when none.
QRect inkBox(const QImage& image, const QRect& area)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const QRect r = area.intersected(gray.rect());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            if (row[x] < 128) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

} // namespace

class TstTextFixtures : public QObject {
    Q_OBJECT

    static void fixtures()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("render");
        QTest::newRow("styles, embedded CFF") << "text/styles.pdf" << true;
        QTest::newRow("WinAnsi and Differences") << "text/differences.pdf" << true;
        QTest::newRow("ToUnicode bfrange arrays") << "text/tounicode.pdf" << true;
        QTest::newRow("standard 14 not embedded") << "text/standard14.pdf" << true;
        // Its codes name glyph procedures it does not have: nothing is
        // drawn (by poppler neither), so only the text is compared.
        QTest::newRow("Type 3") << "text/type3.pdf" << false;
        QTest::newRow("Identity-H, embedded TrueType") << "text/cjk-identity.pdf" << true;
        QTest::newRow("Adobe-Japan1, UCS2 CMap") << "text/japan1.pdf" << true;
        QTest::newRow("TeX-style, words placed apart") << "text/texstyle.pdf" << true;
        QTest::newRow("Type 3 drawn from its procedures") << "text/type3text.pdf" << true;
        QTest::newRow("Type 3 bitmap fonts, numeric names") << "type3/numeric-names.pdf" << true;
        QTest::newRow("Type 3 fills, strokes, even-odd") << "type3/vector-font.pdf" << true;
    }

private slots:
    void textMatchesPoppler_data() { fixtures(); }
    void textMatchesPoppler()
    {
        QFETCH(QString, file);
        const QJsonArray runs = textRuns(fixture(file));
        QString ours;
        for (const QJsonValue& r : runs)
            ours += r["text"].toString();
        const Run poppler = run(QStringLiteral("pdftotext"), {"-raw", fixture(file), "-"});
        QCOMPARE(poppler.exitCode, 0);
        QCOMPARE(withoutSpace(ours), withoutSpace(QString::fromUtf8(poppler.out)));
    }

    // Words and the spaces between them: the runs' text, one run after the
    // other, equals pdftotext's once white space is made single spaces.
    // Words placed apart without a space character get one from the gap.
    void wordsMatchPoppler_data() { fixtures(); }
    void wordsMatchPoppler()
    {
        QFETCH(QString, file);
        QStringList runs;
        for (const QJsonValue& r : textRuns(fixture(file)))
            runs << r["text"].toString();
        const Run poppler = run(QStringLiteral("pdftotext"), {fixture(file), "-"});
        QCOMPARE(poppler.exitCode, 0);
        QCOMPARE(comparable(runs.join(QLatin1Char('\n'))).simplified(),
                 comparable(QString::fromUtf8(poppler.out)).simplified());
    }

    void wordsStartWherePopplerPutsThem_data() { fixtures(); }
    void wordsStartWherePopplerPutsThem()
    {
        QFETCH(QString, file);
        // Our glyphs without the spaces, in run order, each with its origin.
        QList<QPointF> origins;
        QString chars;
        for (const QJsonValue& r : textRuns(fixture(file))) {
            const QString text = r["text"].toString();
            const QJsonArray o = r["origins"].toArray();
            for (int i = 0; i < text.size() && i < o.size(); ++i) {
                if (text[i].isSpace() || text[i] == QChar(0x2423))   // a visible space parts words
                    continue;
                chars += text[i];
                origins << QPointF(o[i][0].toDouble(), o[i][1].toDouble());
            }
        }
        const QList<Word> words = popplerWords(fixture(file));
        QVERIFY(!words.isEmpty());
        int k = 0;
        for (const Word& w : words) {
            const QString text = withoutSpace(w.text);
            if (text.isEmpty())
                continue;   // a glyph without a character: a word of poppler's only
            QVERIFY2(chars.mid(k, text.size()) == text, qPrintable("word " + text + " vs " + chars.mid(k, text.size())));
            const QPointF p = origins[k];
            QVERIFY2(qAbs(p.x() - w.xMin) <= 1.0, qPrintable(QString("%1: x %2 vs %3").arg(text).arg(p.x()).arg(w.xMin)));
            QVERIFY2(p.y() >= w.yMin - 1.0 && p.y() <= w.yMax + 1.0,
                     qPrintable(QString("%1: baseline %2 outside %3..%4").arg(text).arg(p.y()).arg(w.yMin).arg(w.yMax)));
            k += int(text.size());
        }
    }

    void renderingMatchesPoppler_data() { fixtures(); }
    void renderingMatchesPoppler()
    {
        QFETCH(QString, file);
        QFETCH(bool, render);
        if (!render)
            QSKIP("nothing to draw");
        const QString scratch = QStringLiteral(QUILL_TEST_TMP);
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), fixture(file), 1, 72, scratch);
        const QImage theirs = renderWithPdftoppm(fixture(file), 1, 72, scratch);
        const PixelDifference d = compareGray(ours, theirs);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 3.0, qPrintable(QString("mean gray difference %1").arg(d.mean)));
        for (const QJsonValue& r : textRuns(fixture(file))) {
            const QJsonArray b = r["bounds"].toArray();
            const QRect area(int(b[0].toDouble()), int(b[1].toDouble()), int(b[2].toDouble()), int(b[3].toDouble()));
            const QRect a = inkBox(ours, area), t = inkBox(theirs, area);
            const QString what = r["text"].toString();
            QVERIFY2(!a.isNull() && !t.isNull(), qPrintable(what + ": no ink"));
            QVERIFY2(qAbs(a.left() - t.left()) <= 2 && qAbs(a.right() - t.right()) <= 2 && qAbs(a.top() - t.top()) <= 2
                         && qAbs(a.bottom() - t.bottom()) <= 2,
                     qPrintable(QString("%1: ink %2,%3 %4x%5 vs %6,%7 %8x%9")
                                    .arg(what).arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                                    .arg(t.x()).arg(t.y()).arg(t.width()).arg(t.height())));
        }
    }

    void standardFontsTakeTheirSubstitutes()
    {
        const QJsonArray runs = textRuns(fixture("text/standard14.pdf"));
        QStringList faces;
        for (const QJsonValue& r : runs)
            faces << r["font"].toString() + "=" + r["face"].toString();
        // The URW base-35 faces laid under the substitute file names.
        QCOMPARE(faces, (QStringList{
            "Helvetica=NimbusSans-Regular", "Helvetica-Bold=NimbusSans-Bold",
            "Helvetica-Oblique=NimbusSans-Italic", "Helvetica-BoldOblique=NimbusSans-BoldItalic",
            "Times-Roman=NimbusRoman-Regular", "Times-Bold=NimbusRoman-Bold", "Times-Italic=NimbusRoman-Italic",
            "Times-BoldItalic=NimbusRoman-BoldItalic", "Courier=NimbusMonoPS-Regular",
            "Courier-Bold=NimbusMonoPS-Bold", "Courier-Oblique=NimbusMonoPS-Italic",
            "Courier-BoldOblique=NimbusMonoPS-BoldItalic", "Symbol=StandardSymbolsPS"}));
    }
};

QTEST_MAIN(TstTextFixtures)
#include "tst_text_fixtures.moc"
