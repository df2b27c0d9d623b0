// Low-level output of the writer: object numbers and offsets, formatted and
// verbatim bytes, strings, names and stream bodies.
#include "QPDFWriter.h"

#include "security/PdfEncrypt.h"
#include "FlateCompressor.h"
#include "PdfDocEncoding.h"
#include "PdfStrings.h"
#include "input_bounds.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QtDebug>

#include <cstdarg>
#include <cstdio>

// Output funnels through writeRaw, which sends bytes to the file or, while captured is set, to
// that buffer instead. streamPosition, which addXrefEntry records as an object's offset, moves on
// only for bytes the file took in full. An object begins with addXrefEntry and its body follows;
// the string and stream helpers want that same object number because the encryption takes it. Once
// the writer has failed, further bytes are dropped, so callers need not check each write.
void QPDFWriter::writeRaw(const char* data, qint64 length)
{
    if (failed() || length <= 0) return;
    if (captured) {
        captured->append(data, length);
        return;
    }
    if (file->write(data, length) != length) {
        fail(QCoreApplication::translate("QPDFWriter", "Can't save to the file:") + QLatin1Char(' ') + fileName
             + QLatin1String(": ") + file->errorString());
        return;
    }
    streamPosition += length;
}

int QPDFWriter::addXrefEntry(int objectNumber, bool print)
{
    if (objectNumber < 0)
        objectNumber = nextObjectNumber++;
    // New slots start at -1, meaning no offset yet: if the table holds 5 slots and object 8 comes,
    // slots 5 to 7 stay -1 until those objects are written.
    if (xrefOffsets.size() <= objectNumber)
        xrefOffsets.resize(objectNumber + 1, -1);
    if (streamPosition > bounds::kMaxWrittenFileOffset)
        fail(QCoreApplication::translate("QPDFWriter", "The file is too large to be written."));
    // A number is written once: a second object under it would hide the
    // first from every reader (a road that copies a source object must take
    // its number through claimKeptObject).
    if (print && xrefOffsets[objectNumber] >= 0)
        qWarning("QPDFWriter: object %d is written a second time", objectNumber);
    // Taken before the header is printed, so the offset points at the first digit of the object
    // number.
    xrefOffsets[objectNumber] = streamPosition;
    if (print)
        xprintf("%d 0 obj\n", objectNumber);
    return objectNumber;
}

void QPDFWriter::xprintf(const char* format, ...)
{
    char buffer[10000];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // n is the length the whole text would need, so 12000 bytes of text go out as the first 9999;
    // long or binary data belongs in writeBytes.
    writeRaw(buffer, n < int(sizeof buffer) ? n : int(sizeof buffer) - 1);
}

void QPDFWriter::writeBytes(const QByteArray& bytes)
{
    writeRaw(bytes.constData(), bytes.size());
}

void QPDFWriter::writeBytes(const char* text)
{
    writeRaw(text, qint64(std::strlen(text)));
}

void QPDFWriter::writeName(const QString& name)
{
    writeBytes(pdfNameBytes(name));
}

void QPDFWriter::writeEncryptedHex(QByteArray bytes, int objectNumber)
{
    if (encryptor)
        encryptor->Encrypt(objectNumber, 0, bytes);
    writeBytes(upperHex(bytes));
}

void QPDFWriter::writeString(const QString& text, int objectNumber)
{
    writeBytes(textString(text, objectNumber));
}

// Encryption comes before the hex or escaping step, since encrypted bytes may themselves be
// parentheses or backslashes. Empty text returns early and is never encrypted.
QByteArray QPDFWriter::textString(const QString& text, int objectNumber)
{
    if (text.isEmpty())
        return encrypt || pdfA ? "<>" : "()";
    QByteArray bytes = utf16beTextBytes(text);
    if (encrypt || pdfA) {
        if (encrypt && encryptor)
            encryptor->Encrypt(objectNumber, 0, bytes);
        return '<' + upperHex(bytes) + '>';
    }
    return '(' + escapeLiteralBytes(bytes) + ')';
}

void QPDFWriter::writeDocEncodedString(const QString& text, int objectNumber)
{
    QByteArray bytes = pdfDocEncodingFromText(text);
    if (encryptor)
        encryptor->Encrypt(objectNumber, 0, bytes);
    writeBytes("(" + escapeLiteralBytes(bytes) + ")");
}

// Encrypts in place: the caller's array holds the encrypted bytes afterwards.
void QPDFWriter::writeEncryptedBytes(QByteArray& data, int objectNumber)
{
    if (encryptor)
        encryptor->Encrypt(objectNumber, 0, data);
    writeBytes(data);
}

// Compresses first and encrypts last, because encrypted bytes hardly shrink. The stream's length
// must be taken from the returned bytes, and flate tells the caller whether to name the filter.
QPDFWriter::StreamBody QPDFWriter::prepareStreamBody(const QByteArray& data, int objectNumber)
{
    StreamBody body;
    if (compress) {
        if (!compressor)
            compressor = std::make_unique<FlateCompressor>();
        body.flate = compressor->compress(data, &body.bytes);
        if (!body.flate)
            qWarning("QPdfStream::writeCompressed: Error in compress()");
    }
    if (!body.flate)
        body.bytes = data;
    if (encryptor)
        encryptor->Encrypt(objectNumber, 0, body.bytes);
    return body;
}
