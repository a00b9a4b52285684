// Expanding a series through its start cache gives what expanding it afresh gives, whatever the order
// and width of the windows read.
#include "foundation/app_time_zone.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "platform/ical_walkable_rule.h"
#include "platform/preferences_store.h"
#include "support/fake_google_recurrence.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace ical_series_cache_test {

namespace {

qint64 utc(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

std::vector<std::pair<qint64, qint64>> timesOf(const IcalExpansion& expansion) {
    EXPECT_EQ(expansion.cut, IcalCut::none);
    std::vector<std::pair<qint64, qint64>> times;
    for (const IcalOccurrence& occurrence : expansion.occurrences) {
        times.emplace_back(occurrence.startUtc, occurrence.endUtc);
    }
    return times;
}

TEST(IcalSeriesStartCache, GivesTheSameOccurrencesAsAFreshExpansion) {
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    const QByteArray rules[] = {
        "DTSTART;TZID=Asia/Tokyo:20040105T093000\r\nDTEND;TZID=Asia/Tokyo:20040105T103000\r\n"
        "RRULE:FREQ=WEEKLY;COUNT=1000\r\nEXDATE;TZID=Asia/Tokyo:20240108T093000\r\n",
        "DTSTART;TZID=America/New_York:20230301T230000\r\nDURATION:PT3H\r\nRRULE:FREQ=DAILY\r\n",
        "DTSTART;VALUE=DATE:20000229\r\nDTEND;VALUE=DATE:20000302\r\nRRULE:FREQ=YEARLY\r\n"
        "RDATE;VALUE=DATE:20240515\r\n",
        "DTSTART:20240101T000000Z\r\nRRULE:FREQ=HOURLY;UNTIL=20250101T000000Z\r\n",
    };
    const std::pair<qint64, qint64> windows[] = {
        {utc(2024, 5, 27), utc(2025, 7, 20)},  // a refresh window
        {utc(2024, 6, 1), utc(2024, 7, 1)},    // a month inside it
        {utc(2024, 1, 1), utc(2024, 1, 31)},   // just before it: the cache widens
        {utc(2010, 3, 1), utc(2010, 4, 1)},    // far away: widening would hold too many for some
        {utc(2024, 6, 1), utc(2024, 7, 1)},
        {utc(1990, 1, 1), utc(2040, 1, 1)},  // wider than any cache holds
        {utc(2024, 12, 31), utc(2025, 1, 2)},
        {utc(2024, 6, 1) + 5 * 3600, utc(2024, 6, 3)},  // an occurrence started before it reaches in
        {utc(2024, 3, 1), utc(2024, 3, 10)},
        {utc(2024, 6, 1), utc(2024, 6, 1)},  // empty
    };
    const IcalTimeContext context = IcalTimeContext::current();
    IcalZoneRegistry zones;
    for (const QByteArray& rule : rules) {
        const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\n" + rule +
                                "END:VEVENT\r\nEND:VCALENDAR\r\n";
        IcalComponentPtr calendar = parseIcalCalendar(text);
        ASSERT_TRUE(calendar);
        icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
        const IcalSeries series = makeIcalSeries(event, fileZoneLookup(calendar.get(), zones), context);
        IcalSeriesStartCache cache;
        for (const auto& [from, to] : windows) {
            SCOPED_TRACE(rule.constData());
            SCOPED_TRACE(from);
            const auto fresh = timesOf(expandIcalSeries(series, from, to, context));
            EXPECT_EQ(timesOf(expandIcalSeries(series, from, to, context, cache)), fresh);
        }
    }
    resetAppTimeZoneForTesting();
    PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
}

}  // namespace

namespace {

IcalExpansion expandedRule(const QByteArray& rule, IcalZoneRegistry& zones) {
    const QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\n"
        "DTSTART:20250401T080000Z\r\nDTEND:20250401T090000Z\r\nRRULE:" +
        rule + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    IcalComponentPtr calendar = parseIcalCalendar(text);
    EXPECT_TRUE(calendar);
    icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    const IcalTimeContext context = IcalTimeContext::current();
    const IcalSeries series = makeIcalSeries(event, fileZoneLookup(calendar.get(), zones), context);
    return expandIcalSeries(series, utc(2025, 1, 1), utc(2027, 1, 1), context);
}

// A weekday's place that no month or year has ("6FR" of a month) is dropped before the rule is walked:
// the rest of the rule gives what it gives alone, and a rule of nothing else gives no start.
TEST(IcalSeriesRules, PlacesNoMonthOrYearHasAreLeftOut) {
    const struct {
        const char* rule;
        const char* sameAs;
    } cases[] = {
        {"FREQ=MONTHLY;BYDAY=1MO,6FR", "FREQ=MONTHLY;BYDAY=1MO"},
        {"FREQ=MONTHLY;BYDAY=-5FR,11FR", "FREQ=MONTHLY;BYDAY=-5FR"},
        {"FREQ=YEARLY;BYMONTH=2,3;BYDAY=6SU,-1SU", "FREQ=YEARLY;BYMONTH=2,3;BYDAY=-1SU"},
        {"FREQ=YEARLY;BYDAY=20MO,-53TU", "FREQ=YEARLY;BYDAY=20MO,-53TU"},
        {"FREQ=MONTHLY;BYDAY=FR;BYSETPOS=2", "FREQ=MONTHLY;BYDAY=2FR"},
    };
    IcalZoneRegistry zones;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::vector<std::pair<qint64, qint64>> times = timesOf(expandedRule(c.rule, zones));
        EXPECT_FALSE(times.empty());
        EXPECT_EQ(times, timesOf(expandedRule(c.sameAs, zones)));
    }
    for (const char* never : {"FREQ=MONTHLY;BYDAY=6FR", "FREQ=MONTHLY;BYDAY=11FR;INTERVAL=1",
                              "FREQ=YEARLY;BYMONTH=4;BYDAY=-6WE"}) {
        SCOPED_TRACE(never);
        EXPECT_TRUE(expandedRule(never, zones).occurrences.empty());
        EXPECT_EQ(
            icalWalkableRule(icalrecurrencetype_from_string(never), icaltime_from_string("20240105T090000")),
            std::nullopt);
    }
}

// A weekly rule every few weeks whose days all come, in a week from Sunday, before its week start (WKST),
// started on another than the first of them: libical 3.0 alone counts its weeks a week late. The local
// store reads every week start of every such pair of days as RFC 5545 has it, as the fake Google server
// expands it.
TEST(IcalSeriesRules, WeeksEveryFewWeeksCountFromTheirWeekStart) {
    const char* const codes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    const QDate monday(2025, 3, 3);
    const QDateTime before = QDateTime(QDate(2025, 7, 1), QTime(0, 0), Qt::UTC);
    IcalZoneRegistry zones;
    const IcalTimeContext context = IcalTimeContext::current();
    for (int a = 0; a < 7; ++a) {
        for (int b = a + 1; b < 7; ++b) {
            for (int weekStart = 0; weekStart < 7; ++weekStart) {
                for (const int first : {a, b}) {
                    const QString rule = QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=%1,%2;WKST=%3")
                                             .arg(codes[a], codes[b], codes[weekStart]);
                    const QDateTime start(monday.addDays(first), QTime(9, 0), Qt::UTC);
                    SCOPED_TRACE(rule.toStdString() + " from " + start.toString(Qt::ISODate).toStdString());
                    IcalComponentPtr calendar = parseIcalCalendar(
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\nDTSTART:" +
                        start.toString("yyyyMMdd'T'HHmmss'Z'").toUtf8() + "\r\n" + rule.toUtf8() +
                        "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
                    ASSERT_TRUE(calendar);
                    icalcomponent* event =
                        icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
                    const IcalSeries series =
                        makeIcalSeries(event, fileZoneLookup(calendar.get(), zones), context);
                    QList<qint64> read;
                    for (const IcalOccurrence& occurrence : icalSeriesStarts(
                             series, start.toSecsSinceEpoch(), before.toSecsSinceEpoch(), context)) {
                        read.append(occurrence.startUtc);
                    }
                    const std::optional<fake_google::Recurrence> google =
                        fake_google::Recurrence::parse(QJsonArray{rule}, nullptr);
                    ASSERT_TRUE(google);
                    QList<qint64> expanded;
                    for (const fake_google::Occurrence& occurrence :
                         google->occurrences(start, false, QTimeZone::utc(), before)) {
                        expanded.append(occurrence.instant.toSecsSinceEpoch());
                    }
                    EXPECT_EQ(read, expanded);
                }
            }
        }
    }
}

}  // namespace

}  // namespace ical_series_cache_test
