/*
 * Keeps a copy of a decryptor's encryption values and uses it to test owner passwords later.
 * isOwnerPassword tries the password's encodings through checkOwner, which either runs the
 * revision 5 hash check or recovers the user password from /O and sees whether it reproduces /U.
 * userPasswordFromOwner relies on that check before it recovers the password again for the caller.
 */
#include "ProtectionRecord.h"

#include "PdfDecryptor.h"
#include "crypto/SecureZero.h"
#include "security/StandardSecurity.h"

#include <cstring>

namespace {

const std::uint8_t* bytes(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

} // namespace

// The byte arrays are deep copies with explicit lengths, so zero bytes inside them survive and the
// decryptor may go away. The string method stands in only where streams are not encrypted.
ProtectionRecord::ProtectionRecord(const PdfDecryptor& d)
    : m_r(d.m_r), m_keyLength(d.m_keyLength), m_p(d.m_p), m_encryptMetadata(d.m_encryptMetadata),
      m_method(d.m_streamMethod != PdfCryptNone ? d.m_streamMethod : d.m_stringMethod),
      m_o(reinterpret_cast<const char*>(d.m_o), 48), m_u(reinterpret_cast<const char*>(d.m_u), 48),
      m_oe(reinterpret_cast<const char*>(d.m_oe), 32), m_fileId(d.m_fileId)
{
}

QByteArray ProtectionRecord::carriedOwnerEntry() const
{
    // Revisions 3 and 4 compute /O in the same way, but the key length decides how much of the
    // digest becomes the RC4 key, so only 16 bytes will do.
    if ((m_r == 3 || m_r == 4) && m_keyLength == 16)
        return m_o.left(32);
    return QByteArray();
}

bool ProtectionRecord::isOwnerPassword(const QString& password) const
{
    // Also stops a default-constructed record, whose revision is 0 and whose arrays are empty.
    if (m_r < 2 || m_r > 5)
        return false;
    QByteArray latin1 = password.toLatin1();
    bool owner = checkOwner(latin1);
    if (!owner && m_r == 5) {
        QByteArray utf8 = password.toUtf8();
        // ASCII passwords encode identically and are not hashed twice; "é" is E9 in Latin-1 but C3
        // A9 in UTF-8.
        owner = utf8 != latin1 && checkOwner(utf8);
        secureZero(utf8.data(), std::size_t(utf8.size()));
    }
    secureZero(latin1.data(), std::size_t(latin1.size()));
    return owner;
}

bool ProtectionRecord::checkOwner(const QByteArray& password) const
{
    const std::size_t length = std::size_t(qMin<qsizetype>(password.size(), 127));
    std::uint8_t key[32];
    if (m_r == 5) {
        const bool match = stdsec::checkOwnerPasswordR5(bytes(password), length, bytes(m_o), bytes(m_u),
                                                        bytes(m_oe), key);
        secureZero(key, sizeof key);
        return match;
    }
    if (m_keyLength < 1 || m_keyLength > 16)
        return false;
    // The owner password opens /O to the user password, which must give /U.
    std::uint8_t userPadded[32];
    stdsec::recoverUserPassword(m_r, m_keyLength, bytes(password), length, bytes(m_o), userPadded);
    stdsec::KeyParams params;
    params.revision = m_r;
    params.keyLength = m_keyLength;
    params.o = bytes(m_o);
    params.p = m_p;
    params.id = bytes(m_fileId);
    params.idLength = std::size_t(m_fileId.size());
    params.encryptMetadata = m_encryptMetadata;
    stdsec::computeFileKey(params, userPadded, 32, key);
    std::uint8_t u[32];
    stdsec::computeUserValue(params, key, u);
    // Only 16 bytes count for revisions 3 and 4; the rest of the stored /U need not match.
    const bool match = stdsec::equalBytes(u, bytes(m_u), std::size_t(stdsec::userValueSignificantBytes(m_r)));
    secureZero(u, sizeof u);
    secureZero(key, sizeof key);
    secureZero(userPadded, sizeof userPadded);
    return match;
}

// `user` must not be null and is written only on success.
bool ProtectionRecord::userPasswordFromOwner(const QString& owner, QByteArray* user) const
{
    if (m_r < 2 || m_r > 4 || m_keyLength < 1 || m_keyLength > 16 || !isOwnerPassword(owner))
        return false;
    // Latin-1 is enough, since isOwnerPassword tries UTF-8 for revision 5 alone.
    QByteArray latin1 = owner.toLatin1();
    std::uint8_t padded[32];
    stdsec::recoverUserPassword(m_r, m_keyLength, bytes(latin1), std::size_t(qMin<qsizetype>(latin1.size(), 127)),
                                bytes(m_o), padded);
    secureZero(latin1.data(), std::size_t(latin1.size()));
    // The password is what stands before the padding string's beginning;
    // the shortest such prefix pads to the same 32 bytes.
    int length = 0;
    // Example: "abc" is followed by the first 29 padding bytes, so the comparison first succeeds
    // at length 3. An empty password stops at 0, and one that fills all 32 bytes runs to 32.
    while (length < 32 && std::memcmp(padded + length, stdsec::kPadding, std::size_t(32 - length)) != 0)
        ++length;
    *user = QByteArray(reinterpret_cast<const char*>(padded), length);
    secureZero(padded, sizeof padded);
    return true;
}
