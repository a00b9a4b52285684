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
// end either way, and the 30th moved to the 31st, refused; drags of open-ended series of months and years
// at a month's end and of weekly and daily series with clock hours and minutes, each decided as the month
// view's drop decides it.
// The aim: well under a tenth of a second for the move of any series; a few milliseconds for ordinary ones.
#include "foundation/app_time_zone.h"
#include "logic/series_rule_move.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "platform/ical_zones.h"
#include "platform/preferences_store.h"

#include <QDateTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <iterator>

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

// Drags of open-ended series decided (written or refused) as the month view's drop decides them: series of
// months and years at a month's end, whose meetings are compared with every meeting as far on over a turn
// of the calendar, and the count of meetings of each month (year) with those it held before; and weekly
// and daily series with clock hours and minutes, moved a day and a few hours.
struct DecidedDrag {
    const char* name;
    const char* rule;
    QDate first;
    QDate dragged;
    int days;
    QTime from = QTime(10, 0);
    QTime to = QTime(10, 0);
};

const DecidedDrag kDecidedDrags[] = {
    {"last Friday to the Saturday after", "RRULE:FREQ=MONTHLY;BYDAY=-1FR", {2024, 1, 26}, {2027, 3, 26}, 1},
    {"last Friday of April 2027 to 1 May", "RRULE:FREQ=MONTHLY;BYDAY=-1FR", {2024, 1, 26}, {2027, 4, 30}, 1},
    {"1st Monday to the Sunday before", "RRULE:FREQ=MONTHLY;BYDAY=1MO", {2024, 1, 1}, {2024, 6, 3}, -1},
    {"4th Friday to the Monday after", "RRULE:FREQ=MONTHLY;BYDAY=4FR", {2026, 10, 23}, {2026, 12, 25}, 3},
    {"4th Thursday to the 5th", "RRULE:FREQ=MONTHLY;BYDAY=4TH", {2024, 1, 25}, {2024, 5, 23}, 7},
    {"5th Friday a day earlier", "RRULE:FREQ=MONTHLY;BYDAY=5FR", {2024, 3, 29}, {2024, 5, 31}, -1},
    {"1st Monday and 3rd Wednesday a day later",
     "RRULE:FREQ=MONTHLY;BYDAY=1MO,3WE",
     {2026, 10, 5},
     {2026, 12, 7},
     1},
    {"the 30th to the 31st", "RRULE:FREQ=MONTHLY;BYMONTHDAY=30", {2024, 1, 30}, {2024, 5, 30}, 1},
    {"the 28th to the 29th", "RRULE:FREQ=MONTHLY;BYMONTHDAY=28", {2024, 1, 28}, {2024, 5, 28}, 1},
    {"the 30th to the 29th", "RRULE:FREQ=MONTHLY;BYMONTHDAY=30", {2024, 1, 30}, {2024, 5, 30}, -1},
    {"the 29th to the 28th", "RRULE:FREQ=MONTHLY;BYMONTHDAY=29", {2024, 1, 29}, {2024, 5, 29}, -1},
    {"the 29th to the 27th", "RRULE:FREQ=MONTHLY;BYMONTHDAY=29", {2024, 1, 29}, {2024, 5, 29}, -2},
    {"the 28th where the month has a 29th to the 27th",
     "RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-2",
     {2024, 1, 28},
     {2024, 5, 28},
     -1},
    {"the 31st to the 1st", "RRULE:FREQ=MONTHLY;BYMONTHDAY=31", {2024, 1, 31}, {2024, 3, 31}, 1},
    {"28 February two days later",
     "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28",
     {2020, 2, 28},
     {2026, 2, 28},
     2},
    {"29 February to 1 March", "RRULE:FREQ=YEARLY", {2024, 2, 29}, {2028, 2, 29}, 1},
    {"weekdays at 16:00 and 16:30, a day earlier at 12:15",
     "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=16;BYMINUTE=0,30",
     {2024, 4, 3},
     {2024, 4, 11},
     -1,
     QTime(16, 30),
     QTime(12, 15)},
    {"Wednesdays, Thursdays and Saturdays at 17:00 and 17:30, to 0:15",
     "RRULE:FREQ=WEEKLY;BYDAY=WE,TH,SA;BYHOUR=17;BYMINUTE=0,30",
     {2026, 6, 18},
     {2026, 7, 25},
     0,
     QTime(17, 30),
     QTime(0, 15)},
};

void BM_DecideADrag(benchmark::State& state) {
    const DecidedDrag& drag = kDecidedDrags[state.range(0)];
    state.SetLabel(drag.name);
    const SeriesRules::Series series{
        {drag.rule}, QDateTime(drag.first, QTime(drag.from.hour(), 0), tokyo()).toUTC(), false, tokyo()};
    const QDateTime from = QDateTime(drag.dragged, drag.from, tokyo()).toUTC();
    const QDateTime to = QDateTime(drag.dragged.addDays(drag.days), drag.to, tokyo()).toUTC();
    bool written = false;
    for (auto _ : state) {
        written = SeriesRules::checkedMovedSeries(series, from, to, false, tokyo()).has_value();
    }
    state.counters["written"] = written ? 1 : 0;
}
BENCHMARK(BM_DecideADrag)->DenseRange(0, int(std::size(kDecidedDrags)) - 1)->Unit(benchmark::kMillisecond);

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
