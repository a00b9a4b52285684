#pragma once

#include "platform/calendar_store.h"
#include "platform/ical_calendar_parts.h"
#include "platform/ical_series.h"
#include "platform/ical_versions.h"
#include "platform/reminder_store.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What a read needs of one item (all components of one UID) of a store file, taken out of libical once
// per file version so that reads only place occurrences.

// What every occurrence of an event shows alike: a StoreEvent less the identifiers and times of one.
struct DigestedFields {
    std::optional<QString> title;
    std::optional<QString> notes;
    std::optional<QString> location;
    std::optional<QUrl> url;
    bool isAllDay = false;
    std::optional<QString> timeZoneId;
    std::optional<QList<StoreAlarm>> alarms;
    QList<StoreParticipant> attendees;
    std::optional<StoreParticipant> organizer;
    QStringList recurrenceRules;
    bool hasRecurrenceRules = false;
};

struct DigestedEvent {
    DigestedFields fields;
    IcalSeries times;                       // DTSTART, the length and, for a master, the recurrence set
    std::optional<qint64> recurrenceIdUtc;  // an override: the original start it replaces
    IcalVersion version;                    // what chose it among components of the same UID
    bool cancelled = false;                 // STATUS:CANCELLED: it shows nothing
    // The instants of DTSTART and of the end of its occurrence, in the time zone of the digest.
    qint64 startUtc = 0;
    qint64 endUtc = 0;
    // A master's occurrences already expanded (reads are const; the cache is not part of the value).
    mutable IcalSeriesStartCache startCache;
};

struct DigestedItem {
    QString key;     // the UID, or for an event without one its place in the file (icalKeyWithoutUid)
    QString itemId;  // unique in the store: made from the collection and the key
    std::optional<DigestedEvent> master;
    std::vector<DigestedEvent> overrides;
    // Held apart: most items are events, and a store keeps tens of thousands of items.
    std::shared_ptr<const StoreReminder> todo;

    [[nodiscard]] bool repeats() const {
        return master && (!master->times.rules.empty() || !master->times.extraDates.empty());
    }
};

// The items of one file of a collection, its events and to-dos parsed, digested and freed one at a time;
// none when the text is no calendar libical can read.
[[nodiscard]] std::optional<std::vector<DigestedItem>> digestCalendarParts(IcalCalendarParts& parts,
                                                                           const QString& collection,
                                                                           const QString& fileName,
                                                                           IcalZoneRegistry& zones,
                                                                           const IcalTimeContext& context);

// The identifier of the item `key` in `collection`: a name-based UUID, never a path.
[[nodiscard]] QString storeItemId(const QString& collection, const QString& key);

// The identifier of one occurrence of a series: the item's identifier, "/", and the original start
// ("20240105" for all-day series, else the UTC time "20240105T010000Z").
[[nodiscard]] QString storeOccurrenceId(const QString& itemId, const IcalSeries& series,
                                        qint64 originalStartUtc, const icaltimetype& originalStart);

// The original start that the last part of an occurrence identifier names.
[[nodiscard]] std::optional<qint64> occurrenceKeyInstant(const QString& key, const IcalTimeContext& context);

// The occurrences of an item over [fromUtc, toUtc), overrides placed and cancelled ones left out (a
// cancelled series keeps the changed occurrences that are not cancelled themselves). Says why when
// its series' occurrences in the window were not all placed.
IcalCut appendItemOccurrences(const DigestedItem& item, qint64 fromUtc, qint64 toUtc,
                              const IcalTimeContext& context, QList<StoreEvent>& out);

// The series of a repeating item (one with a master) as one event under the item's own identifier: its
// master's fields and rules at the start and end DTSTART gives, which is what a write under that
// identifier changes.
[[nodiscard]] StoreEvent storeSeriesEvent(const DigestedItem& item);

// The zone lookup of one parsed file, by the rule feeds follow too (lookupIcalZone). Valid while `zones`
// lives. `zoneDefinitions` are the texts of its time zones that were not parsed with the calendar
// (IcalCalendarParts::zoneDefinitions).
[[nodiscard]] IcalZoneLookup fileZoneLookup(icalcomponent* calendar, IcalZoneRegistry& zones,
                                            const std::vector<QByteArray>& zoneDefinitions = {});
