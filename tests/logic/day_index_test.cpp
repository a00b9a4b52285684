// The day index, the busy days, the next event, the merge of changes and the order of reminders.
#include "logic/day_index.h"
#include "foundation/app_time_zone.h"
#include "logic/event_merge.h"
#include "logic/reminder_order.h"

#include <QTimeZone>

#include <random>

#include <gtest/gtest.h>

namespace day_index_test {

namespace {

// Tokyo is nine hours ahead of UTC all year, so a day start such as 4 March 00:00 is 15:00 UTC on
// 3 March. The index hands out its days as such instants, and the tests look days up with them.
QDateTime tokyo(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Asia/Tokyo")).toUTC();
}

// The id doubles as the summary and the calendar is fixed, so an event's key reads
// account::cal::id. The provider keeps its default; a test that needs another store sets it
// afterwards.
CalendarEvent event(const QString& id, const QDateTime& start, const QDateTime& end, bool allDay = false,
                    const QString& account = QStringLiteral("a@x.com")) {
    CalendarEvent e;
    e.id = id;
    e.calendarId = QStringLiteral("cal");
    e.accountEmail = account;
    e.summary = id;
    e.start = start;
    e.end = end;
    e.isAllDay = allDay;
    return e;
}

QStringList ids(const QList<CalendarEvent>& events) {
    QStringList list;
    for (const CalendarEvent& e : events) {
        list.append(e.id);
    }
    return list;
}

// The application zone is state shared by the whole process. The fixture sets it before each of
// its tests and resets it afterwards, so a zone cannot leak into the next test.
class DayIndexTest : public ::testing::Test {
protected:
    DayIndexTest() { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
    ~DayIndexTest() override { resetAppTimeZoneForTesting(); }
};

TEST_F(DayIndexTest, EachEventOnTheDaysItOverlaps) {
    struct Case {
        const char* name;
        CalendarEvent event;
        QList<QDate> days;
    };
    // The end is exclusive: 22:00 to 00:00 stays on the 4th, and an all-day event from the 4th to
    // the 7th fills three days. An event without length still takes the day of its start, as does
    // one that ends earlier on the same day; an end on an earlier day gives no day at all.
    const Case cases[] = {
        {"09:00-10:00", event("e", tokyo(2024, 3, 4, 9), tokyo(2024, 3, 4, 10)), {QDate(2024, 3, 4)}},
        {"23:00-01:00",
         event("e", tokyo(2024, 3, 4, 23), tokyo(2024, 3, 5, 1)),
         {QDate(2024, 3, 4), QDate(2024, 3, 5)}},
        {"ends at 00:00", event("e", tokyo(2024, 3, 4, 22), tokyo(2024, 3, 5)), {QDate(2024, 3, 4)}},
        {"three all-day days",
         event("e", tokyo(2024, 3, 4), tokyo(2024, 3, 7), true),
         {QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 3, 6)}},
        {"no length at 00:00", event("e", tokyo(2024, 3, 4), tokyo(2024, 3, 4)), {QDate(2024, 3, 4)}},
        {"end before start, same day",
         event("e", tokyo(2024, 3, 4, 15), tokyo(2024, 3, 4, 14)),
         {QDate(2024, 3, 4)}},
        {"end on an earlier day", event("e", tokyo(2024, 3, 4, 15), tokyo(2024, 3, 3, 14)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DayIndex index = buildDayIndex({c.event});
        QList<QDate> days;
        for (const QDateTime& dayStart : index.days()) {
            days.append(dayStart.toTimeZone(QTimeZone("Asia/Tokyo")).date());
            EXPECT_EQ(dayStart.toTimeZone(QTimeZone("Asia/Tokyo")).time(), QTime(0, 0));
            EXPECT_EQ(ids(index.eventsOn(dayStart)), QStringList{"e"});
        }
        EXPECT_EQ(days, c.days);
        // The busy days are asked for separately from the index, and both must come to the same
        // number of days.
        EXPECT_EQ(busyDays({c.event}).size(), c.days.size());
    }
}

TEST_F(DayIndexTest, LongEventsStopAfter400DaysAndAllDayEventsComeFirst) {
    const CalendarEvent long500 = event("long", tokyo(2024, 1, 1), tokyo(2024, 1, 1).addDays(500), true);
    const DayIndex index = buildDayIndex({long500});
    EXPECT_EQ(index.dayCount(), 400);
    // The first day counts towards the limit, so day 400 is the start plus 399. Adding days to a
    // UTC value lands on Tokyo midnights only because that zone has no clock changes.
    EXPECT_EQ(index.days().last(), tokyo(2024, 1, 1).addDays(399));
    EXPECT_EQ(busyDays({long500}).size(), 400);

    // The input is out of order on purpose: the index itself has to put early (07:00) before timed
    // (08:00), while the two all-day events keep the order they came in.
    const QList<CalendarEvent> day = {
        event("timed", tokyo(2024, 3, 4, 8), tokyo(2024, 3, 4, 9)),
        event("allDay1", tokyo(2024, 3, 4), tokyo(2024, 3, 5), true),
        event("early", tokyo(2024, 3, 4, 7), tokyo(2024, 3, 4, 8)),
        event("allDay2", tokyo(2024, 3, 4), tokyo(2024, 3, 5), true),
    };
    const DayIndex dayIndex = buildDayIndex(day);
    EXPECT_EQ(ids(dayIndex.eventsOn(tokyo(2024, 3, 4))),
              (QStringList{"allDay1", "allDay2", "early", "timed"}));
    EXPECT_EQ(dayIndex.countOn(tokyo(2024, 3, 4)), 4);
    // Both all-day events end at 00:00 on the 5th, so that day is not in the index; asking for it
    // gives zero and an empty list.
    EXPECT_EQ(dayIndex.countOn(tokyo(2024, 3, 5)), 0);
    EXPECT_TRUE(dayIndex.eventsOn(tokyo(2024, 3, 5)).isEmpty());
}

// The index finds an event's days from the day starts it has seen; across changes of offset (summer
// time, half-hour shifts, days starting at 01:00) it must still match a plain conversion of each
// instant into the zone.
TEST(DayIndexZones, DaysMatchAPlainConversionAcrossOffsetChanges) {
    struct Case {
        const char* zone;
        QDate around;
    };
    // Berlin loses an hour in March and gains one in October, São Paulo skips midnight itself,
    // Lord Howe shifts by half an hour, and St John's has an offset that is not a whole number of
    // hours. The dates are the days of the change, with the events starting three days before.
    const Case cases[] = {
        {"Europe/Berlin", QDate(2024, 3, 31)},     {"Europe/Berlin", QDate(2024, 10, 27)},
        {"America/Sao_Paulo", QDate(2018, 11, 4)}, {"Australia/Lord_Howe", QDate(2024, 4, 7)},
        {"America/St_Johns", QDate(2024, 3, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        setAppTimeZone(QString::fromLatin1(c.zone));
        const QTimeZone zone(c.zone);
        QList<CalendarEvent> events;
        const QDateTime first = QDateTime(c.around.addDays(-3), QTime(0, 0), zone).toUTC();
        // Every 37 minutes for six days, of lengths from none to two days.
        for (int i = 0; i < 6 * 24 * 60 / 37; ++i) {
            const QDateTime start = first.addSecs(qint64(i) * 37 * 60);
            // Lengths are 0 to 4 times 47 minutes, and 13 times that for each third event: i = 5
            // has no length, i = 4 lasts 188 minutes, i = 9 lasts 2444 minutes, nearly 41 hours.
            // The steps of 37 and 47 minutes keep starts and ends from settling on full hours.
            events.append(
                event(QString::number(i), start, start.addSecs(qint64(i % 5) * 47 * 60 * (i % 3 ? 1 : 13))));
        }
        const DayIndex index = buildDayIndex(events);
        // The expected days come from converting each instant on its own, without remembering
        // earlier days, so an error in what the index carries over from one event to the next
        // cannot repeat itself here.
        QMap<QDateTime, QStringList> expected;
        for (const CalendarEvent& e : events) {
            const QDate firstDay = e.start.toTimeZone(zone).date();
            const QDate lastDay = e.end.toTimeZone(zone).date();
            for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
                // The first moment of the day has to be asked of the zone: on 4 November 2018 São
                // Paulo has no 00:00, and its day starts at 01:00.
                const QDateTime dayStart = day.startOfDay(zone).toUTC();
                const QDateTime dayEnd = day.addDays(1).startOfDay(zone).toUTC();
                // An event that ends exactly at a day's start has that day as its last date, and
                // this check drops it again. An event without length needs the second form: at
                // midnight its end is not after the day's start, so the overlap test would put it
                // on no day.
                const bool on = e.end > e.start ? (e.start < dayEnd && e.end > dayStart)
                                                : (dayStart <= e.start && e.start < dayEnd);
                if (on) {
                    // The events were made with rising starts, so appending them in turn gives the
                    // order by start that the index must show for a day.
                    expected[dayStart].append(e.id);
                }
            }
        }
        QMap<QDateTime, QStringList> found;
        for (const QDateTime& dayStart : index.days()) {
            found.insert(dayStart, ids(index.eventsOn(dayStart)));
        }
        EXPECT_EQ(found, expected);
        EXPECT_EQ(busyDays(events), QSet<QDateTime>(expected.keyBegin(), expected.keyEnd()));
    }
    // This test runs without the fixture because it changes zones itself, so it also has to put
    // the zone back.
    resetAppTimeZoneForTesting();
}

TEST_F(DayIndexTest, NextEventPrefersTimedEventsAndSkipsSubscriptions) {
    const QDateTime now = tokyo(2024, 3, 4, 10, 30);
    const CalendarEvent meeting = event("meeting", tokyo(2024, 3, 4, 10), tokyo(2024, 3, 4, 11));
    const CalendarEvent later = event("later", tokyo(2024, 3, 4, 10, 45), tokyo(2024, 3, 4, 11));
    const CalendarEvent today = event("today", tokyo(2024, 3, 4), tokyo(2024, 3, 5), true);
    const CalendarEvent tomorrow = event("tomorrow", tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    // At 11:00 this event lies ahead of now and would be the next one by time alone; only its
    // account, subscription, rules it out.
    const CalendarEvent feed =
        event("feed", tokyo(2024, 3, 4, 11), tokyo(2024, 3, 4, 12), false, QStringLiteral("subscription"));
    // The meeting began at 10:00 and is still running at 10:30, so it comes before the one at
    // 10:45, even though it stands second in the list.
    EXPECT_EQ(nextEventOf({later, meeting}, now)->id, QStringLiteral("meeting")) << "in progress counts";
    // The all-day event covers now, yet the timed event of the next morning wins; an all-day event
    // is the answer only when no timed one is left.
    EXPECT_EQ(nextEventOf({today, tomorrow}, now)->id, QStringLiteral("tomorrow"));
    EXPECT_EQ(nextEventOf({today}, now)->id, QStringLiteral("today"));
    EXPECT_FALSE(nextEventOf({feed}, now).has_value());
}

TEST_F(DayIndexTest, MergeMatchesOnlyGoogleEventsOfAccountsByKey) {
    CalendarEvent local =
        event("same", tokyo(2024, 3, 4, 9), tokyo(2024, 3, 4, 10), false, QStringLiteral("このコンピュータ"));
    local.provider = CalendarProvider::eventKit;
    CalendarEvent feed1 =
        event("sub::x", tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10), false, QStringLiteral("subscription"));
    // The copy keeps id, calendar and account, so both feed events have the same key and differ
    // only in their start. Matching subscriptions by key would merge them into one.
    CalendarEvent feed2 = feed1;
    feed2.start = tokyo(2024, 3, 6, 9);
    const CalendarEvent kept = event("kept", tokyo(2024, 3, 3, 9), tokyo(2024, 3, 3, 10));
    const CalendarEvent gone = event("gone", tokyo(2024, 3, 7, 9), tokyo(2024, 3, 7, 10));
    const CalendarEvent old = event("changed", tokyo(2024, 3, 8, 9), tokyo(2024, 3, 8, 10));
    CalendarEvent changed = old;
    // The new start is six days before the old one, so a change that merely replaced the event in
    // its old place would leave the list unsorted.
    changed.start = tokyo(2024, 3, 2, 9);
    const CalendarEvent added = event("added", tokyo(2024, 3, 9, 9), tokyo(2024, 3, 9, 10));
    const CalendarEvent revived = event("revived", tokyo(2024, 3, 10, 9), tokyo(2024, 3, 10, 10));

    // The arguments are the loaded events, the changed ones and the keys of the deleted ones. The
    // key of revived is in both of the last two, and the change wins; the key of absent matches
    // nothing and has no effect.
    const QList<CalendarEvent> merged =
        mergeEvents({kept, local, feed1, feed2, gone, old}, {changed, added, revived},
                    {gone.eventKey(), revived.eventKey(), QStringLiteral("a@x.com::cal::absent")});
    EXPECT_EQ(ids(merged), (QStringList{"changed", "kept", "same", "sub::x", "sub::x", "added", "revived"}));
    EXPECT_EQ(mergeEvents({feed1, feed2}, {}, {}).size(), 2);
}

// The one sort of the loaded list: by instant, whatever zone a start is given in, ties in their order.
TEST_F(DayIndexTest, SortByStartIsStableAndOrdersInstants) {
    const QDateTime nine = tokyo(2024, 3, 4, 9);
    QList<CalendarEvent> events{
        event("b1", nine, nine.addSecs(3600)),
        event("late", nine.addDays(1), nine.addDays(1)),
        event("earlier", nine.toTimeZone(QTimeZone("Asia/Tokyo")).addSecs(-60), nine),  // said in Tokyo time
        event("b2", nine, nine.addSecs(60)),
        event("invalid", QDateTime(), nine),
        event("b3", nine.toTimeZone(QTimeZone("America/New_York")), nine),  // nine in Tokyo, said in New York
    };
    sortByStart(events);
    // An invalid start comes before all valid ones. The event called earlier is 08:59 in Tokyo,
    // and b1, b2 and b3 are one instant in different zones, so they tie and keep their input
    // order.
    EXPECT_EQ(ids(events), (QStringList{"invalid", "earlier", "b1", "b2", "b3", "late"}));
    sortByStart(events);
    EXPECT_EQ(ids(events), (QStringList{"invalid", "earlier", "b1", "b2", "b3", "late"})) << "sorted stays";
    // A sorted list that another holder shares (a read's result still held by its future) is not copied.
    const QList<CalendarEvent> holder = events;
    sortByStart(events);
    // QList shares its data until someone writes, and even a non-const iterator makes a copy of
    // shared data. The list still being shared proves that the sort checked the order by reading
    // alone.
    EXPECT_TRUE(events.isSharedWith(holder));
    // An unsorted shared list is sorted into a list of its own; the other holder keeps its order.
    QList<CalendarEvent> reversed(events.crbegin(), events.crend());
    const QList<CalendarEvent> reversedHolder = reversed;
    sortByStart(reversed);
    // The reversed list held b3, b2, b1, and a stable sort keeps that order for equal starts; b1
    // first would mean that ties are broken by something else.
    EXPECT_EQ(ids(reversed), (QStringList{"invalid", "earlier", "b3", "b2", "b1", "late"}))
        << "ties keep order";
    EXPECT_EQ(ids(reversedHolder).first(), QStringLiteral("late"));
}

// The sort moves a list of its own into place along the cycles of its order and copies a shared one; over
// generated lists (many equal starts, invalid ones, long cycles) both must give what a plain stable sort
// gives, every event kept whole.
TEST_F(DayIndexTest, SortByStartInPlaceMatchesAPlainStableSort) {
    // The seed is fixed and the standard defines the numbers of this generator exactly, so a round
    // that fails can be repeated. Taking remainders avoids the standard distributions, whose
    // results differ between libraries.
    std::mt19937 random(74);
    for (int round = 0; round < 200; ++round) {
        QList<CalendarEvent> events;
        const int count = int(random() % 300);
        for (int i = 0; i < count; ++i) {
            const bool invalid = random() % 23 == 0;
            // Up to 299 events share 40 quarter-hour slots, so equal starts are common, and about
            // one event in 23 has no valid start. A count of 0 gives the empty list.
            const QDateTime start =
                invalid ? QDateTime() : tokyo(2024, 3, 4).addSecs(qint64(random() % 40) * 900);
            CalendarEvent e = event(QString::number(i), start, tokyo(2024, 3, 5));
            // Notes and attendee carry the event's number too, so an event put together from parts
            // of two others does not pass for a whole one.
            e.description = QStringLiteral("notes of %1").arg(i);
            e.attendees = {Attendee{QStringLiteral("%1@x.com").arg(i), std::nullopt}};
            events.append(e);
        }
        QList<CalendarEvent> expected = events;
        expected.detach();
        std::stable_sort(
            expected.begin(), expected.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
                // Validity is compared first because an invalid start has no usable instant. Two
                // invalid starts give false both ways, which makes them a tie, as a strict
                // ordering for the sort requires.
                if (a.start.isValid() != b.start.isValid()) {
                    return !a.start.isValid();
                }
                return a.start.isValid() && a.start.toMSecsSinceEpoch() < b.start.toMSecsSinceEpoch();
            });
        QList<CalendarEvent> shared = events;
        const QList<CalendarEvent> holder = shared;
        sortByStart(events);
        sortByStart(shared);
        ASSERT_EQ(events, expected) << "round " << round;
        ASSERT_EQ(shared, expected) << "round " << round;
        EXPECT_EQ(holder.size(), count);
    }
}

TEST_F(DayIndexTest, RemindersOrderByDueThenPriorityClass) {
    const auto item = [](const char* id, std::optional<QDateTime> due, int priority) {
        ReminderItem r;
        r.id = QString::fromLatin1(id);
        r.due = due;
        r.priority = priority;
        return r;
    };
    const QDateTime nine = tokyo(2024, 3, 4, 9);
    const QDateTime eight = tokyo(2024, 3, 4, 8);
    EXPECT_TRUE(reminderPrecedes(item("a", eight, 9), item("b", nine, 1))) << "time before priority";
    EXPECT_TRUE(reminderPrecedes(item("a", nine, 1), item("b", nine, 5)));
    // A smaller number is more urgent, except that 0 means no priority. Comparing the bare numbers
    // would put 0 ahead of 9.
    EXPECT_TRUE(reminderPrecedes(item("a", nine, 9), item("b", nine, 0))) << "low before none";
    // A missing due date goes last whatever the priority: 1 without a date still follows 0 with
    // one, and the next line checks the same pair the other way round.
    EXPECT_TRUE(reminderPrecedes(item("a", nine, 0), item("b", std::nullopt, 1))) << "a due date first";
    EXPECT_FALSE(reminderPrecedes(item("a", std::nullopt, 1), item("b", nine, 0)));
    // 2 and 4 fall into one class, so neither goes ahead on priority; comparing the numbers
    // themselves would give true here.
    EXPECT_FALSE(reminderPrecedes(item("a", nine, 2), item("b", nine, 4))) << "one class: a tie";
    // Without due dates on either side, the priority class alone decides, and 5 stands before 7.
    EXPECT_TRUE(reminderPrecedes(item("a", std::nullopt, 5), item("b", std::nullopt, 7)));
}

}  // namespace

}  // namespace day_index_test
