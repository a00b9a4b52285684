#include "services/google_token_store.h"

#include "foundation/app_paths.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kLegacyExtension = QStringLiteral(".json");

void logKeyringFailure(const QString& what, const QString& account, const SecretStoreError& error) {
    // The keyring's own message never holds the secret; the record itself is never logged.
    SyncLog::log(
        QStringLiteral("キーチェーン: %1に失敗しました（%2）: %3").arg(what, account, error.detail()));
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<QString> readMarker(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

SecretStore& GoogleTokenStore::secrets() const {
    return m_secrets ? *m_secrets : SecretStore::shared();
}

QString GoogleTokenStore::legacyTokensDirectory() {
    return AppPaths::appSupportDirectory() + QStringLiteral("/tokens");
}

QString GoogleTokenStore::clientIdFilePath() {
    return AppPaths::appSupportDirectory() + QStringLiteral("/client_id.txt");
}

std::optional<QString> GoogleTokenStore::legacyFilePath(const QString& account) {
    if (account.isEmpty() || account.contains(QLatin1Char('/')) || account.startsWith(QLatin1Char('.'))) {
        return std::nullopt;
    }
    return legacyTokensDirectory() + QLatin1Char('/') + account + kLegacyExtension;
}

QCoro::Task<bool> GoogleTokenStore::keychainSave(QString account, QByteArray data) {
    try {
        co_await secrets().save(kKeychainService, account, data);
        co_return true;
    } catch (const SecretStoreError& error) {
        logKeyringFailure(QStringLiteral("保存"), account, error);
        co_return false;
    }
}

QCoro::Task<std::optional<QByteArray>> GoogleTokenStore::keychainLoad(QString account) {
    try {
        std::optional<QByteArray> data = co_await secrets().load(kKeychainService, account);
        co_return data;
    } catch (const SecretStoreError& error) {
        logKeyringFailure(QStringLiteral("読み込み"), account, error);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> GoogleTokenStore::keychainDelete(QString account) {
    try {
        co_await secrets().remove(kKeychainService, account);
        co_return true;
    } catch (const SecretStoreError& error) {
        logKeyringFailure(QStringLiteral("削除"), account, error);
        co_return false;
    }
}

QCoro::Task<std::optional<QStringList>> GoogleTokenStore::keychainAccounts() {
    try {
        QStringList accounts = co_await secrets().accounts(kKeychainService);
        co_return accounts;
    } catch (const SecretStoreError& error) {
        logKeyringFailure(QStringLiteral("一覧の取得"), QString(), error);
        co_return std::nullopt;
    }
}

QStringList GoogleTokenStore::legacyFileAccounts() {
    QStringList accounts;
    const QStringList files = QDir(legacyTokensDirectory()).entryList(QDir::Files);
    for (const QString& file : files) {
        if (!file.endsWith(kLegacyExtension)) {
            continue;
        }
        const QString account = file.chopped(kLegacyExtension.size());
        if (legacyFilePath(account)) {
            accounts.append(account);
        }
    }
    return accounts;
}

QCoro::Task<std::optional<QByteArray>> GoogleTokenStore::migrateLegacyFile(QString account) {
    const std::optional<QString> path = legacyFilePath(account);
    if (!path) {
        co_return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readFile(*path);
    if (!bytes) {
        co_return std::nullopt;
    }
    // The file goes only once its bytes are safely in the keyring; until then it is the only copy.
    if (co_await keychainSave(account, *bytes)) {
        QFile::remove(*path);
    }
    co_return bytes;
}

QCoro::Task<std::optional<OAuthToken>> GoogleTokenStore::loadToken(QString account) {
    std::optional<QByteArray> bytes = co_await keychainLoad(account);
    if (!bytes) {
        bytes = co_await migrateLegacyFile(account);
    }
    if (!bytes) {
        co_return std::nullopt;
    }
    co_return decodeTokenRecord(*bytes);
}

QCoro::Task<> GoogleTokenStore::saveToken(QString account, OAuthToken token) {
    co_await secrets().save(kKeychainService, account, encodeTokenRecord(token));
}

QCoro::Task<> GoogleTokenStore::deleteToken(QString account) {
    co_await keychainDelete(account);
    if (const std::optional<QString> path = legacyFilePath(account)) {
        QFile::remove(*path);
    }
}

QCoro::Task<QStringList> GoogleTokenStore::allAccounts() {
    const std::optional<QStringList> keychain = co_await keychainAccounts();
    QStringList accounts = keychain.value_or(QStringList());
    for (const QString& account : legacyFileAccounts()) {
        // A file that cannot be read (or moved) still names a connected account.
        co_await migrateLegacyFile(account);
        accounts.append(account);
    }
    // Code-point order (not UTF-16 order), no case folding; each account once.
    std::sort(accounts.begin(), accounts.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    co_return accounts;
}

QCoro::Task<> GoogleTokenStore::resetIfClientChanged(QString clientId) {
    const QString markerPath = clientIdFilePath();
    if (const std::optional<QString> marker = readMarker(markerPath);
        marker && marker->trimmed() == clientId) {
        co_return;
    }
    bool cleared = (co_await keychainAccounts()).has_value();
    const QStringList accounts = co_await allAccounts();
    for (const QString& account : accounts) {
        cleared = (co_await keychainDelete(account)) && cleared;
        if (const std::optional<QString> path = legacyFilePath(account)) {
            QFile::remove(*path);
        }
    }
    if (!cleared) {
        SyncLog::log(QStringLiteral(
            "キーチェーン: 以前のクライアントのトークンを削除できなかったため、次回の起動で再試行します"));
        co_return;
    }
    PrivateFiles::writeAtomically(markerPath, clientId.toUtf8());
}

QCoro::Task<> GoogleTokenStore::checkAvailable() {
    co_await secrets().accounts(kKeychainService);
}
