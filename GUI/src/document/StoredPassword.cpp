/*
 * Turns passwords into sealed text for the settings and back. load and save work on a setting by
 * name and consult session_, so a value stays usable when it can't be sealed; encode and decode do
 * the sealing and opening. Both get the secret through haveKey, which asks the credential store on
 * first need, keeps the key in key_ and stops asking once storeDown_ is set. A null string means
 * failure throughout, while an empty one means an empty password.
 */
#include "StoredPassword.h"

#include "KeychainStore.h"
#include "PdfLog.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>
#include <QtEndian>

namespace {

// Text without this mark is read as the older form, so changing it would make values already
// sealed come back as garbage.
const QLatin1String kMark("qk1:");
const QLatin1String kKeyEntry("stored-password-key");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 16;
// Must equal the SHA-256 output length: encode appends the whole HMAC, and decode cuts this many
// bytes off the end.
constexpr int kTagBytes = 32;

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // The system generator draws on the operating system's random source; a seeded generator would
    // make keys and nonces predictable.
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < count; ++i) out[i] = char(random->bounded(256));
    return out;
}

// XORs data with the key stream HMAC(key, nonce || block number).
QByteArray applyKeyStream(const QByteArray& key, const QByteArray& nonce, const QByteArray& data)
{
    // XOR undoes itself, so encode and decode share this function, and the length never changes.
    // For 40 bytes, block 0 covers bytes 0 to 31 and block 1 covers 32 to 39.
    QByteArray out = data;
    quint32 block = 0;
    for (qsizetype at = 0; at < out.size(); ++block) {
        char counter[4];
        // A fixed byte order keeps the key stream the same on every machine.
        qToBigEndian(block, counter);
        const QByteArray stream = hmac(key, nonce + QByteArray(counter, 4));
        for (qsizetype i = 0; i < stream.size() && at < out.size(); ++i, ++at) out[at] ^= stream[i];
    }
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered over the full length, so the time taken does not tell where the
    // first one lies.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= uchar(a[i] ^ b[i]);
    return diff == 0;
}

// Two keys are derived from the one secret so that enciphering and tagging never share a key. The
// label texts are part of the stored format: altering one makes saved passwords unreadable.
QByteArray cipherKey(const QByteArray& key) { return hmac(key, "quillmark password cipher"); }
QByteArray tagKey(const QByteArray& key) { return hmac(key, "quillmark password tag"); }

} // namespace

PasswordStorage::PasswordStorage(CredentialStore* store) : store_(store) {}

bool PasswordStorage::haveKey(bool create)
{
    if (!key_.isEmpty()) return true;
    if (storeDown_ || !store_) return false;
    QByteArray key;
    switch (store_->read(kKeyEntry, &key)) {
    case CredentialStore::Result::Ok:
        if (key.size() == kKeyBytes) {
            key_ = key;
            return true;
        }
        // Someone else's entry, or damaged: never overwrite it.
        pdfLog("PasswordStorage: credential store entry has an unexpected size");
        storeDown_ = true;
        return false;
    case CredentialStore::Result::NotFound:
        // Reading asks with create false, since a new key could not open text sealed earlier.
        // storeDown_ stays clear, so a later encode may still create the key.
        if (!create) return false;
        key = randomBytes(kKeyBytes);
        // The key is put to use only after the store has taken it; otherwise text would be sealed
        // with a key lost at exit.
        if (store_->write(kKeyEntry, key) != CredentialStore::Result::Ok) {
            storeDown_ = true;
            return false;
        }
        key_ = key;
        return true;
    case CredentialStore::Result::Unavailable:
        storeDown_ = true;
        return false;
    }
    return false;
}

bool PasswordStorage::isProtectedForm(const QString& stored)
{
    return stored.startsWith(kMark);
}

QString PasswordStorage::decodeOlderForm(const QString& stored)
{
    QString password;
    password.reserve((stored.size() + 1) / 2);
    // Keeps the characters at even places: "axbyc" gives "abc", and an odd length keeps its last
    // character.
    for (qsizetype i = 0; i < stored.size(); i += 2) password += stored.at(i);
    return password;
}

QString PasswordStorage::encode(const QString& password)
{
    if (password.isEmpty()) return QLatin1String("");
    if (!haveKey(true)) return QString();
    // A fresh nonce for each call gives a fresh key stream, so the same password yields different
    // text each time.
    const QByteArray nonce = randomBytes(kNonceBytes);
    const QByteArray sealed = applyKeyStream(cipherKey(key_), nonce, password.toUtf8());
    const QByteArray tag = hmac(tagKey(key_), nonce + sealed);
    // An 8-byte password makes 16 + 8 + 32 = 56 bytes, which is 76 base64 characters after the
    // mark.
    return kMark + QString::fromLatin1((nonce + sealed + tag).toBase64());
}

QString PasswordStorage::decode(const QString& stored)
{
    if (stored.isEmpty()) return QLatin1String("");
    if (!isProtectedForm(stored)) return decodeOlderForm(stored);
    if (!haveKey(false)) return QString();
    const auto parsed = QByteArray::fromBase64Encoding(stored.mid(kMark.size()).toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray raw = parsed.decoded;
    // The length is checked before the slicing below, whose middle part would otherwise get a
    // negative size. Exactly 48 bytes pass and hold an empty sealed part.
    if (!parsed || raw.size() < kNonceBytes + kTagBytes) {
        pdfLog("PasswordStorage: stored password is damaged");
        return QString();
    }
    const QByteArray nonce = raw.left(kNonceBytes);
    const QByteArray sealed = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    const QByteArray tag = raw.right(kTagBytes);
    // The tag is verified before anything is deciphered; a changed nonce, changed text or a
    // different key all end here.
    if (!sameBytes(tag, hmac(tagKey(key_), nonce + sealed))) {
        pdfLog("PasswordStorage: stored password does not match the stored key");
        return QString();
    }
    return QString::fromUtf8(applyKeyStream(cipherKey(key_), nonce, sealed));
}

QString PasswordStorage::load(QSettings& settings, const QString& name)
{
    const auto known = session_.constFind(name);
    if (known != session_.constEnd()) return *known;

    const QString stored = settings.value(name).toString();
    if (stored.isEmpty()) return QLatin1String("");
    if (isProtectedForm(stored)) {
        const QString password = decode(stored);
        // The caller gets an empty password for unreadable text, just as for a missing setting;
        // only the log tells them apart.
        return password.isNull() ? QLatin1String("") : password;
    }

    // The older form is read once; from now on this session's value answers.
    const QString password = decodeOlderForm(stored);
    // Recorded before encode is tried, so the password stays available even if the store refuses
    // the key.
    session_.insert(name, password);
    const QString moved = encode(password);
    if (!moved.isNull()) settings.setValue(name, moved);
    return password;
}

void PasswordStorage::save(QSettings& settings, const QString& name, const QString& password)
{
    session_.insert(name, password);
    const QString text = encode(password);
    if (text.isNull()) return;  // no store: the value lives for this session only
    settings.setValue(name, text);
}

PasswordStorage& storedPasswords()
{
    // Declared before storage, which keeps a pointer to it, and therefore destroyed after it.
    static KeychainStore store(QStringLiteral("Quillmark"));
    static PasswordStorage storage(&store);
    return storage;
}

QString encodeStoredPassword(const QString& password)
{
    return storedPasswords().encode(password);
}

QString decodeStoredPassword(const QString& stored)
{
    return storedPasswords().decode(stored);
}
