#pragma once

// Recording stand-ins for the subsystems that settings hooks, navigation, search and the profile reach,
// and a fixture that builds a state object over them with a fresh in-memory preferences store.

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "services/picture_downloader.h"
#include "services/quick_entry_controller.h"
#include "state/appearance_controller.h"
#include "state/background_controller.h"
#include "state/feed_refresher.h"
#include "state/notification_scheduler.h"
#include "state/reminder_refresher.h"
#include "state_fakes.h"
#include "support/await_task.h"
#include "support/event_builder.h"
#include "support/fake_hot_key_registrar.h"
#include "support/settable_clock.h"

#include <QHash>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <mutex>

// Every call into the subsystems, in call order, as one line of text each ("refreshWeather",
// "registerHotKey 49 6144", "applyAppearance dark", ...).
class SubsystemLog final : public ReminderRefresher,
                           public FeedRefresher,
                           public NotificationScheduler,
                           public AppearanceController,
                           public BackgroundController,
                           public QuickEntryController {
public:
    QStringList calls;

    SubsystemLog() {
        registrar->onGrab = [this](quint32 keyCode, quint32 modifiers) {
            calls.append(QStringLiteral("registerHotKey %1 %2").arg(keyCode).arg(modifiers));
        };
    }

    QCoro::Task<> refreshReminders(AppState&) override { return record(QStringLiteral("refreshReminders")); }
    QCoro::Task<> refreshWeather(AppState&) override { return record(QStringLiteral("refreshWeather")); }
    QCoro::Task<> refreshStocks(AppState&) override { return record(QStringLiteral("refreshStocks")); }
    QCoro::Task<> refreshNews(AppState&) override { return record(QStringLiteral("refreshNews")); }
    QCoro::Task<> loadNewsPreviews(AppState&) override { return record(QStringLiteral("loadNewsPreviews")); }
    QCoro::Task<> loadNewsPreview(AppState&, QString link) override {
        return record(QStringLiteral("loadNewsPreview ") + link);
    }
    QCoro::Task<> scheduleLeaveNotifications(AppState&, QList<CalendarEvent> events) override {
        return record(QStringLiteral("scheduleLeaveNotifications %1").arg(events.size()));
    }
    QCoro::Task<> scheduleDailySummary(AppState& state) override {
        return record(QStringLiteral("scheduleDailySummary %1:%2")
                          .arg(state.dailySummaryHour.value())
                          .arg(state.dailySummaryMinute.value()));
    }
    void applyAppearance(std::optional<ColorScheme> scheme) override {
        calls.append(QStringLiteral("applyAppearance ") + (!scheme ? QStringLiteral("system")
                                                           : *scheme == ColorScheme::dark
                                                               ? QStringLiteral("dark")
                                                               : QStringLiteral("light")));
    }
    void updateDockIcon(const QDateTime&) override { calls.append(QStringLiteral("updateDockIcon")); }
    void setFontFamily(const QString& familyId) override {
        calls.append(QStringLiteral("setFontFamily ") + familyId);
    }
    void loadBackgroundImage(AppState& state) override {
        calls.append(QStringLiteral("loadBackgroundImage ") +
                     state.backgroundImagePath.value().value_or(QStringLiteral("none")));
    }
    void importBackgroundImage(AppState&, const QString& path) override {
        calls.append(QStringLiteral("importBackgroundImage ") + path);
    }
    QCoro::Task<bool> applyStockImage(AppState&, StockImage image, bool markAsAuto,
                                      std::function<bool()>) override {
        calls.append(QStringLiteral("applyStockImage %1 auto=%2").arg(image.id).arg(markAsAuto));
        co_return false;
    }
    QCoro::Task<bool> applyStockVideo(AppState&, StockVideo video, bool silent, bool markAsAuto,
                                      std::function<bool()>) override {
        calls.append(
            QStringLiteral("applyStockVideo %1 silent=%2 auto=%3").arg(video.id).arg(silent).arg(markAsAuto));
        co_return false;
    }
    void enterTravelMode(AppState&) override { calls.append(QStringLiteral("enterTravelMode")); }
    void leaveTravelMode(AppState&) override { calls.append(QStringLiteral("leaveTravelMode")); }
    QCoro::Task<> refreshAutoBackground(AppState&, bool force) override {
        return record(QStringLiteral("refreshAutoBackground force=%1").arg(force ? "yes" : "no"));
    }
    // Called off the main thread: recorded apart from `calls`.
    void cleanBackgroundCache(const QStringList& keep, int maxFiles, qint64 maxBytes) override {
        const std::lock_guard lock(m_cleanMutex);
        m_cleanCalls.append(
            QStringLiteral("cleanBackgroundCache %1 %2 %3").arg(keep.size()).arg(maxFiles).arg(maxBytes));
    }
    [[nodiscard]] QStringList cleanCalls() {
        const std::lock_guard lock(m_cleanMutex);
        return m_cleanCalls;
    }
    void reconcileTravelModeBackground(AppState&) override {
        calls.append(QStringLiteral("reconcileTravelModeBackground"));
    }
    bool dropMissingBackgroundFiles(AppState&) override {
        calls.append(QStringLiteral("dropMissingBackgroundFiles"));
        return droppedMissingBackground;
    }
    bool droppedMissingBackground = false;
    GlobalHotKey& hotKey() override { return m_hotKey; }
    void configure(AppState&) override { calls.append(QStringLiteral("configure")); }
    void toggle(const ActivationToken&) override { calls.append(QStringLiteral("toggle")); }
    void disable() override {
        calls.append(QStringLiteral("disable"));
        m_hotKey.unregister();
    }
    // The display behind the hot key; owned by the hot key.
    FakeHotKeyRegistrar* const registrar = new FakeHotKeyRegistrar;

private:
    std::mutex m_cleanMutex;
    QStringList m_cleanCalls;

    GlobalHotKey m_hotKey{std::unique_ptr<HotKeyRegistrar>(registrar)};
    QCoro::Task<> record(QString call) {
        calls.append(call);
        co_return;
    }
};

// Event loading that records what it is asked and answers range fetches with a fixed list of events.
class CorpusEventRefresher final : public EventRefresher {
public:
    struct Range {
        QDate first;
        QDate last;
        bool operator==(const Range&) const = default;
    };

    QList<bool> refreshes;
    QList<bool> yearLoads;
    QList<Range> ranges;
    QList<CalendarEvent> corpus;
    // The calendars that the next range fetches name as failed.
    QStringList failingCalendarKeys;
    // Gates for the next range fetches, one each in order: a fetch waits until its gate is opened and
    // then answers what `corpus` holds at that moment.
    std::deque<std::shared_ptr<Gate>> rangeGates;
    // When set, a refresh waits until the gate is opened.
    std::shared_ptr<Gate> holdRefreshes;
    int finishedRefreshes = 0;

    QCoro::Task<> refresh(AppState&, bool force) override {
        refreshes.append(force);
        if (const std::shared_ptr<Gate> gate = holdRefreshes) {
            co_await gate->wait();
        }
        ++finishedRefreshes;
    }
    QCoro::Task<> refreshIncremental(AppState&, QDateTime) override { co_return; }
    QCoro::Task<RangeEvents> fetchEventsInRange(AppState&, QDate first, QDate last) override {
        ranges.append({first, last});
        std::shared_ptr<Gate> gate;
        if (!rangeGates.empty()) {
            gate = rangeGates.front();
            rangeGates.pop_front();
        }
        if (gate) {
            co_await gate->wait();
        }
        RangeEvents answer{corpus, failingCalendarKeys};
        co_return answer;
    }
    void loadYearEventDays(AppState&, bool force) override { yearLoads.append(force); }
};

// A token manager whose uses here are the profile and the stored token records.
class ProfileOAuthManager final : public OAuthManager {
public:
    std::optional<Profile> profile;  // nothing: the request fails
    QHash<QString, OAuthToken> storedTokens;
    QStringList profileRequests;

    QCoro::Task<> resetIfClientChanged() override { co_return; }
    QCoro::Task<QStringList> allAccounts() override { co_return QStringList(); }
    QCoro::Task<QString> signIn(std::optional<QString>) override {
        throw OAuthError::noCode();
        co_return QString();
    }
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString email) override {
        const std::optional<OAuthToken> token =
            storedTokens.contains(email) ? std::optional(storedTokens.value(email)) : std::nullopt;
        co_return token;
    }
    QCoro::Task<> deleteToken(QString) override { co_return; }
    QCoro::Task<QString> validAccessToken(QString) override { co_return QStringLiteral("token"); }
    QCoro::Task<Profile> fetchProfile(QString email) override {
        profileRequests.append(email);
        if (!profile) {
            throw OAuthError::noRefreshToken();
        }
        const Profile answer = *profile;
        co_return answer;
    }
};

// Serves picture bytes by address; an address without an entry fails like a lost connection.
class FakePictureDownloader final : public PictureDownloader {
public:
    QHash<QUrl, QByteArray> pictures;
    QList<QUrl> requests;

    QCoro::Task<QByteArray> download(QUrl address) override {
        requests.append(address);
        if (!pictures.contains(address)) {
            throw AppError(QStringLiteral("接続が切れました。"), QStringLiteral("The connection was lost."));
        }
        const QByteArray bytes = pictures.value(address);
        co_return bytes;
    }
};

// Sets the application time zone for one test and forgets it afterwards.
class AppZone {
public:
    explicit AppZone(const QString& identifier) { setAppTimeZone(identifier); }
    ~AppZone() {
        PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
        resetAppTimeZoneForTesting();
    }
    AppZone(const AppZone&) = delete;
    AppZone& operator=(const AppZone&) = delete;
};

// A moment given as wall-clock time in a zone.
inline QDateTime at(const char* zone, int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArray(zone))).toUTC();
}

// A state object over recording subsystems, with its own preferences store. The clock is fixed at
// noon in Tokyo (the application's zone in tests) on Wednesday 15 April 2026 unless a test moves it.
class BehaviourFixture : public ::testing::Test {
protected:
    SettableClock m_clock{at("Asia/Tokyo", 2026, 4, 15)};
    InMemoryPreferencesStore m_store;
    SubsystemLog m_subsystems;
    CorpusEventRefresher m_refresher;
    ProfileOAuthManager m_oauth;
    FakePictureDownloader m_pictures;

    [[nodiscard]] AppStateServices services() {
        AppStateServices services;
        services.preferences = &m_store;
        services.oauth = &m_oauth;
        services.events = &m_refresher;
        services.quickEntry = &m_subsystems;
        services.reminders = &m_subsystems;
        services.feeds = &m_subsystems;
        services.notificationScheduler = &m_subsystems;
        services.appearance = &m_subsystems;
        services.backgrounds = &m_subsystems;
        services.pictures = &m_pictures;
        return services;
    }
    [[nodiscard]] std::unique_ptr<AppState> makeState() { return std::make_unique<AppState>(services()); }
};
