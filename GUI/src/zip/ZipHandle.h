#pragma once
// The handles through which the rest of the program reaches zip archives.
// A handle holds at most one archive object, which it owns. Its owner makes
// the handle, fills it with the create operation, and drops it after the
// delete operation (or simply lets it go: the handle deletes what it holds).
//
// Writers: zipWriterCreate, any number of zipWriterAddFile, zipWriterClose,
// zipWriterDelete. Readers: zipReaderCreate, zipReaderIsReadable, entry reads
// through handle.reader->fileData(), zipReaderDelete.

#include "ZipReader.h"
#include "ZipWriter.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct ZipWriterHandle {
    std::unique_ptr<ZipWriter> writer;
};

struct ZipReaderHandle {
    std::unique_ptr<ZipReader> reader;
};

// A new writer on fileName (any writer the handle held is closed and
// deleted first). The target is replaced only when the archive is closed
// whole.
void zipWriterCreate(ZipWriterHandle* handle, const QString& fileName);
// Appends one deflated entry; nothing when the handle holds no writer.
void zipWriterAddFile(ZipWriterHandle* handle, const QString& name, const QByteArray& data);
// Writes the directory and puts the archive in place. True when the whole
// archive was written; false after any error or without a writer.
bool zipWriterClose(ZipWriterHandle* handle);
// Closes (when not closed yet) and deletes the writer.
void zipWriterDelete(ZipWriterHandle* handle);

// A new reader on fileName, opened read-only; the directory is read on the
// first entry read.
void zipReaderCreate(ZipReaderHandle* handle, const QString& fileName);
// True when the handle's archive file is open for reading.
bool zipReaderIsReadable(const ZipReaderHandle* handle);
// Closes the file and deletes the reader.
void zipReaderDelete(ZipReaderHandle* handle);
