#pragma once

#include "platform/secret_store.h"

#include <QList>
#include <QMap>

// A keyring in memory. Accounts are listed in the order their items were first saved. While made
// unavailable, every operation throws SecretStoreError(unavailable), like a session without a Secret
// Service; while saves are refused, a save throws SecretStoreError(failed) (a locked keyring, a dismissed
// prompt) and leaves the items as they were.
class InMemorySecretStore final : public SecretStore {
public:
    QCoro::Task<void> save(QString service, QString account, QByteArray secret) override;
    QCoro::Task<std::optional<QByteArray>> load(QString service, QString account) override;
    QCoro::Task<void> remove(QString service, QString account) override;
    QCoro::Task<QStringList> accounts(QString service) override;

    void setAvailable(bool available) { m_available = available; }
    void setRefusesSaves(bool refuses) { m_refusesSaves = refuses; }

    // Direct access for test set-up and checks, never refused.
    [[nodiscard]] std::optional<QByteArray> item(const QString& service, const QString& account) const;
    void setItem(const QString& service, const QString& account, const QByteArray& secret);
    [[nodiscard]] int itemCount() const { return static_cast<int>(m_items.size()); }

private:
    void throwIfUnavailable() const;

    using Key = std::pair<QString, QString>;
    QList<Key> m_order;
    QMap<Key, QByteArray> m_items;
    bool m_available = true;
    bool m_refusesSaves = false;
};
