#pragma once

#include "foundation/color_text.h"
#include "foundation/record_coding.h"
#include "models/calendar_info.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// A guest's reply; raw values are the reply values of the Google Calendar interface.
enum class AttendeeResponse {
    needsAction,
    accepted,
    declined,
    tentative,
};

[[nodiscard]] QString toRaw(AttendeeResponse response);
template <>
std::optional<AttendeeResponse> fromRaw<AttendeeResponse>(const QString& raw);
[[nodiscard]] size_t qHash(AttendeeResponse response, size_t seed = 0);
// The reply in the interface language.
[[nodiscard]] QString label(AttendeeResponse response);

// One guest of an event; identified by `email`.
struct Attendee {
    QString email;
    std::optional<QString> displayName;
    AttendeeResponse responseStatus = AttendeeResponse::needsAction;
    bool optional = false;
    bool isSelf = false;
    bool organizer = false;

    bool operator==(const Attendee&) const = default;

    // The name shown for the guest: the display name when it is not empty, else the part of the address
    // before its first "@" (empty pieces dropped), else the address itself.
    [[nodiscard]] QString displayLabel() const;
};

[[nodiscard]] size_t qHash(const Attendee& attendee, size_t seed = 0);
// The guests' addresses in lower case: the same guests, however an address was written.
[[nodiscard]] QSet<QString> guestAddresses(const QList<Attendee>& attendees);
[[nodiscard]] QJsonObject toJson(const Attendee& attendee);
template <>
std::optional<Attendee> fromJson<Attendee>(const QJsonObject& object);

// The mark drawn on an event for the user's own reply.
struct ResponseStatusMark {
    QString symbolName;
    // Absent: the palette's primary text colour at kGuestsMarkOpacity (events with guests but no entry
    // for the user).
    std::optional<RgbColor> color;

    bool operator==(const ResponseStatusMark&) const = default;
};

inline constexpr double kGuestsMarkOpacity = 0.74;

// The account name of every event of a subscription.
inline const QString kSubscriptionAccountName = QStringLiteral("subscription");

// One event from any source. Built afresh by the readers of each source; never stored.
struct CalendarEvent {
    QString id;          // within its calendar; "sub::..." for an event of a subscription
    QString calendarId;  // "sub::" + the subscription's id for an event of a subscription
    // Google: the account's e-mail address; local: the source's title; "subscription" for subscriptions.
    QString accountEmail;
    QString summary;
    std::optional<QString> description;
    std::optional<QString> location;
    QDateTime start;  // all-day: the start of the first day
    QDateTime end;    // exclusive; all-day: the start of the day after the last day
    bool isAllDay = false;
    std::optional<QString> htmlLink;
    std::optional<QString> colorHex;  // "#RRGGBB"; views draw an event without it in kDefaultEventColorHex
    std::optional<QString> recurringEventId;
    // Minutes before the start, ascending without repeats; absent: the calendar's default alerts.
    std::optional<QList<qint64>> reminderMinutes;
    QList<Attendee> attendees;
    std::optional<QString> conferenceUrl;
    std::optional<QString> mirrorGroup;
    CalendarProvider provider = CalendarProvider::google;
    // Google: the version as loaded, sent with changes so that one made elsewhere meanwhile is not
    // overwritten.
    std::optional<QString> etag;
    // Google, an occurrence of a series: its start by the series' rules, also after it was moved.
    std::optional<QDateTime> originalStartTime;
    // Local: the file that holds the event ("collection/name.ics") when the store keeps it as it is (it
    // is not UTF-8): the event is shown as read and cannot be changed.
    std::optional<QString> readOnlyFile;

    bool operator==(const CalendarEvent&) const = default;

    // "accountEmail::calendarId::id": names one event across all accounts and calendars.
    [[nodiscard]] QString eventKey() const;
    // The first attendee entry that is the user, in list order.
    [[nodiscard]] std::optional<Attendee> selfAttendee() const;
    [[nodiscard]] std::optional<ResponseStatusMark> responseStatusMark() const;
};

inline const QString kDefaultEventColorHex = QStringLiteral("#4285F4");

[[nodiscard]] size_t qHash(const CalendarEvent& event, size_t seed = 0);

// Reusable event defaults, kept in "event_templates.json" in the data folder.
struct EventTemplate {
    QString id;
    QString name;
    QString title;
    qint64 durationMinutes = 0;
    std::optional<QString> location;
    bool isAllDay = false;
    bool isZoom = false;

    bool operator==(const EventTemplate&) const = default;
};

[[nodiscard]] QJsonObject toJson(const EventTemplate& eventTemplate);
template <>
std::optional<EventTemplate> fromJson<EventTemplate>(const QJsonObject& object);
