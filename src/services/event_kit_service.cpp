#include "services/event_kit_service.h"

#include "platform/calendar_store_error.h"

using SharedEventKitService = ReplaceableShared<EventKitService, UnavailableEventKitService>;

EventKitService& EventKitService::shared() {
    return SharedEventKitService::get();
}

void EventKitService::setShared(EventKitService* service) {
    SharedEventKitService::set(service);
}

QCoro::Task<bool> UnavailableEventKitService::requestAccess() {
    co_return false;
}

void UnavailableEventKitService::createCalendar(const QString&, const std::optional<QString>&,
                                                const QString&) {
    throw CalendarStoreError(CalendarStoreError::Kind::sourceNotFound);
}
