// Splitting a repeating event whose rule has COUNT walks the rule to count the starts before the split.
// A rule none of whose weekday places can come ("6FR" of a month) is not walked at all: libical looks
// for the first start of such a rule for about a second, and there is nothing to count.
#include "logic/series_rules.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "support/locale_scopes.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>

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
        IcalComponentPtr calendar =
            parseIcalCalendar(QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\n"
                                         "DTSTART:20250407T090000Z\r\nDTEND:20250407T100000Z\r\nRRULE:") +
                              c.rule + "\r\nRDATE:20250602T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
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

}  // namespace

}  // namespace ical_rule_walk_test
