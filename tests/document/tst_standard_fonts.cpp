// Standard-14 font names and files, family mapping, and the small path and
// number helpers.
#include "FileUtil.h"
#include "StandardFonts.h"

#include <QtTest>

// Checks the standard-14 font helpers and the small path and number helpers by comparing literal
// inputs with literal results. Each _data function fills a table, and Qt Test runs the slot of the
// same name once per row; that slot fetches its input and compares the result with the column
// named in QTEST. The slots share no state, so one can run alone or in another order.
class TestStandardFonts : public QObject {
    Q_OBJECT
private slots:
    void fontFile_data();
    void fontFile();
    void familyNames_data();
    void familyNames();
    void qtFont();
    void baseNames_data();
    void baseNames();
    void paths_data();
    void paths();
    void numbers();
};

void TestStandardFonts::fontFile_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("path");  // empty: refused
    // The part after the prefix picks the file: "Times Bold" gives NimbusRomNo9L-Medi under
    // fonts/, with no extension.
    QTest::newRow("label") << "Standart Font: Times Bold" << "/opt/app/fonts/NimbusRomNo9L-Medi";
    QTest::newRow("dingbats") << "Standart Font: ZapfDingbats" << "/opt/app/fonts/Dingbats";
    // The prefix is matched by case. A text that misses it counts as a base name and is appended
    // as it stands, spaces included.
    QTest::newRow("lower-case is no label")
        << "standart font: times bold" << "/opt/app/fonts/standart font: times bold";
    QTest::newRow("plain base name") << "NimbusSanL-Regu" << "/opt/app/fonts/NimbusSanL-Regu";
    // From here on a name holding a separator, or only dots, gives an empty path, so a font name
    // cannot lead out of the fonts folder.
    QTest::newRow("parent folder") << "../../etc/passwd" << "";
    QTest::newRow("dots alone") << ".." << "";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("subfolder") << "droid/DroidSansFallback" << "";
    QTest::newRow("backslash") << "..\\x" << "";
    QTest::newRow("backslash folder") << "a\\b" << "";
    QTest::newRow("empty") << "" << "";
}

void TestStandardFonts::fontFile()
{
    QFETCH(QString, label);
    QTEST(standardFontFile(label, QStringLiteral("/opt/app/")), "path");
}

void TestStandardFonts::familyNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("display");
    QTest::newRow("arial bold italic") << "ArialMT,BoldItalic" << "Helvetica Bold Italic";
    QTest::newRow("times new roman") << "Times New Roman" << "Times";
    // "Sans" in the name must not decide here: Lucida goes to Courier even so.
    QTest::newRow("lucida is mono") << "Lucida Sans Unicode" << "Courier";
    QTest::newRow("black is bold") << "Arial Black" << "Helvetica Bold";
    // An unknown family comes back whole; its "Bold" is not split off.
    QTest::newRow("unknown unchanged") << "Verdana Bold" << "Verdana Bold";
    QTest::newRow("sans wins") << "Arial Courier" << "Helvetica";
    QTest::newRow("oblique") << "Courier-Oblique" << "Courier Italic";
}

void TestStandardFonts::familyNames()
{
    QFETCH(QString, family);
    QTEST(standardFontNameForFamily(family), "display");
}

void TestStandardFonts::qtFont()
{
    // The family keeps the full unknown name, yet the weight is still read from the word in it.
    const QFont verdana = fontFamilyToStandard14(QStringLiteral("Verdana Bold"));
    QCOMPARE(verdana.family(), QStringLiteral("Verdana Bold"));
    QCOMPARE(verdana.weight(), QFont::Bold);
    QCOMPARE(verdana.style(), QFont::StyleNormal);
    const QFont times = fontFamilyToStandard14(QStringLiteral("TimesNewRoman,Italic"));
    QCOMPARE(times.family(), QStringLiteral("Times"));
    QCOMPARE(times.style(), QFont::StyleItalic);
    QCOMPARE(times.weight(), QFont::Normal);
}

void TestStandardFonts::baseNames_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("base");
    QTest::newRow("times") << "Times" << "Times-Roman";
    // The display name says Italic where the base name says Oblique.
    QTest::newRow("helvetica italic") << "Helvetica Italic" << "Helvetica-Oblique";
    QTest::newRow("symbol") << "Symbol" << "Symbol";
    QTest::newRow("lower case unchanged") << "helvetica" << "helvetica";
    QTest::newRow("spaces to dashes") << "Arial Bold" << "Arial-Bold";
}

void TestStandardFonts::baseNames()
{
    QFETCH(QString, display);
    QTEST(baseFontName(display), "base");
    // These two checks do not depend on the row and simply repeat with each one.
    QCOMPARE(standardFontLabels().size(), 14);
    QCOMPARE(standardFontDisplayNames().first(), QStringLiteral("Courier"));
}

void TestStandardFonts::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("unix") << "/home/u/a.pdf" << "a.pdf" << "/home/u/";
    QTest::newRow("windows") << "D:\\dir\\b.pdf" << "b.pdf" << "D:\\dir\\";
    // The last separator of either kind splits the path, so name and folder joined give the path
    // back in each row.
    QTest::newRow("mixed") << "a/b\\c/d" << "d" << "a/b\\c/";
    QTest::newRow("bare") << "name.pdf" << "name.pdf" << "";
    QTest::newRow("folder only") << "/home/u/" << "" << "/home/u/";
}

void TestStandardFonts::paths()
{
    QFETCH(QString, path);
    QTEST(fileNameOfPath(path), "name");
    QTEST(folderOfPath(path), "folder");
    QVERIFY(!fileExists(QString()));
}

void TestStandardFonts::numbers()
{
    QCOMPARE(intToString(0), QStringLiteral("0"));
    QCOMPARE(intToString(-12), QStringLiteral("-12"));
    // Trailing letters fail the whole conversion instead of giving 12, and a value beyond int
    // gives 0 too, so callers cannot tell failure from a real "0".
    QCOMPARE(stringToInt(QStringLiteral("12abc")), 0);
    QCOMPARE(stringToInt(QStringLiteral("99999999999")), 0);
    QCOMPARE(stringToInt(QStringLiteral("-42")), -42);
    QVERIFY(tempDirPath().endsWith(QLatin1Char('/')));
}

QTEST_MAIN(TestStandardFonts)
#include "tst_standard_fonts.moc"
