#include "platform/secret_store.h"

#include "platform/libsecret_secret_store.h"

#include <atomic>

namespace {

std::atomic<SecretStore*> g_sharedSecretStore{nullptr};

QString japaneseText(SecretStoreError::Kind kind) {
    switch (kind) {
        case SecretStoreError::Kind::unavailable:
            return QStringLiteral("キーチェーン（シークレットサービス）に接続できません。");
        case SecretStoreError::Kind::failed:
            break;
    }
    return QStringLiteral("キーチェーンの操作に失敗しました。");
}

QString englishText(SecretStoreError::Kind kind) {
    switch (kind) {
        case SecretStoreError::Kind::unavailable:
            return QStringLiteral("The keyring (Secret Service) is not available.");
        case SecretStoreError::Kind::failed:
            break;
    }
    return QStringLiteral("The keyring operation failed.");
}

}  // namespace

SecretStoreError::SecretStoreError(Kind kind, QString detail)
    : AppError(japaneseText(kind), englishText(kind)), m_kind(kind), m_detail(std::move(detail)) {}

SecretStore& SecretStore::shared() {
    if (SecretStore* store = g_sharedSecretStore.load()) {
        return *store;
    }
    static LibsecretSecretStore keyring;
    return keyring;
}

void SecretStore::setShared(SecretStore* store) {
    g_sharedSecretStore.store(store);
}
