// Splitting a repeating event whose rule has COUNT walks the rule to count the starts before the split.
// A rule none of whose weekday places can come ("6FR" of a month) is not walked at all: libical looks
// for the first start of such a rule for about a second, and there is nothing to count.
#include "logic/series_rules.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_fine_step_walk.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "platform/ical_walkable_rule.h"
#include "support/fake_google_recurrence.h"
#include "support/locale_scopes.h"

#include <QJsonArray>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include <gtest/gtest.h>

namespace ical_rule_walk_test {

namespace {

std::atomic<int> rulesWalked{0};

}  // namespace

// Every rule walk of this test executable passes here on its way to libical, and is counted.
extern "C" icalrecur_iterator* icalrecur_iterator_new(icalrecurrencetype rule, icaltimetype dtstart) {
    using Maker = icalrecur_iterator* (*)(icalrecurrencetype, icaltimetype);
    static const auto libical = reinterpret_cast<Maker>(dlsym(RTLD_NEXT, "icalrecur_iterator_new"));
    ++rulesWalked;
    return libical(rule, dtstart);
}

namespace {

qint64 utc(int month, int day) {
    return QDateTime(QDate(2025, month, day), QTime(9, 0), Qt::UTC).toSecsSinceEpoch();
}

// A file of one event from 7 April 2025 at 09:00 UTC that repeats by `rule`, with `moreLines` after it.
IcalComponentPtr calendarRepeatingBy(const char* rule, const QByteArray& moreLines = {}) {
    return parseIcalCalendar(QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\n"
                                        "DTSTART:20250407T090000Z\r\nDTEND:20250407T100000Z\r\nRRULE:") +
                             rule + "\r\n" + moreLines + "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

struct SplitCase {
    const char* rule;
    int countAfterSplit;
    int walks;
};

// The first Monday of each month from 7 April 2025 at 09:00 UTC, split at 2 June (two starts before).
const SplitCase kSplitCases[] = {
    {"FREQ=MONTHLY;BYDAY=6FR;COUNT=3", 3, 0},
    {"FREQ=MONTHLY;BYDAY=1MO,6FR;COUNT=6", 4, 1},
    {"FREQ=YEARLY;BYMONTH=4;BYDAY=-6WE;COUNT=2", 2, 0},
};

TEST(IcalRuleWalk, AStoreSplitCountsOnlyTheStartsARuleCanHave) {
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const IcalTimeContext context = IcalTimeContext::current();
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.rule);
        // The extra date gives even a rule without starts an occurrence to split at.
        IcalComponentPtr calendar = calendarRepeatingBy(c.rule, "RDATE:20250602T090000Z\r\n");
        ASSERT_TRUE(calendar);
        icalcomponent* master = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
        IcalZoneRegistry zones;
        const IcalZoneLookup zoneOf = fileZoneLookup(calendar.get(), zones);
        const IcalSeries series = makeIcalSeries(master, zoneOf, context);
        const IcalExpansion expansion = expandIcalSeries(series, utc(4, 1), utc(12, 1), context);
        const auto split = std::find_if(expansion.occurrences.begin(), expansion.occurrences.end(),
                                        [](const IcalOccurrence& o) { return o.startUtc == utc(6, 2); });
        ASSERT_NE(split, expansion.occurrences.end());

        IcalComponentPtr rest(icalcomponent_new_clone(master));
        rulesWalked = 0;
        startIcalSeriesAt(rest.get(), series, *split, icalTimeFormOf(master, zoneOf), context);
        EXPECT_EQ(rulesWalked, c.walks);
        icalrecurrencetype written =
            icalproperty_get_rrule(icalcomponent_get_first_property(rest.get(), ICAL_RRULE_PROPERTY));
        EXPECT_EQ(written.count, c.countAfterSplit);
        icalrecurrencetype expected = icalrecurrencetype_from_string(c.rule);
        expected.count = c.countAfterSplit;
        EXPECT_STREQ(icalrecurrencetype_as_string(&written), icalrecurrencetype_as_string(&expected))
            << "the rule is written as it was, with its new count";
    }
}

TEST(IcalRuleWalk, ARemoteSplitCountsOnlyTheStartsARuleCanHave) {
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.rule);
        SeriesRules::Split split;
        split.lines = {QStringLiteral("RRULE:") + QString::fromLatin1(c.rule)};
        split.seriesStart = QDateTime::fromSecsSinceEpoch(utc(4, 7), Qt::UTC);
        split.zone = QTimeZone::utc();
        split.splitStart = QDateTime::fromSecsSinceEpoch(utc(6, 2), Qt::UTC);
        split.newStart = split.splitStart;
        rulesWalked = 0;
        const QString rule = QString::fromLatin1(c.rule);
        EXPECT_EQ(SeriesRules::newSeriesRules(split),
                  QStringList{QStringLiteral("RRULE:") + rule.left(rule.indexOf(QStringLiteral(";COUNT="))) +
                              QStringLiteral(";COUNT=%1").arg(c.countAfterSplit)});
        EXPECT_EQ(rulesWalked, c.walks);
    }
}

// Rules none of whose days can come, in forms a weekday's place alone does not show: the local store's
// read of such a series and a move of it walk none of them, as libical would look for their first start
// up to its last year; the fake Google server, expanding by RFC 5545, finds no start in a century either.
// libical's BYSETPOS picks among the days of a month, whatever clock times each day has: a place past
// them makes no start with two clock times a day either (the fake server takes no BYHOUR).
TEST(IcalRuleWalk, RulesThatMakeNoStartAreNotWalked) {
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const IcalTimeContext context = IcalTimeContext::current();
    const char* const never[] = {
        "FREQ=MONTHLY;BYDAY=WE;BYSETPOS=-6",
        "FREQ=MONTHLY;BYDAY=MO,FR;BYSETPOS=11",
        "FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=31",
        "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=YEARLY;BYMONTH=1;BYYEARDAY=366",
        "FREQ=YEARLY;BYMONTH=4,6,9,11;BYMONTHDAY=31",
        "FREQ=MONTHLY;BYMONTHDAY=15;BYDAY=1MO",
        "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=MONTHLY;INTERVAL=12;BYMONTH=2",                         // from April: every April
        "FREQ=YEARLY;INTERVAL=400;BYMONTH=2;BYMONTHDAY=29;BYDAY=TU",  // 1 February of years like 2025
        "FREQ=MONTHLY;BYDAY=WE;BYSETPOS=-6;BYHOUR=9,10",
        "FREQ=MONTHLY;BYMONTHDAY=1;BYSETPOS=2;BYHOUR=9,10;BYMINUTE=0,30",
        "FREQ=YEARLY;BYMONTH=3;BYDAY=WE;BYSETPOS=-6;BYHOUR=9,10",
        // Steps of 200 years and a month: judged up to the last year libical walks (2582), not over the
        // whole turn of the calendar these steps take (4,800 of them, 960,000 years).
        "FREQ=MONTHLY;INTERVAL=2401;BYDAY=WE;BYSETPOS=-6",
        "FREQ=MONTHLY;INTERVAL=2401;BYMONTH=2;BYMONTHDAY=31",
    };
    for (const char* rule : never) {
        SCOPED_TRACE(rule);
        IcalComponentPtr calendar = calendarRepeatingBy(rule);
        ASSERT_TRUE(calendar);
        icalcomponent* master = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
        IcalZoneRegistry zones;
        const IcalSeries series = makeIcalSeries(master, fileZoneLookup(calendar.get(), zones), context);
        rulesWalked = 0;
        EXPECT_TRUE(expandIcalSeries(series, utc(4, 1), utc(12, 1), context).occurrences.empty());
        const SeriesRules::Series moved{{QStringLiteral("RRULE:") + QString::fromLatin1(rule)},
                                        QDateTime::fromSecsSinceEpoch(utc(4, 7), Qt::UTC),
                                        false,
                                        QTimeZone::utc()};
        EXPECT_TRUE(SeriesRules::checkedMovedSeries(moved, moved.start, moved.start.addDays(1), false,
                                                    QTimeZone::utc()));
        EXPECT_EQ(rulesWalked, 0);

        QString why;
        const std::optional<fake_google::Recurrence> recurrence = fake_google::Recurrence::parse(
            QJsonArray{QStringLiteral("RRULE:") + QString::fromLatin1(rule)}, &why);
        if (recurrence) {
            const QDateTime first = QDateTime::fromSecsSinceEpoch(utc(4, 7), Qt::UTC);
            EXPECT_EQ(recurrence->occurrences(first, false, QTimeZone::utc(), first.addYears(100)).size(), 1)
                << "only the first occurrence, which always counts";
        } else {
            EXPECT_TRUE(why.contains(QStringLiteral("BYYEARDAY")) || why.contains(QStringLiteral("WEEKLY")) ||
                        why.contains(QStringLiteral("BYHOUR")))
                << why.toStdString();
        }
    }
}

// Rules of hours, minutes and seconds whose days never come as libical's walk of them reads their parts
// (a day's own month, day of the month, day of the year and weekday among those listed: days counted from
// the end and weekday places never let one through), whatever their times and INTERVAL: neither the local
// store's read of such a series, from a time or from a date, nor a move of it walks them at all.
TEST(IcalRuleWalk, RulesOfHoursWhoseDaysNeverComeAreNotWalked) {
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const IcalTimeContext context = IcalTimeContext::current();
    const char* const never[] = {
        "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=HOURLY;BYMONTHDAY=-1",
        "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=SECONDLY;INTERVAL=7;BYMONTH=4,6,9,11;BYMONTHDAY=31;BYHOUR=9",
        "FREQ=HOURLY;BYDAY=1MO",
        "FREQ=MINUTELY;INTERVAL=5;BYYEARDAY=-1;BYMINUTE=0",
        "FREQ=HOURLY;BYMONTH=1;BYYEARDAY=366",
        "FREQ=HOURLY;BYMONTHDAY=13;BYYEARDAY=14",
    };
    for (const char* rule : never) {
        for (const bool fromDate : {false, true}) {
            SCOPED_TRACE(rule + std::string(fromDate ? " from a date" : ""));
            IcalComponentPtr calendar = parseIcalCalendar(
                QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\nDTSTART") +
                (fromDate ? ";VALUE=DATE:20250407" : ":20250407T090000Z") + "\r\nRRULE:" + rule +
                "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
            ASSERT_TRUE(calendar);
            icalcomponent* master = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
            IcalZoneRegistry zones;
            const IcalSeries series = makeIcalSeries(master, fileZoneLookup(calendar.get(), zones), context);
            rulesWalked = 0;
            const IcalExpansion read = expandIcalSeries(series, utc(4, 1), utc(12, 1), context);
            EXPECT_TRUE(read.occurrences.empty());
            EXPECT_EQ(read.cut, IcalCut::none);
            const QDateTime start = QDateTime::fromSecsSinceEpoch(utc(4, 7), Qt::UTC);
            const SeriesRules::Series moved{{QStringLiteral("RRULE:") + QString::fromLatin1(rule)},
                                            fromDate ? start.date().startOfDay(QTimeZone::utc()) : start,
                                            fromDate,
                                            QTimeZone::utc()};
            EXPECT_TRUE(SeriesRules::checkedMovedSeries(moved, moved.start, moved.start.addDays(1), fromDate,
                                                        QTimeZone::utc()));
            EXPECT_EQ(rulesWalked, 0);
        }
    }
}

// Generated rules of hours, minutes and seconds with parts of days that come seldom or never (the 29th,
// 30th and 31st of February and April, days of the year, Fridays, a weekday's place, days from the end),
// some every few units, from starts around leap years and centuries: the check of rules without starts
// drops each whose first start, found by the local store's walk of it, never comes, and keeps every other.
// Before 1583 the walk's days are Julian, and only parts no day can pass are judged.
TEST(IcalRuleWalk, TheCheckOfRulesOfHoursDropsExactlyThoseWithoutStarts) {
    // The walk takes every time of libical's last year step by step: few enough here.
    const char* const frequencies[] = {"FREQ=HOURLY", "FREQ=MINUTELY;INTERVAL=55",
                                       "FREQ=SECONDLY;INTERVAL=3607", "FREQ=HOURLY;INTERVAL=5;BYMINUTE=0,30"};
    const char* const months[] = {"2", "4", "2,4"};
    const char* const monthDays[] = {"", "29", "30", "31", "-1", "30,-1"};
    const char* const yearDays[] = {"", "60", "366", "-1"};
    const char* const weekdays[] = {"", "FR", "1MO"};
    const char* const starts[] = {"20250407T090000", "20960228T230000", "24000131T120000", "15000301T000000"};
    int index = 0;
    int dropped = 0;
    int kept = 0;
    for (const char* month : months) {
        for (const char* monthDay : monthDays) {
            for (const char* yearDay : yearDays) {
                for (const char* weekday : weekdays) {
                    QByteArray text = QByteArray(frequencies[index % 4]) + ";BYMONTH=" + month;
                    for (const auto& [part, value] :
                         {std::pair{"BYMONTHDAY", monthDay}, std::pair{"BYYEARDAY", yearDay},
                          std::pair{"BYDAY", weekday}}) {
                        if (*value != '\0') {
                            text += QByteArray(";") + part + "=" + value;
                        }
                    }
                    const char* startText = starts[(index / 4) % 4];
                    ++index;
                    SCOPED_TRACE(text.toStdString() + " from " + startText);
                    const icalrecurrencetype rule = icalrecurrencetype_from_string(text.constData());
                    const icaltimetype start = icaltime_from_string(startText);
                    std::optional<IcalFineStepWalk> walk = IcalFineStepWalk::make(rule, start);
                    ASSERT_TRUE(walk);
                    bool anyStart = false;
                    for (std::optional<IcalFineStepWalk::Step> step = walk->next(); step && !anyStart;
                         step = walk->next()) {
                        anyStart = step->isStart;
                    }
                    const std::optional<icalrecurrencetype> walkable = icalWalkableRule(rule, start);
                    if (anyStart) {
                        ASSERT_TRUE(walkable);
                        EXPECT_STREQ(
                            icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&*walkable)),
                            icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&rule)));
                        ++kept;
                    } else if (start.year >= 1583) {
                        EXPECT_FALSE(walkable);
                        ++dropped;
                    }
                }
            }
        }
    }
    EXPECT_GT(kept, 20);
    EXPECT_GT(dropped, 100);
}

// Rules whose days come seldom or only in some periods are walked all the same: none is taken for a rule
// without starts.
TEST(IcalRuleWalk, RulesWithFewStartsKeepThem) {
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const char* const seldom[] = {
        "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO",  // 29 February 2044 is a Monday
        "FREQ=YEARLY;BYYEARDAY=366",
        "FREQ=MONTHLY;BYMONTHDAY=-31",
        "FREQ=MONTHLY;BYDAY=5FR",
        "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
        "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13",
        "FREQ=MONTHLY;BYDAY=SA;BYMONTHDAY=-6,-5,-4,-3,-2,-1,1",
        "FREQ=MONTHLY;INTERVAL=5;BYMONTH=2",  // from April: February 2026
        "FREQ=YEARLY;BYDAY=53MO",
        "FREQ=YEARLY;BYDAY=-1SU;BYSETPOS=1",
        "FREQ=WEEKLY;INTERVAL=3;BYMONTH=2;BYDAY=SU",
        "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29",
        "FREQ=DAILY;BYSETPOS=2",                          // libical passes over BYSETPOS of days
        "FREQ=MONTHLY;BYDAY=WE;BYSETPOS=-5;BYHOUR=9,10",  // the 5th Wednesday from the end, at 9 and 10
        "FREQ=MONTHLY;BYMONTHDAY=1,2;BYSETPOS=2;BYHOUR=9,10;BYMINUTE=0,30",
        "FREQ=MONTHLY;INTERVAL=2401;BYMONTHDAY=31",         // 31 May 2225
        "FREQ=YEARLY;INTERVAL=557;BYMONTH=4;BYMONTHDAY=7",  // 7 April 2582, libical's last year
    };
    const icaltimetype start = icaltime_from_string("20250407T090000Z");
    for (const char* rule : seldom) {
        SCOPED_TRACE(rule);
        const std::optional<icalrecurrencetype> walkable =
            icalWalkableRule(icalrecurrencetype_from_string(rule), start);
        ASSERT_TRUE(walkable);
        icalrecur_iterator* walk = icalrecur_iterator_new(*walkable, start);
        EXPECT_FALSE(icaltime_is_null_time(icalrecur_iterator_next(walk)));
        icalrecur_iterator_free(walk);
    }
}

// A daily rule of days counted from the month's end shows the days RFC 5545 gives, found by the calendar
// alone here: libical's daily walk would give none of them.
TEST(IcalRuleWalk, DailyRulesOfDaysFromTheMonthsEndShowTheirDays) {
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const IcalTimeContext context = IcalTimeContext::current();
    struct DailyCase {
        const char* rule;
        std::function<bool(const QDate&)> isDay;
    };
    const DailyCase cases[] = {
        {"FREQ=DAILY;BYMONTHDAY=-1", [](const QDate& d) { return d.day() == d.daysInMonth(); }},
        {"FREQ=DAILY;BYMONTHDAY=15,-1",
         [](const QDate& d) { return d.day() == 15 || d.day() == d.daysInMonth(); }},
        {"FREQ=DAILY;BYDAY=TH,FR;BYMONTHDAY=-20",
         [](const QDate& d) {
             return d.day() == d.daysInMonth() - 19 && (d.dayOfWeek() == 4 || d.dayOfWeek() == 5);
         }},
        {"FREQ=DAILY;BYMONTH=2,3;BYMONTHDAY=-2",
         [](const QDate& d) { return (d.month() == 2 || d.month() == 3) && d.day() == d.daysInMonth() - 1; }},
    };
    for (const DailyCase& c : cases) {
        SCOPED_TRACE(c.rule);
        IcalComponentPtr calendar = calendarRepeatingBy(c.rule);
        ASSERT_TRUE(calendar);
        icalcomponent* master = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
        IcalZoneRegistry zones;
        const IcalSeries series = makeIcalSeries(master, fileZoneLookup(calendar.get(), zones), context);
        const qint64 from = utc(4, 1);
        const qint64 to = QDateTime(QDate(2027, 4, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        QStringList shown;
        for (const IcalOccurrence& o : expandIcalSeries(series, from, to, context).occurrences) {
            shown.append(QDateTime::fromSecsSinceEpoch(o.startUtc, Qt::UTC).date().toString(Qt::ISODate));
        }
        QStringList expected;  // the store shows a first start outside the rule nowhere, as libical walks
        for (QDate d(2025, 4, 7); d < QDate(2027, 4, 1); d = d.addDays(1)) {
            if (c.isDay(d)) {
                expected.append(d.toString(Qt::ISODate));
            }
        }
        EXPECT_EQ(shown, expected);
    }
}

}  // namespace

}  // namespace ical_rule_walk_test
