#pragma once

#include "models/recurrence_rule.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the natural-language parser read from a sentence.
struct ParsedEvent {
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    std::optional<QString> location;
    RecurrenceRule recurrence = RecurrenceRule::none;
    bool isZoom = false;
    std::optional<QList<qint64>> alertMinutes;
    QStringList attendees;  // addresses
    bool detectedDate = false;
    bool detectedTime = false;

    bool operator==(const ParsedEvent&) const = default;
};
