// Expanding a series through its start cache gives what expanding it afresh gives, whatever the order
// and width of the windows read.
#include "foundation/app_time_zone.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "platform/preferences_store.h"

#include <gtest/gtest.h>

namespace {

qint64 utc(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

std::vector<std::pair<qint64, qint64>> timesOf(const IcalExpansion& expansion) {
    EXPECT_FALSE(expansion.cut);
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
