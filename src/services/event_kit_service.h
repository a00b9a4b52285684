#pragma once

#include "foundation/replaceable_shared.h"
#include "models/calendar_info.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The user's answer to the request for access to the local calendars or reminders.
enum class StoreAccessStatus {
    notDetermined,
    denied,
    fullAccess,
};

// The local calendar store's events and calendars, as the rest of the application sees them.
// One shared instance, used on the main thread.
class EventKitService {
public:
    virtual ~EventKitService() = default;

    [[nodiscard]] virtual StoreAccessStatus eventAuthorizationStatus() const = 0;
    // Asks for full access to the events; returns whether it was granted.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // The event calendars in the store's order; empty without full access.
    [[nodiscard]] virtual QList<CalendarInfo> calendars() const = 0;
    // The distinct sources of the event calendars, in the order of their first calendar.
    [[nodiscard]] virtual QList<EventKitSource> sources() const = 0;
    // Creates a calendar in the source `sourceId` and saves it at once. Throws when there is no such
    // source ("There is no source to add the calendar to.") or the store refuses.
    virtual void createCalendar(const QString& title, const std::optional<QString>& sourceId,
                                const QString& colorHex) = 0;

    static EventKitService& shared();
    static void setShared(EventKitService* service);
};

// Until the local store is connected: access never asked, no calendars, no sources.
class UnavailableEventKitService final : public EventKitService {
public:
    [[nodiscard]] StoreAccessStatus eventAuthorizationStatus() const override {
        return StoreAccessStatus::notDetermined;
    }
    QCoro::Task<bool> requestAccess() override;
    [[nodiscard]] QList<CalendarInfo> calendars() const override { return {}; }
    [[nodiscard]] QList<EventKitSource> sources() const override { return {}; }
    void createCalendar(const QString& title, const std::optional<QString>& sourceId,
                        const QString& colorHex) override;
};
