#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// One task of the local reminders, shown beside the events.
struct ReminderItem {
    QString id;
    QString title;
    std::optional<QDateTime> due;
    bool hasTime = false;  // the due date carries a time of day; otherwise only its day counts
    bool completed = false;
    int priority = 0;  // 0 none, 1-4 high, 5 medium, 6-9 low
    QString listName;
    std::optional<QString> listColorHex;  // "#RRGGBB"
    std::optional<QString> notes;

    bool operator==(const ReminderItem&) const = default;

    // Full-width exclamation marks shown before the title: three for high, two for medium, one for low.
    [[nodiscard]] QString priorityMark() const;
};

[[nodiscard]] size_t qHash(const ReminderItem& item, size_t seed = 0);
