#pragma once

#include "platform/secret_store.h"

// The Secret Service of the desktop session (GNOME Keyring, KWallet, KeePassXC) through libsecret.
// Items carry the attributes "service" and "account" under this application's schema and go to the
// default collection. The blocking libsecret calls run on the thread pool, since the keyring may show
// an unlock prompt; the tasks resume on the caller's thread.
class LibsecretSecretStore final : public SecretStore {
public:
    QCoro::Task<void> save(QString service, QString account, QByteArray secret) override;
    QCoro::Task<std::optional<QByteArray>> load(QString service, QString account) override;
    QCoro::Task<void> remove(QString service, QString account) override;
    QCoro::Task<QStringList> accounts(QString service) override;
};
