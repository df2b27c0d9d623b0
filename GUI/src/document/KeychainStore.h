#pragma once
// The desktop's secret service through QtKeychain (libsecret, KWallet, ...).
// Calls wait for the store's answer in a local event loop, at most a few
// seconds; without an application object or a store they report
// Unavailable.

#include "CredentialStore.h"

class KeychainStore : public CredentialStore {
public:
    explicit KeychainStore(const QString& service);
    Result read(const QString& entry, QByteArray* secret) override;
    Result write(const QString& entry, const QByteArray& secret) override;

private:
    QString service_;
};
