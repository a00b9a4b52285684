// The token records, the keyring items with the older token files, and the client-change reset.
#include "services/google_token_store.h"
#include "foundation/app_paths.h"
#include "services/oauth_token.h"
#include "support/await_task.h"
#include "support/in_memory_secret_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace google_token_store_test {

namespace {

// Written out here rather than taken from GoogleTokenStore, so that a changed service name there
// fails every check that looks up an item under this one.
const QString kService = QStringLiteral("com.kesuno.daymosaic.oauth");

// The expiry has a fraction on purpose: a codec that cut 1714554000123.5 to a whole number would
// fail the round trip.
const OAuthToken kFullToken{QStringLiteral("ya29.access"), QStringLiteral("1//refresh"),
                            QStringLiteral("https://www.googleapis.com/auth/calendar"),
                            QStringLiteral("Bearer"), 1714554000123.5};

// --- The record -----------------------------------------------------------------------------------------

TEST(OAuthTokenRecord, WritesTheFieldsInOrderAndLeavesAbsentOnesOut) {
    // Compares bytes, which fixes the key order as well as the values. QJsonObject keeps its keys
    // sorted, so writing one out directly would put expiry_date second instead of last.
    EXPECT_EQ(encodeTokenRecord(kFullToken),
              QByteArray(R"({"access_token":"ya29.access","refresh_token":"1//refresh",)"
                         R"("scope":"https://www.googleapis.com/auth/calendar","token_type":"Bearer",)"
                         R"("expiry_date":1714554000123.5})"));
    // An absent field must leave no key at all, not a null, and must still be absent after
    // decoding.
    const OAuthToken bare{QStringLiteral("only-access"), std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt};
    EXPECT_EQ(encodeTokenRecord(bare), QByteArray(R"({"access_token":"only-access"})"));
    EXPECT_EQ(decodeTokenRecord(encodeTokenRecord(bare)), bare);
    EXPECT_EQ(decodeTokenRecord(encodeTokenRecord(kFullToken)), kFullToken);
}

// The rules are: access_token must be a string; the other fields may be missing or null; unknown
// keys are ignored. A known field of the wrong type rejects the whole record, so an expiry written
// as text loses an otherwise good access token.
TEST(OAuthTokenRecord, ReadsWhatTheRulesAllowAndNothingElse) {
    struct Case {
        const char* json;
        std::optional<OAuthToken> expected;
    };
    const OAuthToken accessOnly{QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    const Case cases[] = {
        {R"({"access_token":"a"})", accessOnly},
        {R"({"access_token":"a","refresh_token":null,"scope":null,"token_type":null,"expiry_date":null})",
         accessOnly},
        {R"({"access_token":"a","id_token":"x","extra":{"k":1}})", accessOnly},
        {R"({"access_token":"a","expiry_date":1714554000000})",
         OAuthToken{QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt, 1714554000000.0}},
        {R"({"refresh_token":"r"})", std::nullopt},
        {R"({"access_token":null})", std::nullopt},
        {R"({"access_token":5})", std::nullopt},
        {R"({"access_token":"a","expiry_date":"1714554000000"})", std::nullopt},
        {R"({"access_token":"a","scope":["calendar"]})", std::nullopt},
        {R"(["access_token"])", std::nullopt},
        {"not json", std::nullopt},
    };
    // The JSON text goes into the failure message because all rows share this one check.
    for (const Case& c : cases) {
        EXPECT_EQ(decodeTokenRecord(QByteArray(c.json)), c.expected) << c.json;
    }
}

// --- The store ------------------------------------------------------------------------------------------

class GoogleTokenStoreTest : public ::testing::Test {
protected:
    QString tokensFolder() const { return GoogleTokenStore::legacyTokensDirectory(); }

    // Creates the parent folder first, since QFile does not. The assertion leaves only this helper
    // on failure, not the calling test. The bytes are on disk on return because the QFile closes
    // as it goes out of scope.
    void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    // Joins the path by hand instead of asking legacyFilePath(), so the tests place files
    // independently of the code they check.
    QString legacyFile(const QString& account) const {
        return tokensFolder() + QLatin1Char('/') + account + QStringLiteral(".json");
    }
    // The refresh token is derived from the access token, so two records with different names
    // differ in both fields: "a" comes with "refresh-of-a".
    static OAuthToken tokenNamed(const QString& access) {
        return {access, QStringLiteral("refresh-of-") + access, std::nullopt, std::nullopt, std::nullopt};
    }

    // The order of these members matters. The temporary home is set up before the store exists and
    // is removed last, and the keyring outlives the store that holds a pointer to it.
    TempHome home;
    InMemorySecretStore keyring;
    GoogleTokenStore store{&keyring};
};

TEST_F(GoogleTokenStoreTest, KeepsTheFoldersTheDataFolderHolds) {
    EXPECT_EQ(tokensFolder(), AppPaths::appSupportDirectory() + QStringLiteral("/tokens"));
    EXPECT_EQ(GoogleTokenStore::clientIdFilePath(),
              AppPaths::appSupportDirectory() + QStringLiteral("/client_id.txt"));
    // Also guards the other tests: the paths must lie in the temporary home, or they would write
    // to and delete from the real data folder.
    EXPECT_TRUE(GoogleTokenStore::clientIdFilePath().startsWith(home.dataHome()));
}

TEST_F(GoogleTokenStoreTest, SavesLoadsAndDeletesKeyringItems) {
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("a@example.com"))), std::nullopt);
    awaitTask(store.saveToken(QStringLiteral("a@example.com"), kFullToken));
    // Looks into the keyring directly: the account name is the key exactly as given, and the value
    // is the encoded record with nothing around it.
    EXPECT_EQ(keyring.item(kService, QStringLiteral("a@example.com")), encodeTokenRecord(kFullToken));
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("a@example.com"))), kFullToken);
    // No case folding: another spelling is another account.
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("A@example.com"))), std::nullopt);

    awaitTask(store.deleteToken(QStringLiteral("a@example.com")));
    EXPECT_EQ(keyring.itemCount(), 0);
    // Deleting an account that was never stored counts as done, so callers need not check first.
    EXPECT_NO_THROW(awaitTask(store.deleteToken(QStringLiteral("never@example.com"))));

    // An item that does not hold a record reads as nothing, without falling back to an older file.
    keyring.setItem(kService, QStringLiteral("b@example.com"), "garbage");
    writeFile(legacyFile(QStringLiteral("b@example.com")),
              encodeTokenRecord(tokenNamed(QStringLiteral("file"))));
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("b@example.com"))), std::nullopt);
    // The file survives because the load stops at the unreadable item. Moving the file would have
    // removed it.
    EXPECT_TRUE(QFile::exists(legacyFile(QStringLiteral("b@example.com"))));
}

TEST_F(GoogleTokenStoreTest, MovesAnOlderFileIntoTheKeyringOnFirstLoad) {
    // The keys are in a different order from the one encodeTokenRecord() writes, so a store that
    // decoded and encoded again while moving would fail the byte comparison below.
    const QByteArray fileBytes = R"({"token_type":"Bearer","access_token":"from-file","refresh_token":"r"})";
    writeFile(legacyFile(QStringLiteral("old@example.com")), fileBytes);

    const auto first = awaitTask(store.loadToken(QStringLiteral("old@example.com")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->access_token, QStringLiteral("from-file"));
    EXPECT_EQ(keyring.item(kService, QStringLiteral("old@example.com")), fileBytes) << "moved unchanged";
    EXPECT_FALSE(QFile::exists(legacyFile(QStringLiteral("old@example.com"))));
    // The file is gone by now, so this second load can only be answered by the keyring item.
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("old@example.com"))), first);
}

// Loading and listing treat a leftover file differently. A load that finds an item ignores the
// file; a listing moves every account file in and lets it replace the item. After the listing, the
// account therefore holds "in-file" instead of "in-keyring".
TEST_F(GoogleTokenStoreTest, ALeftoverFileBesideAnItemIsReadOnlyWhenListing) {
    awaitTask(store.saveToken(QStringLiteral("both@example.com"), tokenNamed(QStringLiteral("in-keyring"))));
    const QByteArray fileBytes = encodeTokenRecord(tokenNamed(QStringLiteral("in-file")));
    writeFile(legacyFile(QStringLiteral("both@example.com")), fileBytes);

    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("both@example.com")))->access_token,
              QStringLiteral("in-keyring"));
    EXPECT_TRUE(QFile::exists(legacyFile(QStringLiteral("both@example.com"))));

    EXPECT_EQ(awaitTask(store.allAccounts()), QStringList{QStringLiteral("both@example.com")});
    EXPECT_EQ(keyring.item(kService, QStringLiteral("both@example.com")), fileBytes);
    EXPECT_FALSE(QFile::exists(legacyFile(QStringLiteral("both@example.com"))));
}

// Code point order puts capitals first: "B" is 0x42 and "a" is 0x61, so Bob precedes alice. The
// account zed exists both as an item and as a file and must appear once.
TEST_F(GoogleTokenStoreTest, ListsKeyringAndFileAccountsOnceInCodePointOrder) {
    EXPECT_TRUE(awaitTask(store.allAccounts()).isEmpty()) << "no items and no tokens folder";

    awaitTask(store.saveToken(QStringLiteral("zed@example.com"), tokenNamed(QStringLiteral("z"))));
    awaitTask(store.saveToken(QStringLiteral("Bob@example.com"), tokenNamed(QStringLiteral("b"))));
    writeFile(legacyFile(QStringLiteral("alice@example.com")),
              encodeTokenRecord(tokenNamed(QStringLiteral("a"))));
    // Newer content under an account that already has an item, so the load after the listing tells
    // which of the two won.
    writeFile(legacyFile(QStringLiteral("zed@example.com")),
              encodeTokenRecord(tokenNamed(QStringLiteral("z2"))));
    // Not accounts: another extension, the extension in capitals, hidden files, folders.
    writeFile(tokensFolder() + QStringLiteral("/carol@example.com.JSON"), "{}");
    writeFile(tokensFolder() + QStringLiteral("/dave@example.com.txt"), "{}");
    writeFile(tokensFolder() + QStringLiteral("/.json"), "{}");
    writeFile(tokensFolder() + QStringLiteral("/.eve@example.com.json"), "{}");
    // A folder whose name fits the account pattern: matching by name alone would list frank and
    // then fail to read it.
    QDir().mkpath(tokensFolder() + QStringLiteral("/frank@example.com.json"));

    EXPECT_EQ(awaitTask(store.allAccounts()),
              (QStringList{QStringLiteral("Bob@example.com"), QStringLiteral("alice@example.com"),
                           QStringLiteral("zed@example.com")}));
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("zed@example.com")))->access_token,
              QStringLiteral("z2"));
    // Files that are not accounts are left where they are, not cleaned up.
    EXPECT_TRUE(QFile::exists(tokensFolder() + QStringLiteral("/carol@example.com.JSON")));
    // Bob, alice and zed: the file for zed replaced its item instead of adding a fourth.
    EXPECT_EQ(keyring.itemCount(), 3);
}

// An account name becomes part of a path, so some names must give no path at all. Joined blindly,
// "../secret" would become tokens/../secret.json, which is the file written beside the folder.
TEST_F(GoogleTokenStoreTest, NeverReachesOutsideTheTokensFolder) {
    // A file beside the tokens folder that a crafted account name would point at.
    const QString outside = AppPaths::appSupportDirectory() + QStringLiteral("/secret.json");
    writeFile(outside, encodeTokenRecord(tokenNamed(QStringLiteral("outside"))));
    writeFile(tokensFolder() + QStringLiteral("/.hidden.json"),
              encodeTokenRecord(tokenNamed(QStringLiteral("hidden"))));

    // A parent path, a hidden name whose file really exists, and the empty name, which would give
    // just ".json".
    for (const QString& name : {QStringLiteral("../secret"), QStringLiteral(".hidden"), QString()}) {
        EXPECT_EQ(GoogleTokenStore::legacyFilePath(name), std::nullopt) << name.toStdString();
        EXPECT_EQ(awaitTask(store.loadToken(name)), std::nullopt) << name.toStdString();
        // Deletion builds a path too, so it must refuse the same names. The two files checked
        // after the loop show that it did.
        awaitTask(store.deleteToken(name));
    }
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(tokensFolder() + QStringLiteral("/.hidden.json")));
    EXPECT_EQ(keyring.itemCount(), 0);
}

// During an outage the calls split in two groups. Loading, listing and deleting go on with what
// they can reach, while saving and checkAvailable() raise, since a token that was not stored must
// not look stored.
TEST_F(GoogleTokenStoreTest, WithoutAKeyringReadsNothingAndKeepsTheOlderFiles) {
    // Saved before the outage, so that the item exists but cannot be reached.
    awaitTask(store.saveToken(QStringLiteral("kept@example.com"), tokenNamed(QStringLiteral("k"))));
    const QByteArray fileBytes = encodeTokenRecord(tokenNamed(QStringLiteral("from-file")));
    writeFile(legacyFile(QStringLiteral("old@example.com")), fileBytes);
    keyring.setAvailable(false);

    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("kept@example.com"))), std::nullopt);
    // The file is the only copy until the keyring takes it: it is read but stays.
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("old@example.com")))->access_token,
              QStringLiteral("from-file"));
    EXPECT_EQ(awaitTask(store.allAccounts()), QStringList{QStringLiteral("old@example.com")});
    EXPECT_TRUE(QFile::exists(legacyFile(QStringLiteral("old@example.com"))));
    EXPECT_THROW(awaitTask(store.saveToken(QStringLiteral("new@example.com"), kFullToken)), SecretStoreError);
    EXPECT_THROW(awaitTask(store.checkAvailable()), SecretStoreError);
    // Raises nothing and leaves the item in place, as the load after the keyring returns shows.
    EXPECT_NO_THROW(awaitTask(store.deleteToken(QStringLiteral("kept@example.com"))));

    keyring.setAvailable(true);
    EXPECT_EQ(awaitTask(store.loadToken(QStringLiteral("kept@example.com")))->access_token,
              QStringLiteral("k"));
    // The first listing with the keyring back completes the move that the outage put off.
    EXPECT_EQ(awaitTask(store.allAccounts()),
              (QStringList{QStringLiteral("kept@example.com"), QStringLiteral("old@example.com")}));
    EXPECT_FALSE(QFile::exists(legacyFile(QStringLiteral("old@example.com"))));
    EXPECT_EQ(keyring.item(kService, QStringLiteral("old@example.com")), fileBytes);
}

// --- The client-change reset ----------------------------------------------------------------------------

class ClientResetTest : public GoogleTokenStoreTest {
protected:
    const QString clientId =
        QStringLiteral("1234567890123-abcdefabcdefabcdefabcdefabcdef12.apps.googleusercontent.com");

    // Leaves one token in the keyring and one in an older file, so a reset has to clear both
    // places. Repeated calls replace the same two entries.
    void seedTokens() {
        awaitTask(store.saveToken(QStringLiteral("a@example.com"), tokenNamed(QStringLiteral("a"))));
        writeFile(legacyFile(QStringLiteral("b@example.com")),
                  encodeTokenRecord(tokenNamed(QStringLiteral("b"))));
    }
    // Returns the raw bytes, so line ends count. A missing file gives nullopt, which differs from
    // an empty one.
    std::optional<QByteArray> marker() const {
        QFile file(GoogleTokenStore::clientIdFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return file.readAll();
    }
    bool tokensRemain() const {
        return keyring.itemCount() > 0 || QFile::exists(legacyFile(QStringLiteral("b@example.com")));
    }
};

// Surrounding white space does not count as another client: a marker with a line end or leading
// spaces still matches.
TEST_F(ClientResetTest, TheSameClientChangesNothing) {
    for (const QByteArray& content :
         {clientId.toUtf8(), clientId.toUtf8() + "\n", "  " + clientId.toUtf8() + " \r\n"}) {
        writeFile(GoogleTokenStore::clientIdFilePath(), content);
        seedTokens();
        awaitTask(store.resetIfClientChanged(clientId));
        // Still one item and one file, so a check that finds the same client does not move older
        // files either.
        EXPECT_EQ(keyring.itemCount(), 1);
        EXPECT_TRUE(QFile::exists(legacyFile(QStringLiteral("b@example.com"))));
        EXPECT_EQ(marker(), content) << "the marker is not rewritten";
    }
}

// Whatever does not name this client counts as a change. The last marker holds bytes that cannot
// occur in UTF-8, so undecodable content must lead to a reset too, not to an error.
TEST_F(ClientResetTest, AMissingEmptyOrOtherMarkerDiscardsEveryToken) {
    const std::optional<QByteArray> markers[] = {std::nullopt, QByteArray(), QByteArray("another-client"),
                                                 QByteArray("\xff\xfe")};
    for (const std::optional<QByteArray>& content : markers) {
        // Each round ends with a matching marker on disk. Removing it keeps the missing case
        // independent of its place in the table.
        QFile::remove(GoogleTokenStore::clientIdFilePath());
        if (content) {
            writeFile(GoogleTokenStore::clientIdFilePath(), *content);
        }
        seedTokens();
        awaitTask(store.resetIfClientChanged(clientId));
        EXPECT_FALSE(tokensRemain()) << (content ? content->toStdString() : "missing");
        EXPECT_EQ(marker(), clientId.toUtf8()) << "written without a line end";
    }
}

TEST_F(ClientResetTest, WithNothingStoredOnlyWritesTheMarker) {
    awaitTask(store.resetIfClientChanged(clientId));
    EXPECT_EQ(marker(), clientId.toUtf8());
    // Looking for older files must not create their folder.
    EXPECT_FALSE(QDir(tokensFolder()).exists());
}

// The marker may be written only once all tokens are gone. Written during the outage, it would
// match at the next start, and the tokens of the other client would stay in the keyring for good.
TEST_F(ClientResetTest, WithoutAKeyringLeavesTheMarkerForTheNextStart) {
    seedTokens();
    keyring.setAvailable(false);
    // Returns normally although the reset could not finish: an exception would fail the test here.
    awaitTask(store.resetIfClientChanged(clientId));
    EXPECT_EQ(marker(), std::nullopt) << "the keyring still holds the other client's tokens";

    keyring.setAvailable(true);
    awaitTask(store.resetIfClientChanged(clientId));
    EXPECT_FALSE(tokensRemain());
    EXPECT_EQ(marker(), clientId.toUtf8());
}

}  // namespace

}  // namespace google_token_store_test
