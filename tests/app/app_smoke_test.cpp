// The whole application in this process: a signed-in account whose token lies in a real keyring (on a
// private session bus), Google played by the fake server behind the endpoint overrides, the local store
// in a temporary home. Starting the main window runs the start-up sequence, whose first refresh shows
// the account's events; then the application ends.
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "support/patience.h"

#include "foundation/clock.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"
#include "platform/libsecret_secret_store.h"
#include "services/google_calendar_rest_client.h"
#include "services/google_oauth_client.h"
#include "services/google_token_store.h"
#include "services/oauth_token.h"
#include "support/await_task.h"
#include "support/fake_google_server.h"
#include "support/private_keyring.h"
#include "support/scoped_umask.h"
#include "support/temp_home.h"
#include "views/month/month_view.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace app_smoke_test {

namespace {

const QString kAccount = QStringLiteral("smoke@example.com");

// Sets an environment variable for the test's lifetime.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QString& value) : m_name(name), m_saved(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~EnvironmentValue() { qputenv(m_name, m_saved); }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    QByteArray m_saved;
};

// Puts a service in its shared place for the test's lifetime, and the default back after it.
template <typename Service>
class SharedDuringTest {
public:
    explicit SharedDuringTest(Service* service) { Service::setShared(service); }
    ~SharedDuringTest() { Service::setShared(nullptr); }
    SharedDuringTest(const SharedDuringTest&) = delete;
    SharedDuringTest& operator=(const SharedDuringTest&) = delete;
};

QJsonObject timedEvent(const QString& summary, const QDateTime& start) {
    return QJsonObject{
        {"summary", summary},
        {"start", QJsonObject{{"dateTime", start.toString(Qt::ISODate)}}},
        {"end", QJsonObject{{"dateTime", start.addSecs(3600).toString(Qt::ISODate)}}},
    };
}

QStringList chipTitles(const MonthView& month) {
    QStringList titles;
    for (const MonthView::Cell& cell : month.cells()) {
        for (const EventChipInfo& chip : cell.chips) {
            titles.append(chip.event.summary);
        }
    }
    return titles;
}

TEST(ApplicationSmoke, StartsShowsTheAccountsEventsAndQuits) {
    START_PRIVATE_KEYRING_OR_SKIP();
    const ScopedUmask desktopUmask(022);
    TempHome home;
    FakeGoogleServer google;
    google.addAccount(kAccount, QStringLiteral("smoke-token"), QStringLiteral("Asia/Tokyo"));
    const QDateTime soon = Clock::shared().now().addSecs(2 * 3600);
    google.addEvent(kAccount, kAccount, timedEvent(QStringLiteral("Smoke review"), soon));
    google.addEvent(kAccount, kAccount, timedEvent(QStringLiteral("Smoke retro"), soon.addDays(1)));
    EnvironmentValue calendarRoot("DAYMOSAIC_GOOGLE_CALENDAR_URL", google.apiRoot());
    EnvironmentValue oauthRoot("DAYMOSAIC_GOOGLE_OAUTH2_URL", google.url(QStringLiteral("/oauth2")));
    EnvironmentValue apisRoot("DAYMOSAIC_GOOGLE_APIS_URL", google.url());
    EnvironmentValue accountsRoot("DAYMOSAIC_GOOGLE_ACCOUNTS_URL", google.url());
    EnvironmentValue newsRoot("DAYMOSAIC_NEWS_URL", google.url(QStringLiteral("/news")));

    // The shared Calendar client takes its address when it is made: one made by an earlier test in this
    // process would still speak to Google's.
    GoogleCalendarRestClient calendarClient;
    const SharedDuringTest<GoogleCalendarAPI> sharedCalendarClient(&calendarClient);

    LibsecretSecretStore secrets;
    const SharedDuringTest<SecretStore> sharedSecrets(&secrets);
    OAuthToken token;
    token.access_token = QStringLiteral("smoke-token");
    token.refresh_token = QStringLiteral("smoke-refresh");
    token.expiry_date = double(Clock::shared().now().addDays(1).toMSecsSinceEpoch());
    awaitTask(secrets.save(GoogleTokenStore::kKeychainService, kAccount, encodeTokenRecord(token)));
    // The tokens were issued for the client in use, so the start-up keeps them.
    ASSERT_EQ(PrivateFiles::writeAtomically(GoogleTokenStore::clientIdFilePath(),
                                            GoogleOAuthClient::current().clientId.toUtf8()),
              std::nullopt);

    {
        DaymosaicApp app(false);
        QSignalSpy started(&app, &DaymosaicApp::startFinished);
        app.showMainWindow();
        ASSERT_TRUE(started.wait(kTestPatienceMs));
        // The start asks for the user's profile once the keyring has given the token, which may come after
        // the start has finished: it must reach the fake server while the addresses above still point there,
        // or it would go out to Google's own after this test.
        ASSERT_TRUE(QTest::qWaitFor(
            [&google] {
                return std::any_of(
                    google.requests().begin(), google.requests().end(),
                    [](const RecordedRequest& r) { return r.path == QStringLiteral("/oauth2/v2/userinfo"); });
            },
            kTestPatienceMs));

        EXPECT_EQ(app.state().accounts->size(), 1);
        auto* month = app.mainWindow().findChild<MonthView*>();
        ASSERT_NE(month, nullptr);
        // The month would take the loaded events on the next turn; the application ends before that.
        month->reload();
        const QStringList titles = chipTitles(*month);
        EXPECT_TRUE(titles.contains(QStringLiteral("Smoke review"))) << titles.join(u',').toStdString();
        EXPECT_TRUE(titles.contains(QStringLiteral("Smoke retro"))) << titles.join(u',').toStdString();
        ASSERT_NE(app.state().refreshTimer, nullptr);
        EXPECT_TRUE(app.state().refreshTimer->isActive());
        // The calendar list and the events were asked for with the stored token.
        const QList<RecordedRequest> lists =
            google.requestsTo("GET", QStringLiteral("/users/me/calendarList"));
        ASSERT_FALSE(lists.isEmpty());
        EXPECT_EQ(lists.first().header("authorization"), QByteArray("Bearer smoke-token"));

        app.mainWindow().close();
        QCoreApplication::processEvents();
    }
    // What the first start wrote (the log, the local store, the schedule of notifications) is the user's
    // alone.
    SyncLog::waitForIdle();
    const QStringList written = expectOwnerOnlyTree(home.dataHome() + QStringLiteral("/daymosaic"));
    EXPECT_TRUE(written.contains(QStringLiteral("sync.log"))) << written.join(u',').toStdString();
}

}  // namespace

}  // namespace app_smoke_test
