/*
 * Thin helpers over Qt for files, paths and numbers; both path functions cut at the same last
 * separator, so folder plus file name gives the path back.
 */
#include "FileUtil.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace {

qsizetype lastSeparator(const QString& path)
{
    // lastIndexOf gives -1 for an absent separator, so the maximum is -1 only when both are
    // absent; "a/b\c" gives 3.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFile::exists(path);
}

void removeFile(const QString& path)
{
    QFile::remove(path);
}

QString fileNameOfPath(QString path)
{
    const qsizetype sep = lastSeparator(path);
    if (sep < 0) return path;
    return path.mid(sep + 1);
}

QString folderOfPath(QString path)
{
    const qsizetype sep = lastSeparator(path);
    if (sep < 0) return QString();
    return path.left(sep + 1);
}

int stringToInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A result of 0 can mean "0" or unreadable text; callers cannot tell which.
    return ok ? value : 0;
}

QString intToString(int value)
{
    return QString::number(value, 10);
}

QString currentUserName()
{
    const char* user = std::getenv("USER");
    if (!user) return QString();
    return QString::fromLocal8Bit(user);
}

QString tempDirPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/');
}
