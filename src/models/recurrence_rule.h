#pragma once

#include "foundation/record_coding.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The repeat choices of the editor. The raw value is the Japanese short label and the identity.
enum class RecurrenceRule {
    none,
    daily,
    weekly,
    biweekly,
    weekdays,
    monthly,
    monthlyNthWeekday,
    yearly,
};

[[nodiscard]] QString toRaw(RecurrenceRule rule);
template <>
std::optional<RecurrenceRule> fromRaw<RecurrenceRule>(const QString& raw);
[[nodiscard]] size_t qHash(RecurrenceRule rule, size_t seed = 0);
[[nodiscard]] const QList<RecurrenceRule>& allRecurrenceRules();

// The iCalendar rule line ("RRULE:...") for an event starting at `start`; none for `none`. The weekday
// and day of the month are those of the start in the application time zone, where events are written.
[[nodiscard]] std::optional<QString> rrule(RecurrenceRule rule, const QDateTime& start);

// The label of the choice for an event starting at `start` ("Monthly on day 9", "Monthly on the second
// Tue"); the short label for the choices that do not depend on the start.
[[nodiscard]] QString labelForStart(RecurrenceRule rule, const QDateTime& start);

// The label of the choice alone, for menus and previews.
[[nodiscard]] QString shortLabel(RecurrenceRule rule);
