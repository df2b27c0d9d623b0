/*
 * Turns passwords, a permission word and a document identifier into a file key and dictionary
 * values, then encrypts object data in place. Both key-generating methods fill pValue and oValue
 * before calling ComputeEncryptionKey, since the file key is hashed over both. EncryptData derives
 * a key for each object from m_key and passes it to Rc4, so one of the two must run before any
 * data is encrypted. Rc4 keeps the last key and its schedule in members that outlive the call.
 */
#include "PdfEncrypt.h"

#include "PdfText.h"
#include "crypto/Md5.h"
#include "crypto/SecureZero.h"
#include "security/StandardSecurity.h"

#include <cstring>

PdfEncrypt::PdfEncrypt(int /*revision*/, int /*keyLengthBits*/)
{
    // Only revision 3 with a 16-byte key is ever written.
    std::memset(uValue, 0, sizeof uValue);
    std::memset(oValue, 0, sizeof oValue);
    std::memset(m_key, 0, sizeof m_key);
    // The cache counts as empty because m_rc4LastKeyLength is 0, not because of these bytes; the
    // first 16-byte key differs in length and builds the schedule.
    std::memset(m_rc4LastKey, 0, sizeof m_rc4LastKey);
    std::memset(&m_rc4Schedule, 0, sizeof m_rc4Schedule);
}

PdfEncrypt::~PdfEncrypt()
{
    // A plain memset here could be dropped by the compiler as a store to a dying object. uValue
    // and oValue are left alone because they are written to the file openly.
    secureZero(m_key, sizeof m_key);
    secureZero(m_rc4LastKey, sizeof m_rc4LastKey);
    secureZero(&m_rc4Schedule, sizeof m_rc4Schedule);
}

QByteArray PdfEncrypt::GetDocumentId()
{
    unsigned char id[16];
    MakeDocumentId(id);
    return QByteArray(reinterpret_cast<const char*>(id), 16);
}

void PdfEncrypt::MakeDocumentId(unsigned char id[16])
{
    const QByteArray text = makeDocumentIdText().toLatin1();
    md5(reinterpret_cast<const std::uint8_t*>(text.constData()), std::size_t(text.size()), id);
}

void PdfEncrypt::PadPassword(const QByteArray& password, unsigned char padded[32])
{
    // Bytes after an embedded NUL do not count: "ab\0cd" has length 2 and is completed with 30
    // padding bytes.
    const qsizetype nul = password.indexOf('\0');
    const qsizetype length = nul < 0 ? password.size() : nul;
    stdsec::padPassword(reinterpret_cast<const std::uint8_t*>(password.constData()), std::size_t(length), padded);
}

void PdfEncrypt::GenerateEncryptionKeys(const QByteArray& userPassword, const QByteArray& ownerPassword,
                                        int permissions, const QByteArray& identifier)
{
    unsigned char userPadded[32], ownerPadded[32];
    PadPassword(userPassword, userPadded);
    // An empty owner password would let every reader open the file as owner.
    PadPassword(ownerPassword.isEmpty() || ownerPassword.at(0) == '\0' ? userPassword : ownerPassword, ownerPadded);

    SetPermissions(permissions);
    ComputeOwnerKey(userPadded, ownerPadded);
    ComputeEncryptionKey(TakeIdentifier(identifier), userPadded);

    secureZero(userPadded, sizeof userPadded);
    secureZero(ownerPadded, sizeof ownerPadded);
}

// userPassword must be the one that ownerEntry hides. A reader given the owner password recovers
// the user password from /O and tests it against /U, which is computed here from userPassword.
void PdfEncrypt::GenerateKeysWithOwnerEntry(const QByteArray& userPassword, const QByteArray& ownerEntry,
                                            int permissions, const QByteArray& identifier)
{
    unsigned char userPadded[32];
    PadPassword(userPassword, userPadded);
    SetPermissions(permissions);
    // An entry shorter than 32 bytes leaves zeros behind it instead of remains of an earlier /O.
    std::memset(oValue, 0, sizeof oValue);
    std::memcpy(oValue, ownerEntry.constData(), std::size_t(qMin<qsizetype>(ownerEntry.size(), 32)));
    ComputeEncryptionKey(TakeIdentifier(identifier), userPadded);
    secureZero(userPadded, sizeof userPadded);
}

// Example: 0 gives 0xFFFFFFC0 (-64), which denies bits 3 to 6 but allows bits 9 to 12. 0x3C gives
// 0xFFFFFFFC (-4), everything allowed, and 0xF3C gives 0xFFFFF0FC (-3844).
void PdfEncrypt::SetPermissions(int permissions)
{
    // Bits 3 to 6 (print, modify, copy, notes) are set when allowed; the
    // flags for bits 9 to 12 (fill and sign, accessibility, assembly,
    // high-quality print) are set when NOT allowed and are inverted here.
    // Bits 1 and 2 must be 0; the reserved bits 7, 8 and 13 to 32 are 1.
    pValue = int(((unsigned(permissions) & 0xF3Cu) ^ 0xFFFFFF00u) | 0xC0u);
}

QByteArray PdfEncrypt::TakeIdentifier(const QByteArray& identifier)
{
    const qsizetype nul = identifier.indexOf('\0');
    const QByteArray idBytes = nul < 0 ? identifier : identifier.left(nul);
    // Latin-1 maps each byte to one character, so toLatin1 on documentId gives back exactly the
    // bytes that were hashed.
    documentId = QString::fromLatin1(idBytes);
    return idBytes;
}

void PdfEncrypt::ComputeOwnerKey(const unsigned char userPadded[32], const unsigned char ownerPadded[32])
{
    // Both inputs are already 32 bytes long, so the padding done again inside leaves them
    // unchanged.
    stdsec::computeOwnerValue(revision, m_keyLength, ownerPadded, 32, userPadded, 32, oValue);
}

void PdfEncrypt::ComputeEncryptionKey(const QByteArray& identifier, const unsigned char userPadded[32])
{
    stdsec::KeyParams params;
    params.revision = revision;
    params.keyLength = m_keyLength;
    params.o = oValue;
    params.p = pValue;
    // KeyParams only borrows its pointers; identifier and oValue must stay unchanged until both
    // calls below have returned.
    params.id = reinterpret_cast<const std::uint8_t*>(identifier.constData());
    params.idLength = std::size_t(identifier.size());
    // Has no effect at revision 3: computeFileKey looks at this flag from revision 4 on.
    params.encryptMetadata = true;
    stdsec::computeFileKey(params, userPadded, 32, m_key);
    // Must follow computeFileKey, because /U is encrypted under m_key.
    stdsec::computeUserValue(params, m_key, uValue);
}

void PdfEncrypt::EncryptData(int objectNumber, int generation, unsigned char* data, int length)
{
    if (!data || length <= 0) return;
    unsigned char objectKey[16];
    // The false leaves out the AES salt. With the 16-byte file key the result is min(16 + 5, 16) =
    // 16 bytes, which fits m_rc4LastKey.
    const int keyLength = stdsec::computeObjectKey(m_key, m_keyLength, objectNumber, generation, false, objectKey);
    Rc4(objectKey, keyLength, data, data, length);
    secureZero(objectKey, sizeof objectKey);
}

void PdfEncrypt::Encrypt(int objectNumber, int generation, QByteArray& data)
{
    if (data.isEmpty()) return;
    data.detach();
    EncryptData(objectNumber, generation, reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
}

void PdfEncrypt::Rc4(const unsigned char* key, int keyLength, const unsigned char* input, unsigned char* output,
                     int length)
{
    // The length is compared first, so memcmp runs only over keys of equal length. Successive
    // strings of one object share a key and skip the schedule setup.
    if (keyLength != m_rc4LastKeyLength || std::memcmp(key, m_rc4LastKey, std::size_t(keyLength)) != 0) {
        rc4_init(&m_rc4Schedule, key, std::size_t(keyLength));
        std::memcpy(m_rc4LastKey, key, std::size_t(keyLength));
        m_rc4LastKeyLength = keyLength;
    }
    // rc4_crypt advances the state it is given. Working on a copy keeps the cached schedule at its
    // start; otherwise the next string of the same object would not decrypt.
    Rc4State state = m_rc4Schedule;     // the keystream starts at i = j = 0 every time
    rc4_crypt(&state, output, input, std::size_t(length));
    secureZero(&state, sizeof state);
}
