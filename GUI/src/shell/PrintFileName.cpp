#include "PrintFileName.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool writableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

// How many numbered names are tried before the last one is offered as it is.
constexpr int kNumberedNames = 999;

} // namespace

QString printFileName(const QString& documentPath)
{
    const QFileInfo document(documentPath);
    QString base = documentPath.isEmpty() ? QString() : document.completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("print");

    QString folder = documentPath.isEmpty() ? QString() : document.absolutePath();
    if (!writableFolder(folder))
        folder = QDir::homePath();
    if (!writableFolder(folder))
        folder = QDir::tempPath();

    const QDir dir(folder);
    QString name = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 1; n <= kNumberedNames && QFileInfo::exists(name); ++n)
        name = dir.filePath(base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf"));
    return name;
}
