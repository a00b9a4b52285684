// The clock that decides when data is fetched again: a 60-second timer, three lifecycle observers and
// one gate. Every time stamp is written before the refresh it stands for is awaited, so overlapping
// callers never start the same refresh twice.
#include "foundation/clock.h"
#include "platform/lifecycle_events.h"
#include "services/event_kit_service.h"
#include "state/app_state.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

constexpr int kTimerIntervalMs = 60'000;
constexpr double kTickStaleness = 120.0;
constexpr double kLifecycleStaleness = 10.0;
constexpr double kFullLoadInterval = 1800.0;
constexpr double kWeatherInterval = 1800.0;
constexpr double kStockInterval = 180.0;
constexpr double kNewsInterval = 900.0;
constexpr double kSubscriptionInterval = 3600.0;

// Seconds from `then` to `now`; negative when `then` lies ahead (the clock was set back).
double secondsSince(const QDateTime& then, const QDateTime& now) {
    return static_cast<double>(then.msecsTo(now)) / 1000.0;
}

}  // namespace

void AppState::startRefreshTimer() {
    delete refreshTimer;
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kTimerIntervalMs);
    // Each firing starts its own task and does not wait for earlier ticks.
    connect(refreshTimer, &QTimer::timeout, this,
            [this] { startTask([](AppState& state) { return state.refreshTick(); }); });
    refreshTimer->start();
    installLifecycleObservers();
}

void AppState::installLifecycleObservers() {
    if (!lifecycleObservers.isEmpty()) {
        return;
    }
    LifecycleEvents& events = lifecycle();
    const auto syncSoon = [this] {
        startTask([](AppState& state) { return state.syncIfStale(kLifecycleStaleness); });
    };
    const auto refetchSubscriptions = [this] {
        startTask([](AppState& state) { return state.refreshSubscriptions(); });
    };
    // What other programs change in the local store is read again at once.
    eventKit().watchChanges([self = QPointer<AppState>(this)](const StoreChanges& changes) {
        if (self) {
            self->startTask([changes](AppState& state) { return state.reloadChangedLocalStore(changes); });
        }
    });
    // The feeds that could not be reached while the network was away are fetched once it is back.
    auto wasOffline = std::make_shared<bool>(isOffline.value());
    lifecycleObservers = {
        connect(&events, &LifecycleEvents::activated, this, syncSoon),
        connect(&events, &LifecycleEvents::dayChanged, this, syncSoon),
        connect(&events, &LifecycleEvents::woke, this, syncSoon),
        connect(&events, &LifecycleEvents::woke, this, refetchSubscriptions),
        connect(this, &AppState::statusChanged, this,
                [this, wasOffline, refetchSubscriptions] {
                    const bool offline = isOffline.value();
                    if (*wasOffline && !offline) {
                        refetchSubscriptions();
                    }
                    *wasOffline = offline;
                }),
    };
}

QCoro::Task<> AppState::refreshTick() {
    QPointer<AppState> self(this);
    updateNextEvent();
    updateDockIcon();
    if (travelModeEnabled.value()) {
        co_await refreshAutoBackground(false);
        if (!self) {
            co_return;
        }
    }
    co_await syncIfStale(kTickStaleness);
    if (!self) {
        co_return;
    }

    const QDateTime now = Clock::shared().now();
    if (secondsSince(lastWeatherSync, now) >= kWeatherInterval) {
        lastWeatherSync = now;
        co_await refreshWeather();
        if (!self) {
            co_return;
        }
    }
    if ((showStocks.value() || menuBarShowsStocks.value()) &&
        secondsSince(lastStockSync, now) >= kStockInterval) {
        lastStockSync = now;
        co_await refreshStocks();
        if (!self) {
            co_return;
        }
    }
    if (showNews.value() && secondsSince(lastNewsSync, now) >= kNewsInterval) {
        lastNewsSync = now;
        co_await refreshNews();
        if (!self) {
            co_return;
        }
    }
    // Every refresh of the feeds sets the time, so the hour counts from the last one, whatever started it.
    if (secondsSince(lastSubscriptionSync, now) >= kSubscriptionInterval) {
        co_await refreshSubscriptions();
    }
}

QCoro::Task<> AppState::syncIfStale(double minimumInterval) {
    QPointer<AppState> self(this);
    const QDateTime now = Clock::shared().now();
    if (secondsSince(lastEventSync, now) < minimumInterval) {
        co_return;
    }
    lastEventSync = now;
    if (!calendarListFailures.isEmpty()) {
        co_await loadCalendars();  // an account whose list failed shows its last known one meanwhile
        if (!self) {
            co_return;
        }
    }
    // A change of a series left half made is finished before the events are read again; a record it
    // hid that shows again needs a whole load.
    const bool unhidden = co_await finishCarriedChanges();
    if (!self) {
        co_return;
    }
    if (unhidden || secondsSince(lastFullSync, now) >= kFullLoadInterval) {
        lastFullSync = now;
        // Not through refresh(true): the periodic load leaves the search corpus alone unless it finds
        // the shown events changed.
        co_await eventRefresher().refresh(*this, true);
    } else {
        // The changes since the last load in which every calendar answered, so that what a failed
        // calendar missed is asked for again.
        co_await refreshIncremental(lastCompleteEventSync);
    }
    if (self && remindersAuthorized.value()) {
        co_await refreshReminders();
    }
}
