// The user's iCalendar subscriptions: stored element by element under "calendarSubscriptions", their
// events fetched apart from the other sources and merged into the published list.
#include "foundation/clock.h"
#include "foundation/sync_log.h"
#include "logic/event_merge.h"
#include "logic/event_window.h"
#include "logic/ics_feed.h"
#include "services/subscription_feed_cache.h"
#include "services/subscription_feed_fetcher.h"
#include "state/app_state.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// What the fetches of one refresh gave: each feed's answer, and for a feed that failed with nothing held
// from this run, the events its last successful fetch kept (read from before this start).
struct Arrivals {
    // Keyed by subscription id. A refresh waits for its fetches before it reads either map, so by
    // then each enabled feed has an entry here, even one that failed.
    QHash<QString, SubscriptionFetch> fetched;
    // Filled only by `fetchInto`, and only when the last feed could be read back, so a failed feed
    // may be missing from both this map and the held feeds.
    QHash<QString, ICSFeed> keptFromBefore;
};

// The arguments are taken by value so that they live in the coroutine's frame across its
// suspensions, and `arrivals` is shared so that the map outlives a refresh that ends early.
QCoro::Task<> fetchInto(SubscriptionFeedFetcher* feeds, CalendarSubscription subscription,
                        std::optional<FeedValidators> held, std::shared_ptr<Arrivals> arrivals) {
    // Copied first, because `subscription` is moved from before the id is used for the last time.
    const QString id = subscription.id;
    SubscriptionFetch fetched =
        co_await feeds->fetchSubscription(subscription, held.value_or(FeedValidators()));
    // Read before `fetched` is moved into the map.
    const bool failed = fetched.outcome == SubscriptionFetch::Outcome::failed;
    arrivals->fetched.insert(id, std::move(fetched));
    // With a feed held from this run the refresh falls back on that one, so the stored copy is
    // read only when there is none.
    if (failed && !held) {
        if (std::optional<ICSFeed> kept = co_await feeds->readLastFeed(std::move(subscription))) {
            arrivals->keptFromBefore.insert(id, std::move(*kept));
        }
    }
}

// Whether the subscription events of the published list are these, in this order (sorted by start).
bool publishedSubscriptionEventsAre(const QList<CalendarEvent>& published,
                                    const QList<CalendarEvent>& sortedInWindow) {
    // The published list is sorted stably, so its subscription events stand in the order of the sorted
    // list they were merged from.
    qsizetype next = 0;
    for (const CalendarEvent& event : published) {
        if (event.accountEmail != kSubscriptionAccountName) {
            continue;
        }
        // The size is tested first and guards the index. With A and B published and A, B, C in the
        // new list, the loop ends with `next` at 2 and the comparison with 3 below gives false; an
        // extra published event fails here instead.
        if (next == sortedInWindow.size() || !(event == sortedInWindow[next])) {
            return false;
        }
        ++next;
    }
    return next == sortedInWindow.size();
}

// The published events with their subscription part replaced by `inWindow`, sorted by start (stable),
// indexed by day.
void publishWithSubscriptionEvents(AppState& state, QList<CalendarEvent> inWindow) {
    QList<CalendarEvent> merged;
    merged.reserve(state.events->size() + inWindow.size());
    for (const CalendarEvent& event : state.events.value()) {
        if (event.accountEmail != kSubscriptionAccountName) {
            merged.append(event);
        }
    }
    // Appended after the other sources, so with a stable sort a subscription event stands behind
    // the others that start at the same time.
    merged.append(std::move(inWindow));
    sortByStart(merged);
    state.events = std::move(merged);
    // The day index and the next event are worked out after the new list is in place, since both
    // follow from it.
    state.rebuildDayIndex();
    state.updateNextEvent();
}

}  // namespace

void AppState::loadSubscriptions() {
    subscriptions = m_subscriptionStore.load();
}

void AppState::saveSubscriptions() {
    m_subscriptionStore.save(subscriptions.value());
}

// Fetches the enabled feeds side by side, then rebuilds the held feeds, the failures and the
// subscription events in one stretch without suspending. A feed that gives nothing new keeps what
// was held, so a failed fetch does not empty the calendar.
QCoro::Task<> AppState::refreshSubscriptions() {
    QPointer<AppState> state(this);
    // Each refresh takes the next number. If refresh 1 is still waiting when a toggle starts
    // refresh 2, refresh 1 finds 2 after its fetches and leaves the state alone.
    const quint64 generation = ++m_subscriptionRefreshGeneration;
    // Set when the refresh begins, so it also moves on when the fetches fail.
    lastSubscriptionSync = Clock::shared().now();
    QList<CalendarSubscription> enabled;
    for (const CalendarSubscription& subscription : subscriptions.value()) {
        if (subscription.enabled) {
            enabled.append(subscription);
        }
    }

    auto arrivals = std::make_shared<Arrivals>();
    // Without enabled feeds only the fetching is skipped: the steps below still run and take the
    // events of disabled or removed feeds out of the list.
    if (!enabled.isEmpty()) {
        SubscriptionFeedFetcher* feeds = &subscriptionFeeds();
        std::vector<QCoro::Task<>> children;
        children.reserve(static_cast<size_t>(enabled.size()));
        for (const CalendarSubscription& subscription : enabled) {
            std::optional<FeedValidators> held;
            // A held feed passes its validators even when they are empty, as after a fall-back to
            // the stored copy. That still counts as held, so `fetchInto` does not read the stored
            // copy again.
            if (const auto found = heldSubscriptionFeeds.constFind(subscription.id);
                found != heldSubscriptionFeeds.cend()) {
                held = FeedValidators{found->entityTag, found->lastModified};
            }
            children.push_back(fetchInto(feeds, subscription, held, arrivals));
        }
        // A QCoro task starts running when it is created, so the fetches are already under way and
        // this loop only waits for the slowest.
        for (QCoro::Task<>& child : children) {
            co_await std::move(child);
        }
    }
    if (!state || generation != state->m_subscriptionRefreshGeneration) {
        co_return;  // a later refresh holds the current list of feeds
    }

    // Built afresh from the enabled feeds, so a feed that was disabled or removed drops out when
    // this replaces the old map.
    QHash<QString, HeldSubscriptionFeed> held;
    QSet<QString> failed;
    QList<CalendarEvent> events;
    QList<SubscriptionSeries> series;
    for (const CalendarSubscription& subscription : enabled) {
        const SubscriptionFetch& fetched = arrivals->fetched.value(subscription.id);
        if (fetched.outcome == SubscriptionFetch::Outcome::read) {
            held.insert(subscription.id,
                        HeldSubscriptionFeed{fetched.feed.events, fetched.feed.series,
                                             fetched.validators.entityTag, fetched.validators.lastModified});
        } else if (state->heldSubscriptionFeeds.contains(subscription.id)) {
            // Reached by a failed fetch and by any other outcome that brought no new content;
            // events and validators stay together as they were.
            held.insert(subscription.id, state->heldSubscriptionFeeds.value(subscription.id));
        } else if (const auto kept = arrivals->keptFromBefore.constFind(subscription.id);
                   kept != arrivals->keptFromBefore.cend()) {
            // No validators: the next fetch asks for the whole feed again.
            held.insert(subscription.id, HeldSubscriptionFeed{kept->events, kept->series, {}, {}});
        }
        // Independent of the choice above: a feed can be listed as failed and still show its held
        // events.
        if (fetched.outcome == SubscriptionFetch::Outcome::failed) {
            failed.insert(subscription.id);
            SyncLog::log(QStringLiteral("購読「") + subscription.name +
                         QStringLiteral("」を取得できませんでした: ") + fetched.failure);
        }
        if (const auto kept = held.constFind(subscription.id); kept != held.cend()) {
            events.append(kept->events);
            if (kept->series) {
                series.append(SubscriptionSeries{subscription.name, kept->series});
            }
        }
    }
    state->heldSubscriptionFeeds = std::move(held);
    if (state->failedSubscriptions.value() != failed) {
        state->failedSubscriptions = std::move(failed);
    }
    // Both lists are set before `subscriptionEventsInWindow` is called, because it reads them from
    // the state.
    state->subscriptionEvents = std::move(events);
    state->subscriptionSeries = std::move(series);
    QList<CalendarEvent> inWindow = state->subscriptionEventsInWindow();
    sortByStart(inWindow);
    // The comparison goes by position, so `inWindow` has to be sorted before it.
    if (publishedSubscriptionEventsAre(state->events.value(), inWindow)) {
        co_return;  // the published list holds these already: no new sort, index or repaint
    }
    publishWithSubscriptionEvents(*state, std::move(inWindow));
}

// Returns the single events as they are, whatever their date, and adds the occurrences of each
// series for the visible window. The result is not sorted; the callers see to that.
QList<CalendarEvent> AppState::subscriptionEventsInWindow() {
    QList<CalendarEvent> found = subscriptionEvents;
    if (subscriptionSeries.isEmpty()) {
        return found;
    }
    const EventWindow window = visibleWindow();
    // Taken by reference, not copied, so that `cutLogged` stays set and the same cut is not logged
    // at each call.
    for (SubscriptionSeries& feed : subscriptionSeries) {
        const QList<ICSFeedSeries::Cut> cut = feed.series->appendOccurrences(window.start, window.end, found);
        if (!cut.isEmpty() && !feed.cutLogged) {
            feed.cutLogged = true;
            SyncLog::log(QStringLiteral("購読「") + feed.subscriptionName +
                         QStringLiteral("」の繰り返し予定") + ICSFeedSeries::cutText(cut));
        }
    }
    return found;
}

// Puts the held events back into the published list without fetching, and without first comparing
// as a refresh does.
void AppState::mergeSubscriptionEvents() {
    publishWithSubscriptionEvents(*this, subscriptionEventsInWindow());
}

// The new feed starts enabled and is saved before the refresh is queued, so it stays in the list
// even if its first fetch fails. An address already in the list is not turned away here;
// `hasSubscription` answers that.
void AppState::addSubscription(const QString& name, const QString& urlString, const QString& colorHex) {
    const CalendarSubscription subscription{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                            name, urlString, colorHex, true};
    subscriptions.modify([&subscription](QList<CalendarSubscription>& list) { list.append(subscription); });
    saveSubscriptions();
    startTask([](AppState& state) { return state.refreshSubscriptions(); });
}

void AppState::toggleSubscription(const QString& id) {
    const QList<CalendarSubscription>& list = subscriptions.value();
    const auto found =
        std::find_if(list.begin(), list.end(),
                     [&id](const CalendarSubscription& subscription) { return subscription.id == id; });
    // An unknown id changes nothing, so neither a save nor a refresh follows.
    if (found == list.end()) {
        return;
    }
    // The position is carried over as an index, since the iterator is a const one and cannot be
    // used to change the list that `modify` hands out.
    const qsizetype index = found - list.begin();
    subscriptions.modify(
        [index](QList<CalendarSubscription>& all) { all[index].enabled = !all[index].enabled; });
    saveSubscriptions();
    startTask([](AppState& state) { return state.refreshSubscriptions(); });
}

void AppState::removeSubscription(const QString& id) {
    subscriptions.modify([&id](QList<CalendarSubscription>& list) {
        list.removeIf([&id](const CalendarSubscription& subscription) { return subscription.id == id; });
    });
    saveSubscriptions();
    SubscriptionFeedCache::remove(id);
    // The refresh rebuilds the held feeds without this one, which takes its events out of the
    // published list.
    startTask([](AppState& state) { return state.refreshSubscriptions(); });
}

// False for a feed that is held but empty, as well as for one not held. A feed restored from an
// earlier run counts as read.
bool AppState::showsSubscriptionReadBefore(const QString& id) const {
    const auto held = heldSubscriptionFeeds.constFind(id);
    return held != heldSubscriptionFeeds.cend() &&
           (!held->events.isEmpty() || (held->series && !held->series->series().empty()));
}

// Compares the exact text, so another spelling of the same address does not match. Disabled
// subscriptions count too.
bool AppState::hasSubscription(const QString& urlString) const {
    const QList<CalendarSubscription>& list = subscriptions.value();
    return std::any_of(list.begin(), list.end(), [&urlString](const CalendarSubscription& subscription) {
        return subscription.urlString == urlString;
    });
}
