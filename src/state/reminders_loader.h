#pragma once

#include "state/reminder_refresher.h"

// Loads the open reminders from the reminders service when tasks are shown and access is granted, and
// empties the list otherwise, so that no stale tasks stay on screen.
class RemindersLoader final : public ReminderRefresher {
public:
    QCoro::Task<> refreshReminders(AppState& state) override;
};
