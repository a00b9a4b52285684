// Reading the local calendar store: 5,000 events (a tenth of them repeating, some series twenty years
// old, some with COUNT).
//
// In process: the store's reads over the refresh window (the month grid's first day to today + 400
// days) and over one month, on a cache that holds every file already, and the first read after a start,
// with the digests an earlier run kept and with every file parsed. These figures are the store's own
// and are compared with nothing.
//
// Whole processes, side by side with khal over the same folder (the store's collection is a vdir, and
// a khal configuration in the temporary folder points at it): bench_local_store_list, the store read
// by the application's code and printed, against `khal list`, over one month and over one year; khal
// with its index warm (an earlier run built it) and rebuilt (its database deleted before each run), ours
// with the digests of the files kept by an earlier run and with none (every file parsed, the digests
// removed before each run). Wall times, median of several runs.
#include "foundation/app_paths.h"
#include "foundation/app_time_zone.h"
#include "platform/ical_zones.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

const QTimeZone kTokyo("Asia/Tokyo");
const QDate kToday(2024, 6, 15);

QDateTime tokyo(const QDate& day, int hour = 0, int minute = 0) {
    return QDateTime(day, QTime(hour, minute), kTokyo).toUTC();
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<VdirCalendarStore> store;
    QString calendarId;
    QDateTime windowFrom = tokyo(QDate(2024, 5, 27));  // the Monday that starts June's grid
    QDateTime windowTo = tokyo(kToday.addDays(400));
    QDateTime monthFrom = tokyo(QDate(2024, 6, 1));
    QDateTime monthTo = tokyo(QDate(2024, 7, 1));
};

QByteArray vtimezoneText() {
    icalcomponent* zone = newVTimezone("Asia/Tokyo");
    char* text = icalcomponent_as_ical_string_r(zone);
    QByteArray result(text);
    icalmemory_free_buffer(text);
    icalcomponent_free(zone);
    return result;
}

QByteArray localText(const QDateTime& utc) {
    return utc.toTimeZone(kTokyo).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

void writeSeries(const QString& path, int index, const QByteArray& zone, const QDateTime& start, int minutes,
                 const QByteArray& rule, bool allDay) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + zone +
                      "BEGIN:VEVENT\r\nUID:series-" + QByteArray::number(index) +
                      "\r\nDTSTAMP:20240101T000000Z\r\n";
    if (allDay) {
        const QDate day = start.toTimeZone(kTokyo).date();
        text += "DTSTART;VALUE=DATE:" + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                "\r\nDTEND;VALUE=DATE:" + day.addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                "\r\n";
    } else {
        text += "DTSTART;TZID=Asia/Tokyo:" + localText(start) +
                "\r\nDTEND;TZID=Asia/Tokyo:" + localText(start.addSecs(minutes * 60)) + "\r\n";
    }
    text += "RRULE:" + rule + "\r\nSUMMARY:series " + QByteArray::number(index) +
            "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n";
    QFile file(path + QStringLiteral("/series-%1.ics").arg(index));
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

// The fixture, made at its first use and removed (its folder with it) before the end of main.
std::unique_ptr<Fixture>& madeFixture() {
    static std::unique_ptr<Fixture> made;
    return made;
}

Fixture& fixture() {
    std::unique_ptr<Fixture>& made = madeFixture();
    if (!made) {
        made = std::make_unique<Fixture>();
        Fixture* f = made.get();
        f->store = std::make_unique<VdirCalendarStore>(f->dir.path() + QStringLiteral("/calendars"));
        f->store->requestEventAccess();
        f->calendarId = f->store->eventCalendars().first().id;
        const QString path = f->store->rootPath() + QLatin1Char('/') + f->calendarId;
        std::mt19937 random(20240615);
        // 4,500 single events over five years, an hour long, some all-day; written by the store itself.
        for (int i = 0; i < 4500; ++i) {
            const QDate day = kToday.addDays(int(random() % 1826) - 1095);
            StoreEventDraft draft;
            draft.title = QStringLiteral("event %1").arg(i);
            draft.location = QStringLiteral("room %1").arg(i % 17);
            draft.isAllDay = i % 10 == 0;
            draft.start = tokyo(day, 8 + int(random() % 10), (random() % 4) * 15);
            draft.end = draft.isAllDay ? draft.start : draft.start.addSecs(3600);
            draft.alarmOffsetsSeconds = QList<qint64>{-600};
            f->store->createEvent(f->calendarId, draft);
        }
        // 500 series: weekly ones up to twenty years old, ones with COUNT (walked from their start),
        // monthly, daily with UNTIL and yearly all-day ones.
        const QByteArray zone = vtimezoneText();
        for (int i = 0; i < 500; ++i) {
            const int yearsAgo = int(random() % 21);
            const QDateTime start = tokyo(kToday.addDays(-365 * yearsAgo - int(random() % 365)), 9 + i % 8);
            if (i < 200) {
                writeSeries(path, i, zone, start, 60, "FREQ=WEEKLY;BYDAY=MO,TH", false);
            } else if (i < 300) {
                writeSeries(path, i, zone, start, 30,
                            "FREQ=WEEKLY;COUNT=" + QByteArray::number(100 + 52 * yearsAgo), false);
            } else if (i < 400) {
                writeSeries(path, i, zone, start, 90, "FREQ=MONTHLY;BYDAY=2TU", false);
            } else if (i < 450) {
                writeSeries(path, i, zone, tokyo(kToday.addDays(-int(random() % 200)), 7), 15,
                            "FREQ=DAILY;UNTIL=" + localText(tokyo(kToday.addDays(120))) + "Z", false);
            } else {
                writeSeries(path, i, zone, start, 0, "FREQ=YEARLY", true);
            }
        }
    }
    return *made;
}

void BM_RefreshWindow(benchmark::State& state) {
    Fixture& f = fixture();
    // Warm: the files are parsed by the first read (timed apart in BM_RefreshWindowCold).
    qsizetype count = f.store->events({f.calendarId}, f.windowFrom, f.windowTo).size();
    for (auto _ : state) {
        count = f.store->events({f.calendarId}, f.windowFrom, f.windowTo).size();
    }
    state.counters["events"] = double(count);
    state.SetLabel("in process, files cached");
}
BENCHMARK(BM_RefreshWindow)->Unit(benchmark::kMillisecond);

void BM_Month(benchmark::State& state) {
    Fixture& f = fixture();
    // Warm: the files are parsed by the first read (timed apart in BM_RefreshWindowCold).
    qsizetype count = f.store->events({f.calendarId}, f.monthFrom, f.monthTo).size();
    for (auto _ : state) {
        count = f.store->events({f.calendarId}, f.monthFrom, f.monthTo).size();
    }
    state.counters["events"] = double(count);
    state.SetLabel("in process, files cached");
}
BENCHMARK(BM_Month)->Unit(benchmark::kMillisecond);

// The first read after a start, with the digests of the files an earlier run kept, or with none (every
// file parsed). Making and ending the store are not timed (its end saves the digests).
void refreshWindowAfterStart(benchmark::State& state, bool digestsKept) {
    Fixture& f = fixture();
    (void)std::make_unique<VdirCalendarStore>(f.store->rootPath())
        ->events({f.calendarId}, f.windowFrom, f.windowTo);
    for (auto _ : state) {
        state.PauseTiming();
        if (!digestsKept) {
            QDir(AppPaths::cacheDirectory()).removeRecursively();
        }
        auto fresh = std::make_unique<VdirCalendarStore>(f.store->rootPath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh->events({f.calendarId}, f.windowFrom, f.windowTo).size());
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetLabel(digestsKept ? "in process, digests kept" : "in process, every file parsed");
}

void BM_RefreshWindowCold(benchmark::State& state) {
    refreshWindowAfterStart(state, false);
}
BENCHMARK(BM_RefreshWindowCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefreshWindowDigestsKept(benchmark::State& state) {
    refreshWindowAfterStart(state, true);
}
BENCHMARK(BM_RefreshWindowDigestsKept)->Unit(benchmark::kMillisecond)->Iterations(3);

// One run of a listing process: its wall time from start to exit, and the lines it printed (-1 when it
// failed).
struct ProcessRun {
    double milliseconds = 0;
    qsizetype lines = -1;
};

ProcessRun runProcess(const QString& program, const QStringList& arguments) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    const bool finished = process.waitForFinished(600000);
    ProcessRun run;
    run.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        run.lines = process.readAllStandardOutput().count('\n');
    } else {
        std::printf("%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    }
    return run;
}

// The median of `runs` runs, each after `before`; the lines of the last.
ProcessRun medianRun(
    int runs, const std::function<ProcessRun()>& run, const std::function<void()>& before = [] {}) {
    std::vector<double> times;
    ProcessRun last;
    for (int i = 0; i < runs; ++i) {
        before();
        last = run();
        times.push_back(last.milliseconds);
    }
    std::sort(times.begin(), times.end());
    last.milliseconds = times[times.size() / 2];
    return last;
}

// Our listing command and `khal list`, each a whole process over the same folder and days.
void compareWithKhal() {
    Fixture& f = fixture();
    const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
    if (khal.isEmpty()) {
        std::printf("khal is not installed: no comparison\n");
        return;
    }
    const QString database = f.dir.path() + QStringLiteral("/khal.db");
    const QString config = f.dir.path() + QStringLiteral("/khal.conf");
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(
        QStringLiteral("[calendars]\n[[local]]\npath = %1\ntype = calendar\n"
                       "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                       "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                       "default_timezone = Asia/Tokyo\nlocal_timezone = Asia/Tokyo\n[sqlite]\npath = %2\n")
            .arg(f.store->rootPath() + QLatin1Char('/') + f.calendarId, database)
            .toUtf8());
    file.close();

    const QDate firstDay(2024, 6, 1);
    const struct {
        const char* name;
        QDate lastDay;
    } ranges[] = {{"one month", QDate(2024, 6, 30)}, {"one year", QDate(2025, 5, 31)}};
    // khal takes up to a minute a run: three of its runs, five of ours.
    constexpr int kOurRuns = 5;
    constexpr int kKhalRuns = 3;
    std::printf(
        "\nWhole processes over the same store, wall time, median of %d runs of ours and %d of khal "
        "(lines printed):\n",
        kOurRuns, kKhalRuns);
    std::printf("%-10s %24s %24s %6s %24s %24s %6s\n", "days", "ours, digests kept", "khal, index warm",
                "ratio", "ours, every file parsed", "khal, index rebuilt", "ratio");
    const auto deleteDigests = [] { QDir(AppPaths::cacheDirectory()).removeRecursively(); };
    for (const auto& range : ranges) {
        const QStringList days{firstDay.toString(Qt::ISODate), range.lastDay.toString(Qt::ISODate)};
        const auto ours = [&] {
            return runProcess(
                QStringLiteral(DAYMOSAIC_LOCAL_STORE_LIST),
                QStringList{f.store->rootPath()} + days + QStringList{QStringLiteral("Asia/Tokyo")});
        };
        const auto khalList = [&] {
            return runProcess(khal, QStringList{QStringLiteral("-c"), config, QStringLiteral("list")} + days);
        };
        const auto deleteIndex = [&] { QFile::remove(database); };
        (void)ours();  // the files and the libraries in the page cache, and the digests kept
        const ProcessRun oursKept = medianRun(kOurRuns, ours);
        const ProcessRun oursParsed = medianRun(kOurRuns, ours, deleteDigests);
        (void)khalList();  // builds khal's index when it has none
        const ProcessRun warm = medianRun(kKhalRuns, khalList);
        const ProcessRun rebuilt = medianRun(kKhalRuns, khalList, deleteIndex);
        std::printf(
            "%-10s %15.0f ms (%5lld) %15.0f ms (%5lld) %5.1fx %15.0f ms (%5lld) %15.0f ms (%5lld) %5.1fx\n",
            range.name, oursKept.milliseconds, qlonglong(oursKept.lines), warm.milliseconds,
            qlonglong(warm.lines), warm.milliseconds / oursKept.milliseconds, oursParsed.milliseconds,
            qlonglong(oursParsed.lines), rebuilt.milliseconds, qlonglong(rebuilt.lines),
            rebuilt.milliseconds / oursParsed.milliseconds);
        std::fflush(stdout);
    }
    std::printf(
        "ratio: khal's time over ours (above 1: khal takes longer). khal's lines include a heading "
        "for each day.\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The digests the stores keep go with the fixture, not into the user's cache folder.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    static InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    compareWithKhal();
    madeFixture().reset();
    benchmark::Shutdown();
    return 0;
}
