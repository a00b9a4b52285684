// The start-up sequence in its order, and the refresh timer's gates with a fixed clock.
#include "behaviour_fakes.h"
#include "foundation/sync_log.h"
#include "platform/lifecycle_events.h"
#include "state/carried_occurrences.h"
#include "state/maintenance_controller.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/recording_notifications.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"
#include "support/zoom_service_stub.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace startup_test {

namespace {

// Writes every call it is asked into one shared log, in call order.
class LoggingOAuth final : public OAuthManager {
public:
    explicit LoggingOAuth(QStringList& log) : m_log(log) {}
    QCoro::Task<> resetIfClientChanged() override {
        m_log.append(QStringLiteral("resetIfClientChanged"));
        co_return;
    }
    QCoro::Task<QStringList> allAccounts() override {
        m_log.append(QStringLiteral("allAccounts"));
        co_return QStringList();
    }
    QCoro::Task<QString> signIn(std::optional<QString>) override {
        throw OAuthError::noCode();
        // Unreachable, yet it makes the function a coroutine. The error above is therefore kept in
        // the task and raised where the task is awaited, not at the call itself.
        co_return QString();
    }
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString) override { co_return std::nullopt; }
    QCoro::Task<> deleteToken(QString) override { co_return; }
    QCoro::Task<QString> validAccessToken(QString) override { co_return QStringLiteral("token"); }
    QCoro::Task<Profile> fetchProfile(QString) override {
        throw OAuthError::noRefreshToken();
        co_return Profile();
    }

private:
    QStringList& m_log;
};

class LoggingMaintenance final : public MaintenanceController {
public:
    explicit LoggingMaintenance(QStringList& log) : m_log(log) {}
    void checkForUpdates(bool silently) override {
        // The flag is formatted as a number, so a silent check is logged as "silently=1" and the
        // expected lists in the tests compare against 0 and 1, not against words.
        m_log.append(QStringLiteral("checkForUpdates silently=%1").arg(silently));
    }
    void startDebugSnapshotPolling(AppState&) override {
        m_log.append(QStringLiteral("startDebugSnapshotPolling"));
    }

private:
    QStringList& m_log;
};

class LoggingZoom final : public ZoomServiceStub {
public:
    explicit LoggingZoom(QStringList& log) : m_log(log) {}
    // Left at false by the tests below, so a start asks once and is told that nothing is set up.
    bool configured = false;
    QCoro::Task<bool> isConfigured() override {
        m_log.append(QStringLiteral("zoomIsConfigured"));
        co_return configured;
    }

private:
    QStringList& m_log;
};

// Event loading that logs each request; a refresh can be held open by a gate.
class LoggingRefresher final : public EventRefresher {
public:
    explicit LoggingRefresher(QStringList& log) : m_log(log) {}
    std::shared_ptr<Gate> holdRefreshes;

    QCoro::Task<> refresh(AppState&, bool force) override {
        // Logged before the wait, so a test can see that a refresh has begun while it is still
        // held open.
        m_log.append(QStringLiteral("refresh force=%1").arg(force));
        // The local copy keeps the gate alive while this coroutine is suspended, even if the test
        // resets or replaces holdRefreshes in the meantime.
        if (const std::shared_ptr<Gate> gate = holdRefreshes) {
            co_await gate->wait();
        }
    }
    QCoro::Task<> refreshIncremental(AppState&, QDateTime since) override {
        // The start of the range is part of the entry, so a test can check which stamp the changes
        // were asked from. The ISO form has whole seconds, and expected entries must be formatted
        // the same way.
        m_log.append(QStringLiteral("refreshIncremental ") + since.toString(Qt::ISODate));
        co_return;
    }
    // Neither this nor the year load is logged, so such calls do not show up in the exact lists
    // that the tests compare.
    QCoro::Task<RangeEvents> fetchEventsInRange(AppState&, QDate, QDate) override { co_return RangeEvents(); }
    void loadYearEventDays(AppState&, bool) override {}

private:
    QStringList& m_log;
};

class StartupTest : public BehaviourFixture {
protected:
    TempHome m_home;
    // An alias of the list that the subsystem fakes write to. With the logging fakes on the same
    // list, the order of calls can be compared across services. It must be declared before the
    // fakes below, because their initialisers bind to it.
    QStringList& m_log = m_subsystems.calls;
    LoggingOAuth m_loggingOAuth{m_log};
    RecordingNotifications m_notifications{m_log};
    LoggingMaintenance m_maintenance{m_log};
    LoggingZoom m_zoom{m_log};
    LoggingRefresher m_loggingRefresher{m_log};
    FakeEventKitService m_eventKit;
    FakeCalendarAPI m_api;
    LifecycleEvents m_lifecycle;
    // Declared last so that it is destroyed first. The state holds plain pointers to the fakes
    // above, and they have to be there for as long as it lives.
    std::unique_ptr<AppState> m_state;

    // The shared services with the logging fakes of this fixture.
    AppStateServices loggingServices() {
        // Starts from the base fixture's services and replaces the ones that this fixture fakes,
        // so whatever is not named here keeps its base value. The struct carries addresses of
        // members, and ownership stays with the fixture.
        AppStateServices all = services();
        all.oauth = &m_loggingOAuth;
        all.notifications = &m_notifications;
        all.maintenance = &m_maintenance;
        all.zoom = &m_zoom;
        all.events = &m_loggingRefresher;
        all.eventKit = &m_eventKit;
        all.calendarAPI = &m_api;
        all.lifecycle = &m_lifecycle;
        return all;
    }
    void SetUp() override {
        m_notifications.authorized = false;  // the start goes on whatever the answer
        m_state = std::make_unique<AppState>(loggingServices());
    }
    // The background cache is cleaned off the main thread, through the fake that the fixture owns.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }
    // Waits for the start itself and then runs the event loop, so that detached tasks begun during
    // the start have written their entries before a test reads the log. It may be called again on
    // the same state, which several tests do.
    void runStart() {
        awaitTask(m_state->start());
        drainEvents();
    }
    // Counts the timers among the state's child objects and not through refreshTimer, so a
    // replaced timer that was left behind as a child would be counted too.
    [[nodiscard]] int timers() const { return static_cast<int>(m_state->findChildren<QTimer*>().size()); }
    // Event loads of either kind.
    [[nodiscard]] qsizetype eventSyncs() const {
        // The two prefixes cannot match the same entry, so nothing is counted twice. "refresh
        // force" covers force=0 and force=1 but not "refreshWeather" or "refreshReminders".
        return callsTo(QStringLiteral("refresh force")).size() +
               callsTo(QStringLiteral("refreshIncremental")).size();
    }
    [[nodiscard]] QStringList callsTo(const QString& prefix) const {
        QStringList matching;
        for (const QString& call : m_log) {
            if (call.startsWith(prefix)) {
                matching.append(call);
            }
        }
        return matching;
    }
    void writeDataFile(const QString& name, const QByteArray& content) {
        // QFile creates no folders, so the directory must exist by now. The file is closed when
        // the function returns, which puts the content on disk before a later start reads it. A
        // failed open ends this helper and marks the test as failed, but the test's own body goes
        // on.
        QFile file(QDir(AppState::appSupportDirectory()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

TEST_F(StartupTest, RunsItsStepsInOrder) {
    m_eventKit.status = StoreAccessStatus::notDetermined;
    m_state->showSystemCalendars = true;
    // Drops whatever building the state and changing the setting logged, so the list holds the
    // calls of the start alone.
    m_log.clear();
    runStart();

    ASSERT_FALSE(m_log.isEmpty());
    // The text after the prefix is not fixed here, so this entry is checked by its beginning and
    // taken off. The rest can then be compared as one exact list, in which an extra, missing or
    // swapped call fails the test.
    EXPECT_TRUE(m_log.takeFirst().startsWith("applyAppearance "));
    EXPECT_EQ(m_log, (QStringList{
                         "updateDockIcon",
                         "resetIfClientChanged",
                         "requestAuthorization",
                         "allAccounts",
                         "refresh force=0",
                         "startDebugSnapshotPolling",
                         "loadBackgroundImage none",
                         "reconcileTravelModeBackground",
                         "dropMissingBackgroundFiles",
                         "refreshWeather",
                         "refreshStocks",
                         "refreshNews",
                         "zoomIsConfigured",
                     }));
    // The local store's access was undecided: asked once, and what it answered is published.
    EXPECT_EQ(m_eventKit.accessRequests, 1);
    // The request moves the fake from notDetermined to its default statusAfterRequest, fullAccess.
    // Both published values must follow the new status and not the one read before asking.
    EXPECT_TRUE(m_state->eventKitAuthorized.value());
    EXPECT_FALSE(m_state->eventKitNotDetermined.value());
    // The cleaning runs on a pool thread and has no fixed place in the order above, so it is
    // looked up through its own list and waited for.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return m_subsystems.cleanCalls() == QStringList{"cleanBackgroundCache 0 8 629145600"}; },
        kTestPatienceMs));
    // The timer runs from here on, and the observers are in place.
    ASSERT_NE(m_state->refreshTimer, nullptr);
    EXPECT_TRUE(m_state->refreshTimer->isActive());
    // QTimer counts in milliseconds, so this is one tick a minute.
    EXPECT_EQ(m_state->refreshTimer->interval(), 60'000);
    EXPECT_EQ(m_state->lifecycleObservers.size(),
              5);  // three syncs, the subscriptions on wake and back online

    // The file is opened only after the log has gone idle, so the start line is already in it.
    SyncLog::waitForIdle();
    QFile log(SyncLog::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString firstLine = QString::fromUtf8(log.readLine()).trimmed();
    // The version may be any run of characters without a space, while the build time must have the
    // full form, as in 2026-04-15 11:58:00. The anchors allow nothing before or after, which is
    // why the line end is trimmed first.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^\[[-0-9: ]+\] 起動 v\S+ ビルド日時=\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"))
                    .match(firstLine)
                    .hasMatch())
        << firstLine.toStdString();
}

// A change of a Google series that the last run left for a later sync (Google was busy, or the
// application left) is taken up by a sync right after the first load, not a minute on.
TEST_F(StartupTest, AChangeOfASeriesLeftForALaterSyncIsTakenUpAtStart) {
    CarriedOccurrence entry;
    entry.id = QStringLiteral("left-by-the-last-run");
    entry.account = entry.calendarId = QStringLiteral("a@example.com");
    entry.seriesId = QStringLiteral("series");
    // One moment serves as the series start, the place and the original start, so the entry
    // describes an occurrence on the first day of its series.
    entry.seriesStart = entry.place = entry.original = QDateTime(QDate(2024, 3, 5), QTime(1, 0), Qt::UTC);
    entry.stage = CarriedOccurrence::Stage::toPlace;
    // The file holds an array of entries, here with one. It is written before the start because
    // the start is what has to pick it up.
    writeDataFile(QStringLiteral("google_series_cleanups.json"),
                  QJsonDocument(QJsonArray{toJson(entry)}).toJson());
    m_log.clear();
    runStart();
    const qsizetype firstLoad = m_log.indexOf(QStringLiteral("refresh force=0"));
    ASSERT_GE(firstLoad, 0);
    // Takes the first load and the two entries right after it. The forced refresh must stand
    // directly between the first load and the snapshot polling, so a sync that came later in the
    // start would fail here even though it ran.
    EXPECT_EQ(m_log.mid(firstLoad, 3),
              (QStringList{QStringLiteral("refresh force=0"), QStringLiteral("refresh force=1"),
                           QStringLiteral("startDebugSnapshotPolling")}));
    EXPECT_EQ(CarriedOccurrences::of(*m_state).all().size(), 1) << "no answer: kept for the next sync";
}

TEST_F(StartupTest, AsksForLocalAccessOnlyWhenTheLocalCalendarsAreShown) {
    m_eventKit.status = StoreAccessStatus::notDetermined;
    m_state->showSystemCalendars = false;
    runStart();
    // No request was made, so the fake's status is still undecided, and that is what the state
    // publishes.
    EXPECT_EQ(m_eventKit.accessRequests, 0);
    EXPECT_TRUE(m_state->eventKitNotDetermined.value());

    // Decided already: never asked again.
    m_eventKit.status = StoreAccessStatus::denied;
    m_state->showSystemCalendars = true;
    runStart();
    // The counter adds up over both starts, so zero covers the second one as well, where the
    // calendars are shown but the answer is already known.
    EXPECT_EQ(m_eventKit.accessRequests, 0);
}

TEST_F(StartupTest, ReadsTemplateFilesElementByElement) {
    writeDataFile(
        QStringLiteral("design_templates.json"),
        R"([{"id":"D1","name":"Night","themeId":"midnight","backgroundDim":0.3,"itemOpacity":0.9}])");
    // E2 has neither isAllDay nor isZoom and is left out when the list is read, while E1 has every
    // field and stays. The result is one template, not an empty list.
    writeDataFile(
        QStringLiteral("event_templates.json"),
        R"([{"id":"E1","name":"1:1","title":"1:1","durationMinutes":30,"isAllDay":false,"isZoom":true},)"
        R"({"id":"E2","name":"No flags","title":"x","durationMinutes":30}])");
    runStart();
    ASSERT_EQ(m_state->designTemplates->size(), 1);
    EXPECT_EQ(m_state->designTemplates->first().themeId, QStringLiteral("midnight"));
    EXPECT_EQ(m_state->designTemplates->first().itemOpacity, 0.9);
    // D1 names no image, and the missing key must come out as no value and not as an empty path.
    EXPECT_FALSE(m_state->designTemplates->first().backgroundImagePath.has_value());
    ASSERT_EQ(m_state->eventTemplates->size(), 1) << "a bad element hides only itself";
    EXPECT_EQ(m_state->eventTemplates->first().id, QStringLiteral("E1"));

    // A file that breaks later leaves the list as it was.
    writeDataFile(QStringLiteral("design_templates.json"), "not json");
    // The same state starts again, so the list read by the first start is still in memory when the
    // broken file is met.
    runStart();
    EXPECT_EQ(m_state->designTemplates->size(), 1);
}

TEST_F(StartupTest, TheAutomaticBackgroundStartsOnlyInTravelModeAndIsForcedAfterAMissingFile) {
    runStart();
    EXPECT_TRUE(callsTo(QStringLiteral("refreshAutoBackground")).isEmpty());

    m_state->travelModeEnabled = true;
    m_subsystems.droppedMissingBackground = true;
    drainEvents();
    // Switching travel mode on may set off work of its own. That is drained and cleared first, so
    // the entry checked below comes from the start.
    m_log.clear();
    runStart();
    EXPECT_EQ(callsTo(QStringLiteral("refreshAutoBackground")),
              QStringList{"refreshAutoBackground force=yes"});
}

TEST_F(StartupTest, ASecondRunKeepsOneTimerAndOneSetOfObservers) {
    runStart();
    // Kept for comparing addresses only. It must not be dereferenced after the next start, which
    // puts another timer in its place.
    QTimer* first = m_state->refreshTimer;
    runStart();
    EXPECT_NE(m_state->refreshTimer, first);
    EXPECT_EQ(timers(), 1);
    EXPECT_EQ(m_state->lifecycleObservers.size(),
              5);  // three syncs, the subscriptions on wake and back online

    // One activation is one sync, not one per run.
    m_clock.advance(60);
    m_log.clear();
    Q_EMIT m_lifecycle.activated();
    drainEvents();
    EXPECT_EQ(eventSyncs(), 1) << m_log.join(u',').toStdString();
}

class RefreshGateTest : public StartupTest {
protected:
    // The base part builds the state, so it has to run first. The start then comes before each
    // test body, and clearing the log leaves the tests with the calls they cause themselves.
    void SetUp() override {
        StartupTest::SetUp();
        runStart();  // the first load stamps nothing here: the fake refresher writes no time
        m_log.clear();
    }
    // The minimum is in seconds: the sync loads when at least that much time has passed since the
    // last one, and otherwise returns without a call.
    void sync(double minimum) { awaitTask(m_state->syncIfStale(minimum)); }
};

TEST_F(RefreshGateTest, TheFirstPassingSyncLoadsFullyThenChangesSinceTheLastCompleteLoad) {
    const QDateTime complete = at("Asia/Tokyo", 2026, 4, 15, 11, 58);
    // Set by hand, because the fake refresher does not write it. It differs from the clock's
    // present time, so the incremental request below shows which of the stamps was used.
    m_state->lastCompleteEventSync = complete;
    sync(10);
    EXPECT_EQ(m_log, QStringList{"refresh force=1"});
    // The passing sync stamps both times with the present. From here the short gate is measured
    // from lastEventSync, and the choice of a full load from lastFullSync.
    EXPECT_EQ(m_state->lastEventSync, m_clock.now());
    EXPECT_EQ(m_state->lastFullSync, m_clock.now());

    m_log.clear();
    m_clock.advance(9);
    sync(10);
    EXPECT_TRUE(m_log.isEmpty()) << "9 seconds after the last sync";
    // 9 + 2 = 11 seconds since the last sync, which passes the minimum of 10. The full load is
    // just as recent, so only changes are asked for, counted from the last complete load and not
    // from the last sync.
    m_clock.advance(2);
    sync(10);
    EXPECT_EQ(m_log, QStringList{"refreshIncremental " + complete.toString(Qt::ISODate)});

    m_log.clear();
    // 11 + 1800 = 1811 seconds since the full load, and the sync goes back to loading everything.
    m_clock.advance(1800);
    sync(10);
    EXPECT_EQ(m_log, QStringList{"refresh force=1"});
}

TEST_F(RefreshGateTest, AStampIsWrittenBeforeItsRefreshSoASecondCallerWaitsItOut) {
    auto gate = std::make_shared<Gate>();
    m_loggingRefresher.holdRefreshes = gate;
    // A QCoro task runs at once up to its first suspension. When this line is done the stamp is
    // written, the refresh is logged and the coroutine waits at the gate.
    QCoro::Task<> first = m_state->syncIfStale(120);
    m_clock.advance(60);  // the next tick comes while the load still runs
    // 60 seconds after the stamp is less than 120, so this call returns without loading. With a
    // stamp written only after the load, it would find the old one and log a second refresh.
    sync(120);
    EXPECT_EQ(m_log, QStringList{"refresh force=1"});
    // The gate must open before the first task is awaited, or the wait for it could not end. The
    // task is moved because it cannot be copied.
    gate->open();
    awaitTask(std::move(first));
}

TEST_F(RefreshGateTest, RemindersFollowASyncOnlyWithAccess) {
    m_state->remindersAuthorized = false;
    sync(10);
    EXPECT_TRUE(callsTo(QStringLiteral("refreshReminders")).isEmpty());
    m_state->remindersAuthorized = true;
    // Eleven seconds pass the minimum of 10. Without the step the second sync would be skipped,
    // and the reminders with it, whatever the access is.
    m_clock.advance(11);
    sync(10);
    EXPECT_EQ(callsTo(QStringLiteral("refreshReminders")).size(), 1);
}

TEST_F(RefreshGateTest, TicksRefreshTheFeedsByTheirIntervalsAndSettings) {
    // Moves the clock, runs one tick and answers the feed refreshes it caused, in call order. The
    // log is cleared each time and other entries, such as the icon and the event loads, are left
    // out.
    const auto tick = [this](int afterSeconds) {
        m_clock.advance(afterSeconds);
        m_log.clear();
        awaitTask(m_state->refreshTick());
        QStringList feeds;
        for (const QString& call : m_log) {
            if (call == "refreshWeather" || call == "refreshStocks" || call == "refreshNews") {
                feeds.append(call);
            }
        }
        return feeds;
    };
    m_state->showStocks = false;
    m_state->menuBarShowsStocks = false;
    m_state->showNews = false;
    m_state->showWeather = false;
    // The weather stamp advances whatever the weather settings are; stocks and news wait for theirs.
    EXPECT_EQ(tick(0), QStringList{"refreshWeather"});
    EXPECT_EQ(tick(60), QStringList());
    m_state->menuBarShowsStocks = true;
    // 120 seconds in. Stocks have no stamp yet, so they are due as soon as the setting is on, and
    // their interval counts from here.
    EXPECT_EQ(tick(60), QStringList{"refreshStocks"}) << "never stamped while off";
    EXPECT_EQ(tick(179), QStringList());
    m_state->showNews = true;
    // 300 seconds in: stocks are due again after exactly 180 seconds (179 gave nothing), and news
    // for the first time.
    EXPECT_EQ(tick(1), (QStringList{"refreshStocks", "refreshNews"}));
    // 1199 seconds in: news is at 899 seconds and waits, while stocks, last loaded at 300, are
    // long due. One second later news reaches 900.
    EXPECT_EQ(tick(899), QStringList{"refreshStocks"});
    EXPECT_EQ(tick(1), QStringList{"refreshNews"});
    // The sum is 600 and brings the total to 1800 seconds since the first tick. Weather is due
    // again, stocks are 601 seconds old, and news, loaded at 1200, is only 600 seconds old and
    // stays out.
    EXPECT_EQ(tick(1800 - 60 - 60 - 179 - 1 - 899 - 1), (QStringList{"refreshWeather", "refreshStocks"}));
}

TEST_F(RefreshGateTest, ATickSyncsEventsAfter120SecondsAndRedrawsTheIcon) {
    sync(10);  // now fresh
    m_clock.advance(119);
    m_log.clear();
    awaitTask(m_state->refreshTick());
    EXPECT_EQ(eventSyncs(), 0);
    EXPECT_EQ(callsTo(QStringLiteral("updateDockIcon")).size(), 1);
    // Makes it exactly 120 seconds since the sync, so the limit itself counts as stale. The tick
    // at 119 seconds loaded no events and must not have moved the stamp.
    m_clock.advance(1);
    awaitTask(m_state->refreshTick());
    EXPECT_EQ(callsTo(QStringLiteral("refreshIncremental")).size(), 1);
}

TEST_F(RefreshGateTest, AClockSetBackWaitsUntilTheStampHasPassed) {
    sync(10);
    // The stamp now lies 600 seconds in the future. The time since it is negative and so below the
    // minimum, and the sync is held back.
    m_clock.advance(-600);
    m_log.clear();
    sync(10);
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(RefreshGateTest, EachLifecycleEventSyncsAfterTenSeconds) {
    for (auto signal : {&LifecycleEvents::activated, &LifecycleEvents::dayChanged, &LifecycleEvents::woke}) {
        // One second more than the gate, measured from the sync of the round before, so each of
        // the three signals finds it open.
        m_clock.advance(11);
        m_log.clear();
        (m_lifecycle.*signal)();
        drainEvents();
        EXPECT_EQ(eventSyncs(), 1);
        // A lifecycle event loads calendar events but leaves the feeds to the timer's ticks.
        EXPECT_TRUE(callsTo(QStringLiteral("refreshWeather")).isEmpty());
    }
    m_clock.advance(9);
    m_log.clear();
    Q_EMIT m_lifecycle.activated();
    drainEvents();
    EXPECT_EQ(eventSyncs(), 0);
}

TEST_F(StartupTest, AnUnreadableSettingsFileIsLoggedAndToldOnce) {
    const QString path = JsonFilePreferencesStore::defaultFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Each call writes the file, then builds its own store and state over it and returns what the
    // user was told and what the store reports. The fixture's m_state takes no part and is not
    // started here.
    const auto startWith = [&](const QByteArray& content) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closed before the store is built, since content still in the buffer would not be seen by
        // its reading.
        file.close();
        JsonFilePreferencesStore preferences(path);
        AppStateServices all = loggingServices();
        all.preferences = &preferences;
        // Declared after the store, so it is destroyed before it and the pointer in the services
        // stays valid throughout.
        AppState state(all);
        awaitTask(state.start());
        drainEvents();
        // Pool work set off by this start ends before the local state and store go out of scope.
        QThreadPool::globalInstance()->waitForDone();
        return std::pair{state.errorMessage.value(), preferences.readProblem()};
    };
    // The messages may already hold such lines, so the checks below count from this number and not
    // from zero.
    const qsizetype logged = syncLogMessages().filter(QStringLiteral("設定ファイル")).size();

    // The notice is compared word for word in Japanese, so the language is fixed before the state
    // produces it.
    const InterfaceLanguage japanese(QStringLiteral("ja"));
    const auto [notice, problem] = startWith("{ broken");
    ASSERT_TRUE(problem && !problem->copyPath.isEmpty());
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice,
              QStringLiteral("設定ファイルを読み込めなかったため、初期設定で起動しました。元のファイルは ") +
                  problem->copyPath + QStringLiteral(" に保存しました。"));
    QStringList lines = syncLogMessages().filter(QStringLiteral("設定ファイル"));
    ASSERT_EQ(lines.size(), logged + 1);
    EXPECT_TRUE(lines.last().contains(problem->copyPath));

    // One unreadable key: the log line only.
    const auto [quiet, partial] = startWith(R"({"good": {"int": 5}, "bad": {"int": "five"}})");
    // "five" is no integer, so the bad key is reported while the rest of the file counts as read.
    // wholeFile is what tells the two cases apart.
    ASSERT_TRUE(partial && !partial->wholeFile);
    EXPECT_FALSE(quiet);
    lines = syncLogMessages().filter(QStringLiteral("設定ファイル"));
    // One line from the broken file and one from the bad key. The count goes on from the first
    // start because nothing clears the messages.
    ASSERT_EQ(lines.size(), logged + 2);
    EXPECT_TRUE(lines.last().contains(partial->copyPath));
}

// Calendars kept in the local store stay shown when the settings that said so were lost with an
// unreadable file; a first start, or a file that was read, keeps the setting as it is.
TEST_F(StartupTest, LocalCalendarsStayShownWhenTheSettingsFileWasSetAside) {
    const QString path = JsonFilePreferencesStore::defaultFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const auto showsLocalCalendarsAfterStart = [&](const std::optional<QByteArray>& content) {
        // Each case begins without a file, so nothing from the case before is read. With no
        // content given it stays that way, which makes a first start.
        QFile::remove(path);
        if (content) {
            // The inner scope closes the file, so the content is on disk before the store below
            // reads it.
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*content);
        }
        JsonFilePreferencesStore preferences(path);
        AppStateServices all = loggingServices();
        all.preferences = &preferences;
        AppState state(all);
        awaitTask(state.start());
        drainEvents();
        QThreadPool::globalInstance()->waitForDone();
        return state.showSystemCalendars.value();
    };
    m_eventKit.storeCalendars = {
        CalendarInfo{QStringLiteral("home"), QStringLiteral("このコンピュータ"), QStringLiteral("Home")}};
    // The calendar has to count as one of the local store's, so its provider is set after the
    // three positional fields.
    m_eventKit.storeCalendars.first().provider = CalendarProvider::eventKit;

    // The file is lost and the store holds a calendar, so the setting comes out as true. This is
    // the one case here in which both conditions are met.
    EXPECT_TRUE(showsLocalCalendarsAfterStart(QByteArray("{ broken")));
    EXPECT_FALSE(showsLocalCalendarsAfterStart(std::nullopt)) << "a first start";
    // The file is readable and says false. A choice that could be read stands, although the store
    // has a calendar to show.
    EXPECT_FALSE(showsLocalCalendarsAfterStart(QByteArray(R"({"showSystemCalendars": {"bool": false}})")));
    EXPECT_FALSE(showsLocalCalendarsAfterStart(
        QByteArray(R"({"showSystemCalendars": {"bool": false}, "bad": {"int": "five"}})")))
        << "the setting itself was read";

    m_eventKit.storeCalendars.clear();
    EXPECT_FALSE(showsLocalCalendarsAfterStart(QByteArray("{ broken"))) << "nothing to show";
}

}  // namespace

}  // namespace startup_test
