#include "Startup.h"

#include "MainOptions.h"

#include "ProductInfo.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <clocale>

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(g_organisationName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(g_organisationDomain));
    QCoreApplication::setApplicationName(QString::fromLatin1(g_productName));
}

void forceCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

QString programDirectory()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString fileArgument(const QStringList& arguments)
{
    return arguments.size() > 1 ? arguments.at(1) : QString();
}

QTranslator& appTranslator()
{
    static QTranslator translator;
    return translator;
}

bool loadTranslation(QTranslator& translator, const QString& programDir)
{
    const QString lang = QSettings().value(QStringLiteral("lang")).toString().toLower();
    // Only a code of the language list names a file: a saved value is never
    // taken as a path.
    const bool loaded = MainOptions::isLanguageCode(lang) && translator.load(lang, programDir + QStringLiteral("lang"));
    if (!loaded)
        (void)translator.load(QStringLiteral("qt_") + QLocale::system().name(),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

void initShellResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(quill_icons);
}
