#pragma once

#include "models/reminder_item.h"

#include <QDateTime>
#include <QList>

// 0 for priority 1-4 (high), 1 for 5 (medium), 2 for 6-9 (low), 3 for none or anything else.
[[nodiscard]] int reminderPriorityClass(int priority);

// The order of the task lists: by due instant (reminders with one first), then by priority class.
// Titles are never compared; a stable sort keeps ties in their order.
[[nodiscard]] bool reminderPrecedes(const ReminderItem& a, const ReminderItem& b);

// Whether an open task is overdue at `now`: one with a time once that time has passed, one with only a
// date once its day has ended in the application time zone. A task due earlier today with a time is
// overdue and no longer due today; one due today without a time is due today until midnight.
[[nodiscard]] bool isReminderOverdue(const ReminderItem& reminder, const QDateTime& now);
