// The token manager over a real Secret Service: gnome-keyring on a private session bus.
#include "platform/libsecret_secret_store.h"
#include "services/google_oauth_fixture.h"
#include "support/await_task.h"
#include "support/private_keyring.h"
#include "support/recording_url_opener.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace google_token_keyring_test {

namespace {

using GoogleTokenKeyringTest = GoogleOAuthTest;

// One manager lives through the whole test, so each stage works on what the stage before left in
// the keyring.
TEST_F(GoogleTokenKeyringTest, MigratesRenewsSignsInAndRemovesTokensInTheKeyring) {
    // Comes before the store is constructed, so that the store is created with the private session
    // bus already in place.
    START_PRIVATE_KEYRING_OR_SKIP();
    LibsecretSecretStore secrets;
    GoogleOAuthManager real(&secrets);
    const QString service = GoogleTokenStore::kKeychainService;

    // An older token file, due for renewal, moves into the keyring when the accounts are listed.
    const QString old = QStringLiteral("old.user@example.com");
    google.oauth().addUser({old, {}, {}, {}, {}});
    const OAuthToken legacy = grantedToken(old, -1);
    const QString file = GoogleTokenStore::legacyFilePath(old).value();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile legacyFile(file);
    ASSERT_TRUE(legacyFile.open(QIODevice::WriteOnly));
    legacyFile.write(encodeTokenRecord(legacy));
    // QFile buffers its writes and the object stays in scope, so the bytes must be flushed by
    // closing before the manager looks for the file.
    legacyFile.close();

    EXPECT_EQ(awaitTask(real.allAccounts()), QStringList{old});
    EXPECT_FALSE(QFile::exists(file));
    // Listing only moves the record: the stored bytes are still the old ones, and renewal waits
    // for the first request for an access token.
    EXPECT_EQ(awaitTask(secrets.load(service, old)), encodeTokenRecord(legacy));

    const QString renewed = awaitTask(real.validAccessToken(old));
    EXPECT_NE(renewed, legacy.access_token);
    // Reads past the manager, straight from the store, to show that the renewed token was saved
    // and not merely returned.
    const std::optional<QByteArray> stored = awaitTask(secrets.load(service, old));
    ASSERT_TRUE(stored);
    EXPECT_EQ(decodeTokenRecord(*stored)->access_token, renewed);

    // A browser sign-in stores its token there too.
    RecordingUrlOpener opener;
    // Not awaited yet: the sign-in finishes only after the consent below, so waiting here would
    // block the test before it could answer.
    QCoro::Task<QString> signIn = real.signIn(std::nullopt);
    ASSERT_TRUE(runUntil([&opener] { return !opener.opened().isEmpty(); }));
    consentInBrowser(opener.opened().first());
    EXPECT_EQ(awaitTask(std::move(signIn)), user);
    EXPECT_EQ(awaitTask(real.allAccounts()), (QStringList{user, old}));
    EXPECT_EQ(decodeTokenRecord(awaitTask(secrets.load(service, user)).value())->refresh_token,
              google.oauth().currentRefreshToken(user));

    awaitTask(real.deleteToken(old));
    awaitTask(real.deleteToken(user));
    EXPECT_TRUE(awaitTask(real.allAccounts()).isEmpty());
    EXPECT_EQ(awaitTask(secrets.load(service, user)), std::nullopt);
}

}  // namespace

}  // namespace google_token_keyring_test
