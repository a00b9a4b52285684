#pragma once

// The Hall meeting: a weekly Google series with occurrences another device changed or deleted, as the
// tests of series changes seed it, and an occurrence as one line of what the state shows.

#include "models/calendar_event.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTimeZone>

#include <initializer_list>
#include <utility>

namespace hall_series {

inline const QTimeZone kTokyo("Asia/Tokyo");
inline const QString kEvents = QStringLiteral("/calendars/a@example.com/events/");

inline QJsonObject tokyoTime(const QDate& day, int hour, int minute = 0) {
    return {{"dateTime", QDateTime(day, QTime(hour, minute), kTokyo).toString(Qt::ISODate)}};
}

inline QJsonObject alerts(std::initializer_list<std::pair<const char*, int>> reminders) {
    QJsonArray overrides;
    for (const auto& [method, minutes] : reminders) {
        overrides.append(QJsonObject{{"method", method}, {"minutes", minutes}});
    }
    return {{"useDefault", false}, {"overrides", overrides}};
}

// A weekly meeting on Mondays 10:00-11:00 in Tokyo from 4 March 2024, in the Hall, with an alert 15
// minutes before.
inline QJsonObject hallSeries(const QStringList& rules = {"RRULE:FREQ=WEEKLY;COUNT=6"}) {
    return {{"summary", "Meeting"},
            {"location", "Hall"},
            {"start", QJsonObject{{"dateTime", "2024-03-04T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
            {"end", QJsonObject{{"dateTime", "2024-03-04T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
            {"recurrence", QJsonArray::fromStringList(rules)},
            {"reminders", alerts({{"popup", 15}})}};
}

// The occurrence of `day` (10:00 by the rules) as another device changed it.
inline QJsonObject changedOn(const QDate& day, QJsonObject fields) {
    fields.insert("originalStartTime", tokyoTime(day, 10));
    return fields;
}

// In Room 7 with a note, an alert an hour before and an end at 12:00.
inline QJsonObject inRoom7(const QDate& day) {
    return changedOn(day, {{"location", "Room 7"},
                           {"description", "bring laptops"},
                           {"start", tokyoTime(day, 10)},
                           {"end", tokyoTime(day, 12)},
                           {"reminders", alerts({{"popup", 60}})}});
}

inline QJsonObject deletedOn(const QDate& day) {
    return changedOn(day, {{"status", "cancelled"}});
}

// An occurrence as the state shows it: day, times in Tokyo, title, place, notes and alerts.
inline QString line(const CalendarEvent& event) {
    const QDateTime start = event.start.toTimeZone(kTokyo);
    const QString times = event.isAllDay ? start.toString("MM-dd ddd") + " all day"
                                         : start.toString("MM-dd ddd HH:mm") + "-" +
                                               event.end.toTimeZone(kTokyo).toString("HH:mm");
    QStringList minutes;
    for (const qint64 each : event.reminderMinutes.value_or(QList<qint64>())) {
        minutes.append(QString::number(each));
    }
    return QStringList{times, event.summary, event.location.value_or(QString()),
                       event.description.value_or(QString()),
                       event.reminderMinutes ? minutes.join(',') : QStringLiteral("default")}
        .join(" | ");
}

}  // namespace hall_series
