#pragma once

#include "foundation/record_coding.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A calendar of an account as the booking web service lists it.
struct BackendCalendar {
    QString id;
    QString summary;
    bool primary = false;
    std::optional<QString> backgroundColor;  // "#RRGGBB"

    bool operator==(const BackendCalendar&) const = default;
};

[[nodiscard]] size_t qHash(const BackendCalendar& calendar, size_t seed = 0);
[[nodiscard]] QJsonObject toJson(const BackendCalendar& calendar);
template <>
std::optional<BackendCalendar> fromJson<BackendCalendar>(const QJsonObject& object);

// A booking link as the web service returns it.
struct BookingLink {
    QString id;
    QString url;
    QString ownerName;
    QString meetingTitle;
    qint64 durationMinutes = 0;
    QString calId;
    QStringList busyCalIds;
    qint64 workStartHour = 0;
    qint64 workEndHour = 0;
    qint64 daysAhead = 0;
    bool weekdaysOnly = false;
    QString createdAt;  // as the service writes it; never parsed

    bool operator==(const BookingLink&) const = default;

    // One line for the list of created links: "30 min · Weekdays 09:00–18:00".
    [[nodiscard]] QString summaryText() const;
};

[[nodiscard]] size_t qHash(const BookingLink& link, size_t seed = 0);
[[nodiscard]] QJsonObject toJson(const BookingLink& link);
template <>
std::optional<BookingLink> fromJson<BookingLink>(const QJsonObject& object);

// The settings of a link about to be created.
struct BookingLinkDraft {
    QString ownerName;
    QString meetingTitle;
    qint64 durationMinutes = 0;
    QString calId;
    QStringList busyCalIds;
    qint64 workStartHour = 0;
    qint64 workEndHour = 0;
    qint64 daysAhead = 0;
    bool weekdaysOnly = false;
    qint64 bufferMinutes = 0;  // only the creation request carries it

    // The body of the creation request: exactly the ten fields under their own names.
    [[nodiscard]] QJsonObject requestBody() const;
};
