#pragma once
// A protected PDF opened with its user password only keeps its protection:
// the window holds the user password typed and the file's protection record
// (permissions, owner entry, owner-password check). Every save writes the
// file again with the same passwords and permissions, and the security
// settings change only once the owner password is given. A file opened
// with its owner password, or not protected, keeps nothing.

#include "FileSettings.h"
#include "security/ProtectionRecord.h"

#include <QString>

#include <optional>

class PdfDecryptor;

struct KeptProtection {
    QString userPassword;
    ProtectionRecord record;

    // False when a saved file could not keep the owner password (a file of
    // another revision or key length than the writer's): such a save needs
    // the owner password first.
    bool writable() const { return !record.carriedOwnerEntry().isEmpty(); }
    // `options` with this protection in place of the window's own choice:
    // protection on, the user password, the file's eight permissions and its
    // owner entry.
    void applyTo(file_settings_t* options) const;
};

// The protection to keep for a file that `decryptor` (null: not protected)
// accepted `password` for; none unless that was the user password alone.
std::optional<KeptProtection> keptProtectionFor(const PdfDecryptor* decryptor, const QString& password);
