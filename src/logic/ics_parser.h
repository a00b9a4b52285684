#pragma once

#include "foundation/date_formatting.h"
#include "logic/ics_feed.h"
#include "logic/ics_time_zones.h"
#include "models/calendar_event.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Parameters of one content line: upper-cased name to the value, without the quotes around a quoted
// value.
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
    QString value;  // everything after the first colon outside quotes, untrimmed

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

// The part of iCalendar (RFC 5545) that calendar subscriptions read: VEVENTs with their start, end
// (DTEND or DURATION), title, description, location, link, UID and status, their recurrence (RRULE,
// RDATE, EXDATE, RECURRENCE-ID), and the feed's VTIMEZONEs. Pure; any thread.
class ICSParser {
public:
    // Content lines with folding undone, in order; CRLF, LF and CR line ends alike.
    [[nodiscard]] static QStringList unfoldLines(const QString& text);
    // None when the line holds no colon outside a quoted parameter value.
    [[nodiscard]] static std::optional<ICSContentLine> parseProperty(const QString& line);
    // DTSTART or DTEND value. Dates and floating times are read in the application zone of `zones`;
    // a TZID names a zone as ICSTimeZones looks it up, else the application zone.
    [[nodiscard]] static ICSDate parseDate(const QString& value, const ICSParameters& parameters,
                                           const ICSTimeZones& zones);
    // None when DTSTART is missing or unreadable. Zones only from the system's database.
    [[nodiscard]] static std::optional<CalendarEvent> makeEvent(const ICSPropertyTable& properties,
                                                                const ICSEventContext& context);
    // Every VEVENT of a feed. Lines of components nested in an event (alarms) are not the event's;
    // END:VEVENT closes the event at any depth. Events that do not repeat come in feed order, and those
    // sharing an id get distinct ids that stay the same for the same feed; cancelled ones are left out.
    [[nodiscard]] static ICSFeed parseFeed(const QString& text, const ICSEventContext& context);
    // RFC 5545 text unescaping: \n \N \, \; \\ read once, left to right.
    [[nodiscard]] static QString unescapeText(const QString& value);
};
