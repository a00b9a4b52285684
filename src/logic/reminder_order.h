#pragma once

#include "models/reminder_item.h"

#include <QList>

// 0 for priority 1-4 (high), 1 for 5 (medium), 2 for 6-9 (low), 3 for none or anything else.
[[nodiscard]] int reminderPriorityClass(int priority);

// The order of the task lists: by due instant (reminders with one first), then by priority class.
// Titles are never compared; a stable sort keeps ties in their order.
[[nodiscard]] bool reminderPrecedes(const ReminderItem& a, const ReminderItem& b);

// How many different tasks two lists hold together, told apart by `id`: a task due earlier today is
// both due today and overdue, and counts once.
[[nodiscard]] qsizetype uniqueReminderCount(const QList<ReminderItem>& first,
                                            const QList<ReminderItem>& second);
