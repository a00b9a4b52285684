#pragma once

#include "models/calendar_event.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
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

// Applies the changes of Google calendars to `existing`: the events under `deletedKeys` are removed,
// then every upsert replaces the event with its key or is added. Only Google events of accounts are
// matched by key; the events of subscriptions and of the local store pass through unchanged, also when
// two of them share a key. The result is sorted by start (stable: equal starts keep the order of
// `existing`, new events after them).
[[nodiscard]] QList<CalendarEvent> mergeEvents(const QList<CalendarEvent>& existing,
                                               const QList<CalendarEvent>& upserts,
                                               const QSet<QString>& deletedKeys);
