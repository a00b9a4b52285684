/*
 * Installs both stores as the shared services and withdraws them before they end.
 */
#include "app/local_stores.h"

LocalStores::LocalStores() {
    EventKitService::setShared(&m_calendars);
    RemindersService::setShared(&m_reminders);
}

LocalStores::~LocalStores() {
    RemindersService::setShared(nullptr);
    EventKitService::setShared(nullptr);
}
