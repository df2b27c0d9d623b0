/*
 * Trims each candidate before testing it, so a setting or login made of spaces alone falls through
 * to the next source.
 */
#include "AnnotationAuthor.h"

#include "FileUtil.h"

#include <QDir>
#include <QSettings>

QString annotationAuthor(const QSettings& settings)
{
    const QString chosen = settings.value(QLatin1String(annotationAuthorKey)).toString().trimmed();
    if (!chosen.isEmpty())
        return chosen;
    const QString login = currentUserName().trimmed();
    if (!login.isEmpty())
        return login;
    // The last component of the home path, without its parent folders.
    const QString home = QDir::home().dirName().trimmed();
    if (!home.isEmpty())
        return home;
    return QStringLiteral("Unknown");
}

QString annotationAuthor()
{
    return annotationAuthor(QSettings());
}
