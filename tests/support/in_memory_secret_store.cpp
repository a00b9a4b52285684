#include "support/in_memory_secret_store.h"

void InMemorySecretStore::throwIfUnavailable() const {
    if (!m_available) {
        throw SecretStoreError(SecretStoreError::Kind::unavailable,
                               QStringLiteral("in-memory store made unavailable"));
    }
}

QCoro::Task<void> InMemorySecretStore::save(QString service, QString account, QByteArray secret) {
    throwIfUnavailable();
    if (m_refusesSaves) {
        throw SecretStoreError(SecretStoreError::Kind::failed,
                               QStringLiteral("in-memory store refuses saves"));
    }
    setItem(service, account, secret);
    co_return;
}

QCoro::Task<std::optional<QByteArray>> InMemorySecretStore::load(QString service, QString account) {
    throwIfUnavailable();
    co_return item(service, account);
}

QCoro::Task<void> InMemorySecretStore::remove(QString service, QString account) {
    throwIfUnavailable();
    const Key key{service, account};
    m_items.remove(key);
    m_order.removeAll(key);
    co_return;
}

QCoro::Task<QStringList> InMemorySecretStore::accounts(QString service) {
    throwIfUnavailable();
    QStringList result;
    for (const Key& key : m_order) {
        if (key.first == service) {
            result.append(key.second);
        }
    }
    co_return result;
}

std::optional<QByteArray> InMemorySecretStore::item(const QString& service, const QString& account) const {
    const auto it = m_items.constFind(Key{service, account});
    if (it == m_items.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

void InMemorySecretStore::setItem(const QString& service, const QString& account, const QByteArray& secret) {
    const Key key{service, account};
    if (!m_items.contains(key)) {
        m_order.append(key);
    }
    m_items.insert(key, secret);
}
