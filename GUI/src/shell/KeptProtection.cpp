/*
 * Decides whether an opened file's protection has to be kept, and copies it into the save options;
 * there is a value only when the decryptor accepted a password without owner rights.
 */
#include "KeptProtection.h"

#include "security/PdfDecryptor.h"

void KeptProtection::applyTo(file_settings_t* options) const
{
    const int p = record.permissions();
    options->protect = true;
    options->user_pw = userPassword;
    // The owner password is not known here; the file's own owner entry stands in for it.
    options->owner_pw.clear();
    options->kept_owner_entry = record.carriedOwnerEntry();
    // Each flag is one bit of p: 0x14 would allow printing and copying alone.
    options->print = p & 0x4;
    options->edit = p & 0x8;
    options->copy = p & 0x10;
    options->editnotes = p & 0x20;
    options->fillandsign = p & 0x100;
    options->accessible = p & 0x200;
    options->assemble = p & 0x400;
    options->highprint = p & 0x800;
}

std::optional<KeptProtection> keptProtectionFor(const PdfDecryptor* decryptor, const QString& password)
{
    if (!decryptor || !decryptor->IsAuthenticated() || decryptor->OwnerAuthenticated())
        return std::nullopt;
    return KeptProtection{password, ProtectionRecord(*decryptor)};
}
