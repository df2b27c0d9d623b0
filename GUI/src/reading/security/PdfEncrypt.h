#pragma once
// The standard security handler on the writing side: revision 3, a 128-bit
// key, RC4. From the passwords, the permission bits and the document
// identifier it computes /O, /U, /P and the file key, then encrypts every
// string and stream the writer puts out with that object's own key.
//
// Calling order: construct; GenerateEncryptionKeys once; Encrypt or
// EncryptData for every string and stream (object number, generation 0);
// read uValue, oValue and pValue for the encryption dictionary. Passwords and
// keys are never logged; the destructor zeroes every buffer that held them.
// One handler must not be shared between threads (the RC4 schedule cache).

#include <QByteArray>
#include <QString>

#include "crypto/Rc4.h"

class PdfEncrypt {
public:
    // The writer passes revision 3 and 128 bits; other values are taken as those.
    PdfEncrypt(int revision = 3, int keyLengthBits = 128);
    virtual ~PdfEncrypt();

    PdfEncrypt(const PdfEncrypt&) = delete;
    PdfEncrypt& operator=(const PdfEncrypt&) = delete;

    // A fresh 16-byte document ID: the MD5 digest of makeDocumentIdText().
    // Needs no key; two calls give different IDs.
    static QByteArray GetDocumentId();
    static void MakeDocumentId(unsigned char id[16]);

    // Sets P, O, the document identifier, the file key and U. When the owner
    // password is empty the user password stands in for it, so that the
    // empty password never grants owner rights.
    void GenerateEncryptionKeys(const QByteArray& userPassword, const QByteArray& ownerPassword,
                                int permissions, const QByteArray& documentId);
    // The same with /O taken as it is (32 bytes) instead of made from an
    // owner password: a file opened with its user password only is written
    // again with the owner password it had, which is not known here. The
    // entry must come from a revision 3 or 4 file with a 128-bit key
    // (ProtectionRecord::carriedOwnerEntry).
    void GenerateKeysWithOwnerEntry(const QByteArray& userPassword, const QByteArray& ownerEntry, int permissions,
                                    const QByteArray& documentId);

    // Encrypts `length` bytes in place with the key of object (number, generation).
    void EncryptData(int objectNumber, int generation, unsigned char* data, int length);
    // The same over a byte array (detached from any shared copy first).
    void Encrypt(int objectNumber, int generation, QByteArray& data);

    // The values the writer puts into the encryption dictionary.
    QString documentId;             // identifier text used in the key
    unsigned char uValue[48];       // /U: 32 bytes used
    unsigned char oValue[48];       // /O: 32 bytes used
    int pValue = 0;                 // /P
    int revision = 3;

private:
    // Password bytes up to the first NUL, at most 32, completed from the padding string.
    static void PadPassword(const QByteArray& password, unsigned char padded[32]);
    void ComputeOwnerKey(const unsigned char userPadded[32], const unsigned char ownerPadded[32]);
    void ComputeEncryptionKey(const QByteArray& identifier, const unsigned char userPadded[32]);
    void SetPermissions(int permissions);
    // The document identifier up to its first NUL, kept as documentId.
    QByteArray TakeIdentifier(const QByteArray& identifier);
    // RC4 with the schedule of the last key kept.
    void Rc4(const unsigned char* key, int keyLength, const unsigned char* input, unsigned char* output, int length);

    unsigned char m_key[32];        // file key
    int m_keyLength = 16;           // bytes
    unsigned char m_rc4LastKey[16];
    int m_rc4LastKeyLength = 0;     // 0: nothing cached
    Rc4State m_rc4Schedule;
};
