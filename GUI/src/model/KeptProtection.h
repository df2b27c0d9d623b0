#pragma once
// The protection a save writes for a document opened from a protected PDF.
// The window and the headless tool both take it from here, so that no road
// writes a protected file out unprotected.
//
// Opened with the user password only: the typed user password and the
// file's protection record (permissions, owner entry, owner-password check)
// are kept. Every save writes the file again with the same passwords and
// permissions, and the security settings change only once the owner
// password is given. A file whose owner entry cannot be carried into the
// writer's kind of file (another revision or key length) is not saved at
// all until then: written without it, the user password would become the
// owner's.
//
// Opened with the owner password: the owner password and the user password
// it unlocks are kept with the file's permissions; saves write the same
// protection until the user changes or removes it in Document Properties.
// A revision 5 file hides its user password from the owner: its saves wait
// until the passwords are given there.
//
// The passwords live in memory only: nothing here is written to the
// settings or the log.

#include "FileSettings.h"
#include "security/ProtectionRecord.h"

#include <QString>

#include <optional>

class PdfDecryptor;

class KeptProtection {
public:
    // The protection to keep for a file that `decryptor` (null: not
    // protected) accepted `password` for; none for a file without one.
    static std::optional<KeptProtection> forOpenedFile(const PdfDecryptor* decryptor, const QString& password);

    bool openedWithOwnerPassword() const { return m_ownerOpened; }
    // False when a save could not write the protection again (see above).
    bool writable() const { return unwritableReason().isEmpty(); }
    // Why a PDF save is refused; empty when it is not.
    QString unwritableReason() const;
    // The file's encryption as the user knows it, e.g. "AES 128-bit".
    QString methodName() const;
    // True when `password` is the file's owner password.
    bool isOwnerPassword(const QString& password) const { return m_record.isOwnerPassword(password); }
    // Whether the document may be printed: always with the owner password,
    // otherwise as the file's permissions say.
    bool allowsPrinting() const;
    // What a refused print says.
    static QString printingRefusal();

    // `options` with this protection in place of the window's own choice:
    // protection on, the passwords, the file's eight permissions and, when
    // opened with the user password, its owner entry. A protection that
    // cannot be written sets `unwritable_protection`, which the save road
    // refuses.
    void applyTo(file_settings_t* options) const;

private:
    ProtectionRecord m_record;
    QString m_userPassword;
    QString m_ownerPassword;      // opened with the owner password only
    bool m_ownerOpened = false;
    bool m_userPasswordKnown = true;
};

// The same as KeptProtection::forOpenedFile.
std::optional<KeptProtection> keptProtectionFor(const PdfDecryptor* decryptor, const QString& password);
