#include "state/notification_scheduler.h"

#include "foundation/replaceable_shared.h"

namespace {

using Shared = ReplaceableShared<NotificationScheduler, StateNotificationScheduler>;

}  // namespace

NotificationScheduler& NotificationScheduler::shared() {
    return Shared::get();
}

void NotificationScheduler::setShared(NotificationScheduler* scheduler) {
    Shared::set(scheduler);
}
