// The walk of a series' rules that moves read: rules of seconds, minutes and hours give libical's starts,
// walked as the local store reads them; one that makes no start gives none, and a walk held to its most
// steps says it was stopped.
#include "logic/series_walk.h"
#include "logic/series_rule_move.h"
#include "platform/ical_series.h"
#include "support/qstring_printer.h"

#include <QDateTime>
#include <QTimeZone>

#include <libical/ical.h>

#include <gtest/gtest.h>

namespace series_walk_test {

namespace {

using SeriesRules::RuleWalk;
using SeriesRules::WallTime;

// Wednesday 10 January 2024 at 10:00, as a series' wall-clock time.
const WallTime kStart{QDate(2024, 1, 10), QTime(10, 0)};

icaltimetype icalOf(const WallTime& wall, bool date) {
    icaltimetype time = icaltime_null_time();  // a null date's clock fields are -1, which the walk adds
    time.is_date = date ? 1 : 0;
    time.year = wall.date.year();
    time.month = wall.date.month();
    time.day = wall.date.day();
    if (!date) {
        time.hour = wall.time.hour();
        time.minute = wall.time.minute();
        time.second = wall.time.second();
    }
    return time;
}

// libical's first `most` starts of `rule` (as written, ends and all) from a floating start or a date.
std::vector<WallTime> libicalStarts(const QString& rule, const WallTime& start, bool date, size_t most) {
    icalrecur_iterator* walk = icalrecur_iterator_new(
        icalrecurrencetype_from_string(rule.toUtf8().constData()), icalOf(start, date));
    std::vector<WallTime> starts;
    for (icaltimetype next = icalrecur_iterator_next(walk);
         !icaltime_is_null_time(next) && starts.size() < most; next = icalrecur_iterator_next(walk)) {
        starts.push_back({QDate(next.year, next.month, next.day),
                          date ? QTime(0, 0) : QTime(next.hour, next.minute, next.second)});
    }
    icalrecur_iterator_free(walk);
    return starts;
}

// Starts as text, for comparisons that show where they differ.
QStringList texts(const std::vector<WallTime>& starts) {
    QStringList written;
    for (const WallTime& start : starts) {
        written.append(start.date.toString(Qt::ISODate) + u' ' + start.time.toString(Qt::ISODate));
    }
    return written;
}

struct Walked {
    std::vector<WallTime> starts;
    bool cut = false;
};

Walked walk(const QStringList& rules, const WallTime& start, bool allDay, size_t most) {
    RuleWalk walk(rules, start, allDay);
    Walked walked;
    for (std::optional<WallTime> next = walk.next(); next; next = walk.next()) {
        walked.starts.push_back(*next);
        if (walked.starts.size() == most) {
            break;
        }
    }
    walked.cut = walk.cut();
    return walked;
}

struct FineRuleCase {
    const char* rule;
    const char* ends;  // COUNT or UNTIL, which the walk leaves to its callers
    size_t compared;   // starts compared with libical's
    bool fromDate = false;
};

// Rules of hours, minutes and seconds that make starts, some seldom (leap days, Fridays the 13th), some
// with their times out of order within an hour (BYMINUTE=30,0), some from a date, which libical gives
// once for each of its steps that falls on it.
const FineRuleCase kFineRules[] = {
    {"FREQ=HOURLY;BYHOUR=9,14", "", 300},
    {"FREQ=HOURLY;INTERVAL=5;BYMINUTE=0,30", "", 300},
    {"FREQ=HOURLY;BYMINUTE=30,0", "", 300},
    {"FREQ=MINUTELY;INTERVAL=7;BYHOUR=9,10", "", 300},
    {"FREQ=MINUTELY;BYMINUTE=0;BYHOUR=9", "", 300},
    {"FREQ=SECONDLY;INTERVAL=90;BYMINUTE=0,1", "", 300},
    {"FREQ=SECONDLY;INTERVAL=3600;BYMINUTE=30", "", 300},
    {"FREQ=MINUTELY;INTERVAL=15;BYHOUR=9,17", "", 300},
    {"FREQ=HOURLY;INTERVAL=168;BYDAY=WE", "", 300},
    {"FREQ=HOURLY;BYMONTHDAY=13;BYDAY=FR;BYHOUR=9", "", 12},
    {"FREQ=MINUTELY;BYMONTHDAY=15,-1;BYHOUR=9;BYMINUTE=0", "", 40},  // the 15th: libical passes over -1
    {"FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=8", "", 4},
    {"FREQ=HOURLY;BYYEARDAY=366;BYHOUR=12", "", 3},
    {"FREQ=HOURLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=10,14", ";COUNT=400", 400},
    {"FREQ=MINUTELY;INTERVAL=20", ";UNTIL=20240111T000000", 300},
    {"FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=8,20", ";COUNT=5", 5},
    {"FREQ=HOURLY;INTERVAL=5", "", 300, true},
    {"FREQ=MINUTELY;INTERVAL=700;BYDAY=MO,TH", ";COUNT=60", 300, true},
};

TEST(SeriesRuleWalk, RulesOfHoursMinutesAndSecondsGiveLibicalsStarts) {
    for (const FineRuleCase& c : kFineRules) {
        const QString rule = QString::fromLatin1(c.rule);
        SCOPED_TRACE(c.rule + std::string(c.ends) + (c.fromDate ? " from a date" : ""));
        const WallTime start = c.fromDate ? WallTime{kStart.date} : kStart;
        const std::vector<WallTime> expected = libicalStarts(rule, start, c.fromDate, c.compared);
        ASSERT_EQ(expected.size(), c.compared) << "libical's own walk";
        const Walked walked = walk({QStringLiteral("RRULE:") + rule + QString::fromLatin1(c.ends)}, start,
                                   c.fromDate, c.compared);
        EXPECT_EQ(texts(walked.starts), texts(expected));
        EXPECT_FALSE(walked.cut);

        if (*c.ends == '\0') {
            continue;
        }
        // Within COUNT or UNTIL, a move reads libical's starts as the series', and the next one as none.
        const std::vector<WallTime> ended =
            libicalStarts(rule + QString::fromLatin1(c.ends), start, c.fromDate, 100000);
        const std::vector<WallTime> further = libicalStarts(rule, start, c.fromDate, ended.size() + 1);
        ASSERT_FALSE(ended.empty());
        const QTimeZone zone("Asia/Tokyo");
        const auto instant = [&](const WallTime& wall) {
            return c.fromDate ? wall.date.startOfDay(zone) : QDateTime(wall.date, wall.time, zone);
        };
        QList<QDateTime> moments;
        for (const WallTime& wall : ended) {
            moments.append(instant(wall));
        }
        moments.append(instant(further.back()));
        const SeriesRules::Series series{{QStringLiteral("RRULE:") + rule + QString::fromLatin1(c.ends)},
                                         instant(start),
                                         c.fromDate,
                                         zone};
        QList<bool> expectedMade(moments.size(), true);
        expectedMade.back() = further.back() == ended.back();  // a date can come again past COUNT
        EXPECT_EQ(SeriesRules::makesStarts(series, moments), expectedMade);
    }
}

// A rule of a date's hours read with BYHOUR makes the dates of the rule without it, as the local store
// shows them: libical never moves a date's time, and its walk of such a rule looks for one for a minute.
TEST(SeriesRuleWalk, RulesOfHoursFromADateGiveTheDatesTheStoreShows) {
    const WallTime start{kStart.date};
    const std::vector<WallTime> expected =
        libicalStarts(QStringLiteral("FREQ=MINUTELY;INTERVAL=7;BYDAY=MO,TU"), start, true, 500);
    ASSERT_EQ(expected.size(), 500u);
    const Walked walked =
        walk({QStringLiteral("RRULE:FREQ=MINUTELY;INTERVAL=7;BYHOUR=9,10;BYDAY=MO,TU")}, start, true, 500);
    EXPECT_EQ(texts(walked.starts), texts(expected));
}

// Rules of hours and minutes that make no start give none and are not stopped, beside a weekly rule too:
// no day passes their parts as libical reads them there (the 30th of February, days counted from the
// month's end, a weekday's place), or every step lands on another weekday than the one named.
TEST(SeriesRuleWalk, RulesOfHoursThatMakeNoStartGiveNone) {
    const char* const never[] = {
        "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=HOURLY;BYMONTHDAY=-1",
        "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30",
        "FREQ=SECONDLY;BYMONTH=4,6;BYMONTHDAY=31;BYHOUR=9",
        "FREQ=HOURLY;BYDAY=1MO",
        "FREQ=MINUTELY;BYYEARDAY=-1;BYMINUTE=0",
        "FREQ=HOURLY;INTERVAL=168;BYDAY=TU",
    };
    for (const char* rule : never) {
        SCOPED_TRACE(rule);
        const QString line = QStringLiteral("RRULE:") + QString::fromLatin1(rule);
        for (const bool allDay : {false, true}) {
            const Walked alone = walk({line}, allDay ? WallTime{kStart.date} : kStart, allDay, 10);
            EXPECT_TRUE(alone.starts.empty());
            EXPECT_FALSE(alone.cut);
        }
        const Walked beside = walk({QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=WE"), line}, kStart, false, 10);
        ASSERT_EQ(beside.starts.size(), 10u);
        EXPECT_EQ(beside.starts.back(), (WallTime{QDate(2024, 3, 13), QTime(10, 0)}));
    }
}

// A walk stops after as many steps as a read of the local store takes at most, counting the times the BY
// parts turn away as well as the starts, and says so: every second from the start, and Saturdays at 9
// written by the hour, walked for centuries.
TEST(SeriesRuleWalk, AWalkHeldToItsMostStepsSaysItWasStopped) {
    const Walked seconds = walk({QStringLiteral("RRULE:FREQ=SECONDLY")}, kStart, false, 0);
    EXPECT_TRUE(seconds.cut);
    ASSERT_EQ(seconds.starts.size(), size_t(kMaximumRuleSteps));
    EXPECT_EQ(seconds.starts.back(), (WallTime{QDate(2024, 1, 12), QTime(17, 33, 19)}));

    const Walked saturdays = walk({QStringLiteral("RRULE:FREQ=HOURLY;BYDAY=SA;BYHOUR=9")}, kStart, false, 0);
    EXPECT_TRUE(saturdays.cut);
    ASSERT_GT(saturdays.starts.size(), 10000u);
    EXPECT_LT(saturdays.starts.size(), size_t(kMaximumRuleSteps) / 2) << "the days passed over count";
    EXPECT_EQ(saturdays.starts.back(),
              (WallTime{QDate(2024, 1, 13).addDays(7 * qint64(saturdays.starts.size() - 1)), QTime(9, 0)}));
}

}  // namespace

}  // namespace series_walk_test
