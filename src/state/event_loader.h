#pragma once

#include "state/event_refresher.h"

#include <QObject>
#include <QString>

#include <optional>

// Loads the events of the visible period from the Google calendars, the local store and the
// subscriptions held in memory, and publishes them in the state with the day index.
//
// One loader per state object. Of overlapping full loads only the one started last publishes: an older
// one that finishes later would otherwise put back what it found and, with its key, block the reloads
// that the newer one was for.
class EventLoader final : public QObject, public EventRefresher {
    Q_OBJECT

public:
    explicit EventLoader(QObject* parent = nullptr);

    QCoro::Task<> refresh(AppState& state, bool force) override;
    QCoro::Task<> refreshIncremental(AppState& state, QDateTime since) override;
    // The events of the visible Google and local calendars over the days `first` to `last` (both
    // included), unsorted; a calendar that fails gives nothing and is named among the failed ones.
    // Publishes and logs nothing.
    QCoro::Task<RangeEvents> fetchEventsInRange(AppState& state, QDate first, QDate last) override;
    void loadYearEventDays(AppState& state, bool force) override;
    // Replaces the shown events of the visible ones among these local calendars; publishes only a change.
    QCoro::Task<> reloadLocalCalendars(AppState& state, QStringList calendarIds) override;

private:
    quint64 m_generation = 0;
    // The key of the newest full load while it runs.
    std::optional<QString> m_runningKey;
};
