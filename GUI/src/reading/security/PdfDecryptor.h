#pragma once
// The standard security handler on the reading side, revisions 2 to 5:
// RC4 (40 to 128 bits), AES-128 (AESV2) and AES-256 (AESV3, revision 5).
// Built once per parser from the trailer's /Encrypt dictionary and the first
// file identifier; after Authenticate accepted a password, DecryptData
// decrypts every string and stream the parser loads.
//
// Strings and streams may use different crypt filters (/StrF, /StmF), so each
// call says which of the two it decrypts. Passwords and keys never reach the
// log; every buffer that held them is zeroed before it is released.

#include <QByteArray>
#include <QString>

#include <cstdint>

class PdfDictionary;
class PdfObject;

enum PdfCryptMethod {
    PdfCryptNone = 0,   // data is not encrypted (Identity)
    PdfCryptV2 = 1,     // RC4
    PdfCryptAESV2 = 2,  // AES-128-CBC
    PdfCryptAESV3 = 3,  // AES-256-CBC
};

enum class PdfCryptTarget { String, Stream };

class PdfDecryptor {
public:
    // Reads and checks the encryption dictionary (`cf` is its resolved /CF,
    // may be null). Each problem is logged and leaves the handler not ok;
    // reading goes on so that every problem is reported once.
    PdfDecryptor(const PdfDictionary* encrypt, const PdfObject* cf, const QByteArray& fileId);
    ~PdfDecryptor();

    PdfDecryptor(const PdfDecryptor&) = delete;
    PdfDecryptor& operator=(const PdfDecryptor&) = delete;

    // True when `password` is the user or the owner password; sets the file
    // key. False when the dictionary was rejected.
    bool Authenticate(const QByteArray& password);

    // Decrypts `length` bytes of object (number, generation) in place and
    // returns the length of the plaintext, which starts at `data`. Changes
    // nothing in the handler: threads may share an authenticated one.
    int DecryptData(int objectNumber, int generation, unsigned char* data, int length, PdfCryptTarget target) const;

    bool IsOk() const { return m_ok; }
    // True when the dictionary names a revision this handler cannot read
    // (6 and later): no password opens the file, so none should be asked.
    bool IsUnsupported() const { return m_unsupported; }
    int Revision() const { return m_r; }
    int Version() const { return m_v; }
    int KeyLengthBits() const { return m_keyLength * 8; }
    int Permissions() const { return m_p; }
    PdfCryptMethod StreamMethod() const { return m_streamMethod; }
    PdfCryptMethod StringMethod() const { return m_stringMethod; }
    // True once Authenticate accepted the owner password (not only the user's).
    bool OwnerAuthenticated() const { return m_owner; }
    // True once Authenticate accepted a password.
    bool IsAuthenticated() const { return m_authenticated; }
    bool EncryptMetadata() const { return m_encryptMetadata; }

private:
    friend class ProtectionRecord;  // copies the dictionary's values

    // The method of the crypt filter `name` in /CF; its /Length (in bits)
    // goes to *lengthBits when it has a valid one.
    PdfCryptMethod ReadCryptFilter(const PdfObject* cf, const QString& name, std::int64_t* lengthBits);
    void ComputeFileKey(const unsigned char* password, int length);
    int ComputeObjectKey(int objectNumber, int generation, PdfCryptMethod method, unsigned char key[32]) const;
    bool CheckUserPassword(const unsigned char* password, int length);
    bool CheckOwnerPassword(const unsigned char* password, int length);
    bool CheckPasswordR5(const unsigned char* password, int length);
    bool CompareKey(const unsigned char* value) const;

    bool m_ok = true;
    bool m_unsupported = false;
    QByteArray m_fileId;
    unsigned char m_ue[32];
    unsigned char m_oe[32];
    unsigned char m_u[48];
    unsigned char m_o[48];
    int m_p = 0;
    int m_r = 0;
    int m_v = 0;
    unsigned char m_key[32];
    int m_keyLength = 5;            // bytes
    bool m_encryptMetadata = true;
    bool m_owner = false;
    bool m_authenticated = false;
    PdfCryptMethod m_stringMethod = PdfCryptNone;
    PdfCryptMethod m_streamMethod = PdfCryptNone;
};
