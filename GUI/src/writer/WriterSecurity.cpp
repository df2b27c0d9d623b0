// The optional pieces around the pages: XMP metadata, the encryption
// dictionary and the file identifier.
#include "QPDFWriter.h"

#include "security/PdfEncrypt.h"
#include "PdfStrings.h"
#include "XmpInfo.h"
#include "XmpPacket.h"

#include <QCoreApplication>

namespace {

bool isLatin1(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// Latin-1 bytes up to the first NUL.
QByteArray passwordBytes(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    return bytes;
}

} // namespace

QByteArray QPDFWriter::makeDocumentId() const
{
    // The last 16 of the 32 lower-case hex digits of a fresh document ID
    // (which mixes random bytes into the time).
    return PdfEncrypt::GetDocumentId().toHex().right(16);
}

bool QPDFWriter::setupEncryption()
{
    if (!isLatin1(userPassword) || !isLatin1(ownerPassword)) {
        fail(QCoreApplication::translate("QPDFWriter",
                                         "The password can only hold Latin-1 characters (letters, digits and "
                                         "signs of Western European languages)."));
        return false;
    }
    encryptor = new PdfEncrypt(3, 128);
    // The file's own first identifier part is kept unless it holds a NUL
    // byte, where the key's identifier would end early.
    const bool keepId = kept && !kept->firstId.isEmpty() && !kept->firstId.contains('\0');
    documentId = keepId ? kept->firstId : makeDocumentId();
    // An empty owner password would give anyone who opens the file owner
    // rights; the user password stands in for it.
    const QByteArray user = passwordBytes(userPassword);
    if (ownerEntry.size() == 32) {
        encryptor->GenerateKeysWithOwnerEntry(user, ownerEntry, permissions, documentId);
        return true;
    }
    const QByteArray owner = ownerPassword.isEmpty() ? user : passwordBytes(ownerPassword);
    encryptor->GenerateEncryptionKeys(user, owner, permissions, documentId);
    return true;
}

void QPDFWriter::writeEncryptDictionary()
{
    if (!encryptor) return;
    const QByteArray o(reinterpret_cast<const char*>(encryptor->oValue), 32);
    const QByteArray u(reinterpret_cast<const char*>(encryptor->uValue), 32);
    const int p = encryptor->pValue;
    encryptObject = addXrefEntry(-1, true);
    xprintf("<</Filter/Standard /Length 128/R 3/V 2\n/P %d\n/O <", p);
    writeBytes(upperHex(o));
    writeBytes("> /U <");
    writeBytes(upperHex(u));
    writeBytes(">\n>>\nendobj\n");
    delete encryptor;
    encryptor = nullptr;
}

void QPDFWriter::writeXmpMetadata()
{
    addXrefEntry(metadataObject, true);
    XmpFields fields;
    fields.title = title;
    fields.subject = subject;
    fields.producer = producer.isEmpty() ? QString::fromLatin1(kDefaultProducer) : producer;
    fields.keywords = keywords;
    fields.author = author;
    // A packet made anew names the program as the tool where nothing else
    // is named; a file's own packet gains no tool it did not name.
    const bool ownPacket = kept && !kept->xmp.isEmpty();
    fields.creator = creator.isEmpty() && !ownPacket ? QStringLiteral("Quillmark") : creator;
    // The packet tells the same dates as the information dictionary.
    const QDateTime original = pdfDateTime(settings.creation_date);
    fields.created = original.isValid() ? original : creationTime;
    fields.modified = creationTime;
    // An encrypted file cannot be PDF/A-1: it does not claim to be.
    fields.pdfaIdentification = pdfA && !encrypt;
    // The file's own packet keeps what the program does not write, and
    // the properties it holds with the values the document still has, as
    // they are (a title's other languages, a date's zone).
    if (ownPacket) {
        const PdfInfo read = xmpDocumentInfo(kept->xmp);
        const auto same = [](const QString& asRead, const QString& now) { return !asRead.isEmpty() && asRead == now; };
        fields.asRead = (same(read.Title, fields.title) ? XmpTitle : 0u)
                        | (same(read.Subject, fields.subject) ? XmpDescription : 0u)
                        | (same(read.Author, fields.author) ? XmpAuthor : 0u)
                        | (same(read.Producer, fields.producer) ? XmpProducer : 0u)
                        | (same(read.Keywords, fields.keywords) ? XmpKeywords : 0u)
                        | (same(read.Creator, fields.creator) ? XmpCreatorTool : 0u);
        const QDateTime readCreated = pdfDateTime(read.CreationDate);
        if (!read.CreationDate.isEmpty() && readCreated.isValid() && readCreated == fields.created)
            fields.asRead |= XmpCreateDate;
        fields.kept = keptXmpProperties(kept->xmp, fields.pdfaIdentification, fields.asRead);
    }
    QByteArray packet = buildXmpPacket(fields);
    if (encryptor)
        encryptor->Encrypt(metadataObject, 0, packet);
    xprintf("<</Type/Metadata/Subtype/XML/Length %d\n>>stream\n", int(packet.size()));
    writeBytes(packet);
    writeBytes("endstream\nendobj\n");
}
