#pragma once
// The protection of a file as its security handler knew it once a password
// opened it, kept after the reader is gone: the permission word, the owner
// entry where a file written again can carry it, and what is needed to check
// an owner password later. Copies are cheap; it holds no file key and no
// password.

#include "PdfDecryptor.h"

#include <QByteArray>
#include <QString>

class ProtectionRecord {
public:
    ProtectionRecord() = default;
    explicit ProtectionRecord(const PdfDecryptor& decryptor);

    // The file's /P.
    int permissions() const { return m_p; }
    int revision() const { return m_r; }
    int keyLengthBits() const { return m_keyLength * 8; }
    // How the file's streams were encrypted (RC4, AES-128 or AES-256).
    PdfCryptMethod method() const { return m_method; }
    // The 32 bytes of /O when a revision 3, 128-bit file written with the
    // same user password keeps the owner password with them: the file is of
    // revision 3 or 4 with a 128-bit key. Empty for other files.
    QByteArray carriedOwnerEntry() const;
    // True when `password` is the file's owner password (Latin-1, and for
    // revision 5 also UTF-8, as the reader takes passwords).
    bool isOwnerPassword(const QString& password) const;
    // The user password that `owner` unlocks from /O (revisions 2 to 4),
    // without the padding that completed it. False when `owner` is not the
    // owner password or the file's revision hides the user password (5).
    bool userPasswordFromOwner(const QString& owner, QByteArray* user) const;

private:
    bool checkOwner(const QByteArray& password) const;

    int m_r = 0;
    int m_keyLength = 0;        // bytes
    int m_p = 0;
    bool m_encryptMetadata = true;
    PdfCryptMethod m_method = PdfCryptNone;
    QByteArray m_o, m_u, m_oe;  // 48, 48 and 32 bytes
    QByteArray m_fileId;
};
