#pragma once
// The desktop's credential store as the editor needs it: named binary
// secrets that can be read and written. The real store is KeychainStore;
// tests put a fake behind the same interface.

#include <QByteArray>
#include <QString>

class CredentialStore {
public:
    enum class Result {
        Ok,           // done (read: the secret is in *secret)
        NotFound,     // the store answered and holds no such entry
        Unavailable   // no store answered, access was refused, or it failed
    };

    virtual ~CredentialStore() = default;
    virtual Result read(const QString& entry, QByteArray* secret) = 0;
    virtual Result write(const QString& entry, const QByteArray& secret) = 0;
};
