// Zone definitions of shapes that once held a read for seconds to minutes, each read as a subscription's
// feed and by a store that has never seen it:
// - a zone written one year at a time (a summer and a winter observance for every year from 1950 to 2042,
//   each with its own yearly rule and no end) with a yearly event in the hour the spring change skips,
//   placed over 1970-1980 and then over each later decade to 2100;
// - ten thousand yearly observances, 84 change dates a year four days apart, with a daily event;
// - twelve thousand definitions of one TZID that differ only in a TZNAME (4 MB), with a weekly event.
// Every read meets definitions it has not met before, as a feed that changes does.
#include "foundation/app_time_zone.h"
#include "logic/ics_parser.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"
#include "store_with_one_file.h"
#include "support/yearly_observance_zone.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

QByteArray dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QDate lastSunday(int year, int month) {
    QDate day = QDate(year, month, 1).addMonths(1).addDays(-1);
    return day.addDays(-(day.dayOfWeek() % 7));
}

QByteArray observance(const QByteArray& kind, const QByteArray& onset, const QByteArray& from,
                      const QByteArray& to, const QByteArray& extra) {
    return "BEGIN:" + kind + "\r\nDTSTART:" + onset + "\r\nTZOFFSETFROM:" + from + "\r\nTZOFFSETTO:" + to +
           "\r\n" + extra + "END:" + kind + "\r\n";
}

QByteArray calendar(const QByteArray& zones, const QByteArray& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n" + zones + events + "END:VCALENDAR\r\n";
}

QByteArray event(const QByteArray& tzid, const QByteArray& start, const QByteArray& rule) {
    return "BEGIN:VEVENT\r\nUID:series@bench\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;TZID=" + tzid + ":" +
           start + "\r\nDURATION:PT30M\r\nSUMMARY:Series\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\n";
}

// `read` makes each definition one of its own.
QByteArray readMark(int read) {
    return "X-READ:" + QByteArray::number(read) + "\r\n";
}

QByteArray perYearZoneFile(int read) {
    QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Bench/Per-Year\r\n" + readMark(read);
    for (int year = 1950; year <= 2042; ++year) {
        zone += observance("DAYLIGHT", dayText(lastSunday(year, 3)) + "T020000", "+0200", "+0230",
                           "TZNAME:XDT\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n");
        zone += observance("STANDARD", dayText(lastSunday(year, 11)) + "T020000", "+0230", "+0200",
                           "TZNAME:XST\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU\r\n");
    }
    zone += "END:VTIMEZONE\r\n";
    return calendar(zone, event("Bench/Per-Year", "19930328T021500", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"));
}

QByteArray denseObservancesFile(int read) {
    QByteArray zone = yearly_observance_zone::fourDaysApartDefinition("Bench/Dense", 10'000);
    zone.replace("TZID:Bench/Dense\r\n", "TZID:Bench/Dense\r\n" + readMark(read));
    return calendar(zone, event("Bench/Dense", "20240101T090000", "FREQ=DAILY"));
}

QByteArray sameTzidDefinitionsFile(int read) {
    QByteArray zones;
    for (int index = 0; index < 12'000; ++index) {
        zones += "BEGIN:VTIMEZONE\r\nTZID:Europe/Paris\r\n" + readMark(read) +
                 observance("DAYLIGHT", "19700329T020000", "+0100", "+0200",
                            "TZNAME:CEST" + QByteArray::number(index) +
                                "\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n") +
                 observance("STANDARD", "19701025T030000", "+0200", "+0100",
                            "TZNAME:CET\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n") +
                 "END:VTIMEZONE\r\n";
    }
    return calendar(zones, event("Europe/Paris", "20240101T090000", "FREQ=WEEKLY"));
}

using Window = std::pair<QDateTime, QDateTime>;

QDateTime startOfYear(int year) {
    return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
}

// 1970-1980, then each later decade to 2100: the walk asks for ever later years.
std::vector<Window> decades() {
    std::vector<Window> windows;
    for (int year = 1970; year < 2100; year += 10) {
        windows.emplace_back(startOfYear(year), startOfYear(year + 10));
    }
    return windows;
}

std::vector<Window> oneYear() {
    return {{startOfYear(2026), startOfYear(2027)}};
}

void readAsFeed(benchmark::State& state, QByteArray (*file)(int), const std::vector<Window>& windows) {
    const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::feed"),
                                  QStringLiteral("#112233"), AppCalendar(appTimeZone()),
                                  QStringLiteral("(No title)")};
    int read = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = QString::fromUtf8(file(++read));
        state.ResumeTiming();
        const ICSFeed feed = ICSParser::parseFeed(text, context);
        events = 0;
        for (const Window& window : windows) {
            events += feed.eventsIn(window.first, window.second).size();
        }
    }
    state.counters["events"] = double(events);
}

void readInStore(benchmark::State& state, QByteArray (*file)(int), const std::vector<Window>& windows) {
    int read = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<StoreWithOneFile> reading = storeWithOneFile(file(++read));
        state.ResumeTiming();
        events = 0;
        for (const Window& window : windows) {
            events += reading->store->events({reading->calendar}, window.first, window.second).size();
        }
        state.PauseTiming();
        reading.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = double(events);
}

void BM_PerYearZoneFeed(benchmark::State& state) {
    readAsFeed(state, perYearZoneFile, decades());
}
BENCHMARK(BM_PerYearZoneFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PerYearZoneStore(benchmark::State& state) {
    readInStore(state, perYearZoneFile, decades());
}
BENCHMARK(BM_PerYearZoneStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DenseObservancesFeed(benchmark::State& state) {
    readAsFeed(state, denseObservancesFile, oneYear());
}
BENCHMARK(BM_DenseObservancesFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DenseObservancesStore(benchmark::State& state) {
    readInStore(state, denseObservancesFile, oneYear());
}
BENCHMARK(BM_DenseObservancesStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SameTzidDefinitionsFeed(benchmark::State& state) {
    readAsFeed(state, sameTzidDefinitionsFile, oneYear());
}
BENCHMARK(BM_SameTzidDefinitionsFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SameTzidDefinitionsStore(benchmark::State& state) {
    readInStore(state, sameTzidDefinitionsFile, oneYear());
}
BENCHMARK(BM_SameTzidDefinitionsStore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir cache;  // the stores' digests
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    static InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    std::printf(
        "per-year zone: %lld bytes; dense observances: %lld bytes; same-TZID definitions: %lld bytes\n",
        static_cast<long long>(perYearZoneFile(0).size()),
        static_cast<long long>(denseObservancesFile(0).size()),
        static_cast<long long>(sameTzidDefinitionsFile(0).size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
