#pragma once

#include "models/calendar_event.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

class AppState;

// The events of a span of days and the calendars ("account::calendar") that could not be read for it.
struct RangeEvents {
    QList<CalendarEvent> events;
    QStringList failedCalendarKeys;
};

// Loads the events of the visible period into the state: the full and incremental refreshes, the
// range fetch and the year view's busy days. The state forwards its operations of the same names here.
class EventRefresher {
public:
    virtual ~EventRefresher() = default;
    virtual QCoro::Task<> refresh(AppState& state, bool force) = 0;
    virtual QCoro::Task<> refreshIncremental(AppState& state, QDateTime since) = 0;
    virtual QCoro::Task<RangeEvents> fetchEventsInRange(AppState& state, QDate first, QDate last) = 0;
    virtual void loadYearEventDays(AppState& state, bool force) = 0;
    // Reads the visible window of these local calendars again, after another program changed them.
    virtual QCoro::Task<> reloadLocalCalendars(AppState& state, QStringList calendarIds) {
        Q_UNUSED(state);
        Q_UNUSED(calendarIds);
        co_return;
    }
};

// Until event loading is built: nothing is loaded.
class IdleEventRefresher final : public EventRefresher {
public:
    QCoro::Task<> refresh(AppState&, bool) override { co_return; }
    QCoro::Task<> refreshIncremental(AppState&, QDateTime) override { co_return; }
    QCoro::Task<RangeEvents> fetchEventsInRange(AppState&, QDate, QDate) override { co_return RangeEvents(); }
    void loadYearEventDays(AppState&, bool) override {}
};
