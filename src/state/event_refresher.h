#pragma once

#include "models/calendar_event.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>

class AppState;

// Loads the events of the visible period into the state: the full and incremental refreshes, the
// range fetch and the year view's busy days. The state forwards its operations of the same names here.
class EventRefresher {
public:
    virtual ~EventRefresher() = default;
    virtual QCoro::Task<> refresh(AppState& state, bool force) = 0;
    virtual QCoro::Task<> refreshIncremental(AppState& state, QDateTime since) = 0;
    virtual QCoro::Task<QList<CalendarEvent>> fetchEventsInRange(AppState& state, QDate first,
                                                                 QDate last) = 0;
    virtual void loadYearEventDays(AppState& state, bool force) = 0;
};

// Until event loading is built: nothing is loaded.
class IdleEventRefresher final : public EventRefresher {
public:
    QCoro::Task<> refresh(AppState&, bool) override { co_return; }
    QCoro::Task<> refreshIncremental(AppState&, QDateTime) override { co_return; }
    QCoro::Task<QList<CalendarEvent>> fetchEventsInRange(AppState&, QDate, QDate) override {
        co_return QList<CalendarEvent>();
    }
    void loadYearEventDays(AppState&, bool) override {}
};
