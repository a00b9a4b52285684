#pragma once

// A state object over the real Google client talking to the fake Google server, the real local
// calendar and reminders services over a store in a temporary folder, and recording notifications.

#include "foundation/sync_log.h"
#include "services/google_calendar_rest_client.h"
#include "services/local_event_kit_service.h"
#include "services/local_reminders_service.h"
#include "services/oauth_error.h"
#include "services/reminders_service.h"
#include "state/reminders_loader.h"
#include "support/await_task.h"
#include "support/event_summaries.h"
#include "support/fake_google_server.h"
#include "support/recording_notifications.h"
#include "support/temp_home.h"

#include "services/local_store_service_fixture.h"
#include "state_fakes.h"

#include <QFile>
#include <QJsonObject>

// Hands the fake server's token of each account to the client; accounts in `invalidGrant` fail as a
// refresh token that Google has revoked.
class ServerTokens final : public OAuthManager {
public:
    QHash<QString, QString> tokens;
    QSet<QString> invalidGrant;

    QCoro::Task<> resetIfClientChanged() override { co_return; }
    QCoro::Task<QStringList> allAccounts() override { co_return QStringList(tokens.keys()); }
    QCoro::Task<QString> signIn(std::optional<QString>) override {
        throw OAuthError::noCode();
        co_return QString();
    }
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString) override { co_return std::nullopt; }
    QCoro::Task<> deleteToken(QString) override { co_return; }
    QCoro::Task<QString> validAccessToken(QString email) override {
        if (invalidGrant.contains(email)) {
            throw OAuthError::tokenRefreshFailed(QStringLiteral(
                R"({"error": "invalid_grant", "error_description": "Token has been expired or revoked."})"));
        }
        const QString token = tokens.value(email);
        co_return token;
    }
    QCoro::Task<Profile> fetchProfile(QString) override {
        throw OAuthError::noRefreshToken();
        co_return Profile();
    }
};

class LoadingFixture : public LocalStoreServiceTest {
protected:
    static inline const QString kA = QStringLiteral("a@example.com");
    static inline const QString kB = QStringLiteral("b@example.com");

    // `replyTimeout`: how long the client waits for an answer before it takes the server as unreachable;
    // a test that loses an answer (`loseAnswerOfNext`) waits that long. Long enough that an answer on a
    // loaded machine is never taken for a lost one.
    explicit LoadingFixture(std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(10000))
        : m_client(m_google.apiRoot(), replyTimeout) {
        OAuthManager::setShared(&m_tokens);
        RemindersService::setShared(&m_reminderService);
        m_google.addAccount(kA, QStringLiteral("token-a"), QStringLiteral("Asia/Tokyo"));
        m_google.addAccount(kB, QStringLiteral("token-b"), QStringLiteral("Asia/Tokyo"));
        m_tokens.tokens = {{kA, QStringLiteral("token-a")}, {kB, QStringLiteral("token-b")}};
        m_logStart = logText().size();
    }
    ~LoadingFixture() override {
        OAuthManager::setShared(nullptr);
        RemindersService::setShared(nullptr);
    }

    // A Google calendar on the server and as the state lists it.
    CalendarInfo addGoogleCalendar(const QString& account, const QString& id, const QString& summary) {
        if (id != account) {
            m_google.addCalendar(account, QJsonObject{{"id", id}, {"summary", summary}});
        }
        CalendarInfo calendar = googleCalendar(account, id);
        calendar.summary = summary;
        return calendar;
    }

    QString addGoogleEvent(const QString& account, const QString& calendarId, const QString& summary,
                           const QDateTime& start, const QDateTime& end) {
        return m_google.addEvent(
            account, calendarId,
            QJsonObject{{"summary", summary},
                        {"start", QJsonObject{{"dateTime", start.toString(Qt::ISODate)}}},
                        {"end", QJsonObject{{"dateTime", end.toString(Qt::ISODate)}}}});
    }

    // The local store's one calendar, with access granted, as the state lists it.
    CalendarInfo grantedLocalCalendar() {
        EXPECT_TRUE(awaitTask(m_localService.requestAccess()));
        const QList<CalendarInfo> calendars = awaitTask(m_localService.calendars());
        EXPECT_FALSE(calendars.isEmpty());
        return calendars.isEmpty() ? CalendarInfo() : calendars.first();
    }

    [[nodiscard]] AppStateServices services() {
        AppStateServices services;
        services.preferences = &m_prefs;
        services.oauth = &m_stateOAuth;
        services.calendarAPI = &m_client;
        services.eventKit = &m_localService;
        services.notifications = &m_notifications;
        services.notificationScheduler = &m_notifications;
        services.reminders = &m_remindersLoader;
        return services;
    }
    // A state over `stateServices` (the fixture's own unless given) with both accounts and `calendars`.
    std::unique_ptr<AppState> makeState(const QList<CalendarInfo>& calendars) {
        return makeState(calendars, services());
    }
    std::unique_ptr<AppState> makeState(const QList<CalendarInfo>& calendars,
                                        const AppStateServices& stateServices) {
        auto state = std::make_unique<AppState>(stateServices);
        state->accounts = QList<GoogleAccount>{account(kA), account(kB)};
        state->calendars = calendars;
        return state;
    }

    static QString logText() {
        SyncLog::waitForIdle();
        QFile file(SyncLog::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The log lines written since the fixture began, without their time stamps.
    [[nodiscard]] QStringList newLogLines() const {
        QStringList lines;
        for (const QString& line : logText().mid(m_logStart).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            lines.append(line.section(QStringLiteral("] "), 1));
        }
        return lines;
    }
    [[nodiscard]] QStringList linesStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& line : newLogLines()) {
            if (line.startsWith(prefix)) {
                found.append(line);
            }
        }
        return found;
    }

    // A data folder of the test's own: what one test leaves there (a change of a series left half made) is
    // no other test's.
    TempHome m_ownHome;
    FakeGoogleServer m_google;
    GoogleCalendarRestClient m_client;
    ServerTokens m_tokens;
    FakeOAuthManager m_stateOAuth;
    InMemoryPreferencesStore m_prefs;
    LocalEventKitService m_localService{newStore()};
    LocalRemindersService m_reminderService{newStore()};
    RemindersLoader m_remindersLoader;
    RecordingNotifications m_notifications;
    qsizetype m_logStart = 0;
};
