#pragma once

#include "foundation/record_coding.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A named selection of visible calendars, stored under "calendarSets".
struct CalendarSet {
    QString id;  // a UUID text when the menu makes the set
    QString name;
    QString symbol;            // symbol image shown as the set's icon
    QStringList calendarKeys;  // "accountEmail::calendarId", in the order saved

    bool operator==(const CalendarSet&) const = default;
};

[[nodiscard]] size_t qHash(const CalendarSet& set, size_t seed = 0);
[[nodiscard]] QJsonObject toJson(const CalendarSet& set);
template <>
std::optional<CalendarSet> fromJson<CalendarSet>(const QJsonObject& object);
