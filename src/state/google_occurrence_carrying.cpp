#include "state/google_occurrence_carrying.h"

#include "foundation/app_time_zone.h"
#include "foundation/sync_log.h"
#include "logic/occurrence_own_fields.h"
#include "services/google_calendar_json.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"
#include "state/removed_old_records.h"

#include <algorithm>
#include <utility>

using namespace EventWrites;
using namespace GoogleSeriesExceptions;

namespace OccurrenceCarrying {

namespace {

// How often a record that keeps changing under a write is read again before the write gives up.
constexpr int kConflictRounds = 3;

bool isDeleted(const GoogleCalendarAPI::GEvent& event) {
    return event.status == QLatin1String("cancelled");
}

// The fields a user edits of a stored event; none for a deleted one or one whose times do not read.
std::optional<EventDraft> shownFields(const GoogleCalendarAPI::GEvent& event) {
    CalendarInfo calendar;
    const std::optional<CalendarEvent> shown =
        GoogleCalendarAPI::makeCalendarEvent(event, QString(), calendar);
    return shown ? std::optional<EventDraft>(userFields(draftFromEvent(*shown))) : std::nullopt;
}

// The event as stored now; none when it is gone (404, 410). Throws what the read throws otherwise.
QCoro::Task<std::optional<GoogleCalendarAPI::GEvent>> storedNow(GoogleCalendarAPI& api, QString account,
                                                                QString calendarId, QString eventId) {
    QJsonObject stored;
    try {
        stored = co_await api.getEventJson(account, calendarId, eventId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (hasStatus(failure, 404) || hasStatus(failure, 410)) {
            co_return std::nullopt;
        }
        throw;
    }
    co_return GoogleCalendarJson::decodeEvent(compactJson(stored));
}

// `target` with what changed on the occurrence from `before` to `now` (both as stored at the same
// place) over it: a later change stays.
Wanted withChangeMade(Wanted target, const EventDraft& before, const EventDraft& now,
                      const std::optional<GoogleCalendarAPI::GReminders>& nowReminders) {
    target.draft = withChangesSince(target.draft, before, now);
    if (OccurrenceOwnFields::ownFields(now, before).alerts) {
        target.reminders = nowReminders;
    }
    return target;
}

std::optional<GoogleCalendarAPI::GEvent> instanceAmong(const QList<GoogleCalendarAPI::GEvent>& instances,
                                                       const QDateTime& place, std::optional<bool> allDay) {
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        if (hasOriginalStart(instance, place, allDay)) {
            return instance;
        }
    }
    return std::nullopt;
}

// The instance of `seriesId` that stands for the occurrence at `place` (a day or a time, as `allDay` says),
// wherever it was moved since; none when the series has none there.
QCoro::Task<std::optional<GoogleCalendarAPI::GEvent>> instanceAt(GoogleCalendarAPI& api, QString account,
                                                                 QString calendarId, QString seriesId,
                                                                 QDateTime place,
                                                                 std::optional<bool> allDay) {
    // Around its place first, where it mostly is. (Named: g++ 12 mishandles temporaries in a coroutine's
    // co_await expressions.)
    const QDateTime from = place.addDays(-1);
    const std::optional<QDateTime> until = place.addDays(1);
    const QList<GoogleCalendarAPI::GEvent> near =
        co_await api.listInstances(account, calendarId, seriesId, from, true, until);
    if (const std::optional<GoogleCalendarAPI::GEvent> found = instanceAmong(near, place, allDay)) {
        co_return found;
    }
    // Moved on its own (by the user, here or on another device), it may be on any day: the whole series.
    const QDateTime always(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QList<GoogleCalendarAPI::GEvent> all =
        co_await api.listInstances(account, calendarId, seriesId, always, true);
    co_return instanceAmong(all, place, allDay);
}

QTimeZone zoneOf(const CarriedOccurrence& entry) {
    const QTimeZone zone(entry.zone.toUtf8());
    return zone.isValid() ? zone : appTimeZone();
}

// How writing an entry's place ended, when Google took it: why it holds nothing, where Google was not
// asked; or what it was written with, unless the occurrence was deleted there since.
struct Placed {
    std::optional<QString> notPlaced;
    Written written;
};

// Writes the entry's place. Throws Google's refusal.
QCoro::Task<Placed> placeEntry(GoogleCalendarAPI& api, CarriedOccurrences& store,
                               const CarriedOccurrence& entry) {
    const std::optional<GoogleCalendarAPI::GEvent> instance = co_await instanceAt(
        api, entry.account, entry.calendarId, entry.seriesId, entry.place, entry.placeAllDay);
    if (!fieldsOf(entry.wanted) || !instance) {
        co_return Placed{withoutOccurrenceInChangedSeries(QString()).reason, {}};
    }
    Wanted target = wantedOf(entry, store.all());
    // Nor did the records this application removed.
    RemovedOldRecords& removed = RemovedOldRecords::of(*store.parent());
    for (const QString& id : removed.ofSeries(entry.account, entry.calendarId, entry.seriesId)) {
        target.deletionsKnown.insert(id, std::nullopt);
    }
    const QTimeZone zone = zoneOf(entry);
    const Written written =
        co_await writeOccurrence(api, entry.account, entry.calendarId, *instance, target, zone);
    if (!written.deletedSince) {
        // A record this application removed there once stands for this occurrence now.
        removed.forget(entry.account, entry.calendarId, {instance->id});
    }
    co_return Placed{std::nullopt, written};
}

// The entry's old record is gone by this application's own removal.
void rememberRemoved(CarriedOccurrences& store, const CarriedOccurrence& entry) {
    RemovedOldRecords::of(*store.parent())
        .add({entry.account, entry.calendarId, entry.oldSeries(), entry.oldId});
}

}  // namespace

QJsonObject fieldsBody(const Fields& fields) {
    QJsonObject body = withStoredReminderMethods(jsonObject(GoogleCalendarAPI::makeEventBody(fields.draft)),
                                                 fields.reminders);
    body.insert(QStringLiteral("id"), QString());  // read back as an event
    return body;
}

std::optional<Fields> fieldsOf(const QJsonObject& body) {
    GoogleCalendarAPI::GEvent event;
    try {
        event = GoogleCalendarJson::decodeEvent(compactJson(body));
    } catch (...) {
        return std::nullopt;
    }
    const std::optional<EventDraft> draft = shownFields(event);
    return draft ? std::optional<Fields>(Fields{*draft, event.reminders}) : std::nullopt;
}

void takeWritten(CarriedOccurrence& entry, const Written& written) {
    if (written.deletedSince) {
        entry.placeFoundDeleted();  // its old record goes all the same: it stands for nothing
    } else {
        entry.wanted = fieldsBody({written.target.draft, written.target.reminders});
        entry.placeWritten();
    }
}

std::optional<EventDraft> knownAtPlace(const CarriedOccurrence& entry,
                                       const QList<CarriedOccurrence>& entries) {
    const bool recordThere =
        std::any_of(entries.cbegin(), entries.cend(), [&](const CarriedOccurrence& other) {
            const bool sameForm =
                !other.originalAllDay || !entry.placeAllDay || *other.originalAllDay == *entry.placeAllDay;
            return !other.oldId.isEmpty() && other.oldSeries() == entry.seriesId &&
                   other.original == entry.place && sameForm;
        });
    const std::optional<Fields> known = fieldsOf(entry.placeKnown);
    return known && !recordThere ? std::optional<EventDraft>(known->draft) : std::nullopt;
}

QString placeNamed(const CarriedOccurrence& entry) {
    const std::optional<Fields> wanted = fieldsOf(entry.wanted);
    return wanted ? titledDayText(wanted->draft.summary, wanted->draft.start)
                  : titledDayText(std::nullopt, entry.place);
}

Wanted wantedOf(const CarriedOccurrence& entry, const QList<CarriedOccurrence>& entries) {
    Wanted wanted;
    wanted.place = entry.place;
    wanted.cancelled = entry.wantedDeleted();
    const std::optional<Fields> fields = fieldsOf(entry.wanted);
    if (fields) {
        wanted.draft = fields->draft;
        wanted.reminders = fields->reminders;
    }
    wanted.named = placeNamed(entry);
    wanted.known = knownAtPlace(entry, entries);
    wanted.deletionsKnown = entry.placeDeleted;
    return wanted;
}

std::optional<QJsonObject> wantedNow(const CarriedOccurrence& entry, const QList<CarriedOccurrence>& entries,
                                     const EventDraft& now) {
    std::optional<Fields> wanted = fieldsOf(entry.wanted);
    if (!wanted) {
        return std::nullopt;
    }
    if (const std::optional<EventDraft> known = knownAtPlace(entry, entries)) {
        wanted->draft = withChangesSince(wanted->draft, *known, userFields(now));
    }
    return fieldsBody(*wanted);
}

QCoro::Task<Written> writeOccurrence(GoogleCalendarAPI& api, QString account, QString calendarId,
                                     GoogleCalendarAPI::GEvent instance, Wanted target, QTimeZone zone) {
    // Changed or deleted at the place since this client knew it (by the user, here or on another device):
    // the later change stays.
    if (target.known && !target.cancelled) {
        if (isDeleted(instance) && !isKnownDeletion(instance, target.deletionsKnown)) {
            SyncLog::log(QStringLiteral("移動先で削除されていた回は書き込みません: ") + calendarId +
                         QLatin1Char('/') + instance.id);
            co_return Written{true, target};
        }
        if (const std::optional<EventDraft> listed = shownFields(instance)) {
            const EventDraft known = *target.known;
            target = withChangeMade(std::move(target), known, *listed, instance.reminders);
        }
    }
    std::exception_ptr failure;
    for (int round = 0; round < kConflictRounds; ++round) {
        const bool deleted = isDeleted(instance);
        const std::optional<EventDraft> listed = shownFields(instance);
        if (target.cancelled) {
            if (deleted) {
                co_return Written{false, target};
            }
            const GoogleEventDeletion deletion =
                co_await deleteGoogleEvent(api, account, calendarId, instance.id, instance.etag);
            if (deletion.deleted()) {
                co_return Written{false, target};
            }
            failure = deletion.failure;
            if (!hasStatus(failure, 412)) {
                std::rethrow_exception(failure);
            }
        } else {
            if (!deleted && !listed) {
                co_return Written{false, target};  // no times that read: nothing to compare with
            }
            const QJsonObject patch = patchTowards(listed.value_or(EventDraft()), deleted, target, zone);
            const QString path = GoogleCalendarAPI::eventPath(calendarId, instance.id);
            const GoogleCalendarAPI::QueryItems noQuery;
            if (patch.isEmpty()) {
                co_return Written{false, target};
            }
            try {
                // Sent again while unanswered: a try that reached Google makes the next one refused (412),
                // and the read below finds its change made.
                co_await patchUntilAnswered(api, account, path, noQuery, patch, instance.etag);
                co_return Written{false, target};
            } catch (...) {
                failure = std::current_exception();
            }
            if (!hasStatus(failure, 412)) {
                std::rethrow_exception(failure);
            }
        }
        // Changed since it was listed: what changed there stays.
        const std::optional<GoogleCalendarAPI::GEvent> now =
            co_await storedNow(api, account, calendarId, instance.id);
        if (!now) {
            if (target.cancelled) {
                co_return Written{false, target};  // gone already
            }
            std::rethrow_exception(failure);
        }
        if (isDeleted(*now) && !deleted && !target.cancelled) {
            co_return Written{true, target};  // deleted meanwhile: the deletion stays
        }
        const std::optional<EventDraft> nowFields = shownFields(*now);
        if (listed && nowFields) {
            if (target.cancelled && OccurrenceOwnFields::ownFields(*nowFields, *listed).any()) {
                SyncLog::log(QStringLiteral("別の端末で変更された回は削除しません: ") + calendarId +
                             QLatin1Char('/') + instance.id);
                std::rethrow_exception(failure);
            }
            target = withChangeMade(std::move(target), *listed, *nowFields, now->reminders);
        }
        instance = *now;
    }
    std::rethrow_exception(failure);
}

namespace {

// What the entry's old record shows now, against what was read of it: unchanged, changed (the change
// gone into `entry.wanted`) or deleted (the occurrence to be deleted at its place too). `now` is the
// record as read now; none when it is gone. False when the entry's values do not read.
enum class Settled { unchanged, changed, deleted, unreadable };

Settled settleAgainst(CarriedOccurrence& entry, const std::optional<GoogleCalendarAPI::GEvent>& now) {
    if (!now || isDeleted(*now)) {
        if (entry.isPlaced() && (entry.oldRecordReadSinceSeriesStood() || entry.wantedDeleted())) {
            // Gone by this client's own removal, whose answer did not come, or deleted after the
            // occurrence reached its place (or with the occurrence deleted there): what was left behind
            // is gone, not the occurrence.
            return Settled::unchanged;
        }
        entry.oldRecordDeletedElsewhere();
        return Settled::deleted;
    }
    entry.oldRecordRead();
    entry.oldEtag = now->etag.value_or(QString());
    const std::optional<Fields> known = fieldsOf(entry.oldFields);
    const std::optional<EventDraft> nowFields = shownFields(*now);
    if (!known || !nowFields) {
        return Settled::unreadable;
    }
    // Made the series' occurrence there by this client already, whose answer did not come (the
    // application left, or the connection went): its own write, not another device's change.
    if (entry.oldFate == CarriedOccurrence::OldFate::madePlain && entry.isPlaced()) {
        const std::optional<Fields> plain = fieldsOf(entry.oldPlain);
        if (plain && !OccurrenceOwnFields::ownFields(*nowFields, plain->draft).any()) {
            return Settled::unchanged;
        }
    }
    // Changed elsewhere: other than read, and other than the series' change alone makes it (the record's
    // own values as read, the series' new ones in the rest).
    const OccurrenceOwnFields::OwnFields sinceRead = OccurrenceOwnFields::ownFields(*nowFields, known->draft);
    OccurrenceOwnFields::OwnFields changed = sinceRead;
    const std::optional<Fields> before = fieldsOf(entry.oldSeriesBefore);
    const std::optional<Fields> after = fieldsOf(entry.oldPlain);
    if (before && after) {
        const OccurrenceOwnFields::OwnFields own =
            OccurrenceOwnFields::ownFields(known->draft, before->draft);
        EventDraft expected = OccurrenceOwnFields::withOwnFields(after->draft, known->draft, own);
        if (own.times) {
            expected = withTimes(expected, timesOf(known->draft));
        }
        const OccurrenceOwnFields::OwnFields sinceChange =
            OccurrenceOwnFields::ownFields(*nowFields, expected);
        changed = {sinceRead.title && sinceChange.title,   sinceRead.notes && sinceChange.notes,
                   sinceRead.place && sinceChange.place,   sinceRead.alerts && sinceChange.alerts,
                   sinceRead.guests && sinceChange.guests, sinceRead.times && sinceChange.times};
    }
    if (!changed.any()) {
        return Settled::unchanged;
    }
    // The change goes to the place, times moved as far as the place moved.
    std::optional<Fields> wanted = fieldsOf(entry.wanted);
    if (!wanted) {
        return Settled::unreadable;
    }
    wanted->draft = OccurrenceOwnFields::withOwnFields(wanted->draft, *nowFields, changed);
    if (changed.times) {
        wanted->draft = withTimes(
            wanted->draft, SeriesMove::movedOwnTimes(timesOf(*nowFields), entry.original, entry.place,
                                                     entry.seriesChangesKind, zoneOf(entry), appTimeZone()));
    }
    if (changed.alerts) {
        wanted->reminders = now->reminders;
    }
    entry.oldRecordChangedElsewhere(fieldsBody(*wanted), fieldsBody(Fields{*nowFields, now->reminders}));
    return Settled::changed;
}

}  // namespace

CarryEnd::Kind notPlacedKind(const CarriedOccurrence& entry) {
    using Kind = CarryEnd::Kind;
    switch (entry.carries) {
        case CarriedOccurrence::Carries::deletionElsewhere:
            return Kind::deletedElsewhere;
        case CarriedOccurrence::Carries::changeElsewhere:
            return Kind::keptElsewhere;
        case CarriedOccurrence::Carries::change:
            break;
    }
    return Kind::notPlaced;
}

QCoro::Task<bool> settleOldRecord(GoogleCalendarAPI& api, CarriedOccurrences& store,
                                  CarriedOccurrence& entry) {
    if (entry.oldId.isEmpty()) {
        co_return true;
    }
    std::optional<GoogleCalendarAPI::GEvent> now;
    try {
        now = co_await storedNow(api, entry.account, entry.calendarId, entry.oldId);
    } catch (...) {
        co_return false;  // not known: the old record is read again before anything is done to it
    }
    (void)settleAgainst(entry, now);
    store.update(entry);
    co_return true;
}

QCoro::Task<CarryEnd> carryOccurrence(GoogleCalendarAPI& api, CarriedOccurrences& store,
                                      CarriedOccurrence entry) {
    using Kind = CarryEnd::Kind;
    using Fate = CarriedOccurrence::OldFate;
    for (int round = 0; round < kConflictRounds; ++round) {
        if (!entry.isPlaced()) {
            Placed placed;
            std::exception_ptr failure;
            try {
                placed = co_await placeEntry(api, store, entry);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure || placed.notPlaced) {
                co_return CarryEnd{notPlacedKind(entry), failure, placed.notPlaced.value_or(QString())};
            }
            takeWritten(entry, placed.written);
            store.update(entry);
        }
        if (entry.oldId.isEmpty() || entry.oldFate == Fate::keptForAnother) {
            co_return CarryEnd{};
        }

        // The old record as it is now: another device may have changed or deleted it since it was read.
        std::optional<GoogleCalendarAPI::GEvent> now;
        try {
            now = co_await storedNow(api, entry.account, entry.calendarId, entry.oldId);
        } catch (...) {
            co_return CarryEnd{Kind::leftBehind, std::current_exception(), QString()};
        }
        const Settled settled = settleAgainst(entry, now);
        store.update(entry);
        if (settled == Settled::changed || settled == Settled::deleted) {
            continue;
        }
        if (!now || isDeleted(*now)) {
            if (entry.stage == CarriedOccurrence::Stage::removalSent) {
                rememberRemoved(store, entry);
            }
            co_return CarryEnd{};  // removed by this client already
        }
        if (entry.oldFate == Fate::madePlain) {
            const std::optional<Fields> plain = fieldsOf(entry.oldPlain);
            if (!plain) {
                co_return CarryEnd{};
            }
            const QTimeZone zone = zoneOf(entry);
            Wanted target;
            target.place = entry.original;
            target.draft = plain->draft;
            target.reminders = plain->reminders;
            try {
                (void)co_await writeOccurrence(api, entry.account, entry.calendarId, *now, target, zone);
            } catch (...) {
                co_return CarryEnd{Kind::leftBehind, std::current_exception(), QString()};
            }
            co_return CarryEnd{};
        }
        entry.removalWentOut();
        store.update(entry);
        const std::optional<QString> etag =
            entry.oldEtag.isEmpty() ? std::nullopt : std::optional<QString>(entry.oldEtag);
        const GoogleEventDeletion deletion =
            co_await deleteGoogleEvent(api, entry.account, entry.calendarId, entry.oldId, etag);
        if (deletion.deleted()) {
            rememberRemoved(store, entry);
            co_return CarryEnd{};
        }
        if (!deletion.unknown() && !wentUnanswered(deletion.failure)) {
            entry.removalRefused();  // not removed (one unanswered may still arrive)
            store.update(entry);
        }
        if (!hasStatus(deletion.failure, 412)) {
            co_return CarryEnd{Kind::leftBehind, deletion.failure, QString()};
        }
    }
    co_return CarryEnd{Kind::keptElsewhere, nullptr, QString()};
}

}  // namespace OccurrenceCarrying
