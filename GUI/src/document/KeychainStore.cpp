#include "KeychainStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Longest wait for the store's answer; an unlock prompt the user ignores
// must not hold the editor for good.
constexpr int kAnswerTimeoutMs = 20000;

// Starts job, waits for it and maps its outcome. The job deletes itself once
// it has finished, also when that happens after the wait has given up.
template <typename Job, typename OnOk>
CredentialStore::Result runJob(Job* job, OnOk onOk)
{
    CredentialStore::Result result = CredentialStore::Result::Unavailable;
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
        switch (job->error()) {
        case QKeychain::NoError:
            onOk(job);
            result = CredentialStore::Result::Ok;
            break;
        case QKeychain::EntryNotFound:
            result = CredentialStore::Result::NotFound;
            break;
        default:
            result = CredentialStore::Result::Unavailable;
            break;
        }
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kAnswerTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!finished) loop.exec();  // an answer given inside start() needs no wait
    return result;
}

} // namespace

KeychainStore::KeychainStore(const QString& service) : service_(service) {}

CredentialStore::Result KeychainStore::read(const QString& entry, QByteArray* secret)
{
    if (!QCoreApplication::instance()) return Result::Unavailable;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(entry);
    return runJob(job, [secret](QKeychain::ReadPasswordJob* done) { *secret = done->binaryData(); });
}

CredentialStore::Result KeychainStore::write(const QString& entry, const QByteArray& secret)
{
    if (!QCoreApplication::instance()) return Result::Unavailable;
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(entry);
    job->setBinaryData(secret);
    const Result r = runJob(job, [](QKeychain::WritePasswordJob*) {});
    // A write never answers "not found"; anything but success means no store.
    return r == Result::Ok ? Result::Ok : Result::Unavailable;
}
