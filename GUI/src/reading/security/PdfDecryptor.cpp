/*
 * Tests a password against the values of the encryption dictionary, derives the file key from it
 * and decrypts strings and streams in place. The password algorithms live in stdsec; the code here
 * chooses among them by revision and keeps the resulting key in m_key. Authenticate must succeed
 * before DecryptData, which uses m_key without checking. Authenticate rewrites that key, so it
 * must not run while other threads decrypt.
 */
#include "PdfDecryptor.h"

#include "PdfLog.h"
#include "crypto/Aes.h"
#include "crypto/Rc4.h"
#include "crypto/SecureZero.h"
#include "security/StandardSecurity.h"

#include <cstring>

PdfDecryptor::~PdfDecryptor()
{
    secureZero(m_key, sizeof m_key);
}

bool PdfDecryptor::Authenticate(const QByteArray& password)
{
    // Cleared first, so a failed retry also withdraws an earlier success.
    m_owner = false;
    m_authenticated = false;
    if (!m_ok) return false;
    const unsigned char* pw = reinterpret_cast<const unsigned char*>(password.constData());
    const int length = int(qMin<qsizetype>(password.size(), 127));

    // The user check comes first: a password that is both user and owner password leaves m_owner
    // false.
    if (CheckUserPassword(pw, length)) {
        m_authenticated = true;
        return true;
    }
    if (CheckOwnerPassword(pw, length)) {
        m_owner = m_authenticated = true;
        return true;
    }
    // The checks write candidate keys to m_key, so a rejected one is wiped here.
    secureZero(m_key, sizeof m_key);
    return false;
}

void PdfDecryptor::ComputeFileKey(const unsigned char* password, int length)
{
    stdsec::KeyParams params;
    params.revision = m_r;
    params.keyLength = m_keyLength;
    params.o = m_o;
    params.p = m_p;
    params.id = reinterpret_cast<const std::uint8_t*>(m_fileId.constData());
    params.idLength = std::size_t(m_fileId.size());
    params.encryptMetadata = m_encryptMetadata;
    stdsec::computeFileKey(params, password, std::size_t(length), m_key);
}

// How many bytes of /U count depends on the revision; the rest are ignored.
bool PdfDecryptor::CompareKey(const unsigned char* value) const
{
    return stdsec::equalBytes(value, m_u, std::size_t(stdsec::userValueSignificantBytes(m_r)));
}

// Before revision 5 the password is tested indirectly: derive the file key, compute the /U value
// it would produce and compare. On a match m_key already holds the right key.
bool PdfDecryptor::CheckUserPassword(const unsigned char* password, int length)
{
    if (m_r == 5) return CheckPasswordR5(password, length);
    ComputeFileKey(password, length);
    stdsec::KeyParams params;
    params.revision = m_r;
    params.keyLength = m_keyLength;
    params.id = reinterpret_cast<const std::uint8_t*>(m_fileId.constData());
    params.idLength = std::size_t(m_fileId.size());
    unsigned char u[32];
    stdsec::computeUserValue(params, m_key, u);
    const bool match = CompareKey(u);
    secureZero(u, sizeof u);
    return match;
}

// Before revision 5, /O hides the padded user password. It is recovered with the owner password
// and put through the user check, which also sets m_key.
bool PdfDecryptor::CheckOwnerPassword(const unsigned char* password, int length)
{
    if (m_r == 5)
        return stdsec::checkOwnerPasswordR5(password, std::size_t(length), m_o, m_u, m_oe, m_key);
    unsigned char userPadded[32];
    stdsec::recoverUserPassword(m_r, m_keyLength, password, std::size_t(length), m_o, userPadded);
    const bool match = CheckUserPassword(userPadded, 32);
    secureZero(userPadded, sizeof userPadded);
    return match;
}

bool PdfDecryptor::CheckPasswordR5(const unsigned char* password, int length)
{
    return stdsec::checkUserPasswordR5(password, std::size_t(length), m_u, m_ue, m_key);
}

// Returns the key length in bytes. AESV3 uses the file key unchanged for every object; the other
// methods mix in the object and generation numbers.
int PdfDecryptor::ComputeObjectKey(int objectNumber, int generation, PdfCryptMethod method,
                                   unsigned char key[32]) const
{
    if (method == PdfCryptAESV3) {
        std::memcpy(key, m_key, 32);
        return 32;
    }
    return stdsec::computeObjectKey(m_key, m_keyLength, objectNumber, generation, method == PdfCryptAESV2, key);
}

int PdfDecryptor::DecryptData(int objectNumber, int generation, unsigned char* data, int length,
                              PdfCryptTarget target) const
{
    if (!data || length <= 0) return 0;
    const PdfCryptMethod method = target == PdfCryptTarget::String ? m_stringMethod : m_streamMethod;
    if (method == PdfCryptNone) return length;

    unsigned char key[32];
    const int keyLength = ComputeObjectKey(objectNumber, generation, method, key);

    if (method == PdfCryptV2) {
        Rc4State state;
        rc4_init(&state, key, std::size_t(keyLength));
        rc4_crypt(&state, data, data, std::size_t(length));
        secureZero(&state, sizeof state);
        secureZero(key, sizeof key);
        return length;
    }

    // AES: a 16-byte IV, then whole 16-byte blocks; the last block ends with
    // its padding count.
    if (length < 32) {
        // 32 bytes is the minimum: the IV and one block, which exists even for empty plaintext
        // because of the padding.
        pdfLog("PdfDecryptor::DecryptData: AES data too short.");
        secureZero(key, sizeof key);
        return 0;
    }
    // Rounds down to whole blocks: 50 bytes leave 34 after the IV, of which 32 are decrypted.
    const int blocksBytes = (length - 16) / 16 * 16;
    if (blocksBytes != length - 16) pdfLog("PdfDecryptor::DecryptData: AES data is not a whole number of blocks.");

    AesContext ctx;
    aes_clear(&ctx);
    const bool keyed = aes_set_decrypt_key(&ctx, key, keyLength * 8);
    secureZero(key, sizeof key);
    if (!keyed) return 0;   // cannot happen: setup admits only 16- and 32-byte keys
    unsigned char iv[16];
    // The IV is copied out because the plaintext is written from the start of data, over the IV,
    // 16 bytes behind the ciphertext being read.
    std::memcpy(iv, data, 16);
    aes_crypt_cbc(&ctx, kAesDecrypt, std::size_t(blocksBytes), iv, data + 16, data);
    secureZero(&ctx, sizeof ctx);

    // With 32 decrypted bytes and a last byte of 5, 27 are plaintext. A count outside 1 to 16 is
    // logged and all blocks are kept.
    const int count = data[blocksBytes - 1];
    if (count < 1 || count > 16) {
        pdfLog("aes string out of range");
        return blocksBytes;
    }
    return blocksBytes - count;
}
