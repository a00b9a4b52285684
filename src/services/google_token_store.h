#pragma once

#include "platform/secret_store.h"
#include "services/oauth_token.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// Where the Google token records live: one keyring item per account (service
// "com.kesuno.daymosaic.oauth", account = the e-mail address, secret = the record's JSON). Older versions
// kept the records as "<e-mail>.json" files in the "tokens" folder of the data folder; those are moved
// into the keyring when first met and then deleted. A marker file "client_id.txt" in the data folder names
// the OAuth client the stored tokens were issued for.
//
// Nothing is ever written to a file in the clear. Without a usable keyring, reads and lists give nothing
// (and log why), an older file stays where it is, and saving throws SecretStoreError.
class GoogleTokenStore {
public:
    static inline const QString kKeychainService = QStringLiteral("com.kesuno.daymosaic.oauth");

    // `secrets` nullptr: the process-wide SecretStore at each use.
    explicit GoogleTokenStore(SecretStore* secrets = nullptr) : m_secrets(secrets) {}

    // The account's record: the keyring item, else the older file (moved into the keyring). Nothing when
    // neither exists or the bytes do not hold a record.
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString account);
    // Creates or replaces the account's keyring item. Throws SecretStoreError.
    QCoro::Task<> saveToken(QString account, OAuthToken token);
    // Removes the keyring item and the older file; failures are logged, never thrown.
    QCoro::Task<> deleteToken(QString account);
    // The accounts of the keyring items and of the older files (each file moved into the keyring), each
    // once, in ascending code-point order.
    QCoro::Task<QStringList> allAccounts();
    // When the marker is missing, unreadable or names another client than `clientId`: removes every
    // stored token and writes `clientId` to the marker. The marker is left unwritten when the keyring
    // could not be cleared, so the next start tries again.
    QCoro::Task<> resetIfClientChanged(QString clientId);
    // Throws SecretStoreError when the keyring cannot be used at all.
    QCoro::Task<> checkAvailable();

    [[nodiscard]] static QString legacyTokensDirectory();
    [[nodiscard]] static QString clientIdFilePath();
    // The older file of an account; nothing for a name that would leave the tokens folder or name a
    // hidden file (it contains "/", starts with "." or is empty).
    [[nodiscard]] static std::optional<QString> legacyFilePath(const QString& account);

private:
    SecretStore& secrets() const;
    // Each logs a failure and reports it by its result.
    QCoro::Task<bool> keychainSave(QString account, QByteArray data);
    QCoro::Task<std::optional<QByteArray>> keychainLoad(QString account);
    QCoro::Task<bool> keychainDelete(QString account);
    QCoro::Task<std::optional<QStringList>> keychainAccounts();
    [[nodiscard]] static QStringList legacyFileAccounts();
    // Copies a readable older file into the keyring and deletes it once the copy is stored; its bytes,
    // or nothing when it cannot be read.
    QCoro::Task<std::optional<QByteArray>> migrateLegacyFile(QString account);

    SecretStore* m_secrets;
};
