// The full and the incremental refresh of the loaded events.
#include "state/event_loader.h"

#include "state/event_write_queue.h"

#include "foundation/app_error.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/day_index.h"
#include "logic/event_merge.h"
#include "logic/month_grid.h"
#include "services/event_kit_service.h"
#include "services/notification_manager.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_calendar_fetch.h"

#include <QMetaObject>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr qint64 kIncrementalOverlapSeconds = 180;

// A loaded list put together off the window's thread, its day index, and whether it differs from what was
// shown.
struct JoinedEvents {
    QList<CalendarEvent> events;
    DayIndex dayIndex;
    bool changed = false;
    bool readAgain = false;  // the same days as shown were read again
};

QString calendarKeyOf(const CalendarEvent& event) {
    return event.accountEmail + QStringLiteral("::") + event.calendarId;
}

// Hands the published events to the notifications on a later turn of the event loop; the refresh
// does not wait for it. Every refresh replaces the event alerts; only a full one also the "Time to
// leave" notifications and the daily summary, whose pending requests the alerts leave alone.
enum class HandOff { alertsOnly, everything };

void startNotificationHandOff(AppState& state, HandOff handOff) {
    QMetaObject::invokeMethod(
        &state,
        [self = QPointer<AppState>(&state), events = state.events.value(),
         lead = state.notificationLead.value(), handOff] {
            [](QPointer<AppState> state, QList<CalendarEvent> events, int lead,
               HandOff handOff) -> QCoro::Task<> {
                if (!state) {
                    co_return;
                }
                state->notifications().rescheduleEventNotifications(events, lead);
                if (handOff == HandOff::alertsOnly) {
                    co_return;
                }
                if (state->leaveNotificationsEnabled.value()) {
                    co_await state->scheduleLeaveNotifications(events);
                }
                if (state && state->dailySummaryEnabled.value()) {
                    co_await state->scheduleDailySummary();
                }
            }(self, events, lead, handOff);
        },
        Qt::QueuedConnection);
}

// Lets the event loop turn twice: the views take a published change on the first turn and paint it on
// the next (their repaint is a posted event, handled before the timer of that turn).
QCoro::Task<> letViewsPaint() {
    for (int turn = 0; turn < 2; ++turn) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

// The shown events with those of the calendars read again in place of theirs, in the order of a full load
// before its sort (Google's, the local store's, the subscriptions'), sorted.
JoinedEvents joinedWithReread(const QList<CalendarEvent>& shown, const QStringList& changed,
                              const QList<CalendarEvent>& reread) {
    JoinedEvents joined;
    QList<CalendarEvent> local;
    QList<CalendarEvent> subscriptions;
    QList<CalendarEvent>& events = joined.events;
    for (const CalendarEvent& event : shown) {
        if (event.provider != CalendarProvider::eventKit) {
            (event.accountEmail == kSubscriptionAccountName ? subscriptions : events).append(event);
        } else if (!changed.contains(event.calendarId)) {
            local.append(event);
        }
    }
    local.append(reread);
    events.append(std::move(local));
    events.append(std::move(subscriptions));
    sortByStart(events);
    joined.changed = events != shown;
    if (joined.changed) {
        joined.dayIndex = buildDayIndex(events);
    }
    return joined;
}

}  // namespace

EventLoader::EventLoader(QObject* parent) : QObject(parent) {}

QCoro::Task<> EventLoader::refresh(AppState& stateObject, bool force) {
    QPointer<AppState> state(&stateObject);
    if (state->visibleCalendarKeys().isEmpty()) {
        // Supersedes any load still running: what it found belongs to calendars no longer shown.
        ++m_generation;
        if (m_runningKey) {
            m_runningKey.reset();
            state->isLoading = false;
        }
        QList<CalendarEvent> events = state->subscriptionEventsInWindow();
        sortByStart(events);
        state->events = events;
        state->rebuildDayIndex();
        state->updateNextEvent();
        state->loadedWindowKey = std::nullopt;
        state->isOffline = false;
        co_return;
    }

    const QString key = state->visibleWindowKey();
    if (!force) {
        // A load of this key that is still running publishes it; otherwise the loaded one stands.
        const bool current = m_runningKey ? *m_runningKey == key
                                          : (state->loadedWindowKey && *state->loadedWindowKey == key &&
                                             !state->events->isEmpty());
        if (current) {
            co_return;
        }
    }

    const quint64 generation = ++m_generation;
    m_runningKey = key;
    state->isLoading = true;
    const QDateTime startedAt = Clock::shared().now();
    const EventWindow window = state->visibleWindow();
    const QList<CalendarInfo> googleCalendars =
        calendarsOf(state->visibleCalendarKeys(), CalendarProvider::google);

    const QList<CalendarListing> listings = co_await listCalendarsConcurrently(
        state->calendarAPI(), googleCalendars, window.start, window.end, std::nullopt, false);
    // The loader lives as long as its state: check the state before touching anything of this object.
    if (!state || generation != m_generation) {
        co_return;  // a newer load has started; it publishes its own, newer result
    }

    QList<CalendarEvent> googleEvents;
    QStringList successItems;
    QStringList failureTexts;
    int networkFailures = 0;
    QSet<QString> invalidGrantAccounts;
    QSet<QString> failedCalendars;
    for (const CalendarListing& listing : listings) {
        if (!listing.error) {
            // Without the records left under starts their changed series no longer make, until they are
            // removed, and with the places still to be written as they are to be.
            const QList<CalendarEvent> events =
                CarriedOccurrences::of(*state).shown(convertedEvents(listing));
            successItems.append(listing.calendar.summary + QLatin1Char('=') + QString::number(events.size()));
            googleEvents.append(events);
            continue;
        }
        failureTexts.append(listing.calendar.accountEmail + QLatin1Char('/') + listing.calendar.summary +
                            QStringLiteral(": ") + errorDescription(listing.error));
        failedCalendars.insert(listing.calendar.calendarKey());
        if (OAuthManager::isNetworkError(listing.error)) {
            ++networkFailures;
        }
        if (OAuthManager::isInvalidGrant(listing.error)) {
            invalidGrantAccounts.insert(listing.calendar.accountEmail);
        }
    }

    QSet<QString> reauth = state->needsReauth.value();
    for (const CalendarInfo& calendar : googleCalendars) {
        reauth.remove(calendar.accountEmail);
    }
    reauth.unite(invalidGrantAccounts);
    state->needsReauth = reauth;

    // A calendar that failed keeps what it showed before (and with it its pending alerts) until a
    // load of it succeeds.
    QList<CalendarEvent> carried;
    if (!failedCalendars.isEmpty()) {
        for (const CalendarEvent& event : state->events.value()) {
            if (isMergeableByKey(event) && failedCalendars.contains(calendarKeyOf(event))) {
                carried.append(event);
            }
        }
    }

    const QList<CalendarInfo> localCalendars =
        calendarsOf(state->visibleCalendarKeys(), CalendarProvider::eventKit);
    QList<CalendarEvent> localEvents;
    if (!localCalendars.isEmpty()) {
        if (!state->loadedWindowKey) {
            // Nothing shown yet: the local events of the shown month grid are published first, and the
            // views paint them, before the rest of the window is read (a big store takes a while).
            const QList<QDateTime> grid =
                monthGridDays(state->anchorDate.value(), state->weekStartsMonday.value());
            const QDateTime gridEnd =
                grid.isEmpty() ? QDateTime() : AppCalendar::current().addDays(grid.last(), 1);
            QList<CalendarEvent> shown = googleEvents;
            shown.append(carried);
            if (gridEnd.isValid()) {
                QList<CalendarEvent> gridEvents = co_await state->eventKit().events(
                    identifiersOf(localCalendars), std::max(grid.first(), window.start),
                    std::min(gridEnd, window.end));
                if (!state || generation != m_generation) {
                    co_return;
                }
                shown.append(std::move(gridEvents));
            }
            shown.append(state->subscriptionEventsInWindow());
            shown = EventWriteQueue::of(*state).withQueuedTimes(std::move(shown));
            sortByStart(shown);
            state->events = std::move(shown);
            state->rebuildDayIndex();
            co_await letViewsPaint();
            if (!state || generation != m_generation) {
                co_return;
            }
        }
        localEvents =
            co_await state->eventKit().events(identifiersOf(localCalendars), window.start, window.end);
        if (!state || generation != m_generation) {
            co_return;
        }
    }

    QStringList sortedItems = successItems;
    sortedItems.sort();
    QString line = QStringLiteral("取得 ") + logTimestamp(window.start) + QStringLiteral("〜") +
                   logTimestamp(window.end) + QStringLiteral(" Google ") +
                   sortedItems.join(QStringLiteral(", "));
    if (!localCalendars.isEmpty()) {
        line += QStringLiteral(" / システム") + QString::number(localCalendars.size()) + QStringLiteral("個");
    }
    line += QStringLiteral(" 合計") + QString::number(googleEvents.size() + localEvents.size()) +
            QStringLiteral("件");
    if (!failureTexts.isEmpty()) {
        line += QStringLiteral(" ★失敗 ") + failureTexts.join(QStringLiteral(" | "));
    }
    SyncLog::log(line);

    if (successItems.isEmpty() && !failureTexts.isEmpty()) {
        state->isOffline = networkFailures == failureTexts.size();
        if (!state->isOffline.value()) {
            state->errorMessage =
                Lf(QStringLiteral("カレンダーを取得できませんでした：%@"),
                   QStringLiteral("The calendars could not be fetched: %@"), failureTexts.first());
        }
    } else {
        state->isOffline = false;
    }

    // Joined, sorted and compared with what is shown beside the store, off the window's thread: a big local
    // calendar loads tens of thousands of events. Moved, not copied (taken whole when it is all there is; it
    // comes sorted).
    auto joined = std::make_shared<JoinedEvents>();
    {
        std::optional<QList<CalendarEvent>> shownBefore;
        if (state->loadedWindowKey == key) {
            shownBefore = state->events.value();
        }
        std::function<void()> join = [joined, googleEvents = std::move(googleEvents),
                                      carried = std::move(carried), localEvents = std::move(localEvents),
                                      subscriptions = state->subscriptionEventsInWindow(),
                                      queued = EventWriteQueue::of(*state).queuedTimes(),
                                      shownBefore = std::move(shownBefore)]() mutable {
            QList<CalendarEvent>& events = joined->events;
            if (googleEvents.isEmpty() && carried.isEmpty() && subscriptions.isEmpty()) {
                events = std::move(localEvents);
            } else {
                events = std::move(googleEvents);
                events.reserve(events.size() + carried.size() + localEvents.size() + subscriptions.size());
                events.append(std::move(carried));
                events.append(std::move(localEvents));
                events.append(subscriptions);
            }
            EventWriteQueue::applyQueuedTimes(events, queued);
            sortByStart(events);
            joined->dayIndex = buildDayIndex(events);
            joined->changed = !shownBefore || events != *shownBefore;
            joined->readAgain = shownBefore.has_value();
        };
        co_await state->eventKit().runBesideStore(std::move(join));
    }
    if (!state || generation != m_generation) {
        co_return;
    }
    m_runningKey.reset();
    QList<CalendarEvent> events = std::move(joined->events);
    if (joined->readAgain && joined->changed) {
        state->markSearchCorpusStale();  // the same days, read again, changed
    }
    state->events = std::move(events);
    state->dayIndex = std::move(joined->dayIndex);  // of the same list, made beside the store
    state->updateNextEvent();
    state->loadedWindowKey = key;

    const QDateTime finishedAt = Clock::shared().now();
    state->lastEventSync = finishedAt;
    state->lastFullSync = finishedAt;
    if (failureTexts.isEmpty()) {
        state->lastCompleteEventSync = startedAt;
    }
    SyncLog::log(QStringLiteral("保持内訳 ") + state->monthlyEventCountsText());
    SyncLog::log(state->visibleGridRangeText());

    if (state->viewMode.value() == CalendarViewMode::year) {
        state->loadYearEventDays(force);
    }
    startNotificationHandOff(*state, HandOff::everything);
    state->isLoading = false;
}

QCoro::Task<> EventLoader::refreshIncremental(AppState& stateObject, QDateTime since) {
    QPointer<AppState> state(&stateObject);
    const QList<CalendarInfo> googleCalendars =
        calendarsOf(state->visibleCalendarKeys(), CalendarProvider::google);
    if (googleCalendars.isEmpty() || !state->loadedWindowKey) {
        co_return;
    }
    const QDateTime startedAt = Clock::shared().now();
    const EventWindow window = state->visibleWindow();
    // Without a time of a complete load there is nothing to count changes from: list everything.
    const std::optional<QDateTime> updatedMin =
        since.isValid() ? std::optional<QDateTime>(since.addSecs(-kIncrementalOverlapSeconds)) : std::nullopt;

    QList<CalendarListing> listings = co_await listCalendarsConcurrently(
        state->calendarAPI(), googleCalendars, window.start, window.end, updatedMin, true);
    if (!state) {
        co_return;
    }

    QList<CalendarEvent> upserts;
    QSet<QString> deletedKeys;
    // Google's "start over" (410: the changes since then are no longer known): those calendars are
    // loaded whole, and what they showed is replaced.
    QList<CalendarInfo> startOver;
    for (const CalendarListing& listing : listings) {
        if (listing.error && EventWrites::hasStatus(listing.error, 410)) {
            startOver.append(listing.calendar);
        }
    }
    if (!startOver.isEmpty()) {
        listings.removeIf([](const CalendarListing& listing) {
            return listing.error && EventWrites::hasStatus(listing.error, 410);
        });
        const QList<CalendarListing> whole = co_await listCalendarsConcurrently(
            state->calendarAPI(), startOver, window.start, window.end, std::nullopt, false);
        if (!state) {
            co_return;
        }
        for (const CalendarListing& listing : whole) {
            if (!listing.error) {
                for (const CalendarEvent& event : state->events.value()) {
                    if (isMergeableByKey(event) && calendarKeyOf(event) == listing.calendar.calendarKey()) {
                        deletedKeys.insert(event.eventKey());
                    }
                }
            }
        }
        listings.append(whole);
    }
    QStringList failureTexts;
    int networkFailures = 0;
    for (const CalendarListing& listing : listings) {
        if (listing.error) {
            failureTexts.append(listing.calendar.summary + QStringLiteral(": ") +
                                errorDescription(listing.error));
            if (OAuthManager::isNetworkError(listing.error)) {
                ++networkFailures;
            }
            continue;
        }
        for (const GoogleCalendarAPI::GEvent& record : listing.records) {
            auto event =
                GoogleCalendarAPI::makeCalendarEvent(record, listing.calendar.accountEmail, listing.calendar);
            if (event) {
                event = CarriedOccurrences::of(*state).shown(*event);
            }
            if (event) {
                upserts.append(std::move(*event));
            } else {
                deletedKeys.insert(listing.calendar.accountEmail + QStringLiteral("::") +
                                   listing.calendar.id + QStringLiteral("::") + record.id);
            }
        }
    }

    if (failureTexts.isEmpty()) {
        state->isOffline = false;
    } else if (failureTexts.size() == googleCalendars.size() && networkFailures == failureTexts.size()) {
        state->isOffline = true;
    }

    if (!upserts.isEmpty() || !deletedKeys.isEmpty()) {
        QList<CalendarEvent> merged = mergeEvents(
            state->events.value(), EventWriteQueue::of(*state).withQueuedTimes(upserts), deletedKeys);
        if (merged != state->events.value()) {
            state->markSearchCorpusStale();
        }
        state->events = std::move(merged);
        state->rebuildDayIndex();
        state->updateNextEvent();
        if (state->viewMode.value() == CalendarViewMode::year) {
            state->loadYearEventDays(true);
        }
        startNotificationHandOff(*state, HandOff::alertsOnly);
    }

    QString line = QStringLiteral("差分 更新") + QString::number(upserts.size()) + QStringLiteral("件 削除") +
                   QString::number(deletedKeys.size()) + QStringLiteral("件 → 保持") +
                   QString::number(state->events->size()) + QStringLiteral("件");
    if (!failureTexts.isEmpty()) {
        line += QStringLiteral(" ★失敗 ") + failureTexts.join(QStringLiteral(" | "));
    }
    SyncLog::log(line);
    if (failureTexts.isEmpty()) {
        state->lastCompleteEventSync = startedAt;
    }
}

QCoro::Task<> EventLoader::reloadLocalCalendars(AppState& state, QStringList calendarIds) {
    if (!state.loadedWindowKey || m_runningKey) {
        co_return;  // the load to come reads the store itself
    }
    QStringList changed;
    for (const CalendarInfo& calendar :
         calendarsOf(state.visibleCalendarKeys(), CalendarProvider::eventKit)) {
        if (calendarIds.contains(calendar.id)) {
            changed.append(calendar.id);
        }
    }
    if (changed.isEmpty()) {
        co_return;
    }
    const EventWindow window = state.visibleWindow();
    const quint64 loadBefore = m_generation;
    QPointer<AppState> alive(&state);
    QList<CalendarEvent> reread = co_await state.eventKit().events(changed, window.start, window.end);
    if (!alive || m_generation != loadBefore || m_runningKey) {
        co_return;  // a load began meanwhile and reads the store itself
    }
    // Joined and sorted beside the store, as a load's are; again when the shown list changed meanwhile.
    auto joined = std::make_shared<JoinedEvents>();
    QList<CalendarEvent> shown;
    do {
        shown = state.events.value();
        std::function<void()> join = [joined, shown, changed, reread] {
            *joined = joinedWithReread(shown, changed, reread);
        };
        co_await state.eventKit().runBesideStore(std::move(join));
        if (!alive || m_generation != loadBefore || m_runningKey) {
            co_return;
        }
    } while (state.events->constData() != shown.constData() || state.events->size() != shown.size());
    if (!joined->changed) {
        co_return;
    }
    QList<CalendarEvent> events = std::move(joined->events);
    SyncLog::log(QStringLiteral("ローカルカレンダーの変更を読み込みました: ") +
                 changed.join(QStringLiteral(", ")));
    state.markSearchCorpusStale();
    state.events = std::move(events);
    state.dayIndex = std::move(joined->dayIndex);  // of the same list, made beside the store
    state.updateNextEvent();
    if (state.viewMode.value() == CalendarViewMode::year) {
        state.loadYearEventDays(true);
    }
    startNotificationHandOff(state, HandOff::alertsOnly);
}
