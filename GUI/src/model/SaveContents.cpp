/*
 * Proposes a plain file name for one stored in a document and writes bytes or an encoded picture
 * through QSaveFile, pictures taking the same last step as plain bytes.
 */
#include "SaveContents.h"

#include "FileUtil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>

QString proposedFileName(const QString& storedName)
{
    QString name = fileNameOfPath(storedName);
    // Controls go before the dot test, so a dot, a tab and a dot become ".." here and are cleared
    // below.
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.unicode() == 0x7f; });
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    return name;
}

bool writeFileContents(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure; cancelling discards the temporary file, and only commit()
    // puts the new contents at path.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeImageFile(const QString& path, const QImage& image, const char* format)
{
    if (image.isNull())
        return false;
    // Encoded in memory first, so a failing encoder never reaches the disk.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format) || encoded.isEmpty())
        return false;
    return writeFileContents(path, encoded);
}

QString cantSaveMessage(const QString& path)
{
    return QCoreApplication::translate("SaveContents", "Can't save to the file:") + QLatin1Char('\n') + path;
}
