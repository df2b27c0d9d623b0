// Start-up helpers: the program folder, the file argument, the numeric
// locale and the translation lookup.

#include "ShellTestSupport.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QTest>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Every picture name the windows use is in the compiled-in collection
    // and decodes, whether it came from the desktop theme or our drawings.
    void everyIconIsCompiledIn()
    {
        initShellResources();
        QFile map(QStringLiteral(QUILL_TEST_DATA "/../../GUI/resources/icons.map"));
        QVERIFY(map.open(QIODevice::ReadOnly | QIODevice::Text));
        int names = 0;
        while (!map.atEnd()) {
            const QString line = QString::fromUtf8(map.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QString name = line.left(line.indexOf(QLatin1String(".png")) + 4);
            QVERIFY2(!QImage(QStringLiteral(":/prefix1/") + name).isNull(), qPrintable(name));
            ++names;
        }
        QVERIFY(names > 50);
        QVERIFY(!QImage(QStringLiteral(":/new/prefix1/app_icons/app.png")).isNull());
    }

    void programFolderIsTheExecutablesOwn()
    {
        const QString dir = programDirectory();
        QVERIFY(dir.endsWith(QLatin1Char('/')));
        QCOMPARE(QFileInfo(dir + QFileInfo(QCoreApplication::applicationFilePath()).fileName()).canonicalFilePath(),
                 QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }

    void fileArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << QStringList({"quillmark"}) << QString();
        QTest::newRow("one") << QStringList({"quillmark", "a.pdf"}) << QStringLiteral("a.pdf");
        QTest::newRow("two, second ignored") << QStringList({"quillmark", "a.pdf", "b.pdf"}) << QStringLiteral("a.pdf");
        QTest::newRow("empty list") << QStringList() << QString();
    }
    void fileArgument()
    {
        QFETCH(QStringList, arguments);
        QTEST(::fileArgument(arguments), "file");
    }

    void numbersUseAPoint()
    {
        forceCNumericLocale();
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1.5"));
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", 2.5);
        QCOMPARE(QByteArray(text), QByteArray("2.5"));
        QCOMPARE(std::strtod("0.25", nullptr), 0.25);
    }

    // A "lang" setting naming no file in the lang folder leaves the
    // built-in texts, and the translator is installed all the same.
    void translationFallsBack_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("absent") << QString();
        QTest::newRow("missing file") << QStringLiteral("de_de");
        // Only a code of the language list names a file.
        QTest::newRow("not a code") << QStringLiteral("xx");
        QTest::newRow("a path") << QStringLiteral("../program/lang/de_de");
    }
    void translationFallsBack()
    {
        QFETCH(QString, lang);
        useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings"));
        if (!lang.isEmpty())
            QSettings().setValue(QStringLiteral("lang"), lang);
        QTranslator translator;
        QVERIFY(!loadTranslation(translator, QStringLiteral(QUILL_TEST_TMP "/")));
        QVERIFY(QCoreApplication::removeTranslator(&translator));  // it had been installed
    }

    // The translation named by "lang" is taken from the "lang" folder of
    // the program folder.
    void translationFromProgramFolder()
    {
        useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings"));
        const QString programDir = QStringLiteral(QUILL_TEST_TMP "/program/");
        QVERIFY(QDir().mkpath(programDir + "lang"));
        QFile::remove(programDir + "lang/de_de.qm");
        QVERIFY(QFile::copy(QStringLiteral(QUILL_TEST_DATA "/shell/xx.qm"), programDir + "lang/de_de.qm"));
        QSettings().setValue(QStringLiteral("lang"), QStringLiteral("de_DE"));
        QTranslator translator;
        QVERIFY(loadTranslation(translator, programDir));
        QCOMPARE(QCoreApplication::translate("MainWindow", "Pages"), QStringLiteral("Seiten"));
        QVERIFY(QCoreApplication::removeTranslator(&translator));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
