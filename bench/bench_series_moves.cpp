// Moving a repeating event from one occurrence with "All events", as a drag does: the rules re-expressed
// (SeriesRules::checkedMovedSeries), the places of four occurrences of their own found in the moved series
// (placesInMovedSeries), and the moved series read back by the local store over two years, as its next
// load does. An ordinary monthly series by weekday place (open-ended with an excluded date, and one of 24
// occurrences), and series with rules that make no start at all (a place past the days BYSETPOS picks
// among, the 31st of February, the 30th of February, day 366 of January; the same place with two clock
// times a day, and rules that step thousands of months at a time), alone and beside a weekly rule; a
// weekly series beside a rule of hours or minutes that makes no start; a counted series of hours at 10
// and 14 on weekdays moved a day later; one of every minute of 9 o'clock since 2015, whose move is
// refused (before, it was written: its start alone moved); the 31st of each month moved across the month's
// end either way, and the 30th moved to the 31st, refused.
// The aim: well under a second for the move of any series; a few milliseconds for ordinary ones.
#include "foundation/app_time_zone.h"
#include "logic/series_rule_move.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "platform/ical_zones.h"
#include "platform/preferences_store.h"

#include <QDateTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

const QTimeZone& tokyo() {
    static const QTimeZone zone("Asia/Tokyo");
    return zone;
}

QDateTime at(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(10, 0), tokyo()).toUTC();
}

const QStringList kNoStartRules{
    "RRULE:FREQ=MONTHLY;BYDAY=WE;BYSETPOS=-6",
    "RRULE:FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=31",
    "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
    "RRULE:FREQ=YEARLY;BYMONTH=1;BYYEARDAY=366",
};

// No start either: BYSETPOS picks among days, whatever clock times each day has; and months so far apart
// that a whole turn of the calendar lies far past the last year any walk reaches.
const QStringList kNoStartRulesOfTimesAndLongSteps{
    "RRULE:FREQ=MONTHLY;BYDAY=WE;BYSETPOS=-6;BYHOUR=9,10",
    "RRULE:FREQ=MONTHLY;INTERVAL=2401;BYDAY=WE;BYSETPOS=-6",
    "RRULE:FREQ=MONTHLY;INTERVAL=2401;BYMONTH=2;BYMONTHDAY=31",
};

// Rules of hours and minutes that make no start: no day passes their parts as libical's walk of hours
// and minutes reads them.
const QStringList kNoStartFineRules{
    "RRULE:FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30",
    "RRULE:FREQ=HOURLY;BYMONTHDAY=-1",
    "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30",
};

// The starts the local store reads of a series from 2024 to 2026.
size_t storeStarts(const SeriesRules::Series& series) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\nDTSTART;TZID=Asia/Tokyo:" +
                      series.start.toTimeZone(tokyo()).toString("yyyyMMdd'T'HHmmss").toUtf8() + "\r\n";
    for (const QString& line : series.lines) {
        text += line.toUtf8() + "\r\n";
    }
    text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
    IcalComponentPtr calendar = parseIcalCalendar(text);
    IcalZoneRegistry zones;
    const IcalTimeContext context = IcalTimeContext::current();
    icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    const IcalSeries read = makeIcalSeries(event, fileZoneLookup(calendar.get(), zones), context);
    return icalSeriesStarts(read, at(2024, 1, 1).toSecsSinceEpoch(), at(2026, 1, 1).toSecsSinceEpoch(),
                            context)
        .size();
}

// Each iteration moves the series `weeksOn` weeks later than the last (0: the same series every time), so
// that nothing one move learnt of its rules is of use to the next.
void moveSeries(benchmark::State& state, SeriesRules::Series series, QDateTime from, QDateTime to,
                QList<QDateTime> overrides, int weeksOn = 0) {
    size_t starts = 0;
    for (auto _ : state) {
        const std::optional<SeriesRules::Series> moved =
            SeriesRules::checkedMovedSeries(series, from, to, false, tokyo());
        if (!moved) {
            state.SkipWithError("the move was refused");
            break;
        }
        benchmark::DoNotOptimize(SeriesRules::placesInMovedSeries(series, *moved, overrides));
        starts = storeStarts(*moved);
        series.start = series.start.addDays(7 * weeksOn);
        from = from.addDays(7 * weeksOn);
        to = to.addDays(7 * weeksOn);
        for (QDateTime& original : overrides) {
            original = original.addDays(7 * weeksOn);
        }
    }
    state.counters["starts read"] = double(starts);
}

void BM_MoveThirdSaturdayOpenEnded(benchmark::State& state) {
    const SeriesRules::Series series{
        {"RRULE:FREQ=MONTHLY;BYDAY=3SA", "EXDATE;TZID=Asia/Tokyo:20240518T100000"},
        at(2024, 1, 20),
        false,
        tokyo()};
    moveSeries(state, series, at(2024, 6, 15), at(2024, 6, 14),
               {at(2024, 3, 16), at(2024, 8, 17), at(2025, 2, 15), at(2025, 11, 15)});
}
BENCHMARK(BM_MoveThirdSaturdayOpenEnded)->Unit(benchmark::kMillisecond);

void BM_MoveFourthThursdayCount24(benchmark::State& state) {
    const SeriesRules::Series series{
        {"RRULE:FREQ=MONTHLY;BYDAY=4TH;COUNT=24"}, at(2024, 1, 25), false, tokyo()};
    moveSeries(state, series, at(2024, 5, 23), at(2024, 5, 24),
               {at(2024, 3, 28), at(2024, 8, 22), at(2025, 2, 27), at(2025, 11, 27)});
}
BENCHMARK(BM_MoveFourthThursdayCount24)->Unit(benchmark::kMillisecond);

void BM_MoveRulesWithoutStarts(benchmark::State& state) {
    const SeriesRules::Series series{kNoStartRules, at(2024, 1, 10), false, tokyo()};
    moveSeries(state, series, at(2024, 1, 10), at(2024, 1, 11), {at(2024, 1, 10)}, 1);
}
BENCHMARK(BM_MoveRulesWithoutStarts)->Unit(benchmark::kMillisecond);

void BM_MoveWeeklyBesideRulesWithoutStarts(benchmark::State& state) {
    const SeriesRules::Series series{QStringList{"RRULE:FREQ=WEEKLY;BYDAY=WE"} + kNoStartRules,
                                     at(2024, 1, 10), false, tokyo()};
    moveSeries(state, series, at(2024, 3, 6), at(2024, 3, 7),
               {at(2024, 1, 24), at(2024, 6, 5), at(2025, 2, 12), at(2025, 11, 26)}, 1);
}
BENCHMARK(BM_MoveWeeklyBesideRulesWithoutStarts)->Unit(benchmark::kMillisecond);

void BM_MoveRulesOfTimesAndLongStepsWithoutStarts(benchmark::State& state) {
    const SeriesRules::Series series{kNoStartRulesOfTimesAndLongSteps, at(2024, 1, 10), false, tokyo()};
    moveSeries(state, series, at(2024, 1, 10), at(2024, 1, 11), {at(2024, 1, 10)}, 1);
}
BENCHMARK(BM_MoveRulesOfTimesAndLongStepsWithoutStarts)->Unit(benchmark::kMillisecond);

void BM_MoveWeeklyBesideRulesOfTimesAndLongStepsWithoutStarts(benchmark::State& state) {
    const SeriesRules::Series series{
        QStringList{"RRULE:FREQ=WEEKLY;BYDAY=WE"} + kNoStartRulesOfTimesAndLongSteps, at(2024, 1, 10), false,
        tokyo()};
    moveSeries(state, series, at(2024, 3, 6), at(2024, 3, 7),
               {at(2024, 1, 24), at(2024, 6, 5), at(2025, 2, 12), at(2025, 11, 26)}, 1);
}
BENCHMARK(BM_MoveWeeklyBesideRulesOfTimesAndLongStepsWithoutStarts)->Unit(benchmark::kMillisecond);

// One rule of kNoStartFineRules (the benchmark's argument) beside a weekly one. The rule of the month's
// last day is moved the same way each time: a week on at a time, a drop would cross a month's end (from
// 31 July to 1 August), which that rule cannot say.
void BM_MoveWeeklyBesideAFineRuleWithoutStarts(benchmark::State& state) {
    const QString rule = kNoStartFineRules[qsizetype(state.range(0))];
    state.SetLabel(rule.toStdString());
    const SeriesRules::Series series{{"RRULE:FREQ=WEEKLY;BYDAY=WE", rule}, at(2024, 1, 10), false, tokyo()};
    moveSeries(state, series, at(2024, 3, 6), at(2024, 3, 7),
               {at(2024, 1, 24), at(2024, 6, 5), at(2025, 2, 12), at(2025, 11, 26)},
               rule.contains(QStringLiteral("BYMONTHDAY=-1")) ? 0 : 1);
}
BENCHMARK(BM_MoveWeeklyBesideAFineRuleWithoutStarts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_MoveHoursOfWeekdaysCount400(benchmark::State& state) {
    const SeriesRules::Series series{
        {"RRULE:FREQ=HOURLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=10,14;COUNT=400"}, at(2024, 1, 10), false, tokyo()};
    moveSeries(state, series, at(2024, 3, 6), at(2024, 3, 7),
               {at(2024, 1, 24), at(2024, 6, 5), at(2024, 8, 7), at(2024, 9, 4)});
}
BENCHMARK(BM_MoveHoursOfWeekdaysCount400)->Unit(benchmark::kMillisecond);

// Moves across a month's end, each checked meeting by meeting over a turn of the calendar (400 years): the
// 31st of each month dragged a day earlier (the 30th of the months that have a 31st), a day later (the 1st
// of the months after them), and the 30th a day later, refused (April, June, September and November have
// no 31st).
void BM_MoveTheThirtyFirstAcrossTheMonthsEnd(benchmark::State& state) {
    const SeriesRules::Series series{{"RRULE:FREQ=MONTHLY;BYMONTHDAY=31"}, at(2024, 1, 31), false, tokyo()};
    const int days = int(state.range(0));
    moveSeries(state, series, at(2024, 3, 31), at(2024, 3, 31).addDays(days), {at(2024, 5, 31)});
}
BENCHMARK(BM_MoveTheThirtyFirstAcrossTheMonthsEnd)->Arg(-1)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RefuseTheThirtiethToTheThirtyFirst(benchmark::State& state) {
    const SeriesRules::Series series{{"RRULE:FREQ=MONTHLY;BYMONTHDAY=30"}, at(2024, 1, 30), false, tokyo()};
    bool refused = false;
    for (auto _ : state) {
        refused = !SeriesRules::checkedMovedSeries(series, at(2024, 5, 30), at(2024, 5, 31), false, tokyo());
    }
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_RefuseTheThirtiethToTheThirtyFirst)->Unit(benchmark::kMillisecond);

// A series of every minute of 9 o'clock since 2015 moved in 2024: more starts lie before the moved one than
// a walk of the rules takes, and the move is refused.
void BM_RefuseEveryMinuteOfNineSince2015(benchmark::State& state) {
    const SeriesRules::Series series{{"RRULE:FREQ=MINUTELY;BYHOUR=9"},
                                     QDateTime(QDate(2015, 1, 5), QTime(9, 0), tokyo()).toUTC(),
                                     false,
                                     tokyo()};
    const QDateTime from = QDateTime(QDate(2024, 3, 13), QTime(9, 0), tokyo()).toUTC();
    bool refused = false;
    for (auto _ : state) {
        refused = !SeriesRules::checkedMovedSeries(series, from, from.addDays(1), false, tokyo());
    }
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_RefuseEveryMinuteOfNineSince2015)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InMemoryPreferencesStore preferences;  // the application zone's default, not the user's settings
    PreferencesStore::setShared(&preferences);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PreferencesStore::setShared(nullptr);
    return 0;
}
