#include "logic/event_merge.h"

#include <QHash>

#include <algorithm>
#include <optional>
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
    std::stable_sort(merged.begin(), merged.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    return merged;
}
