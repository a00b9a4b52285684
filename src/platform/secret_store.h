#pragma once

#include "foundation/app_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// A keyring operation that could not be done. The description never carries the secret, nor the
// keyring's own message (which is English only); detail() keeps that message for diagnostics.
class SecretStoreError : public AppError {
public:
    enum class Kind {
        unavailable,  // no Secret Service could be reached
        failed,       // the service refused or failed the operation (a locked keyring, a dismissed prompt)
    };

    SecretStoreError(Kind kind, QString detail);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};

// The user's keyring of generic passwords: one secret per service and account. Every operation is
// asynchronous because the keyring may have to ask the user to unlock it; each throws SecretStoreError
// when the keyring cannot be used. Secrets are never written anywhere else.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Creates the item of `account` in `service`, or replaces its secret in place: never by removing the
    // item first, so a save that fails leaves an earlier item as it was.
    virtual QCoro::Task<void> save(QString service, QString account, QByteArray secret) = 0;
    // The secret of the item; nothing when there is no such item.
    virtual QCoro::Task<std::optional<QByteArray>> load(QString service, QString account) = 0;
    // Removes the item; removing an item that does not exist does nothing.
    virtual QCoro::Task<void> remove(QString service, QString account) = 0;
    // The accounts that hold an item in `service`, each once, in the keyring's order.
    virtual QCoro::Task<QStringList> accounts(QString service) = 0;

    // The process-wide store: the Secret Service unless replaced (tests install an in-memory one).
    // setShared does not take ownership; nullptr restores the Secret Service store.
    static SecretStore& shared();
    static void setShared(SecretStore* store);
};
