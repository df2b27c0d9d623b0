// Setting up the security handler while the document is read: the trailer's
// /Encrypt and first /ID string give the decryptor, which must accept the
// parser's password.

#include "PdfParser.h"

#include "PdfLog.h"
#include "crypto/SecureZero.h"
#include "security/PdfDecryptor.h"

namespace {

bool isNullValue(const PdfObject* obj)
{
    return !obj || obj->GetTag() == PdfTypeNull
           || (obj->IsLiteral() && static_cast<const PdfLiteral*>(obj)->GetText() == QLatin1String("null"));
}

} // namespace

bool PdfParser::IsUnsupportedEncryption() const
{
    return m_encrypted && m_decryptor && m_decryptor->IsUnsupported();
}

bool PdfParser::SetupDecryptor()
{
    PdfObject* encryptValue = m_trailer ? m_trailer->Get("Encrypt") : nullptr;
    if (isNullValue(encryptValue)) return true;

    // Everything here is loaded before decryption is active.
    PdfObject* encrypt = Resolve(encryptValue);
    if (!encrypt || encrypt->GetTag() != PdfTypeDictionary) {
        pdfReleaseResolved(encrypt, encryptValue);
        pdfLog("PdfParser::SetupDecryptor: Cannot read the encryption dictionary.");
        return false;
    }
    m_encryptObject = encryptValue->IsReference() ? encryptValue->GetObjectNumber() : -1;

    QByteArray fileId;
    PdfObject* idValue = m_trailer->Get("ID");
    PdfObject* ids = Resolve(idValue);
    if (PdfObject::IsArray(ids)) {
        PdfObject* firstValue = PdfObject::GetArrayItem(ids, 0);
        PdfObject* first = Resolve(firstValue);
        if (first && first->IsString()) fileId = static_cast<PdfString*>(first)->GetBytes();
        pdfReleaseResolved(first, firstValue);
    }
    pdfReleaseResolved(ids, idValue);

    PdfObject* cfValue = static_cast<PdfDictionary*>(encrypt)->Get("CF");
    PdfObject* cf = Resolve(cfValue);

    m_encrypted = true;
    m_decryptor = std::make_shared<PdfDecryptor>(static_cast<PdfDictionary*>(encrypt), cf, fileId);
    pdfReleaseResolved(cf, cfValue);
    pdfReleaseResolved(encrypt, encryptValue);

    // The password in Latin-1 up to its first NUL; never logged. AES-256
    // passwords are UTF-8 text, so one with letters beyond ASCII is tried in
    // that form too.
    auto upToNul = [](QByteArray bytes) {
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0) bytes.truncate(nul);
        return bytes;
    };
    QByteArray latin1 = upToNul(m_password.toLatin1());
    QByteArray utf8 = upToNul(m_password.toUtf8());
    const bool unsupported = m_decryptor->IsUnsupported();
    bool accepted = !unsupported && m_decryptor->Authenticate(latin1);
    if (!accepted && m_decryptor->Revision() == 5 && utf8 != latin1) accepted = m_decryptor->Authenticate(utf8);
    secureZero(latin1.data(), std::size_t(latin1.size()));
    secureZero(utf8.data(), std::size_t(utf8.size()));
    // The parser has no further use for the password. The string holds its
    // own copy (see the constructor): its bytes are zeroed where they lie,
    // without the detach a write through the QString API could make.
    if (!m_password.isEmpty()) {
        secureZero(const_cast<QChar*>(m_password.constData()), std::size_t(m_password.size()) * sizeof(QChar));
        m_password.clear();
    }
    if (unsupported) {
        pdfLog("PdfParser::SetupDecryptor: Unsupported encryption.");
        return false;
    }
    if (!accepted) {
        pdfLog("PdfParser::SetupDecryptor: Bad password.");
        return false;
    }
    return true;
}
