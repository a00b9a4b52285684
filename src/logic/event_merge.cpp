#include "logic/event_merge.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

bool isMergeableByKey(const CalendarEvent& event) {
    return event.provider == CalendarProvider::google && event.accountEmail != QLatin1String("subscription");
}

QList<CalendarEvent> mergeEvents(const QList<CalendarEvent>& existing, const QList<CalendarEvent>& upserts,
                                 const QSet<QString>& deletedKeys) {
    // One slot per position; a removed slot stays empty so that positions never shift.
    std::vector<std::optional<CalendarEvent>> slots;
    slots.reserve(static_cast<size_t>(existing.size() + upserts.size()));
    QHash<QString, size_t> slotOfKey;
    slotOfKey.reserve(existing.size() + upserts.size());

    for (const CalendarEvent& event : existing) {
        if (!isMergeableByKey(event)) {
            slots.emplace_back(event);
            continue;
        }
        const QString key = event.eventKey();
        if (const auto found = slotOfKey.constFind(key); found != slotOfKey.constEnd()) {
            slots[found.value()] = event;  // a later event with the same key replaces the earlier one
        } else {
            slotOfKey.insert(key, slots.size());
            slots.emplace_back(event);
        }
    }
    for (const QString& key : deletedKeys) {
        if (const auto found = slotOfKey.constFind(key); found != slotOfKey.constEnd()) {
            slots[found.value()].reset();
            slotOfKey.erase(found);
        }
    }
    // After the deletions: a key both deleted and changed in one run ends up with the change.
    for (const CalendarEvent& event : upserts) {
        const QString key = event.eventKey();
        if (const auto found = slotOfKey.constFind(key); found != slotOfKey.constEnd()) {
            slots[found.value()] = event;
        } else {
            slotOfKey.insert(key, slots.size());
            slots.emplace_back(event);
        }
    }

    QList<CalendarEvent> merged;
    merged.reserve(static_cast<qsizetype>(slots.size()));
    for (std::optional<CalendarEvent>& slot : slots) {
        if (slot) {
            merged.append(std::move(*slot));
        }
    }
    sortByStart(merged);
    return merged;
}

std::optional<std::vector<qsizetype>> orderByStart(
    qsizetype count, const std::function<const QDateTime&(qsizetype)>& startOf) {
    // An invalid start comes first, as QDateTime orders it; the position breaks ties.
    struct Place {
        bool valid;
        qint64 start;
        qsizetype index;
        bool operator<(const Place& other) const {
            return std::tie(valid, start, index) < std::tie(other.valid, other.start, other.index);
        }
    };
    std::vector<Place> places;
    places.reserve(size_t(count));
    bool sorted = true;
    for (qsizetype i = 0; i < count; ++i) {
        const QDateTime& start = startOf(i);
        places.push_back({start.isValid(), start.isValid() ? start.toMSecsSinceEpoch() : 0, i});
        sorted = sorted && (i == 0 || !(places[size_t(i)] < places[size_t(i - 1)]));
    }
    if (sorted) {
        return std::nullopt;
    }
    std::sort(places.begin(), places.end());
    std::vector<qsizetype> order;
    order.reserve(places.size());
    for (const Place& place : places) {
        order.push_back(place.index);
    }
    return order;
}

void sortByStart(QList<CalendarEvent>& events) {
    // Read through the constant list: a list shared with another (a read's result still held by its
    // future) would otherwise be copied whole before anything is known to move.
    const std::optional<std::vector<qsizetype>> order = orderByStart(
        events.size(),
        [&events = std::as_const(events)](qsizetype i) -> const QDateTime& { return events[i].start; });
    if (!order) {
        return;
    }
    if (!events.isDetached()) {
        // Copied, one at a time, out of a shared list (which would otherwise be copied whole first).
        QList<CalendarEvent> reordered;
        reordered.reserve(events.size());
        for (const qsizetype index : *order) {
            reordered.append(std::as_const(events)[index]);
        }
        events = std::move(reordered);
        return;
    }
    // Moved into place within the list: no second list of large events.
    moveIntoOrder(*order, [&events](qsizetype i) -> CalendarEvent& { return events[i]; });
}
