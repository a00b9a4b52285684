#pragma once

// Sentences through the parser as rows of a table, each with the whole expected result, and the readers
// the parser tables share. Times are written on the row's clock.
#include "logic/natural_language_event_parser.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace SentenceRows {

namespace Parser = NaturalLanguageEventParser;
using Rule = RecurrenceRule;

struct Row {
    const char16_t* in = u"";
    const char16_t* title = u"";
    const char* start = "";  // "yyyy-MM-dd HH:mm" on the row's clock
    const char* end = "";
    const char* flags = "";  // a: all-day, d: detected date, t: detected time, z: Zoom
    Rule rule = Rule::none;
    const char16_t* location = nullptr;
    std::optional<QList<qint64>> alerts = std::nullopt;
    QStringList attendees = {};
    const char* now = "2025-12-10 10:00";
    const char* today = nullptr;  // the system clock, when it differs from `now`
    bool mondayFirst = true;
    // Days that start and end move when weeks start on the other day ("next sunday"); for the tables
    // that read every row with both week starts.
    int otherWeekStartShift = 0;
    int duration = 60;
    const char* zone = "Asia/Tokyo";
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << QString::fromUtf16(row.in).toStdString();
}

inline QDateTime onClock(const char* text, const char* zone) {
    const QDateTime local =
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    return QDateTime(local.date(), local.time(), QTimeZone(zone)).toUTC();
}

inline ParsedEvent expected(const Row& row) {
    const QString flags = QString::fromLatin1(row.flags);
    ParsedEvent event;
    event.title = QString::fromUtf16(row.title);
    event.start = onClock(row.start, row.zone);
    event.end = onClock(row.end, row.zone);
    event.isAllDay = flags.contains('a');
    if (row.location) {
        event.location = QString::fromUtf16(row.location);
    }
    event.recurrence = row.rule;
    event.isZoom = flags.contains('z');
    event.alertMinutes = row.alerts;
    event.attendees = row.attendees;
    event.detectedDate = flags.contains('d');
    event.detectedTime = flags.contains('t');
    return event;
}

inline std::string describe(const ParsedEvent& event, const char* zone) {
    const auto clock = [zone](const QDateTime& t) {
        return t.isValid() ? t.toTimeZone(QTimeZone(zone)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           : QStringLiteral("invalid");
    };
    QStringList alerts;
    for (const qint64 minutes : event.alertMinutes.value_or(QList<qint64>())) {
        alerts << QString::number(minutes);
    }
    return QStringLiteral(
               "title «%1» %2 – %3 allDay=%4 place=%5 rule=%6 zoom=%7 alerts=%8 guests=[%9] date=%10 "
               "time=%11")
        .arg(event.title, clock(event.start), clock(event.end), QString::number(event.isAllDay),
             event.location.value_or(QStringLiteral("-")), toRaw(event.recurrence),
             QString::number(event.isZoom),
             event.alertMinutes ? QStringLiteral("[") + alerts.join(',') + QStringLiteral("]")
                                : QStringLiteral("-"),
             event.attendees.join(','), QString::number(event.detectedDate),
             QString::number(event.detectedTime))
        .toStdString();
}

inline ParsedEvent parseRow(const Row& row) {
    Parser::Environment environment;
    environment.weekStartsMonday = row.mondayFirst;
    environment.today = row.today ? onClock(row.today, row.zone) : onClock(row.now, row.zone);
    return Parser::parse(QString::fromUtf16(row.in), onClock(row.now, row.zone),
                         AppCalendar(QTimeZone(row.zone)), row.duration, environment);
}

}  // namespace SentenceRows
