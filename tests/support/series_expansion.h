#pragma once

// The starts of a series written as rule lines, as the local store's reader expands them with libical:
// the independent side of the series tests.

#include "logic/series_rule_move.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <set>

namespace SeriesExpansion {

inline QString dtstartLine(const QDateTime& start, bool allDay, const QTimeZone& zone) {
    const QDateTime wall = start.toTimeZone(zone);
    if (allDay) {
        return QStringLiteral("DTSTART;VALUE=DATE:") + wall.date().toString(QStringLiteral("yyyyMMdd"));
    }
    return QStringLiteral("DTSTART;TZID=%1:%2")
        .arg(QString::fromUtf8(zone.id()), wall.toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
}

// The starts in UTC seconds from 2000 to 2040 (RRULEs and RDATEs less EXDATEs).
inline std::set<qint64> startsOf(const QDateTime& start, bool allDay, const QTimeZone& zone,
                                 const QStringList& lines) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\n";
    text += dtstartLine(start, allDay, zone).toUtf8() + "\r\n";
    for (const QString& line : lines) {
        text += line.toUtf8() + "\r\n";
    }
    text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
    IcalComponentPtr calendar = parseIcalCalendar(text);
    EXPECT_TRUE(calendar);
    if (!calendar) {
        return {};
    }
    IcalZoneRegistry zones;
    const IcalTimeContext context = IcalTimeContext::current();
    icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    const IcalSeries series = makeIcalSeries(event, fileZoneLookup(calendar.get(), zones), context);
    const qint64 from = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    std::set<qint64> starts;
    for (const IcalOccurrence& occurrence : icalSeriesStarts(series, from, to, context)) {
        starts.insert(occurrence.startUtc);
    }
    return starts;
}

inline std::set<qint64> startsOf(const SeriesRules::Series& series) {
    return startsOf(series.start, series.allDay, series.zone, series.lines);
}

}  // namespace SeriesExpansion
