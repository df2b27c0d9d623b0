/*
 * Forwards each call to the archive object that the handle owns, checking for an empty handle
 * wherever that object would be dereferenced.
 */
#include "ZipHandle.h"

void zipWriterCreate(ZipWriterHandle* handle, const QString& fileName)
{
    handle->writer = std::make_unique<ZipWriter>(fileName);
}

void zipWriterAddFile(ZipWriterHandle* handle, const QString& name, const QByteArray& data)
{
    if (handle->writer)
        handle->writer->addFile(name, data);
}

bool zipWriterClose(ZipWriterHandle* handle)
{
    // An empty handle gives false before close is reached.
    return handle->writer && handle->writer->close();
}

void zipWriterDelete(ZipWriterHandle* handle)
{
    // Resetting an empty handle does nothing, so a repeated delete is allowed.
    handle->writer.reset();
}

void zipReaderCreate(ZipReaderHandle* handle, const QString& fileName)
{
    handle->reader = std::make_unique<ZipReader>(fileName);
}

bool zipReaderIsReadable(const ZipReaderHandle* handle)
{
    return handle->reader && handle->reader->isReadable();
}

void zipReaderDelete(ZipReaderHandle* handle)
{
    handle->reader.reset();
}
