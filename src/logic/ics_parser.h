#pragma once

#include "foundation/date_formatting.h"
#include "models/calendar_event.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Parameters of one content line: upper-cased name to the value as written (quotes included).
using ICSParameters = QMap<QString, QString>;

// One entry of a property table.
struct ICSProperty {
    ICSParameters parameters;
    QString value;

    bool operator==(const ICSProperty&) const = default;
};

// Upper-cased property name to its entry; a later line of the same name replaces an earlier one.
using ICSPropertyTable = QHash<QString, ICSProperty>;

// One content line split into its parts.
struct ICSContentLine {
    QString name;  // upper-cased
    ICSParameters parameters;
    QString value;  // everything after the first colon, untrimmed

    bool operator==(const ICSContentLine&) const = default;
};

struct ICSDate {
    std::optional<QDateTime> instant;  // UTC
    bool isAllDay = false;
};

// What the events of one feed carry besides their own properties.
struct ICSEventContext {
    QString accountEmail;
    QString calendarId;
    QString colorHex;
    AppCalendar calendar;     // zone of dates and floating times, and of the one-day default end
    QString untitledSummary;  // the title of an event without SUMMARY

    // The interface language's "(No title)" and the application time zone of this moment. Main thread.
    [[nodiscard]] static ICSEventContext current(QString accountEmail, QString calendarId, QString colorHex);
};

// The small part of iCalendar (RFC 5545) that calendar subscriptions read: VEVENTs with their start,
// end, title, description, location, link and UID. Recurrence, durations, alarms and VTIMEZONE
// definitions have no effect: a series shows once, at its DTSTART. Pure; any thread.
class ICSParser {
public:
    // Content lines with folding undone, in order; CRLF, LF and CR line ends alike.
    [[nodiscard]] static QStringList unfoldLines(const QString& text);
    // None when the line holds no colon.
    [[nodiscard]] static std::optional<ICSContentLine> parseProperty(const QString& line);
    // DTSTART or DTEND value. Dates and floating times are read in `zone`; a TZID names an IANA zone
    // or a Windows zone (quotes around it are allowed); an unknown TZID falls back to `zone`.
    [[nodiscard]] static ICSDate parseDate(const QString& value, const ICSParameters& parameters,
                                           const QTimeZone& zone);
    // None when DTSTART is missing or unreadable.
    [[nodiscard]] static std::optional<CalendarEvent> makeEvent(const ICSPropertyTable& properties,
                                                                const ICSEventContext& context);
    // Every VEVENT of a feed, in feed order. Lines of components nested in an event (alarms) are not
    // the event's; END:VEVENT closes the event at any depth. Events sharing an id get distinct ids
    // that stay the same for the same feed.
    [[nodiscard]] static QList<CalendarEvent> parseEvents(const QString& text,
                                                          const ICSEventContext& context);
    // RFC 5545 text unescaping: \n \N \, \; \\ read once, left to right.
    [[nodiscard]] static QString unescapeText(const QString& value);
};
