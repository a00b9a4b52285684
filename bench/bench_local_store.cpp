// Reading the local calendar store: 5,000 events (a tenth of them repeating, some series twenty years
// old, some with COUNT) over the refresh window (the month grid's first day to today + 400 days) and
// over one month, side by side with `khal list` over the same folder.
#include "foundation/app_time_zone.h"
#include "platform/ical_zones.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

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

Fixture& fixture() {
    static Fixture* made = [] {
        auto* f = new Fixture;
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
        return f;
    }();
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
}
BENCHMARK(BM_Month)->Unit(benchmark::kMillisecond);

// The first read after a start: every file parsed.
void BM_RefreshWindowCold(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        VdirCalendarStore fresh(f.store->rootPath());
        benchmark::DoNotOptimize(fresh.events({f.calendarId}, f.windowFrom, f.windowTo).size());
    }
}
BENCHMARK(BM_RefreshWindowCold)->Unit(benchmark::kMillisecond)->Iterations(3);

double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// khal over the same folder, as a user of another vdir tool would list it.
void compareWithKhal() {
    Fixture& f = fixture();
    const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
    if (khal.isEmpty()) {
        std::printf("khal is not installed: no comparison\n");
        return;
    }
    const QString config = f.dir.path() + QStringLiteral("/khal.conf");
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(
        QStringLiteral("[calendars]\n[[local]]\npath = %1\ntype = calendar\n"
                       "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                       "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                       "default_timezone = Asia/Tokyo\nlocal_timezone = Asia/Tokyo\n[sqlite]\npath = %2\n")
            .arg(f.store->rootPath() + QLatin1Char('/') + f.calendarId,
                 f.dir.path() + QStringLiteral("/khal.db"))
            .toUtf8());
    file.close();
    auto runKhal = [&](const QDateTime& from, const QDateTime& to) {
        QProcess process;
        process.start(khal, {QStringLiteral("-c"), config, QStringLiteral("list"),
                             from.toTimeZone(kTokyo).toString(QStringLiteral("yyyy-MM-dd")),
                             to.toTimeZone(kTokyo).toString(QStringLiteral("yyyy-MM-dd"))});
        process.waitForFinished(600000);
    };
    runKhal(f.monthFrom, f.monthTo);  // khal indexes the folder into its database on the first run
    const double oursWindow =
        medianMilliseconds(9, [&] { f.store->events({f.calendarId}, f.windowFrom, f.windowTo); });
    const double oursMonth =
        medianMilliseconds(9, [&] { f.store->events({f.calendarId}, f.monthFrom, f.monthTo); });
    const double khalWindow = medianMilliseconds(3, [&] { runKhal(f.windowFrom, f.windowTo); });
    const double khalMonth = medianMilliseconds(3, [&] { runKhal(f.monthFrom, f.monthTo); });
    std::printf("refresh window: ours %.2f ms, khal list %.1f ms, khal/ours %.0fx\n", oursWindow, khalWindow,
                khalWindow / oursWindow);
    std::printf("one month:      ours %.2f ms, khal list %.1f ms, khal/ours %.0fx\n", oursMonth, khalMonth,
                khalMonth / oursMonth);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    static InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    compareWithKhal();
    benchmark::Shutdown();
    return 0;
}
