/*
 * Keeps the scheduler that shared hands out in one ReplaceableShared slot, which setShared fills
 * and whose default is StateNotificationScheduler.
 */
#include "state/notification_scheduler.h"

#include "foundation/replaceable_shared.h"

namespace {

using SharedScheduler = ReplaceableShared<NotificationScheduler, StateNotificationScheduler>;

}  // namespace

NotificationScheduler& NotificationScheduler::shared() {
    return SharedScheduler::get();
}

void NotificationScheduler::setShared(NotificationScheduler* scheduler) {
    SharedScheduler::set(scheduler);
}
