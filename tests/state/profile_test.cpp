// The user's name and picture from the profile, the avatar file, and the greeting by time of day.
#include "behaviour_fakes.h"
#include "support/png_bytes.h"
#include "support/temp_home.h"

#include <QFile>
#include <QImage>

namespace profile_test {

namespace {

// The fake picture store is keyed by this URL, and the profile carries the same address as text
// from toString(). A download is therefore found only if that text parses back to an equal URL.
const QUrl kPicture(QStringLiteral("https://lh3.googleusercontent.example/a/photo"));

// A file that cannot be opened gives an empty array, just like an empty file. Callers compare with
// non-empty PNG bytes, so a missing avatar fails the comparison instead of passing unnoticed.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Family comes before given here, the order in which the two are joined for display, and leaving
// an argument out means the profile lacks that field. An empty QString is something else: a field
// that is present but blank.
OAuthManager::Profile profileOf(std::optional<QString> name, std::optional<QString> family = std::nullopt,
                                std::optional<QString> given = std::nullopt,
                                std::optional<QString> picture = std::nullopt) {
    // The aggregate wants given before family, the reverse of the parameters above. Both have the
    // same type, so a swap would compile and only show up as names joined the wrong way round.
    return {QStringLiteral("me@example.com"), std::move(name), std::move(given), std::move(family),
            std::move(picture)};
}

class Profile : public BehaviourFixture {
protected:
    TempHome m_home;  // an avatar file of this test's own
};

TEST_F(Profile, TheAccountIsTheDefaultThenTheViewedThenTheFirst) {
    // Each row adds a stronger source to the one before and keeps the weaker ones, so the result
    // shows which wins. The viewed and default addresses are deliberately not in the row's account
    // list: a stored choice is used even when no listed account matches it.
    const struct {
        const char* why;
        QVariantMap stored;
        QStringList accounts;
        QStringList requested;
    } cases[] = {
        {"no account at all", {}, {}, {}},
        {"the first account", {}, {"first@example.com", "second@example.com"}, {"first@example.com"}},
        {"the viewed account",
         {{"viewingAccount", "second@example.com"}},
         {"first@example.com"},
         {"second@example.com"}},
        {"the default account",
         {{"viewingAccount", "second@example.com"}, {"defaultAccount", "third@example.com"}},
         {"first@example.com"},
         {"third@example.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A store for each row keeps one row's preferences out of the next. It is declared before
        // the state that holds a pointer to it, so it is destroyed after it.
        InMemoryPreferencesStore store;
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it) {
            store.setValue(it.key(), it.value());
        }
        AppStateServices rowServices = services();
        rowServices.preferences = &store;
        AppState state(rowServices);
        QList<GoogleAccount> accounts;
        for (const QString& email : c.accounts) {
            accounts.append(account(email));
        }
        state.accounts = accounts;
        // The fake is shared by all rows. Clearing it here, after the accounts are set, leaves
        // only what refreshProfile() itself asks for; in the first row that must be nothing.
        m_oauth.profileRequests.clear();

        awaitTask(state.refreshProfile());

        EXPECT_EQ(m_oauth.profileRequests, c.requested);
    }
}

TEST_F(Profile, TheNameIsTheProfilesNameElseFamilyAndGivenName) {
    // With no name, the parts that exist are joined by one space: 山田 and 太郎 give "山田 太郎", while 太郎
    // alone gives "太郎" with no space before it. With no parts either, the earlier name stays.
    const struct {
        OAuthManager::Profile profile;
        QString name;  // the stored name before is "Earlier"
    } cases[] = {
        {profileOf(QStringLiteral("Taro Yamada"), QStringLiteral("Yamada"), QStringLiteral("Taro")),
         QStringLiteral("Taro Yamada")},
        {profileOf(std::nullopt, QStringLiteral("山田"), QStringLiteral("太郎")),
         QStringLiteral("山田 太郎")},
        {profileOf(std::nullopt, std::nullopt, QStringLiteral("太郎")), QStringLiteral("太郎")},
        {profileOf(std::nullopt, QStringLiteral("山田")), QStringLiteral("山田")},
        // An empty name is the profile's name: no fall-back, and nothing to store.
        {profileOf(QString(), QStringLiteral("山田"), QStringLiteral("太郎")), QStringLiteral("Earlier")},
        {profileOf(std::nullopt), QStringLiteral("Earlier")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The store outlives each row's state and receives the new name, so it is reset before the
        // next state is built. Otherwise the last rows would find the previous row's 山田 instead of
        // "Earlier".
        m_store.setValue(QStringLiteral("userDisplayName"), QStringLiteral("Earlier"));
        m_store.setValue(QStringLiteral("defaultAccount"), QStringLiteral("me@example.com"));
        AppState state(services());
        m_oauth.profile = c.profile;

        awaitTask(state.refreshProfile());

        EXPECT_EQ(state.userDisplayName.value(), c.name);
        EXPECT_TRUE(storedAs(m_store, QStringLiteral("userDisplayName"), QVariant(c.name)));
    }
}

TEST_F(Profile, AFailedProfileRequestChangesNothing) {
    m_store.setValue(QStringLiteral("userDisplayName"), QStringLiteral("Earlier"));
    m_store.setValue(QStringLiteral("defaultAccount"), QStringLiteral("me@example.com"));
    AppState state(services());
    m_oauth.profile = std::nullopt;

    awaitTask(state.refreshProfile());

    // Proves that the request was really made, so the unchanged name below comes from the failed
    // answer and not from a refresh that never started.
    EXPECT_EQ(m_oauth.profileRequests, QStringList{"me@example.com"});
    EXPECT_EQ(state.userDisplayName.value(), QStringLiteral("Earlier"));
    EXPECT_TRUE(m_pictures.requests.isEmpty());
}

TEST_F(Profile, APictureReplacesTheAvatarAndItsFileWithTheBytesAsDownloaded) {
    const QByteArray earlier = pngBytes(Qt::red);
    {
        // The block closes the file, which flushes the bytes to disk before the state is built and
        // reads them.
        QFile file(AppState::avatarURL());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    m_store.setValue(QStringLiteral("defaultAccount"), QStringLiteral("me@example.com"));
    AppState state(services());
    // No refresh has run yet, so this avatar can only have come from the file. The assertion also
    // guards the dereference on the next line.
    ASSERT_TRUE(state.userAvatar->has_value());
    EXPECT_EQ(state.userAvatar.value()->pixelColor(0, 0), QColor(Qt::red));
    const QByteArray picture = pngBytes(Qt::blue);
    m_pictures.pictures.insert(kPicture, picture);
    m_oauth.profile = profileOf(QStringLiteral("Taro"), std::nullopt, std::nullopt, kPicture.toString());

    awaitTask(state.refreshProfile());

    EXPECT_EQ(m_pictures.requests, QList<QUrl>{kPicture});
    ASSERT_TRUE(state.userAvatar->has_value());
    EXPECT_EQ(state.userAvatar.value()->pixelColor(0, 0), QColor(Qt::blue));
    // Equal bytes, not just equal pixels: a picture decoded and encoded again could look the same
    // and still fail here.
    EXPECT_EQ(fileBytes(AppState::avatarURL()), picture);
    // The next launch shows it before any download.
    const AppState next(services());
    ASSERT_TRUE(next.userAvatar->has_value());
    EXPECT_EQ(next.userAvatar.value()->pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(Profile, WhatIsNoPictureLeavesTheAvatarAndItsFile) {
    const QByteArray earlier = pngBytes(Qt::red);
    m_store.setValue(QStringLiteral("defaultAccount"), QStringLiteral("me@example.com"));
    const QUrl failing(QStringLiteral("https://pictures.example/missing"));
    const QUrl errorPage(QStringLiteral("https://pictures.example/error"));
    m_pictures.pictures.insert(errorPage, QByteArrayLiteral("<html><body>404 Not Found</body></html>"));
    // The requested list tells two kinds of refusal apart. An address that is unsuitable is turned
    // down before any request, so its list is empty; the missing picture and the HTML page are
    // requested first and rejected by their result. The local file row names the avatar itself, a
    // valid PNG.
    const struct {
        const char* why;
        std::optional<QString> picture;
        QList<QUrl> requested;
    } cases[] = {
        {"no picture", std::nullopt, {}},
        {"the download fails", failing.toString(), {failing}},
        {"an HTML error page", errorPage.toString(), {errorPage}},
        {"a malformed address", QStringLiteral("https://exa mple.com/%zz"), {}},
        // Only pictures on the web over TLS: never a local file, a built-in resource or plain HTTP.
        {"a local file", QUrl::fromLocalFile(AppState::avatarURL()).toString(), {}},
        {"a resource", QStringLiteral("qrc:/icons/app.png"), {}},
        {"plain HTTP", QStringLiteral("http://pictures.example/a.png"), {}},
        {"no host", QStringLiteral("https:///a.png"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        {
            // Written afresh for each row, so that a row which damaged the file could not affect
            // the ones after it.
            QFile file(AppState::avatarURL());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        AppState state(services());
        m_pictures.requests.clear();
        m_oauth.profile = profileOf(QStringLiteral("Taro"), std::nullopt, std::nullopt, c.picture);

        awaitTask(state.refreshProfile());

        EXPECT_EQ(m_pictures.requests, c.requested);
        ASSERT_TRUE(state.userAvatar->has_value());
        EXPECT_EQ(state.userAvatar.value()->pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(fileBytes(AppState::avatarURL()), earlier);
        EXPECT_EQ(state.userDisplayName.value(), QStringLiteral("Taro"));
    }
}

struct GreetingCase {
    int hour;
    int minute;
    const char* japanese;
    const char* english;
};

TEST_F(Profile, TheGreetingFollowsTheHourInTheApplicationTimeZone) {
    // The rows stand in pairs on both sides of each boundary, and the starting hour belongs to the
    // new greeting: 4:59 is still late night, 5:00 is morning. The late greeting runs across
    // midnight, from 23:00 to 4:59.
    const GreetingCase cases[] = {
        {0, 0, "夜遅くまでお疲れ様です！", "Working late tonight."},
        {4, 59, "夜遅くまでお疲れ様です！", "Working late tonight."},
        {5, 0, "おはようございます！", "Good morning."},
        {10, 59, "おはようございます！", "Good morning."},
        {11, 0, "お疲れ様です！", "Good afternoon."},
        {17, 59, "お疲れ様です！", "Good afternoon."},
        {18, 0, "こんばんは！", "Good evening."},
        {22, 59, "こんばんは！", "Good evening."},
        {23, 0, "夜遅くまでお疲れ様です！", "Working late tonight."},
    };
    AppState state(services());
    for (const GreetingCase& c : cases) {
        SCOPED_TRACE(c.english);
        // The greeting clock wins over the clock.
        state.greetingClock = at("Asia/Tokyo", 2026, 4, 15, c.hour, c.minute);
        {
            // The inner block ends the Japanese setting before the English one begins, so the two
            // never overlap.
            const InterfaceLanguage language(QStringLiteral("ja"));
            EXPECT_EQ(state.greetingText(), QString::fromUtf8(c.japanese));
        }
        const InterfaceLanguage language(QStringLiteral("en"));
        EXPECT_EQ(state.greetingText(), QString::fromUtf8(c.english));
    }
}

TEST_F(Profile, TheGreetingNamesTheUserInEachLanguagesOrder) {
    m_store.setValue(QStringLiteral("userDisplayName"), QStringLiteral("山田"));
    AppState state(services());
    // greetingClock is left unset here, so the hour comes from the ordinary clock.
    m_clock.set(at("Asia/Tokyo", 2026, 4, 15, 8));
    {
        const InterfaceLanguage language(QStringLiteral("ja"));
        EXPECT_EQ(state.greetingText(), QStringLiteral("山田さん、おはようございます！"));
    }
    {
        const InterfaceLanguage language(QStringLiteral("en"));
        EXPECT_EQ(state.greetingText(), QStringLiteral("Good morning. 山田."));
    }
    // An empty name drops its separator and honorific too, leaving the bare greeting.
    state.userDisplayName = QString();
    const InterfaceLanguage language(QStringLiteral("ja"));
    EXPECT_EQ(state.greetingText(), QStringLiteral("おはようございます！"));
}

TEST_F(Profile, TheGreetingHourIsTakenInTheApplicationZoneNotTheSystems) {
    const InterfaceLanguage language(QStringLiteral("en"));
    const AppZone zone(QStringLiteral("Asia/Tokyo"));
    AppState state(services());
    // The process runs in Los Angeles: half past midnight there is afternoon in Tokyo, and half past
    // four in the afternoon there is morning in Tokyo.
    m_clock.set(at("America/Los_Angeles", 2026, 1, 15, 0, 30));
    // 0:30 in Los Angeles in January is 8:30 UTC and 17:30 in Tokyo, the last hour of the
    // afternoon. The local hour, 0, would give the late-night greeting.
    EXPECT_EQ(state.greetingText(), QStringLiteral("Good afternoon."));
    m_clock.set(at("America/Los_Angeles", 2026, 1, 14, 16, 30));
    // 16:30 on the 14th is 0:30 UTC on the 15th and 9:30 in Tokyo. The local hour, 16, would give
    // the afternoon greeting.
    EXPECT_EQ(state.greetingText(), QStringLiteral("Good morning."));
}

}  // namespace

}  // namespace profile_test
