#pragma once

// The starts of a series written as rule lines, as the local store's reader expands them with libical and
// as the fake Google server does: the independent side of the series tests.

#include "logic/series_rule_move.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "support/fake_google_recurrence.h"

#include <QDateTime>
#include <QJsonArray>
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

// The starts in UTC seconds from `from` to `to` (RRULEs and RDATEs less EXDATEs).
inline std::set<qint64> startsOf(const QDateTime& start, bool allDay, const QTimeZone& zone,
                                 const QStringList& lines, const QDateTime& from, const QDateTime& to) {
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
    std::set<qint64> starts;
    for (const IcalOccurrence& occurrence :
         icalSeriesStarts(series, from.toSecsSinceEpoch(), to.toSecsSinceEpoch(), context)) {
        starts.insert(occurrence.startUtc);
    }
    return starts;
}

// The starts from 2000 to 2040.
inline std::set<qint64> startsOf(const QDateTime& start, bool allDay, const QTimeZone& zone,
                                 const QStringList& lines) {
    return startsOf(start, allDay, zone, lines, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC),
                    QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));
}

inline std::set<qint64> startsOf(const SeriesRules::Series& series) {
    return startsOf(series.start, series.allDay, series.zone, series.lines);
}

inline std::set<qint64> startsOf(const SeriesRules::Series& series, const QDateTime& from,
                                 const QDateTime& to) {
    return startsOf(series.start, series.allDay, series.zone, series.lines, from, to);
}

// The starts before `before` in UTC seconds, as the fake Google server expands the lines.
inline std::set<qint64> googleStartsOf(const SeriesRules::Series& series, const QDateTime& before) {
    QString why;
    const std::optional<fake_google::Recurrence> recurrence =
        fake_google::Recurrence::parse(QJsonArray::fromStringList(series.lines), &why);
    EXPECT_TRUE(recurrence) << why.toStdString();
    std::set<qint64> starts;
    for (const fake_google::Occurrence& occurrence :
         recurrence ? recurrence->occurrences(series.start, series.allDay, series.zone, before)
                    : QList<fake_google::Occurrence>()) {
        if (occurrence.instant < before) {
            starts.insert(occurrence.instant.toSecsSinceEpoch());
        }
    }
    return starts;
}

}  // namespace SeriesExpansion
