// Moving a Google series from one of its occurrences, for all events or for it and the following ones,
// over the rules Google and other programs write (weekdays and lists of them, every other week, a
// weekday's place in the month or the year, a date of the month), timed and all-day, in the application's
// zone and in another: the series' rules say where the user put it, every other occurrence goes to its
// place in the changed series, and a deleted occurrence or one with values of its own keeps that there.
// Checked against what the fake Google server expands afterwards.
#include "google_series_fixture.h"

#include "logic/series_rule_move.h"
#include "support/locale_scopes.h"
#include "support/qstring_printer.h"

#include <optional>

namespace google_series_moves_test {

namespace {

const QTimeZone kTokyo("Asia/Tokyo");

// A series "Meeting" in the Hall by `rules`, from `start` to `end` (wall times in `zone`, or days for
// an all-day series).
struct SeriesSpec {
    QStringList rules;
    QString start;  // "2024-03-04T10:00:00", or "2024-03-11" for all-day
    QString end;
    QString zone = QStringLiteral("Asia/Tokyo");
};

QJsonObject seriesRecord(const SeriesSpec& series) {
    const bool allDay = series.start.size() == 10;
    const auto time = [&](const QString& text) {
        return allDay ? QJsonObject{{"date", text}}
                      : QJsonObject{{"dateTime", text}, {"timeZone", series.zone}};
    };
    return {{"summary", "Meeting"},
            {"location", "Hall"},
            {"start", time(series.start)},
            {"end", time(series.end)},
            {"recurrence", QJsonArray::fromStringList(series.rules)}};
}

// The occurrence that the rules start at `original` (a wall time in the series' zone, or a day) as
// another device left it: deleted, or in Room 7 two hours long.
QJsonObject exceptionAt(const SeriesSpec& series, const QString& original, bool deleted) {
    const bool allDay = original.size() == 10;
    const QJsonObject originalStart = allDay ? QJsonObject{{"date", original}}
                                             : QJsonObject{{"dateTime", original}, {"timeZone", series.zone}};
    if (deleted) {
        return {{"originalStartTime", originalStart}, {"status", "cancelled"}};
    }
    if (allDay) {
        return {{"originalStartTime", originalStart}, {"location", "Room 7"}};
    }
    const QDateTime start = QDateTime::fromString(original, Qt::ISODate);
    const QDateTime twoHoursLater = start.addSecs(7200);
    return {
        {"originalStartTime", originalStart},
        {"location", "Room 7"},
        {"start", QJsonObject{{"dateTime", original}, {"timeZone", series.zone}}},
        {"end", QJsonObject{{"dateTime", twoHoursLater.toString(Qt::ISODate)}, {"timeZone", series.zone}}}};
}

// An occurrence as shown in Tokyo: its day and times, and "Room 7" where it is there.
QString line(const CalendarEvent& event) {
    const QDateTime start = event.start.toTimeZone(kTokyo);
    QString text = event.isAllDay ? start.toString("yyyy-MM-dd ddd") + " all day"
                                  : start.toString("yyyy-MM-dd ddd HH:mm") + "-" +
                                        event.end.toTimeZone(kTokyo).toString("HH:mm");
    if (event.location == QLatin1String("Room 7")) {
        text += " Room 7";
    }
    return text;
}

// In the editor: made all-day, or from `hour` for an hour on the occurrence's day.
SeriesChange scheduled(std::optional<int> hour) {
    return inEditor([hour](EventEditorModel& model) {
        if (!hour) {
            model.editAllDay(true);
            return;
        }
        const QDate day = model.start.value().toTimeZone(kTokyo).date();
        model.editAllDay(false);
        model.editStart(QDateTime(day, QTime(*hour, 0), kTokyo));
        model.editEnd(QDateTime(day, QTime(*hour + 1, 0), kTokyo));
    });
}

class GoogleSeriesMovesTest : public GoogleSeriesFixture {
protected:
    static QStringList shown(const AppState& state) { return linesOf(state, line); }
    // The rule of the series Google made or changed last.
    [[nodiscard]] QString lastRule() const {
        const QList<QJsonObject> series = liveSeries();
        return series.isEmpty() ? QString() : series.last().value("recurrence").toArray().first().toString();
    }
};

TEST_F(GoogleSeriesMovesTest, TheSeriesGoesWhereTheUserPutItAndEveryOccurrenceToItsPlace) {
    const SeriesSpec mondays{
        {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5"}, "2024-03-04T10:00:00", "2024-03-04T11:00:00"};
    const QList<QJsonObject> mondayExceptions{exceptionAt(mondays, "2024-03-18T10:00:00", true),
                                              exceptionAt(mondays, "2024-03-25T10:00:00", false)};
    const SeriesSpec mwf{
        {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=6"}, "2024-03-04T10:00:00", "2024-03-04T11:00:00"};
    const QList<QJsonObject> mwfExceptions{exceptionAt(mwf, "2024-03-08T10:00:00", true),
                                           exceptionAt(mwf, "2024-03-13T10:00:00", false)};
    const SeriesSpec fortnightly{{"RRULE:FREQ=WEEKLY;WKST=SU;INTERVAL=2;BYDAY=MO;COUNT=4"},
                                 "2024-03-04T10:00:00",
                                 "2024-03-04T11:00:00"};
    const SeriesSpec thirdSaturday{
        {"RRULE:FREQ=MONTHLY;BYDAY=3SA;COUNT=4"}, "2024-03-16T10:00:00", "2024-03-16T11:00:00"};
    const SeriesSpec lastSaturday{
        {"RRULE:FREQ=MONTHLY;BYDAY=-1SA;COUNT=4"}, "2024-03-30T10:00:00", "2024-03-30T11:00:00"};
    const SeriesSpec secondMonday{{"RRULE:FREQ=MONTHLY;BYDAY=2MO;COUNT=3"}, "2024-03-11", "2024-03-12"};
    const SeriesSpec first{
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1;COUNT=3"}, "2024-04-01T10:00:00", "2024-04-01T11:00:00"};
    const SeriesSpec thirdWednesdayOfMarch{
        {"RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=3WE;COUNT=2"}, "2024-03-20T10:00:00", "2024-03-20T11:00:00"};
    // Mondays at 20:00 in New York: Tuesdays at 09:00 in Tokyo.
    const SeriesSpec newYork{{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=4"},
                             "2024-04-01T20:00:00",
                             "2024-04-01T21:00:00",
                             "America/New_York"};
    const QList<QJsonObject> newYorkExceptions{exceptionAt(newYork, "2024-04-15T20:00:00", true)};
    const SeriesSpec lastFriday{
        {"RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=4"}, "2024-03-29T19:00:00", "2024-03-29T21:00:00"};
    const SeriesSpec secondTuesday{
        {"RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2;COUNT=4"}, "2024-03-12T10:00:00", "2024-03-12T11:00:00"};
    const SeriesSpec firstMonday{
        {"RRULE:FREQ=MONTHLY;BYDAY=1MO;COUNT=3"}, "2024-04-01T10:00:00", "2024-04-01T11:00:00"};
    const SeriesSpec fourthThursday{
        {"RRULE:FREQ=MONTHLY;BYDAY=4TH;COUNT=4"}, "2024-03-28T10:00:00", "2024-03-28T11:00:00"};
    const SeriesSpec tuesdaysAndSaturdays{
        {"RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SA;COUNT=4"}, "2024-03-05T19:00:00", "2024-03-05T20:00:00"};
    const SeriesSpec thanksgiving{
        {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=3"}, "2023-11-23", "2023-11-24"};
    // The last Saturday at 20:00 in New York: Sunday mornings in Tokyo.
    const SeriesSpec newYorkLastSaturday{{"RRULE:FREQ=MONTHLY;BYDAY=-1SA;COUNT=4"},
                                         "2024-03-30T20:00:00",
                                         "2024-03-30T22:00:00",
                                         "America/New_York"};
    const QList<QJsonObject> newYorkLastSaturdayExceptions{
        exceptionAt(newYorkLastSaturday, "2024-04-27T20:00:00", false),
        exceptionAt(newYorkLastSaturday, "2024-05-25T20:00:00", true)};
    // Every Monday and the 4th of each month, as the editor writes two repeats.
    const SeriesSpec twoRules{
        {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3", "RRULE:FREQ=MONTHLY;BYMONTHDAY=4;COUNT=2"},
        "2024-03-04T10:00:00",
        "2024-03-04T11:00:00"};
    const RepeatScope all = RepeatScope::allEvents;
    const RepeatScope following = RepeatScope::thisAndFollowing;

    const struct {
        const char* name;
        SeriesSpec series;
        QList<QJsonObject> exceptions;
        QDate from;  // the occurrence moved, as shown in Tokyo
        SeriesChange move;
        RepeatScope scope;
        QString rule;  // a part of the changed series' rule
        QStringList shown;
    } rows[] = {
        {"weekly, a day later, all events",
         mondays,
         mondayExceptions,
         QDate(2024, 3, 11),
         droppedDaysLater(1),
         all,
         "BYDAY=TU",
         {"2024-03-05 Tue 10:00-11:00", "2024-03-12 Tue 10:00-11:00", "2024-03-26 Tue 10:00-12:00 Room 7",
          "2024-04-02 Tue 10:00-11:00"}},
        {"weekly, a day later, following",
         mondays,
         mondayExceptions,
         QDate(2024, 3, 11),
         droppedDaysLater(1),
         following,
         "BYDAY=TU",
         {"2024-03-04 Mon 10:00-11:00", "2024-03-12 Tue 10:00-11:00", "2024-03-26 Tue 10:00-12:00 Room 7",
          "2024-04-02 Tue 10:00-11:00"}},
        {"weekly, a day earlier, all events",
         mondays,
         mondayExceptions,
         QDate(2024, 3, 11),
         droppedDaysLater(-1),
         all,
         "BYDAY=SU",
         {"2024-03-03 Sun 10:00-11:00", "2024-03-10 Sun 10:00-11:00", "2024-03-24 Sun 10:00-12:00 Room 7",
          "2024-03-31 Sun 10:00-11:00"}},
        {"weekly, an hour later, all events",
         mondays,
         mondayExceptions,
         QDate(2024, 3, 11),
         anHourLater(),
         all,
         "BYDAY=MO",
         {"2024-03-04 Mon 11:00-12:00", "2024-03-11 Mon 11:00-12:00", "2024-03-25 Mon 11:00-13:00 Room 7",
          "2024-04-01 Mon 11:00-12:00"}},
        {"weekly, made all-day, following",
         mondays,
         mondayExceptions,
         QDate(2024, 3, 11),
         scheduled(std::nullopt),
         following,
         "BYDAY=MO",
         {"2024-03-04 Mon 10:00-11:00", "2024-03-11 Mon all day", "2024-03-25 Mon 10:00-12:00 Room 7",
          "2024-04-01 Mon all day"}},
        // Mondays, Wednesdays and Fridays two days later: the old records of the Friday deleted and the
        // Wednesday in Room 7 stand under starts the moved rules make again, for other occurrences.
        {"days of the week, two days later, all events",
         mwf,
         mwfExceptions,
         QDate(2024, 3, 4),
         droppedDaysLater(2),
         all,
         "BYDAY=WE,FR,SU",
         {"2024-03-06 Wed 10:00-11:00", "2024-03-08 Fri 10:00-11:00", "2024-03-13 Wed 10:00-11:00",
          "2024-03-15 Fri 10:00-12:00 Room 7", "2024-03-17 Sun 10:00-11:00"}},
        {"days of the week, a day later, all events",
         mwf,
         mwfExceptions,
         QDate(2024, 3, 4),
         droppedDaysLater(1),
         all,
         "BYDAY=TU,TH,SA",
         {"2024-03-05 Tue 10:00-11:00", "2024-03-07 Thu 10:00-11:00", "2024-03-12 Tue 10:00-11:00",
          "2024-03-14 Thu 10:00-12:00 Room 7", "2024-03-16 Sat 10:00-11:00"}},
        {"every other week, a day earlier, following",
         fortnightly,
         {exceptionAt(fortnightly, "2024-04-01T10:00:00", false)},
         QDate(2024, 3, 18),
         droppedDaysLater(-1),
         following,
         "BYDAY=SU",
         {"2024-03-04 Mon 10:00-11:00", "2024-03-17 Sun 10:00-11:00", "2024-03-31 Sun 10:00-12:00 Room 7",
          "2024-04-14 Sun 10:00-11:00"}},
        {"third Saturday, to the Friday before, all events",
         thirdSaturday,
         {exceptionAt(thirdSaturday, "2024-05-18T10:00:00", true)},
         QDate(2024, 3, 16),
         droppedDaysLater(-1),
         all,
         "BYDAY=FR;BYMONTHDAY=14,15,16,17,18,19,20",
         {"2024-03-15 Fri 10:00-11:00", "2024-04-19 Fri 10:00-11:00", "2024-06-14 Fri 10:00-11:00"}},
        // Two days after the last Saturday, 30 March would go to 1 April, beside April's own on the 29th:
        // 29 April is the last Monday, and each month's meeting goes there, May's in Room 7 with it.
        {"last Saturday, to the Monday after, the last, all events",
         lastSaturday,
         {exceptionAt(lastSaturday, "2024-05-25T10:00:00", false)},
         QDate(2024, 4, 27),
         droppedDaysLater(2),
         all,
         "BYDAY=-1MO;COUNT=4",
         {"2024-03-25 Mon 10:00-11:00", "2024-04-29 Mon 10:00-11:00", "2024-05-27 Mon 10:00-12:00 Room 7",
          "2024-06-24 Mon 10:00-11:00"}},
        {"last Saturday, to the Friday before, following",
         lastSaturday,
         {exceptionAt(lastSaturday, "2024-05-25T10:00:00", false)},
         QDate(2024, 4, 27),
         droppedDaysLater(-1),
         following,
         "BYDAY=FR;BYMONTHDAY=-8,-7,-6,-5,-4,-3,-2",
         {"2024-03-30 Sat 10:00-11:00", "2024-04-26 Fri 10:00-11:00", "2024-05-24 Fri 10:00-12:00 Room 7",
          "2024-06-28 Fri 10:00-11:00"}},
        {"last Saturday, an hour later, all events",
         lastSaturday,
         {exceptionAt(lastSaturday, "2024-05-25T10:00:00", false)},
         QDate(2024, 3, 30),
         anHourLater(),
         all,
         "BYDAY=-1SA",
         {"2024-03-30 Sat 11:00-12:00", "2024-04-27 Sat 11:00-12:00", "2024-05-25 Sat 11:00-13:00 Room 7",
          "2024-06-29 Sat 11:00-12:00"}},
        {"second Monday all day, to a clock time, all events",
         secondMonday,
         {exceptionAt(secondMonday, "2024-04-08", true)},
         QDate(2024, 3, 11),
         scheduled(14),
         all,
         "BYDAY=2MO",
         {"2024-03-11 Mon 14:00-15:00", "2024-05-13 Mon 14:00-15:00"}},
        {"second Monday all day, a day later, all events",
         secondMonday,
         {exceptionAt(secondMonday, "2024-04-08", false)},
         QDate(2024, 3, 11),
         droppedDaysLater(1),
         all,
         "BYDAY=TU;BYMONTHDAY=9,10,11,12,13,14,15",
         {"2024-03-12 Tue all day", "2024-04-09 Tue all day Room 7", "2024-05-14 Tue all day"}},
        // Each 1st six days earlier: the 6th day from the end of the month before.
        {"the first of the month, over the month's end, all events",
         first,
         {},
         QDate(2024, 4, 1),
         droppedDaysLater(-6),
         all,
         "BYMONTHDAY=-6",
         {"2024-03-26 Tue 10:00-11:00", "2024-04-25 Thu 10:00-11:00", "2024-05-26 Sun 10:00-11:00"}},
        {"third Wednesday of March, a day later, all events",
         thirdWednesdayOfMarch,
         {},
         QDate(2024, 3, 20),
         droppedDaysLater(1),
         all,
         "BYDAY=TH;BYMONTHDAY=16,17,18,19,20,21,22",
         {"2024-03-21 Thu 10:00-11:00", "2025-03-20 Thu 10:00-11:00"}},
        // Each month's occurrence as many days on: the Thursday before the last Friday (30 May, deleted,
        // stays deleted), the Monday before the second Tuesday, the Friday before the first Monday.
        {"last Friday, to the Thursday before, all events",
         lastFriday,
         {exceptionAt(lastFriday, "2024-05-31T19:00:00", true)},
         QDate(2024, 4, 26),
         droppedDaysLater(-1),
         all,
         "BYDAY=TH;BYMONTHDAY=-8,-7,-6,-5,-4,-3,-2;COUNT=4",
         {"2024-03-28 Thu 19:00-21:00", "2024-04-25 Thu 19:00-21:00", "2024-06-27 Thu 19:00-21:00"}},
        {"second Tuesday as Outlook writes it, to the Monday before, following",
         secondTuesday,
         {},
         QDate(2024, 4, 9),
         droppedDaysLater(-1),
         following,
         "BYDAY=MO;BYMONTHDAY=7,8,9,10,11,12,13",
         {"2024-03-12 Tue 10:00-11:00", "2024-04-08 Mon 10:00-11:00", "2024-05-13 Mon 10:00-11:00",
          "2024-06-10 Mon 10:00-11:00"}},
        // The Fridays before would be 29 March, 3 and 31 May: May would hold two and April none. 3 May is the
        // 1st Friday: each month's 1st Friday.
        {"first Monday, to the Friday before over the month's start, all events",
         firstMonday,
         {},
         QDate(2024, 5, 6),
         droppedDaysLater(-3),
         all,
         "BYDAY=1FR;COUNT=3",
         {"2024-04-05 Fri 10:00-11:00", "2024-05-03 Fri 10:00-11:00", "2024-06-07 Fri 10:00-11:00"}},
        // A week after the 4th Thursday is in the next month where there is no fifth, beside its own (2 and
        // 30 May): 30 May is the fifth, which not every month has: the last Thursday of each month.
        {"the 4th Thursday, a week later onto the month's last, all events",
         fourthThursday,
         {},
         QDate(2024, 5, 23),
         droppedDaysLater(7),
         all,
         "BYDAY=-1TH;COUNT=4",
         {"2024-03-28 Thu 10:00-11:00", "2024-04-25 Thu 10:00-11:00", "2024-05-30 Thu 10:00-11:00",
          "2024-06-27 Thu 10:00-11:00"}},
        {"Tuesdays and Saturdays every two weeks, two days earlier, all events",
         tuesdaysAndSaturdays,
         {},
         QDate(2024, 3, 19),
         droppedDaysLater(-2),
         all,
         "BYDAY=SU,TH",
         {"2024-03-03 Sun 19:00-20:00", "2024-03-07 Thu 19:00-20:00", "2024-03-17 Sun 19:00-20:00",
          "2024-03-21 Thu 19:00-20:00"}},
        {"Thanksgiving all day, to the Friday after, all events",
         thanksgiving,
         {},
         QDate(2024, 11, 28),
         droppedDaysLater(1),
         all,
         "BYDAY=FR;BYMONTHDAY=23,24,25,26,27,28,29",
         {"2024-11-29 Fri all day"}},
        {"New York evenings, made all-day on the days shown, all events",
         newYork,
         newYorkExceptions,
         QDate(2024, 4, 2),
         scheduled(std::nullopt),
         all,
         "BYDAY=TU",
         {"2024-04-02 Tue all day", "2024-04-09 Tue all day", "2024-04-23 Tue all day"}},
        {"New York evenings, an hour later, all events",
         newYork,
         newYorkExceptions,
         QDate(2024, 4, 2),
         anHourLater(),
         all,
         "BYDAY=MO",
         {"2024-04-02 Tue 10:00-11:00", "2024-04-09 Tue 10:00-11:00", "2024-04-23 Tue 10:00-11:00"}},
        {"third Saturday, an hour later, all events",
         thirdSaturday,
         {exceptionAt(thirdSaturday, "2024-04-20T10:00:00", false)},
         QDate(2024, 5, 18),
         anHourLater(),
         all,
         "BYDAY=3SA",
         {"2024-03-16 Sat 11:00-12:00", "2024-04-20 Sat 11:00-13:00 Room 7", "2024-05-18 Sat 11:00-12:00",
          "2024-06-15 Sat 11:00-12:00"}},
        // Dragged in Tokyo from Sunday morning to Saturday's: the Friday evening before each last Saturday
        // in New York; April's keeps its room and length, May's stays deleted.
        {"last Saturday in New York, a day earlier, all events",
         newYorkLastSaturday,
         newYorkLastSaturdayExceptions,
         QDate(2024, 3, 31),
         droppedDaysLater(-1),
         all,
         "BYDAY=FR;BYMONTHDAY=-8,-7,-6,-5,-4,-3,-2;COUNT=4",
         {"2024-03-30 Sat 09:00-11:00", "2024-04-27 Sat 09:00-11:00 Room 7", "2024-06-29 Sat 09:00-11:00"}},
        {"last Saturday in New York, a day later, following",
         newYorkLastSaturday,
         newYorkLastSaturdayExceptions,
         QDate(2024, 4, 28),
         droppedDaysLater(1),
         following,
         "BYDAY=SU;BYMONTHDAY=-6,-5,-4,-3,-2,-1,1",
         {"2024-03-31 Sun 09:00-11:00", "2024-04-29 Mon 09:00-11:00 Room 7", "2024-07-01 Mon 09:00-11:00"}},
        {"last Saturday in New York, an hour later, following",
         newYorkLastSaturday,
         newYorkLastSaturdayExceptions,
         QDate(2024, 4, 28),
         anHourLater(),
         following,
         "BYDAY=-1SA",
         {"2024-03-31 Sun 09:00-11:00", "2024-04-28 Sun 10:00-12:00 Room 7", "2024-06-30 Sun 10:00-12:00"}},
        {"two rules, an hour later, all events",
         twoRules,
         {},
         QDate(2024, 3, 11),
         anHourLater(),
         all,
         "BYDAY=MO;COUNT=3",
         {"2024-03-04 Mon 11:00-12:00", "2024-03-11 Mon 11:00-12:00", "2024-03-18 Mon 11:00-12:00",
          "2024-04-04 Thu 11:00-12:00"}},
        {"two rules, an hour later, following",
         twoRules,
         {},
         QDate(2024, 3, 11),
         anHourLater(),
         following,
         "BYDAY=MO",
         {"2024-03-04 Mon 10:00-11:00", "2024-03-11 Mon 11:00-12:00", "2024-03-18 Mon 11:00-12:00",
          "2024-04-04 Thu 11:00-12:00"}},
        {"two rules, a day later, all events",
         twoRules,
         {},
         QDate(2024, 3, 11),
         droppedDaysLater(1),
         all,
         "BYDAY=TU;COUNT=3",
         {"2024-03-05 Tue 10:00-11:00", "2024-03-12 Tue 10:00-11:00", "2024-03-19 Tue 10:00-11:00",
          "2024-04-05 Fri 10:00-11:00"}},
        {"New York evenings, a day later, following",
         newYork,
         newYorkExceptions,
         QDate(2024, 4, 9),
         droppedDaysLater(1),
         following,
         "BYDAY=TU",
         {"2024-04-02 Tue 09:00-10:00", "2024-04-10 Wed 09:00-10:00", "2024-04-24 Wed 09:00-10:00"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(seriesRecord(row.series), row.exceptions);
        const std::optional<CalendarEvent> moved = shownOn(*state, row.from);
        ASSERT_TRUE(moved.has_value());
        row.move(*state, *moved, row.scope);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        EXPECT_TRUE(lastRule().contains(row.rule)) << lastRule().toStdString();
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown);
    }
}

// Moves whose meetings as far on would put two into a month that held one, with either scope: the 28th a
// day later (28 February 2025 would go to 1 March, beside March's own), the 30th a day later (30 April to
// 1 May; from then on, 30 June to 1 July), the 4th Thursday a week later into the next month (25 April to
// 2 May). Google is sent nothing, and the user reads which month in the interface's language.
TEST_F(GoogleSeriesMovesTest, AMoveTheRulesCannotSayIsRefusedWithNothingSent) {
    const QString tail =
        QStringLiteral(", so nothing was changed. To move this event alone, choose “This event only”.");
    const struct {
        const char* name;
        SeriesSpec series;
        QDate from;
        int days;
        QStringList before;
        QString why;            // with "All events"
        QString whyFromThenOn;  // with "This and following"
        const char* japanese = nullptr;
    } rows[] = {
        {"the 28th, a day later",
         {{"RRULE:FREQ=MONTHLY;BYMONTHDAY=28"}, "2024-03-28T17:00:00", "2024-03-28T18:00:00"},
         QDate(2024, 4, 28),
         1,
         {"2024-03-28 Thu 17:00-18:00", "2024-04-28 Sun 17:00-18:00", "2024-05-28 Tue 17:00-18:00"},
         "March 2025 would hold February’s meeting, moved to March 1, beside its own on March 29" + tail,
         "March 2025 would hold February’s meeting, moved to March 1, beside its own on March 29" + tail},
        {"the 30th, a day later",
         {{"RRULE:FREQ=MONTHLY;BYMONTHDAY=30"}, "2024-03-30T10:00:00", "2024-03-30T11:00:00"},
         QDate(2024, 5, 30),
         1,
         {"2024-03-30 Sat 10:00-11:00", "2024-04-30 Tue 10:00-11:00", "2024-05-30 Thu 10:00-11:00",
          "2024-06-30 Sun 10:00-11:00"},
         "May 2024 would hold April’s meeting, moved to May 1, beside its own on May 31" + tail,
         "July 2024 would hold June’s meeting, moved to July 1, beside its own on July 31" + tail,
         "2024年5月に、5月1日に移る4月の回と、5月31日に移るもとからの回の2回が入るため、変更しませんでした。"
         "この予定だけを動かすには「この予定のみ」を選んでください。"},
        {"the 4th Thursday, a week later into the next month",
         {{"RRULE:FREQ=MONTHLY;BYDAY=4TH"}, "2024-03-28T10:00:00", "2024-03-28T11:00:00"},
         QDate(2024, 4, 25),
         7,
         {"2024-03-28 Thu 10:00-11:00", "2024-04-25 Thu 10:00-11:00", "2024-05-23 Thu 10:00-11:00",
          "2024-06-27 Thu 10:00-11:00"},
         "May 2024 would hold April’s meeting, moved to May 2, beside its own on May 30" + tail,
         "May 2024 would hold April’s meeting, moved to May 2, beside its own on May 30" + tail},
    };
    for (const auto& row : rows) {
        for (const RepeatScope scope : {RepeatScope::allEvents, RepeatScope::thisAndFollowing}) {
            SCOPED_TRACE(QStringLiteral("%1, scope %2").arg(row.name).arg(int(scope)).toStdString());
            clearServer();
            auto state = stateOver(seriesRecord(row.series), {});
            const QStringList before = shown(*state).mid(0, row.before.size());
            ASSERT_EQ(before, row.before);
            const std::optional<CalendarEvent> moved = shownOn(*state, row.from);
            ASSERT_TRUE(moved.has_value());
            droppedDaysLater(row.days)(*state, *moved, scope);
            ASSERT_TRUE(state->errorMessage->has_value());
            EXPECT_EQ(state->errorMessage->value(),
                      scope == RepeatScope::allEvents ? row.why : row.whyFromThenOn);
            EXPECT_EQ(liveSeries().size(), 1);
            EXPECT_EQ(lastRule(), row.series.rules.first());
            awaitTask(state->refresh(true));
            EXPECT_EQ(shown(*state).mid(0, row.before.size()), row.before);
            if (row.japanese && scope == RepeatScope::allEvents) {
                const InterfaceLanguage japanese(QStringLiteral("ja"));
                droppedDaysLater(row.days)(*state, *moved, scope);
                EXPECT_EQ(state->errorMessage->value(), QString::fromUtf8(row.japanese));
                EXPECT_EQ(lastRule(), row.series.rules.first());
            }
        }
    }
}

}  // namespace

}  // namespace google_series_moves_test
