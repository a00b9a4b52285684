// How a Google event becomes the application's CalendarEvent.
#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "services/google_calendar_api.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace {

// RFC 3339 internet date-time: seconds and a zone designator are required; the fraction is optional.
// QDateTime::fromString alone would also take a missing zone (local time) or missing seconds.
std::optional<QDateTime> parseRfc3339(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // Milliseconds are the finest the application keeps; further digits are cut off.
    const int milliseconds =
        match.captured(7).isEmpty() ? 0 : match.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    if (match.captured(8).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // The wall-clock time at the offset, moved to UTC.
    const QDateTime instant = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (!instant.isValid()) {
        return std::nullopt;
    }
    return instant;
}

std::optional<QDate> parseDay(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        return std::nullopt;
    }
    return day;
}

AttendeeResponse responseFrom(const std::optional<QString>& raw) {
    if (!raw) {
        return AttendeeResponse::needsAction;
    }
    return fromRaw<AttendeeResponse>(*raw).value_or(AttendeeResponse::needsAction);
}

}  // namespace

GoogleCalendarAPI::ParsedDate GoogleCalendarAPI::parseGDate(const GDate& date) {
    if (date.dateTime) {
        return {parseRfc3339(*date.dateTime), false};
    }
    if (date.date) {
        const std::optional<QDate> day = parseDay(*date.date);
        if (!day) {
            return {std::nullopt, true};
        }
        const QDateTime start = AppCalendar(appTimeZone()).startOfDay(*day);
        return {start.isValid() ? std::optional<QDateTime>(start) : std::nullopt, true};
    }
    return {std::nullopt, false};
}

std::optional<QList<qint64>> GoogleCalendarAPI::minutesFromReminders(
    const std::optional<GReminders>& reminders) {
    if (!reminders || reminders->useDefault.value_or(false)) {
        return std::nullopt;
    }
    QList<qint64> minutes;
    for (const GOverride& override : reminders->overrides.value_or(QList<GOverride>())) {
        if (override.minutes) {
            minutes.append(*override.minutes);
        }
    }
    std::sort(minutes.begin(), minutes.end());
    minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
    return minutes;
}

QList<Attendee> GoogleCalendarAPI::makeAttendees(const std::optional<QList<GAttendee>>& attendees) {
    QList<Attendee> result;
    for (const GAttendee& guest : attendees.value_or(QList<GAttendee>())) {
        if (!guest.email || guest.email->isEmpty()) {
            continue;
        }
        Attendee attendee;
        attendee.email = *guest.email;
        attendee.displayName = guest.displayName;
        attendee.responseStatus = responseFrom(guest.responseStatus);
        attendee.optional = guest.optional.value_or(false);
        attendee.isSelf = guest.self.value_or(false);
        attendee.organizer = guest.organizer.value_or(false);
        result.append(attendee);
    }
    return result;
}

std::optional<QString> GoogleCalendarAPI::conferenceLink(const GEvent& event) {
    if (event.hangoutLink && !event.hangoutLink->isEmpty()) {
        return event.hangoutLink;
    }
    if (!event.conferenceData || !event.conferenceData->entryPoints) {
        return std::nullopt;
    }
    for (const GEntryPoint& entryPoint : *event.conferenceData->entryPoints) {
        if (entryPoint.entryPointType == QLatin1String("video")) {
            // Only the first video entry point counts, even when it has no address.
            if (entryPoint.uri && !entryPoint.uri->isEmpty()) {
                return entryPoint.uri;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<CalendarEvent> GoogleCalendarAPI::makeCalendarEvent(const GEvent& event,
                                                                  const QString& accountEmail,
                                                                  const CalendarInfo& calendar) {
    if (event.status == QLatin1String("cancelled") || !event.start || !event.end) {
        return std::nullopt;
    }
    const ParsedDate start = parseGDate(*event.start);
    const ParsedDate end = parseGDate(*event.end);
    if (!start.instant || !end.instant) {
        return std::nullopt;
    }

    CalendarEvent converted;
    converted.id = event.id;
    converted.calendarId = calendar.id;
    converted.accountEmail = accountEmail;
    converted.summary =
        event.summary ? *event.summary : L(QStringLiteral("(タイトルなし)"), QStringLiteral("(No title)"));
    converted.description = event.description;
    converted.location = event.location;
    converted.start = *start.instant;
    converted.end = *end.instant;
    converted.isAllDay = start.isAllDay;
    // An all-day event that ends where it starts lasts its one day. Timed events keep what they have.
    if (start.isAllDay && converted.end <= converted.start) {
        const QDateTime nextDay = AppCalendar(appTimeZone()).addDays(converted.start, 1);
        converted.end = nextDay.isValid() ? nextDay : converted.start;
    }
    converted.htmlLink = event.htmlLink;
    converted.colorHex = calendar.backgroundColorHex;
    converted.recurringEventId = event.recurringEventId;
    converted.reminderMinutes = minutesFromReminders(event.reminders);
    converted.attendees = makeAttendees(event.attendees);
    converted.conferenceUrl = conferenceLink(event);
    if (event.extendedProperties && event.extendedProperties->privateProps) {
        const QMap<QString, QString>& properties = *event.extendedProperties->privateProps;
        if (const auto found = properties.constFind(kMirrorGroupKey); found != properties.constEnd()) {
            converted.mirrorGroup = found.value();
        }
    }
    converted.provider = CalendarProvider::google;
    converted.etag = event.etag;
    if (event.originalStartTime) {
        converted.originalStartTime = parseGDate(*event.originalStartTime).instant;
    }
    return converted;
}
