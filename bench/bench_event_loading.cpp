// A full refresh of 10 Google calendars of 500 events each (from the fake Google server) plus 5,000
// events of the local store, and the day index rebuilt over the loaded events. And a local store of one
// 50 MiB file (skipped), one large calendar file and three small ones: the longest time the main thread
// is held while it loads (goal: under 50 ms), and the memory of the read: what the loaded events keep,
// and the peak the read reaches above that (goal: within twice the largest file read). And calendars that
// another tool wrote without a kind file (20,000 small files; one 15 MiB file), the calendar list and the
// events loaded at a first start and at the next (from the kept digests): the longest time the main
// thread is held (goal: under 50 ms).
#include "foundation/clock.h"
#include "logic/day_index.h"
#include "offscreen_benchmark_main.h"
#include "platform/peak_resident_memory.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"
#include "services/google_calendar_rest_client.h"
#include "services/local_event_kit_service.h"
#include "services/notification_manager.h"
#include "services/oauth_error.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "support/await_task.h"
#include "support/fake_google_server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <malloc.h>
#include <unistd.h>

namespace {

const QString kAccount = QStringLiteral("bench@example.com");
const QString kToken = QStringLiteral("bench-token");

class FixedTokens final : public OAuthManager {
public:
    QCoro::Task<> resetIfClientChanged() override { co_return; }
    QCoro::Task<QStringList> allAccounts() override { co_return QStringList{kAccount}; }
    QCoro::Task<QString> signIn(std::optional<QString>) override {
        throw OAuthError::noCode();
        co_return QString();
    }
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString) override { co_return std::nullopt; }
    QCoro::Task<> deleteToken(QString) override { co_return; }
    QCoro::Task<QString> validAccessToken(QString) override { co_return kToken; }
    QCoro::Task<Profile> fetchProfile(QString) override {
        throw OAuthError::noRefreshToken();
        co_return Profile();
    }
};

class NoNotifications final : public NotificationManager {
public:
    QCoro::Task<bool> requestAuthorization() override { co_return false; }
    void rescheduleEventNotifications(const QList<CalendarEvent>&, int) override {}
    void scheduleDailySummary(const QString&, const QString&, const QDateTime&) override {}
    void removeDailySummary() override {}
    void removeLeaveNotifications() override {}
    void scheduleLeaveNotification(const QString&, const QString&, const QString&,
                                   const std::optional<QString>&, const QDateTime&) override {}
};

// Events spread over the loaded window (today to 400 days ahead): one every 90 minutes from now on.
QDateTime eventStart(int index) {
    return Clock::shared().now().addSecs(static_cast<qint64>(index) * 90 * 60);
}

// The services of a state that reads only the local store (no Google account answers at `client`).
struct LocalOnlyServices {
    FixedTokens tokens;
    NoNotifications notifications;
    InMemoryPreferencesStore preferences;
    GoogleCalendarRestClient client{QStringLiteral("http://127.0.0.1:9/")};

    [[nodiscard]] std::unique_ptr<AppState> makeState(EventKitService& local) {
        AppStateServices services;
        services.preferences = &preferences;
        services.oauth = &tokens;
        services.calendarAPI = &client;
        services.eventKit = &local;
        services.notifications = &notifications;
        auto state = std::make_unique<AppState>(services);
        state->showSystemCalendars = true;
        return state;
    }
};

struct LoadingSetup {
    QTemporaryDir folder;
    FakeGoogleServer google;
    FixedTokens tokens;
    NoNotifications notifications;
    InMemoryPreferencesStore preferences;
    std::unique_ptr<GoogleCalendarRestClient> client;
    std::unique_ptr<LocalEventKitService> local;
    QList<CalendarInfo> calendars;

    LoadingSetup() {
        // The client asks the shared token manager for its bearer token.
        OAuthManager::setShared(&tokens);
        google.addAccount(kAccount, kToken, QStringLiteral("Asia/Tokyo"));
        client = std::make_unique<GoogleCalendarRestClient>(google.apiRoot());
        for (int c = 0; c < 10; ++c) {
            const QString id = QStringLiteral("cal%1@group.calendar.google.com").arg(c);
            google.addCalendar(kAccount, QJsonObject{{"id", id}, {"summary", id}});
            for (int e = 0; e < 500; ++e) {
                const QDateTime start = eventStart(e * 10 + c);
                google.addEvent(
                    kAccount, id,
                    QJsonObject{
                        {"summary", QStringLiteral("Google %1-%2").arg(c).arg(e)},
                        {"start", QJsonObject{{"dateTime", start.toString(Qt::ISODate)}}},
                        {"end", QJsonObject{{"dateTime", start.addSecs(3600).toString(Qt::ISODate)}}}});
            }
            CalendarInfo calendar;
            calendar.id = id;
            calendar.accountEmail = kAccount;
            calendar.summary = id;
            calendar.selected = true;
            calendar.isMutable = true;
            calendars.append(calendar);
        }
        local = std::make_unique<LocalEventKitService>(
            std::make_unique<VdirCalendarStore>(folder.path() + QStringLiteral("/calendars")));
        awaitTask(local->requestAccess());
        CalendarInfo localCalendar = awaitTask(local->calendars()).first();
        for (int e = 0; e < 5000; ++e) {
            EventDraft draft;
            draft.summary = QStringLiteral("Local %1").arg(e);
            draft.start = eventStart(e);
            draft.end = draft.start.addSecs(1800);
            awaitTask(local->createEvent(draft, localCalendar.id));
        }
        calendars.append(localCalendar);
    }

    std::unique_ptr<AppState> makeState() {
        AppStateServices services;
        services.preferences = &preferences;
        services.oauth = &tokens;
        services.calendarAPI = client.get();
        services.eventKit = local.get();
        services.notifications = &notifications;
        auto state = std::make_unique<AppState>(services);
        state->accounts = QList<GoogleAccount>{GoogleAccount{kAccount, kAccount}};
        state->showSystemCalendars = true;
        state->calendars = calendars;
        return state;
    }
};

LoadingSetup& setup() {
    static LoadingSetup shared;
    return shared;
}

// Resident memory in megabytes, from the kernel's count of the process's pages.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// What the loaded events hold: the resident memory of a state with the 10,000 events loaded, less that
// of the same state before its first refresh.
void BM_LoadedEventsMemory(benchmark::State& benchState) {
    LoadingSetup& shared = setup();
    for (auto _ : benchState) {
        auto state = shared.makeState();
        const double before = residentMegabytes();
        awaitTask(state->refresh(true), 120000);
        benchState.counters["resident_MB"] = residentMegabytes() - before;
        benchState.counters["events"] = static_cast<double>(state->events->size());
    }
}
// First, before other states have grown the heap.
BENCHMARK(BM_LoadedEventsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FullRefresh(benchmark::State& benchState) {
    auto state = setup().makeState();
    for (auto _ : benchState) {
        awaitTask(state->refresh(true), 120000);
    }
    benchState.counters["events"] = static_cast<double>(state->events->size());
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DayIndexRebuild(benchmark::State& benchState) {
    auto state = setup().makeState();
    awaitTask(state->refresh(true), 120000);
    const QList<CalendarEvent> events = state->events;
    for (auto _ : benchState) {
        benchmark::DoNotOptimize(buildDayIndex(events));
    }
    benchState.counters["events"] = static_cast<double>(events.size());
}
BENCHMARK(BM_DayIndexRebuild)->Unit(benchmark::kMillisecond);

// A timer that should tick every 5 ms while the main thread works: the longest gap between ticks is how
// long the window could not answer.
class StallWatch {
public:
    StallWatch() {
        QObject::connect(&m_ticks, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_ticks.setInterval(5);
        m_sinceTick.start();
        m_ticks.start();
    }
    // The longest gap; the work may have ended while the main thread was held, before the tick that would
    // tell.
    qint64 stop() {
        m_longest = std::max(m_longest, m_sinceTick.elapsed());
        m_ticks.stop();
        return m_longest;
    }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// A calendar file of `count` one-hour events, one a day from today on (from the day `first` days after
// today), each with a description (and `extraNotes` more bytes of it).
QByteArray calendarFile(const QString& name, int count, int extraNotes = 0, int first = 0) {
    const QByteArray notes = QByteArray(extraNotes, 'n');
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    const QDateTime firstDay = Clock::shared().now().toUTC();
    for (int i = first; i < first + count; ++i) {
        const QDateTime start = firstDay.addSecs(static_cast<qint64>(i % 400) * 86400 + (i / 400) * 60);
        text += "BEGIN:VEVENT\r\nUID:" + name.toUtf8() + "-" + QByteArray::number(i) +
                "@bench\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" +
                start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8() +
                "\r\nDTEND:" + start.addSecs(3600).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8() +
                "\r\nSUMMARY:" + name.toUtf8() + " " + QByteArray::number(i) +
                "\r\nDESCRIPTION:Notes that a real calendar keeps with its events\\, a line or two." + notes +
                "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
}

// Peak resident memory since the last reset, in megabytes (VmHWM).
double peakResidentMegabytes() {
    return double(peakResidentBytes().value_or(0)) / (1024.0 * 1024.0);
}

// Forgets the peak so far: the next peak is that of what runs after.
bool resetPeakResident() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Resident memory once the heap has handed back what is free (of every thread's arena), so that memory
// freed but still mapped does not count as kept.
double keptResidentMegabytes() {
    malloc_trim(0);
    return residentMegabytes();
}

// Memory, in MB above the resident memory before the read:
// - peak_MB: the peak while the store is read and the events are loaded into the state;
// - kept_MB: what stays once the read is done (the state's events and the store's parsed files);
// - store_kept_MB: what stays once the state and its events are gone (the store's parsed files);
// - above_kept_MB: the peak above what the read keeps, the read's own passing cost (goal: at most
//   goal_MB, twice the largest file read).
// The peak is the process's: the files are written, and their text freed, before it is reset.
void BM_LargeLocalStoreKeepsTheWindowFree(benchmark::State& benchState) {
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/calendars");
    LocalEventKitService local(std::make_unique<VdirCalendarStore>(root));
    awaitTask(local.requestAccess());
    const CalendarInfo calendar = awaitTask(local.calendars()).first();
    const QString collection = root + QLatin1Char('/') + calendar.id + QLatin1Char('/');
    {
        QByteArray huge = calendarFile(QStringLiteral("huge"), 1);
        huge.insert(huge.indexOf("END:VCALENDAR"), QByteArray(50 * 1024 * 1024, 'x').replace(0, 2, "X-"));
        writeFile(collection + QStringLiteral("huge.ics"), huge);  // over the limit: skipped and logged
    }
    qint64 largestFile = 0;
    {
        const QByteArray large = calendarFile(QStringLiteral("large"), 40000);
        writeFile(collection + QStringLiteral("large.ics"), large);
        largestFile = large.size();
    }
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        writeFile(collection + name + QStringLiteral(".ics"), calendarFile(name, 50));
    }
    const double largestFileMB = static_cast<double>(largestFile) / (1024.0 * 1024.0);

    // No Google account: only the local store is read.
    LocalOnlyServices services;
    for (auto _ : benchState) {
        auto state = services.makeState(local);
        state->calendars = QList<CalendarInfo>{calendar};
        const double before = keptResidentMegabytes();
        if (!resetPeakResident()) {
            benchState.SkipWithError("the peak resident memory cannot be reset");
            return;
        }
        StallWatch stalls;
        awaitTask(state->refresh(true), 600000);
        const qint64 longestGap = stalls.stop();
        const double peak = peakResidentMegabytes() - before;
        const double kept = keptResidentMegabytes() - before;
        const auto events = static_cast<double>(state->events->size());
        state.reset();
        const double storeKept = keptResidentMegabytes() - before;
        benchState.counters["longest_stall_ms"] = static_cast<double>(longestGap);
        benchState.counters["events"] = events;
        benchState.counters["peak_MB"] = peak;
        benchState.counters["kept_MB"] = kept;
        benchState.counters["store_kept_MB"] = storeKept;
        benchState.counters["kept_KB_per_event"] = events > 0 ? kept * 1024.0 / events : 0;
        benchState.counters["above_kept_MB"] = peak - kept;
    }
    benchState.counters["large_file_MB"] = largestFileMB;
    benchState.counters["goal_MB"] = 2 * largestFileMB;
    benchState.counters["goal_ms"] = 50;
}
BENCHMARK(BM_LargeLocalStoreKeepsTheWindowFree)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap bytes in use (every arena's, and the blocks mapped on their own), as glibc counts them: exact, unlike
// the resident memory, which keeps freed pages.
double heapInUseMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A calendar as people keep one: `series` daily series and `singles` single events from today on, each with
// a link, an alert and three guests.
QByteArray seriesCalendarFile(int series, int singles) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    const QDateTime firstDay = Clock::shared().now().toUTC();
    const auto event = [&](const QByteArray& uid, const QDateTime& start, const QByteArray& rule) {
        text += "BEGIN:VEVENT\r\nUID:" + uid + "@bench\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" +
                start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8() +
                "\r\nDTEND:" + start.addSecs(1800).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8() +
                "\r\n" + rule + "SUMMARY:Meeting " + uid +
                "\r\nDESCRIPTION:Agenda and notes kept with the meeting\\, a line or "
                "two.\r\nLOCATION:Room 4\r\nURL:https://meet.example.com/" +
                uid + "\r\nORGANIZER;CN=Aiko:mailto:aiko@example.com\r\n";
        for (const char* guest : {"ben", "chie", "dan"}) {
            text += QByteArray("ATTENDEE;CN=") + guest + ";PARTSTAT=ACCEPTED:mailto:" + guest +
                    "@example.com\r\n";
        }
        text +=
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
            "END:VEVENT\r\n";
    };
    for (int i = 0; i < series; ++i) {
        event("series-" + QByteArray::number(i), firstDay.addSecs(i * 300), "RRULE:FREQ=DAILY\r\n");
    }
    for (int i = 0; i < singles; ++i) {
        event("single-" + QByteArray::number(i),
              firstDay.addSecs(static_cast<qint64>(i % 400) * 86400 + 3600), QByteArray());
    }
    return text + "END:VCALENDAR\r\n";
}

// What each loaded occurrence holds in the window's state (its event and its place in the day index): the
// heap in use with the events loaded, less that of the same store once its files are read and kept, per
// occurrence. Argument 0: 100 daily series and 10,000 single events, all with guests, a link and an alert;
// 1: 50,000 single events with a title and notes. The peak is the process's resident memory above the start
// of the load.
void BM_LoadedOccurrenceMemory(benchmark::State& benchState) {
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/calendars");
    LocalEventKitService local(std::make_unique<VdirCalendarStore>(root));
    awaitTask(local.requestAccess());
    const CalendarInfo calendar = awaitTask(local.calendars()).first();
    writeFile(root + QLatin1Char('/') + calendar.id + QStringLiteral("/meetings.ics"),
              benchState.range(0) == 0 ? seriesCalendarFile(100, 10000)
                                       : calendarFile(QStringLiteral("plain"), 50000));
    LocalOnlyServices services;
    // A first load parses the file and places the series: the store keeps its digests and the series'
    // starts, which are not the window's.
    {
        auto first = services.makeState(local);
        first->calendars = QList<CalendarInfo>{calendar};
        awaitTask(first->refresh(true), 600000);
    }
    // What the first state leaves to the event loop (its loaded list among it) goes before the count starts,
    // or the second load would be counted less what it frees.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    for (auto _ : benchState) {
        auto state = services.makeState(local);
        state->calendars = QList<CalendarInfo>{calendar};
        malloc_trim(0);
        const double before = heapInUseMegabytes();
        const double residentBefore = residentMegabytes();
        if (!resetPeakResident()) {
            benchState.SkipWithError("the peak resident memory cannot be reset");
            return;
        }
        QElapsedTimer loading;
        loading.start();
        awaitTask(state->refresh(true), 600000);
        const auto elapsed = static_cast<double>(loading.elapsed());
        const double held = heapInUseMegabytes() - before;
        const auto occurrences = static_cast<double>(state->events->size());
        benchState.counters["occurrences"] = occurrences;
        benchState.counters["held_MB"] = held;
        benchState.counters["held_bytes_per_occurrence"] =
            occurrences > 0 ? held * 1024 * 1024 / occurrences : 0;
        benchState.counters["peak_MB"] = peakResidentMegabytes() - residentBefore;
        benchState.counters["load_ms"] = elapsed;
    }
}
BENCHMARK(BM_LoadedOccurrenceMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A collection as vdirsyncer or khal write it: a display name, no kind file. Argument 0: 20,000 files of
// one event each; 1: one file of 15 MiB (40,000 events).
void BM_CollectionWithoutAKindFileKeepsTheWindowFree(benchmark::State& benchState) {
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/calendars");
    const QString collection = root + QStringLiteral("/synced/");
    {
        LocalEventKitService local(std::make_unique<VdirCalendarStore>(root));
        awaitTask(local.requestAccess());
    }
    QDir().mkpath(collection);
    writeFile(collection + QStringLiteral("displayname"), "Synced");
    qint64 written = 0;
    if (benchState.range(0) == 0) {
        for (int i = 0; i < 20000; ++i) {
            const QByteArray file = calendarFile(QStringLiteral("small"), 1, 0, i);
            writeFile(collection + QStringLiteral("%1.ics").arg(i), file);
            written += file.size();
        }
    } else {
        const QByteArray file = calendarFile(QStringLiteral("large"), 40000, 175);
        writeFile(collection + QStringLiteral("large.ics"), file);
        written = file.size();
    }

    LocalOnlyServices services;
    // A start: the calendar list, then the events of the shown calendars.
    const auto start = [&](qint64& stall, qint64& whole, double& events) {
        LocalEventKitService local(std::make_unique<VdirCalendarStore>(root));
        auto state = services.makeState(local);
        QElapsedTimer sinceStart;
        sinceStart.start();
        StallWatch stalls;
        awaitTask(state->loadCalendars(), 600000);
        awaitTask(state->refresh(true), 600000);
        stall = stalls.stop();
        whole = sinceStart.elapsed();
        events = static_cast<double>(state->events->size());
    };
    for (auto _ : benchState) {
        qint64 firstStall = 0;
        qint64 firstWhole = 0;
        double firstEvents = 0;
        start(firstStall, firstWhole, firstEvents);  // the store's digests are saved as it ends
        qint64 nextStall = 0;
        qint64 nextWhole = 0;
        double nextEvents = 0;
        start(nextStall, nextWhole, nextEvents);
        benchState.counters["longest_stall_ms"] = static_cast<double>(std::max(firstStall, nextStall));
        benchState.counters["first_start_stall_ms"] = static_cast<double>(firstStall);
        benchState.counters["next_start_stall_ms"] = static_cast<double>(nextStall);
        benchState.counters["first_start_loaded_ms"] = static_cast<double>(firstWhole);
        benchState.counters["next_start_loaded_ms"] = static_cast<double>(nextWhole);
        benchState.counters["events"] = nextEvents;
        if (firstEvents != nextEvents) {
            benchState.SkipWithError("the next start shows other events than the first");
        }
    }
    benchState.counters["files_MB"] = static_cast<double>(written) / (1024.0 * 1024.0);
    benchState.counters["goal_ms"] = 50;
}
BENCHMARK(BM_CollectionWithoutAKindFileKeepsTheWindowFree)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
