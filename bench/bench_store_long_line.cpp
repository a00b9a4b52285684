// One event whose DESCRIPTION is one unfolded line of 2, 8 and 15 MiB, in a calendar file of the local
// store: the store's first read of its events (no digest kept), which holds the store's thread for as
// long as it takes; and the same event made weekly, in a feed. Goal: linear in the text's size, well
// under two seconds at the store's size cap.
#include "foundation/app_time_zone.h"
#include "logic/ics_parser.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray longLineCalendar(qsizetype descriptionBytes, const QByteArray& moreLines = {}) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:a\r\n"
           "DTSTAMP:20240101T000000Z\r\nDTSTART:20240305T090000Z\r\nSUMMARY:x\r\n" +
           moreLines + "DESCRIPTION:" + QByteArray(descriptionBytes, 'a') + "\r\nEND:VEVENT\r\nEND:VCALENDAR";
}

void BM_StoreReadsOneLongLine(benchmark::State& state) {
    const QByteArray text = longLineCalendar(qsizetype(state.range(0)) << 20);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        VdirCalendarStore store(dir.path() + QStringLiteral("/calendars"));
        store.requestEventAccess();
        const QString calendarId = store.eventCalendars().first().id;
        QFile file(store.rootPath() + QLatin1Char('/') + calendarId + QStringLiteral("/long.ics"));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("the file could not be written");
            return;
        }
        file.close();
        const QDateTime from(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
        state.ResumeTiming();
        const QList<StoreEvent> events = store.events({calendarId}, from, from.addDays(31));
        if (events.size() != 1) {
            state.SkipWithError("the event was not read");
            return;
        }
    }
}
BENCHMARK(BM_StoreReadsOneLongLine)->Arg(2)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FeedReadsOneLongLineInASeries(benchmark::State& state) {
    const QString text = QString::fromUtf8(
        longLineCalendar(qsizetype(state.range(0)) << 20, "RRULE:FREQ=WEEKLY;COUNT=10\r\n"));
    const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::bench"),
                                  QStringLiteral("#0B84FF"), AppCalendar(appTimeZone()),
                                  QStringLiteral("(No title)")};
    for (auto _ : state) {
        const ICSFeed read = ICSParser::parseFeed(text, context);
        if (!read.series || read.series->series().size() != 1) {
            state.SkipWithError("the series was not read");
            return;
        }
    }
}
BENCHMARK(BM_FeedReadsOneLongLineInASeries)
    ->Arg(2)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The digests the stores keep go with the benchmark's folders, not into the user's cache folder.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    static InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
