#pragma once

#include "foundation/record_coding.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a calendar or an event lives.
enum class CalendarProvider {
    google,    // a connected Google account, over the Google Calendar REST interface
    eventKit,  // the local calendar store
};

// The kind of a local calendar source.
enum class EventKitSourceKind {
    onThisMac,
    iCloud,
    internetAccount,
    subscribed,
    birthdays,
};

[[nodiscard]] QString toRaw(CalendarProvider provider);
[[nodiscard]] QString toRaw(EventKitSourceKind kind);
template <>
std::optional<CalendarProvider> fromRaw<CalendarProvider>(const QString& raw);
template <>
std::optional<EventKitSourceKind> fromRaw<EventKitSourceKind>(const QString& raw);
[[nodiscard]] size_t qHash(CalendarProvider provider, size_t seed = 0);
[[nodiscard]] size_t qHash(EventKitSourceKind kind, size_t seed = 0);

// A connected Google account; `email` is its identity everywhere (tokens, settings, calendar keys).
struct GoogleAccount {
    QString email;
    QString displayName;

    bool operator==(const GoogleAccount&) const = default;
};

[[nodiscard]] size_t qHash(const GoogleAccount& account, size_t seed = 0);
[[nodiscard]] QJsonObject toJson(const GoogleAccount& account);
template <>
std::optional<GoogleAccount> fromJson<GoogleAccount>(const QJsonObject& object);

// One source of the local calendar store. Not stored.
struct EventKitSource {
    QString id;
    QString title;
    EventKitSourceKind kind = EventKitSourceKind::onThisMac;

    bool operator==(const EventKitSource&) const = default;
};

[[nodiscard]] size_t qHash(const EventKitSource& source, size_t seed = 0);

// Title of the local calendars' `accountEmail` when a calendar has no source.
inline const QString kCalendarWithoutSourceTitle = QStringLiteral("カレンダー");

// One calendar of a Google account or of the local store.
struct CalendarInfo {
    // The group under which the sidebar marks a calendar.
    enum class SidebarGroup {
        own,
        sharedWithMe,
        subscribedTo,
    };

    QString id;
    // Google: the account's e-mail address. Local: the title of the calendar's source.
    QString accountEmail;
    QString summary;
    std::optional<QString> backgroundColorHex;  // "#RRGGBB"
    bool primary = false;
    bool selected = false;
    CalendarProvider provider = CalendarProvider::google;
    bool isMutable = false;
    std::optional<EventKitSourceKind> eventKitSourceKind;
    std::optional<QString> accessRole;

    bool operator==(const CalendarInfo&) const = default;

    // "accountEmail::id", joined without escaping: the one name of a calendar across accounts and sources
    // (an identifier alone can be listed under two accounts).
    [[nodiscard]] QString calendarKey() const;

    [[nodiscard]] static SidebarGroup sidebarGroup(const QString& calendarId,
                                                   const std::optional<QString>& accessRole, bool isWritable);
};

// Google gives group, public and holiday calendars identifiers in this domain.
inline const QString kGoogleGroupCalendarDomain = QStringLiteral("@group.calendar.google.com");

[[nodiscard]] size_t qHash(const CalendarInfo& calendar, size_t seed = 0);
// The calendars' identifiers, in their order.
[[nodiscard]] QStringList identifiersOf(const QList<CalendarInfo>& calendars);
[[nodiscard]] QJsonObject toJson(const CalendarInfo& calendar);
template <>
std::optional<CalendarInfo> fromJson<CalendarInfo>(const QJsonObject& object);
