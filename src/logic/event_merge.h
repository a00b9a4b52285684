#pragma once

#include "models/calendar_event.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Google events of signed-in accounts: the only events whose "account::calendar::id" key is unique, so
// the only ones a change list can name.
[[nodiscard]] bool isMergeableByKey(const CalendarEvent& event);

// Sorts by start, stably: events that start together keep their order. Each event moves once, however
// long the list (a loaded list holds tens of thousands of large events).
void sortByStart(QList<CalendarEvent>& events);

// The order sortByStart gives `count` items with these starts (an invalid start first), as positions;
// nothing when they are in that order already.
[[nodiscard]] std::optional<std::vector<qsizetype>> orderByStart(
    qsizetype count, const std::function<const QDateTime&(qsizetype)>& startOf);

// Puts the items `at(0)`, `at(1)`, ... into the order `order` gives (place i takes the item that was at
// order[i]) by moving each along the cycles of the order: no second list of items is made.
template <typename At>
void moveIntoOrder(const std::vector<qsizetype>& order, At at) {
    std::vector<bool> done(order.size(), false);
    for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
        if (done[size_t(start)] || order[size_t(start)] == start) {
            continue;
        }
        auto held = std::move(at(start));
        qsizetype place = start;
        while (true) {
            done[size_t(place)] = true;
            const qsizetype from = order[size_t(place)];
            if (from == start) {
                at(place) = std::move(held);
                break;
            }
            at(place) = std::move(at(from));
            place = from;
        }
    }
}

// Applies the changes of Google calendars to `existing`: the events under `deletedKeys` are removed,
// then every upsert replaces the event with its key or is added. Only Google events of accounts are
// matched by key; the events of subscriptions and of the local store pass through unchanged, also when
// two of them share a key. The result is sorted by start (stable: equal starts keep the order of
// `existing`, new events after them).
[[nodiscard]] QList<CalendarEvent> mergeEvents(const QList<CalendarEvent>& existing,
                                               const QList<CalendarEvent>& upserts,
                                               const QSet<QString>& deletedKeys);
