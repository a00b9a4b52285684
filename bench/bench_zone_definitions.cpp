// A file whose zone definition is most of it: ten thousand yearly observances (1.4 MB), each in a month of
// its own, and a few hundred events in that zone, read as a subscription's feed and by a store that has
// never seen it (the first read of the year); beside it, a file of as many bytes of plain events read the
// same ways. Every read meets a definition it has not met before, as a feed that changes does. And a file of
// 50 zones in Google's shape (today's rules from 1970) read the same ways, beside the same file naming its
// zones by TZIDs alone.
#include "foundation/app_time_zone.h"
#include "logic/ics_parser.h"
#include "many_zones_file.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"
#include "store_with_one_file.h"
#include "support/yearly_observance_zone.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kObservances = 10'000;
constexpr int kEvents = 300;
// A name no zone database knows: its definition is what the file's times are read by.
const QByteArray kZoneName = "Bench/Yearly-Observances";

std::vector<QByteArray> eventTimes() {
    std::vector<QByteArray> times;
    for (int index = 0; index < kEvents; ++index) {
        const QDate day = QDate(2025, 1, 1).addDays(index * 3);
        times.push_back(day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T" +
                        yearly_observance_zone::two(8 + index % 10) + "3000");
    }
    return times;
}

// The file of the observances' zone; `read` makes its definition one of its own.
QByteArray observancesFile(int read) {
    QByteArray zone = yearly_observance_zone::definition(kZoneName, kObservances, 1601);
    zone.replace("TZID:" + kZoneName + "\r\n",
                 "TZID:" + kZoneName + "\r\nX-READ:" + QByteArray::number(read) + "\r\n");
    return yearly_observance_zone::calendar(zone, kZoneName, eventTimes());
}

// Plain events, UTC times, as many bytes as the observances' file.
QByteArray plainFile(int read) {
    const qsizetype size = observancesFile(0).size();
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n";
    for (int index = 0; text.size() < size; ++index) {
        const QDate day = QDate(2025, 1, 1).addDays(index % 1000);
        text += "BEGIN:VEVENT\r\nUID:plain-" + QByteArray::number(read) + "-" + QByteArray::number(index) +
                "@x\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" +
                day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                "T093000Z\r\nDURATION:PT1H\r\nSUMMARY:Plain event " + QByteArray::number(index) +
                "\r\nLOCATION:Room " + QByteArray::number(index % 17) + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

const QDateTime kFrom(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime kTo(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);

void readAsFeed(benchmark::State& state, QByteArray (*file)(int)) {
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
        events = feed.eventsIn(kFrom, kTo).size();
    }
    state.counters["events"] = double(events);
}

void readInStore(benchmark::State& state, QByteArray (*file)(int)) {
    int read = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<StoreWithOneFile> reading = storeWithOneFile(file(++read));
        state.ResumeTiming();
        events = reading->store->events({reading->calendar}, kFrom, kTo).size();
        state.PauseTiming();
        reading.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = double(events);
}

void BM_ObservancesFeed(benchmark::State& state) {
    readAsFeed(state, observancesFile);
}
BENCHMARK(BM_ObservancesFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ObservancesStore(benchmark::State& state) {
    readInStore(state, observancesFile);
}
BENCHMARK(BM_ObservancesStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainEventsFeed(benchmark::State& state) {
    readAsFeed(state, plainFile);
}
BENCHMARK(BM_PlainEventsFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainEventsStore(benchmark::State& state) {
    readInStore(state, plainFile);
}
BENCHMARK(BM_PlainEventsStore)->Unit(benchmark::kMillisecond)->Iterations(3);

QByteArray manyZonesFile(int read) {
    return many_zones_file::file(true, read);
}

QByteArray manyZonesTzidsAlone(int read) {
    return many_zones_file::file(false, read);
}

void BM_ManyZonesFeed(benchmark::State& state) {
    readAsFeed(state, manyZonesFile);
}
BENCHMARK(BM_ManyZonesFeed)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ManyZonesTzidsAloneFeed(benchmark::State& state) {
    readAsFeed(state, manyZonesTzidsAlone);
}
BENCHMARK(BM_ManyZonesTzidsAloneFeed)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ManyZonesStore(benchmark::State& state) {
    readInStore(state, manyZonesFile);
}
BENCHMARK(BM_ManyZonesStore)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ManyZonesTzidsAloneStore(benchmark::State& state) {
    readInStore(state, manyZonesTzidsAlone);
}
BENCHMARK(BM_ManyZonesTzidsAloneStore)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir cache;  // the stores' digests
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    static InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    std::printf("observances' file: %lld bytes; plain file: %lld bytes\n",
                static_cast<long long>(observancesFile(0).size()),
                static_cast<long long>(plainFile(0).size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
