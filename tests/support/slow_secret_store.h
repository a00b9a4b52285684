#pragma once

#include "support/in_memory_secret_store.h"

#include <QCoro/QCoroTimer>

#include <chrono>

// A keyring in memory that answers every call after a delay, as the Secret Service does when it runs in
// another process, so that operations interleave while they wait for it; reads or writes can be made to
// fail like a locked keyring whose unlock prompt was dismissed.
class SlowSecretStore final : public SecretStore {
public:
    explicit SlowSecretStore(std::chrono::milliseconds delay = std::chrono::milliseconds(20))
        : m_delay(delay) {}

    QCoro::Task<void> save(QString service, QString account, QByteArray secret) override {
        const InFlight call(m_inFlight);
        co_await QCoro::sleepFor(m_delay);
        ++saves;
        if (failSaves) {
            throw SecretStoreError(SecretStoreError::Kind::failed, QStringLiteral("save refused"));
        }
        co_await m_items.save(service, account, secret);
    }
    QCoro::Task<std::optional<QByteArray>> load(QString service, QString account) override {
        const InFlight call(m_inFlight);
        co_await QCoro::sleepFor(m_delay);
        if (failLoads) {
            throw SecretStoreError(SecretStoreError::Kind::failed, QStringLiteral("keyring is locked"));
        }
        std::optional<QByteArray> secret = co_await m_items.load(service, account);
        co_return secret;
    }
    QCoro::Task<void> remove(QString service, QString account) override {
        const InFlight call(m_inFlight);
        co_await QCoro::sleepFor(m_delay);
        co_await m_items.remove(service, account);
    }
    QCoro::Task<QStringList> accounts(QString service) override {
        const InFlight call(m_inFlight);
        co_await QCoro::sleepFor(m_delay);
        QStringList accounts = co_await m_items.accounts(service);
        co_return accounts;
    }

    [[nodiscard]] InMemorySecretStore& items() { return m_items; }
    // Calls that have not answered yet: the store must outlive them.
    [[nodiscard]] int callsInFlight() const { return m_inFlight; }

    bool failLoads = false;
    bool failSaves = false;
    int saves = 0;

private:
    struct InFlight {
        explicit InFlight(int& count) : m_count(count) { ++m_count; }
        ~InFlight() { --m_count; }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;
        int& m_count;
    };

    std::chrono::milliseconds m_delay;
    int m_inFlight = 0;
    InMemorySecretStore m_items;
};
