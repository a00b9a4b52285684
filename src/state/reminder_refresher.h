#pragma once

#include "foundation/replaceable_shared.h"

#include <QCoro/QCoroTask>

class AppState;

// Loads the incomplete reminders into the state when they are shown and access is granted, and empties
// them otherwise. Never fails.
class ReminderRefresher {
public:
    virtual ~ReminderRefresher() = default;
    virtual QCoro::Task<> refreshReminders(AppState& state) = 0;

    static ReminderRefresher& shared();
    static void setShared(ReminderRefresher* refresher);
};

// Until reminders are built: nothing is loaded.
class IdleReminderRefresher final : public ReminderRefresher {
public:
    QCoro::Task<> refreshReminders(AppState&) override { co_return; }
};

inline ReminderRefresher& ReminderRefresher::shared() {
    return ReplaceableShared<ReminderRefresher, IdleReminderRefresher>::get();
}

inline void ReminderRefresher::setShared(ReminderRefresher* refresher) {
    ReplaceableShared<ReminderRefresher, IdleReminderRefresher>::set(refresher);
}
