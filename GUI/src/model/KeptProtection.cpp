/*
 * Turns an authenticated decryptor and the password that opened the file into a record that later
 * fills the save options. Which password was given decides everything after: the owner's lets the
 * user password be recovered, while the user's leaves only the file's owner entry to carry over.
 * When neither road gives enough to write the protection again, unwritableReason supplies a
 * message, and applyTo passes it on with the options.
 */
#include "KeptProtection.h"

#include "crypto/SecureZero.h"
#include "security/PdfDecryptor.h"

#include <QCoreApplication>

std::optional<KeptProtection> KeptProtection::forOpenedFile(const PdfDecryptor* decryptor, const QString& password)
{
    if (!decryptor || !decryptor->IsAuthenticated())
        return std::nullopt;
    // m_userPasswordKnown starts true and is only recomputed on the owner road, so it says nothing
    // about a file opened with the user password.
    KeptProtection kept;
    kept.m_record = ProtectionRecord(*decryptor);
    kept.m_ownerOpened = decryptor->OwnerAuthenticated();
    if (!kept.m_ownerOpened) {
        kept.m_userPassword = password;
        return kept;
    }
    // The writer takes passwords as Latin-1 bytes, as the reader tried them.
    QByteArray owner = password.toLatin1();
    // Going through Latin-1 and back keeps the characters the writer will see, not necessarily
    // those typed. fromLatin1 makes its own copy, so the bytes can be cleared next.
    kept.m_ownerPassword = QString::fromLatin1(owner);
    secureZero(owner.data(), std::size_t(owner.size()));
    // If recovery fails, m_userPassword stays empty and the flag turns false. The flag is what
    // separates an empty user password from an unknown one.
    QByteArray user;
    // A NUL would end the password where the writer reads it.
    kept.m_userPasswordKnown = kept.m_record.userPasswordFromOwner(password, &user) && !user.contains('\0');
    if (kept.m_userPasswordKnown)
        kept.m_userPassword = QString::fromLatin1(user);
    secureZero(user.data(), std::size_t(user.size()));
    return kept;
}

std::optional<KeptProtection> keptProtectionFor(const PdfDecryptor* decryptor, const QString& password)
{
    return KeptProtection::forOpenedFile(decryptor, password);
}

QString KeptProtection::unwritableReason() const
{
    // The two refusals exclude each other through m_ownerOpened, and an empty string is what
    // writable() takes as permission to save.
    if (m_ownerOpened && !m_userPasswordKnown)
        return QCoreApplication::translate("KeptProtection",
                                           "The document was opened with its owner password, and its user password "
                                           "cannot be read from the file. Give the passwords under Document "
                                           "Properties, Security, first.");
    if (!m_ownerOpened && m_record.carriedOwnerEntry().isEmpty())
        return QCoreApplication::translate("KeptProtection",
                                           "The document was opened with its user password, and its protection "
                                           "cannot be written again without the owner password. Give the owner "
                                           "password under Document Properties, Security, first.");
    return QString();
}

QString KeptProtection::methodName() const
{
    switch (m_record.method()) {
    case PdfCryptAESV2:
        return QStringLiteral("AES 128-bit");
    case PdfCryptAESV3:
        return QStringLiteral("AES 256-bit");
    // Only this case reads the key length; a 40-bit key gives "RC4 40-bit".
    default:
        return QStringLiteral("RC4 %1-bit").arg(m_record.keyLengthBits());
    }
}

bool KeptProtection::allowsPrinting() const
{
    return m_ownerOpened || (m_record.permissions() & 0x4);
}

QString KeptProtection::printingRefusal()
{
    return QCoreApplication::translate("KeptProtection",
                                       "This document was opened with its user password, and its protection does "
                                       "not allow printing.");
}

void KeptProtection::applyTo(file_settings_t* options) const
{
    const int p = m_record.permissions();
    options->protect = true;
    options->user_pw = m_userPassword;
    options->owner_pw = m_ownerPassword;
    // On the user road m_ownerPassword was never set, so the file's own entry stands in for it. On
    // the owner road the password itself is passed and the entry stays empty.
    options->kept_owner_entry = m_ownerOpened ? QByteArray() : m_record.carriedOwnerEntry();
    options->unwritable_protection = unwritableReason();
    // These four must be set before the revision test, whose else branch copies them. With p =
    // 0x14, print and copy are on and edit and editnotes off; revision 2 then also turns on
    // highprint and accessible, while revision 3 leaves both off because their own bits are clear.
    options->print = p & 0x4;
    options->edit = p & 0x8;
    options->copy = p & 0x10;
    options->editnotes = p & 0x20;
    if (m_record.revision() >= 3) {
        options->fillandsign = p & 0x100;
        options->accessible = p & 0x200;
        options->assemble = p & 0x400;
        options->highprint = p & 0x800;
    } else {
        // Revision 2 has four permissions; each covers what revision 3
        // splits in two.
        options->fillandsign = options->editnotes;
        options->accessible = options->copy;
        options->assemble = options->edit;
        options->highprint = options->print;
    }
}
