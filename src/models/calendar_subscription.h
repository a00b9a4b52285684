#pragma once

#include "foundation/record_coding.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A read-only iCalendar feed the user subscribes to, stored under "calendarSubscriptions".
struct CalendarSubscription {
    QString id;  // a fresh UUID text when the subscription is added
    QString name;
    QString urlString;  // as the user gave it: "https://..." or "webcal://..."
    QString colorHex;   // "#RRGGBB"
    bool enabled = false;

    bool operator==(const CalendarSubscription&) const = default;

    // The address that is fetched: the text without surrounding spaces and tabs, "webcal://" read as
    // "https://"; none when the text does not read as an address.
    [[nodiscard]] std::optional<QUrl> normalizedURL() const;
};

[[nodiscard]] size_t qHash(const CalendarSubscription& subscription, size_t seed = 0);
[[nodiscard]] QJsonObject toJson(const CalendarSubscription& subscription);
template <>
std::optional<CalendarSubscription> fromJson<CalendarSubscription>(const QJsonObject& object);

// A feed that the sidebar offers for subscribing.
struct BuiltInSubscription {
    QString name;
    QString urlString;
    QString colorHex;

    bool operator==(const BuiltInSubscription&) const = default;
};

// The names are in the interface language; a subscription taken keeps the name it was taken with.
[[nodiscard]] const QList<BuiltInSubscription>& builtInSubscriptions();
