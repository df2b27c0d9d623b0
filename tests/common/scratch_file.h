#pragma once
// A test's output file: `name` in folder `folder` of the tests' scratch
// directory (QUILL_TEST_TMP), the folder made when missing.

#include <QDir>
#include <QString>

inline QString scratchIn(const QString& folder, const QString& name)
{
    const QString dir = QStringLiteral(QUILL_TEST_TMP "/") + folder;
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}
