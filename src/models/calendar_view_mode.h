#pragma once

#include "foundation/record_coding.h"

#include <QList>
#include <QString>

#include <optional>

// The layout of the main calendar area. The Japanese raw value is the label and the identity.
enum class CalendarViewMode {
    month,
    week,
    day,
    year,
    agenda,
};

[[nodiscard]] QString toRaw(CalendarViewMode mode);
template <>
std::optional<CalendarViewMode> fromRaw<CalendarViewMode>(const QString& raw);
[[nodiscard]] size_t qHash(CalendarViewMode mode, size_t seed = 0);
[[nodiscard]] const QList<CalendarViewMode>& allCalendarViewModes();
// The label in the interface language.
[[nodiscard]] QString label(CalendarViewMode mode);
