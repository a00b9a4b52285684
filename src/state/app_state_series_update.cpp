// Changing a Google series from one of its occurrences: every occurrence ("All events"), or the
// occurrence and the later ones ("This and following", which splits the series in two). The occurrences
// that Google keeps apart from the rules (deleted ones, and those with values of their own) go with the
// change to their places in the changed series. Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/mirror_planner.h"
#include "logic/series_move.h"
#include "logic/series_rules.h"
#include "logic/stored_event_changes.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/carried_changes.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_series_carrying.h"
#include "state/google_series_exceptions.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

using namespace EventWrites;
using namespace GoogleSeriesCarrying;
using namespace GoogleSeriesExceptions;

namespace {

const QString kRecurrence = QStringLiteral("recurrence");
// How far before a split the series' occurrences are read for exceptions moved there from after it.
constexpr int kExceptionReach = 366;
// How far on the changes made elsewhere during a series change are looked for, and how far this device's
// clock may be off Google's.
constexpr int kChangesReachYears = 20;
constexpr int kClockSkewSeconds = 300;

// The draft of the later half of a split: it keeps the series' private properties (mirror tags
// among them) but for its Zoom mark, which stays with the earlier half the meeting was made for.
EventDraft withSeriesProperties(EventDraft draft, const QJsonObject& series) {
    return withStoredProperties(std::move(draft), series, {GoogleCalendarAPI::kZoomMeetingIdKey});
}

// The body of the later half with the series' colour, free/busy and guest permissions, which a draft
// does not hold: the two halves look and behave alike.
QJsonObject withSeriesLook(QJsonObject body, const QJsonObject& series) {
    for (const QString& key :
         {QStringLiteral("colorId"), QStringLiteral("transparency"), QStringLiteral("guestsCanModify"),
          QStringLiteral("guestsCanInviteOthers"), QStringLiteral("guestsCanSeeOtherGuests")}) {
        if (!body.contains(key) && series.contains(key)) {
            body.insert(key, series.value(key));
        }
    }
    return body;
}

// EXDATE lines of the series' own form for these original starts.
QStringList exclusionLines(const QList<QDateTime>& originals, bool allDay, const QTimeZone& zone) {
    QStringList lines;
    for (const QDateTime& original : originals) {
        lines.append(allDay
                         ? QStringLiteral("EXDATE;VALUE=DATE:") +
                               original.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd"))
                         : QStringLiteral("EXDATE;TZID=") + QString::fromUtf8(zone.id()) + QLatin1Char(':') +
                               original.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
    }
    return lines;
}

// The original starts of the exceptions that were deleted (`cancelled`), or of those that were not.
QList<QDateTime> originalsOf(const QList<Exception>& exceptions, bool cancelled) {
    QList<QDateTime> originals;
    for (const Exception& exception : exceptions) {
        if (exception.cancelled == cancelled) {
            originals.append(exception.original);
        }
    }
    return originals;
}

// Where the occurrences of a series go when it changes: each to its place in the changed series.
class MovedPlaces {
public:
    MovedPlaces(const SeriesRules::Series& before, const SeriesRules::Series& after,
                const QList<QDateTime>& originals)
        : m_originals(originals), m_places(SeriesRules::startsInMovedSeries(before, after, originals)) {}

    // Nothing where the changed series has no place for it.
    [[nodiscard]] std::optional<QDateTime> of(const QDateTime& original) const {
        const qsizetype index = m_originals.indexOf(original);
        return index >= 0 ? m_places.value(index) : std::nullopt;
    }

private:
    QList<QDateTime> m_originals;
    QList<std::optional<QDateTime>> m_places;
};

// What each exception with values of its own is to be at its place in the changed series `after` (whose
// rules are `rulesAfter`), with its record; one that the changed series has no occurrence for cannot keep
// them.
void placeExceptions(const QList<Exception>& exceptions, const MovedPlaces& places,
                     const SeriesRules::Series& rulesAfter, const SeriesShape& before,
                     const SeriesShape& after, QList<Carrying>& carrying, QList<NamedFailure>& notKept) {
    QList<const Exception*> kept;
    QList<QDateTime> keptPlaces;
    for (const Exception& exception : exceptions) {
        if (exception.cancelled) {
            continue;  // the rules exclude it
        }
        const std::optional<QDateTime> place = places.of(exception.original);
        if (!place) {
            notKept.append(withoutOccurrenceInChangedSeries(
                titledDayText(exception.shown.summary, exception.shown.start)));
            continue;
        }
        kept.append(&exception);
        keptPlaces.append(*place);
    }
    const QList<bool> made = SeriesRules::makesStarts(rulesAfter, keptPlaces);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Exception& exception = *kept[i];
        if (!made[i]) {
            notKept.append(withoutOccurrenceInChangedSeries(
                titledDayText(exception.shown.summary, exception.shown.start)));
            continue;
        }
        carrying.append({wantedAt(exception, keptPlaces[i], before, after), true,
                         OldRecord{exception.id, exception.etag, exception.original, exception.shown,
                                   exception.reminders}});
    }
}

// The deleted records among the exceptions, with the versions read: where the changed rules make their
// starts again, they are brought back.
QHash<QString, std::optional<QString>> deletedRecords(const QList<Exception>& exceptions) {
    QHash<QString, std::optional<QString>> deleted;
    for (const Exception& exception : exceptions) {
        if (exception.cancelled) {
            deleted.insert(exception.id, exception.etag);
        }
    }
    return deleted;
}

// The occurrence the user changed, as the user made it, at `place` in the changed series; its alerts
// keep the methods its record (the instance at `slot`), else the series, holds.
Wanted editedOccurrence(const EventDraft& sent, const QDateTime& place,
                        const QList<GoogleCalendarAPI::GEvent>& instances, const QDateTime& slot,
                        const std::optional<GoogleCalendarAPI::GReminders>& seriesReminders) {
    Wanted edited;
    edited.place = place;
    edited.draft = userFields(sent);
    edited.named = titledDayText(sent.summary, sent.start);
    edited.reminders = seriesReminders;
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        if (originalStartOf(instance) == slot && instance.reminders) {
            edited.reminders = instance.reminders;
        }
    }
    return edited;
}

// A split that stopped after the series may have been cut and before its later half was made: the
// series gets its rules back, or the later occurrences would be gone. `cutStands`: Google answered the
// cut (the later half was refused); otherwise the cut got no answer. The message says what Google holds
// as far as its answers tell: nothing of the split (the rules are back after a cut that stood), a series
// that ends before `splitDay` without its later half (the rules were refused back), or, where an answer
// is missing, that it is not known whether the series was cut.
QCoro::Task<EventWriteOutcome> unfinishedSplit(AppState& state, PendingGoogleWrites::Write& pending,
                                               QString account, QString seriesPath, QStringList rules,
                                               std::exception_ptr failure, bool cutStands, QString splitDay) {
    std::exception_ptr restoreFailure;
    try {
        const QJsonObject body{{kRecurrence, QJsonArray::fromStringList(rules)}};
        co_await patchEvent(state.calendarAPI(), account, seriesPath, {}, body);
    } catch (...) {
        restoreFailure = std::current_exception();
    }
    const bool restored = !restoreFailure;
    if (cutStands && restored) {
        state.errorMessage = writeFailureMessage(failure);
    } else if (cutStands && !OAuthManager::isNetworkError(restoreFailure)) {
        SyncLog::log(QStringLiteral("繰り返しを戻せませんでした: ") + errorDescription(restoreFailure));
        state.errorMessage =
            Lf(QStringLiteral("繰り返しは %1$@ の前で終わりましたが、以降の予定は作成されませんでした。%2$@"),
               QStringLiteral("The series now ends before %1$@, but the following events were not created. "
                              "%2$@"),
               splitDay, writeRefusalReason(failure));
    } else {
        if (restoreFailure) {
            SyncLog::log(QStringLiteral("繰り返しを戻せませんでした: ") + errorDescription(restoreFailure));
        }
        state.errorMessage = Lf(
            QStringLiteral("Google から応答がなかったため、繰り返しが %@ の前で終わったかどうかわかりません。"
                           "Google にある内容を読み込み直しました。"),
            QStringLiteral("Google did not answer, so it is not known whether the series now ends before "
                           "%@. The calendar has been reloaded with what Google holds."),
            splitDay);
    }
    pending.failed();
    co_await state.refresh(true);
    co_return (restored && cutStands) ? EventWriteOutcome::nothing() : EventWriteOutcome::part();
}

// The series as an event of its own (its title, notes, place, alerts and guests, its first times);
// nothing when it does not read as one.
std::optional<EventDraft> ownDraftOf(const QJsonObject& series, const CalendarEvent& occurrence) {
    CalendarInfo calendar;
    calendar.id = occurrence.calendarId;
    const std::optional<CalendarEvent> event = GoogleCalendarAPI::makeCalendarEvent(
        GoogleCalendarJson::decodeEvent(compactJson(series)), occurrence.accountEmail, calendar);
    return event ? std::optional<EventDraft>(draftFromEvent(*event)) : std::nullopt;
}

// What a change of the whole series, or of its later half, made from one occurrence writes: the
// series' own values, with what the user changed in this editor or drag over them (an alert chosen in
// place of the one the series shows, in the series' kind), at the series' own times. The rest (the repeat
// choice, the meeting and properties asked for) is the sent draft's. What the occurrence has of its own stays
// with it.
EventDraft seriesWithUsersChanges(const EventDraft& loaded, const EventDraft& sent, const EventDraft& own) {
    return withTimes(draftOverSeries(loaded, sent, own, appTimeZone()), timesOf(own));
}

// Whether the series as Google holds it now is what the change meant it to be: its fields (only its
// times, for `timesOnly`) and its rules.
bool seriesHolds(const QJsonObject& now, const CalendarEvent& occurrence, const EventDraft& wanted,
                 const QStringList& rules, bool timesOnly) {
    QStringList nowRules;
    for (const QJsonValue& line : now.value(kRecurrence).toArray()) {
        nowRules.append(line.toString());
    }
    const std::optional<EventDraft> held = ownDraftOf(now, occurrence);
    if (!held || nowRules != rules) {
        return false;
    }
    return timesOnly ? timesOf(*held) == timesOf(wanted) : userFields(*held) == userFields(wanted);
}

// A change of a Google series made from one of its occurrences: the series as read just before, and what
// the user did to the occurrence.
struct SeriesEdit {
    CalendarEvent event;  // the occurrence, as loaded
    EventDraft sent;      // as the user left it
    GoogleCalendarAPI::QueryItems query;
    bool timesOnly = false;
    QString seriesId;
    QString seriesPath;
    QJsonObject series;  // as read
    GoogleCalendarAPI::RawEvent raw;
    std::optional<QString> etag;  // every series write is meant for the series as read
    std::optional<GoogleCalendarAPI::GReminders> reminders;
    QTimeZone zone;      // the zone its rules run in
    EventDraft loaded;   // the occurrence as loaded, as a draft
    EventDraft changed;  // the series' own values with the user's changes over them, at its own times
    SeriesShape before;  // the series as its occurrences are judged against it
    SeriesMove::Times loadedTimes;
    SeriesMove::Times sentTimes;
    QDateTime slot;  // where the series' rules place the occurrence
    // The days an occurrence made all-day lands on are those the application shows; a timed move keeps
    // the wall-clock times of the series' own zone.
    QTimeZone moveZone;
    bool occurrenceHadOwn = false;  // the occurrence showed values of its own

    [[nodiscard]] QString calendarId() const { return event.calendarId; }
    [[nodiscard]] QString account() const { return event.accountEmail; }
    // Where the series' occurrence at the slot goes: as far as the occurrence moved, in the series' own
    // length and kind unless the user changed the occurrence's; nothing when its times did not change.
    [[nodiscard]] std::optional<SeriesMove::Times> movedSlot() const {
        return SeriesMove::movedOccurrence(slot, before.span, loadedTimes, sentTimes, moveZone);
    }
};

// The series of the occurrence `event` read, and the change described against it; throws what the read
// throws.
QCoro::Task<SeriesEdit> readSeriesEdit(GoogleCalendarAPI& api, CalendarEvent event, EventDraft sent,
                                       GoogleCalendarAPI::QueryItems query, bool timesOnly) {
    SeriesEdit edit;
    edit.seriesId = *event.recurringEventId;
    edit.seriesPath = GoogleCalendarAPI::eventPath(event.calendarId, edit.seriesId);
    edit.series = co_await api.getEventJson(event.accountEmail, event.calendarId, edit.seriesId);
    const QByteArray json = compactJson(edit.series);
    edit.raw = GoogleCalendarAPI::readRawEvent(json, Clock::shared().now());
    edit.etag = etagOf(json);
    edit.reminders = GoogleCalendarJson::decodeEvent(json).reminders;
    edit.zone = seriesRulesZone(edit.series, edit.raw.isAllDay);
    // What the user changed: the draft against the event as loaded. The series takes it over its own
    // values; an occurrence changed on its own before keeps the rest of what it has.
    edit.loaded = draftFromEvent(event);
    const EventDraft own = ownDraftOf(edit.series, event).value_or(edit.loaded);
    edit.changed = seriesWithUsersChanges(edit.loaded, sent, own);
    const SeriesMove::Span span =
        SeriesMove::spanOf({edit.raw.start, edit.raw.end, edit.raw.isAllDay}, edit.zone);
    edit.before = SeriesShape{own, span, edit.zone};
    edit.loadedTimes = timesOf(edit.loaded);
    edit.sentTimes = timesOf(sent);
    edit.slot = event.originalStartTime.value_or(event.start);
    edit.moveZone = edit.sentTimes.isAllDay ? appTimeZone() : edit.zone;
    edit.occurrenceHadOwn = OccurrenceOwnFields::ownFields(userFields(edit.loaded),
                                                           userFields(occurrenceOf(edit.before, edit.slot)))
                                .any();
    edit.event = std::move(event);
    edit.sent = std::move(sent);
    edit.query = std::move(query);
    edit.timesOnly = timesOnly;
    co_return edit;
}

// The exceptions of the series among its occurrences from `from` on, with the instances they were read
// from; throws what the read throws.
QCoro::Task<std::pair<QList<Exception>, QList<GoogleCalendarAPI::GEvent>>> readExceptions(
    GoogleCalendarAPI& api, const SeriesEdit& edit, QDateTime from) {
    QList<GoogleCalendarAPI::GEvent> instances =
        co_await api.listInstances(edit.account(), edit.calendarId(), edit.seriesId, from, true);
    QList<Exception> exceptions = exceptionsAmong(instances, edit.account(), edit.calendarId(), edit.before);
    co_return std::pair{std::move(exceptions), std::move(instances)};
}

// The outcome of a series write: nothing when it was made, else why not.
struct SeriesWritten {
    std::exception_ptr failure;
};

// Writes `body` to the series, meant for the version read and sent again while no answer comes. Refused
// because the series changed (412), or still unanswered, it counts as made when the series now `holds`
// what was meant: a try whose answer was lost, or the network layer's repeat after a dropped connection,
// made it.
QCoro::Task<SeriesWritten> writeSeries(GoogleCalendarAPI& api, const SeriesEdit& edit,
                                       GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                       std::function<bool(const QJsonObject& now)> holds) {
    std::exception_ptr failure;
    try {
        co_await patchUntilAnswered(api, edit.account(), edit.seriesPath, query, body, edit.etag);
        co_return SeriesWritten{};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!hasStatus(failure, 412) && !OAuthManager::isNetworkError(failure)) {
        co_return SeriesWritten{failure};
    }
    bool made = false;
    try {
        made = holds(co_await api.getEventJson(edit.account(), edit.calendarId(), edit.seriesId));
    } catch (...) {
    }
    co_return made ? SeriesWritten{} : SeriesWritten{failure};
}

// A record an earlier change of the series left under an old start, whose removal is still to come, as
// this change lists it among the series' occurrences, with the entry that is to remove it.
struct Leftover {
    CarriedOccurrence entry;
    Exception record;
};

// The leftovers among `exceptions`, taken out of them: they are no occurrences, but what an earlier change
// left behind.
QList<Leftover> leftoversAmong(QList<Exception>& exceptions, const QList<CarriedOccurrence>& left) {
    QList<Leftover> leftovers;
    for (const CarriedOccurrence& entry : left) {
        const auto found = std::find_if(exceptions.begin(), exceptions.end(), [&entry](const Exception& one) {
            return !entry.oldId.isEmpty() && one.id == entry.oldId;
        });
        if (found != exceptions.end()) {
            leftovers.append({entry, *found});
            exceptions.erase(found);
        }
    }
    return leftovers;
}

// The change takes over what the earlier one was still to do to each leftover: it goes with the occurrence
// it was left by (as this change carries that one, else as the earlier change left it), and what becomes
// of the record (removed, made the changed series' occurrence under its start, or written as another's)
// is decided as for any record the change carries.
QList<Carrying> takenOver(const QList<Leftover>& leftovers, const QList<Carrying>& carrying) {
    QList<Carrying> taken;
    for (const Leftover& leftover : leftovers) {
        Wanted wanted = wantedOf(leftover.entry);
        for (const Carrying& one : carrying) {
            if (one.old && one.old->original == leftover.entry.place) {
                wanted = one.wanted;
            }
        }
        const Exception& record = leftover.record;
        taken.append({wanted, false,
                      OldRecord{record.id, record.etag, record.original, record.shown, record.reminders}});
    }
    return taken;
}

// The series' occurrences as a change read them before its first write, and where they go.
struct ReadBefore {
    QString seriesId;                // the series whose occurrences were read
    QDateTime from;                  // from where
    QSet<QString> records;           // the records among them (changed or deleted on their own)
    SeriesRules::Series rulesOfOld;  // that series' rules as the change leaves them
    SeriesRules::Series before;      // the rules the occurrences were placed by, and those placing them now
    SeriesRules::Series after;
    SeriesShape shapeBefore;  // the series they were occurrences of, and the one that holds their places
    SeriesShape shapeAfter;
    QDateTime readAt;  // by this device's clock, just before the read
};

QSet<QString> recordsAmong(const QList<Exception>& exceptions) {
    QSet<QString> records;
    for (const Exception& exception : exceptions) {
        records.insert(exception.id);
    }
    return records;
}

// An occurrence another device changed or deleted after the occurrences were read and before the series
// was written, where it had no record of its own: Google keeps that change as a record under the old
// start. Where the changed rules no longer make that start, the record goes with its occurrence to its
// place, read as the occurrence was before the change, so that what the other device did shows against it
// as for any record the change carries; where the changed series has no place for it, it stays under the
// old start and the user is told.
struct ChangedMeanwhile {
    QList<Carrying> carrying;
    QStringList keptElsewhere;
};

// Google may list no record under a start the changed series no longer makes. Its listing of changes still
// names such a record changed since the read, as removed: read on its own, it shows what it holds.
QCoro::Task<QList<GoogleCalendarAPI::GEvent>> unlistedChangesSince(
    GoogleCalendarAPI& api, const SeriesEdit& edit, const ReadBefore& read,
    const QList<GoogleCalendarAPI::GEvent>& listed) {
    QList<GoogleCalendarAPI::GEvent> found;
    if (!read.readAt.isValid()) {
        co_return found;
    }
    QSet<QString> known = read.records;
    for (const GoogleCalendarAPI::GEvent& instance : listed) {
        known.insert(instance.id);
    }
    CalendarInfo calendar;
    calendar.id = edit.calendarId();
    calendar.accountEmail = edit.account();
    const QDateTime until = read.from.addYears(kChangesReachYears);
    const std::optional<QDateTime> since = read.readAt.addSecs(-kClockSkewSeconds);
    QList<GoogleCalendarAPI::GEvent> changes;
    try {
        changes = co_await api.listEvents(edit.account(), calendar, read.from, until, since, true);
    } catch (...) {
        co_return found;  // not known: nothing to go on
    }
    for (const GoogleCalendarAPI::GEvent& change : std::as_const(changes)) {
        if (change.recurringEventId != read.seriesId || known.contains(change.id) ||
            change.status != QLatin1String("cancelled")) {
            continue;
        }
        known.insert(change.id);
        try {
            const QJsonObject stored =
                co_await api.getEventJson(edit.account(), edit.calendarId(), change.id);
            found.append(GoogleCalendarJson::decodeEvent(compactJson(stored)));
        } catch (...) {
            // Gone, or not known: nothing of its own to carry.
        }
    }
    co_return found;
}
QCoro::Task<ChangedMeanwhile> changedMeanwhile(GoogleCalendarAPI& api, const SeriesEdit& edit,
                                               ReadBefore read, QList<Carrying> carried) {
    ChangedMeanwhile found;
    QList<GoogleCalendarAPI::GEvent> listed;
    try {
        listed =
            co_await api.listInstances(edit.account(), edit.calendarId(), read.seriesId, read.from, true);
    } catch (...) {
        co_return found;  // not known: nothing to go on
    }
    listed.append(co_await unlistedChangesSince(api, edit, read, listed));
    QList<GoogleCalendarAPI::GEvent> appeared;
    QList<QDateTime> originals;
    for (const GoogleCalendarAPI::GEvent& instance : std::as_const(listed)) {
        const QDateTime original = originalStartOf(instance);
        if (original.isValid() && !read.records.contains(instance.id)) {
            appeared.append(instance);
            originals.append(original);
        }
    }
    if (appeared.isEmpty()) {
        co_return found;
    }
    const QList<bool> made = makesRecordStarts(read.rulesOfOld, appeared);
    const QList<std::optional<QDateTime>> places =
        SeriesRules::startsInMovedSeries(read.before, read.after, originals);
    for (qsizetype i = 0; i < appeared.size(); ++i) {
        const GoogleCalendarAPI::GEvent& record = appeared[i];
        const QDateTime& original = originals[i];
        const bool deleted = record.status == QLatin1String("cancelled");
        if (made[i]) {
            continue;  // the changed series makes that start: the change shows on its occurrence there
        }
        if (!places[i]) {
            if (!deleted) {
                found.keptElsewhere.append(titledDayText(record.summary, original));
            }
            continue;
        }
        Wanted wanted;
        wanted.place = *places[i];
        wanted.draft = userFields(occurrenceOf(read.shapeAfter, *places[i]));
        wanted.reminders = edit.reminders;
        wanted.named = titledDayText(wanted.draft.summary, wanted.draft.start);
        for (const Carrying& one : std::as_const(carried)) {
            if (one.old ? one.old->original == original : one.wanted.place == *places[i]) {
                wanted = one.wanted;  // the occurrence the user changed, or one carried already
            }
        }
        found.carrying.append(
            {wanted, false,
             OldRecord{record.id, record.etag, original, userFields(occurrenceOf(read.shapeBefore, original)),
                       edit.reminders}});
    }
    co_return found;
}

// Kept from the moment they are known, the series being written: their old records are hidden.
QList<CarriedOccurrence> keptWritten(AppState& state, const QList<Carrying>& carrying, const Target& target) {
    QList<CarriedOccurrence> entries = entriesOf(carrying, target);
    for (CarriedOccurrence& entry : entries) {
        entry.seriesUnconfirmed = false;
    }
    CarriedOccurrences::of(state).addHeld(entries);
    return entries;
}

// The occurrences a change carries, kept from before its first write until each has ended: a quit or a
// refusal on the way leaves them for the next sync. The entries taking over leftovers come last, and are
// kept only once the series is written: until then the earlier change's entries go on hiding them.
struct Kept {
    QList<CarriedOccurrence> entries;
    QList<CarriedOccurrence> takingOver;
};
Kept keptWhileWriting(AppState& state, const QList<Carrying>& carrying, const Target& target,
                      qsizetype takenOverCount) {
    QList<CarriedOccurrence> entries = entriesOf(carrying, target);
    Kept kept{entries.mid(0, entries.size() - takenOverCount), entries.mid(entries.size() - takenOverCount)};
    CarriedOccurrences::of(state).addHeld(kept.entries);
    return kept;
}

// The series write stands: the old records no longer stand for their occurrences (they are hidden from now
// on where they are to go), and the entries taking over leftovers replace the earlier change's. Returns
// every entry the change carries on with.
QList<CarriedOccurrence> seriesWritten(AppState& state, Kept kept, const QList<Leftover>& leftovers) {
    CarriedOccurrences& store = CarriedOccurrences::of(state);
    QStringList replaced;
    for (qsizetype i = 0; i < leftovers.size(); ++i) {
        replaced.append(leftovers[i].entry.id);
        kept.takingOver[i].oldDeletionSent = leftovers[i].entry.oldDeletionSent;
        kept.takingOver[i].oldRecordSettled = leftovers[i].entry.oldRecordSettled;
        kept.takingOver[i].seriesUnconfirmed = false;
    }
    if (!replaced.isEmpty()) {
        store.replace(replaced, kept.takingOver);
    }
    for (CarriedOccurrence& entry : kept.entries) {
        entry.seriesUnconfirmed = false;
        store.update(entry);
    }
    return kept.entries + kept.takingOver;
}

// The series write failed: refused, nothing of the change stands and the entries go; without an answer
// it may stand all the same, and the next sync finds out.
void seriesNotWritten(AppState& state, const QList<CarriedOccurrence>& entries,
                      const std::exception_ptr& failure) {
    CarriedOccurrences& store = CarriedOccurrences::of(state);
    const bool mayStand = OAuthManager::isNetworkError(failure);
    for (const CarriedOccurrence& entry : entries) {
        if (mayStand) {
            store.release(entry.id);
        } else {
            store.remove(entry.id);
        }
    }
}

// The end of a series change whose series writes stand: what became of the occurrences carried is
// reported (for the later half from `from`, after a split), and the series written are shown.
QCoro::Task<EventWriteOutcome> finishSeriesChange(AppState& state, PendingGoogleWrites::Write& pending,
                                                  const SeriesEdit& edit, GoogleSeriesCarrying::Ends ends,
                                                  std::optional<QDateTime> from,
                                                  std::optional<QString> laterId) {
    if (!ends.any()) {
        pending.done();
    } else {
        state.errorMessage = endsMessage(ends, from ? ChangeMade{ChangeMade::Kind::following, *from}
                                                    : ChangeMade{ChangeMade::Kind::allEvents, {}});
        pending.failed();
    }
    QStringList written{edit.seriesId};
    if (laterId) {
        written.append(*laterId);
    }
    co_await state.showWrittenSeries(edit.account(), edit.calendarId(), written);
    co_await state.refresh(true);
    // The series stand, but an occurrence may show without what it had of its own.
    co_return ends.any() ? EventWriteOutcome::part(laterId) : EventWriteOutcome::all(laterId);
}

// The record of the occurrence the user changed as read before the change, when it has one (it had
// values or times of its own).
std::optional<OldRecord> editedRecord(const SeriesEdit& edit,
                                      const QList<GoogleCalendarAPI::GEvent>& instances) {
    if (!edit.occurrenceHadOwn) {
        return std::nullopt;
    }
    OldRecord record{edit.event.id, edit.event.etag, edit.slot, userFields(edit.loaded), edit.reminders};
    CalendarInfo calendar;
    calendar.id = edit.calendarId();
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        if (instance.id != edit.event.id) {
            continue;
        }
        if (const std::optional<CalendarEvent> shown =
                GoogleCalendarAPI::makeCalendarEvent(instance, edit.account(), calendar)) {
            record.etag = instance.etag;
            record.shown = userFields(draftFromEvent(*shown));
            record.reminders = instance.reminders;
        }
    }
    return record;
}

// What a change of every occurrence writes: the series' changed fields, its times and its rules as the
// move re-expressed them, and the occurrences to be other than the changed series makes them.
struct AllEventsPlan {
    SeriesRules::Series rulesBefore;  // with the deleted occurrences as exclusions
    SeriesRules::Series rulesAfter;
    SeriesShape after;
    EventDraft forSeries;
    QJsonObject body;
    QList<Carrying> carrying;     // the occurrences to be other than the changed series makes them
    QList<NamedFailure> notKept;  // those that cannot keep what they have of their own
    QHash<QString, std::optional<QString>> restorable;  // deleted records under starts made again
};

// The plan of an "All events" change. `movedSlot`: where the series' occurrence at the slot goes, when its
// times changed; `exceptions` and `instances` were read before the series moves (only then). Throws
// SeriesRules::SeriesMoveRefusal where the rules cannot say the move in their form.
AllEventsPlan planAllEvents(const SeriesEdit& edit, const std::optional<SeriesMove::Times>& movedSlot,
                            const QList<Exception>& exceptions,
                            const QList<GoogleCalendarAPI::GEvent>& instances) {
    AllEventsPlan plan;
    // The rules say where the series went in their own form; the deleted occurrences go with them as
    // exclusions, which the move takes to their places.
    SeriesRules::Series& rulesBefore = plan.rulesBefore;
    rulesBefore = SeriesRules::Series{edit.raw.recurrence, edit.raw.start, edit.raw.isAllDay, edit.zone};
    rulesBefore.lines.append(exclusionLines(originalsOf(exceptions, true), edit.raw.isAllDay, edit.zone));
    if (movedSlot) {
        std::optional<SeriesRules::Series> moved = SeriesRules::checkedMovedSeries(
            rulesBefore, edit.slot, movedSlot->start, movedSlot->isAllDay, appTimeZone());
        if (!moved) {
            throw SeriesRules::SeriesMoveRefusal();
        }
        plan.rulesAfter = *std::move(moved);
    } else {
        plan.rulesAfter = rulesBefore;
    }
    const SeriesMove::Span span =
        movedSlot ? SeriesMove::spanOf(*movedSlot, edit.moveZone) : edit.before.span;
    plan.forSeries = movedSlot ? withTimes(edit.changed, SeriesMove::occurrenceAt(plan.rulesAfter.start, span,
                                                                                  plan.rulesAfter.zone))
                               : edit.changed;
    plan.after = SeriesShape{plan.forSeries, span, plan.rulesAfter.zone};
    const MovedPlaces places(rulesBefore, plan.rulesAfter, originalsOf(exceptions, false) << edit.slot);

    plan.body = edit.timesOnly ? QJsonObject() : changedFields(edit.before.own, plan.forSeries);
    plan.body.remove(kRecurrence);
    if (movedSlot) {
        const QJsonObject times = MirrorPlanner::googleEventTimes(plan.forSeries, plan.after.zone);
        plan.body.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
        plan.body.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
    }
    if (plan.rulesAfter.lines != edit.raw.recurrence) {
        plan.body.insert(kRecurrence, QJsonArray::fromStringList(plan.rulesAfter.lines));
    }
    plan.body = withStoredReminderMethods(plan.body, edit.reminders);

    // The occurrence itself, at its new place: what the user made it, where that is not simply the
    // changed series (or where it had values of its own that the change did not reach).
    const QDateTime occurrencePlace = movedSlot ? places.of(edit.slot).value_or(movedSlot->start) : edit.slot;
    const Wanted edited = editedOccurrence(edit.sent, occurrencePlace, instances, edit.slot, edit.reminders);
    const bool editedOwn =
        !changedFields(userFields(occurrenceOf(plan.after, occurrencePlace)), edited.draft).isEmpty();
    if (editedOwn || edit.occurrenceHadOwn) {
        plan.carrying.append({edited, true, editedRecord(edit, instances)});
    }
    placeExceptions(exceptions, places, plan.rulesAfter, edit.before, plan.after, plan.carrying,
                    plan.notKept);
    if (movedSlot) {
        plan.restorable = deletedRecords(exceptions);
    }
    return plan;
}

// Every occurrence changed ("All events"): the series takes the change, its rules re-expressed where the
// occurrence moved; every occurrence with values of its own, and every deleted one, goes to the changed
// series' occurrence at its place.
QCoro::Task<EventWriteOutcome> changeAllEvents(AppState& state, PendingGoogleWrites::Write& pending,
                                               const SeriesEdit& edit, QList<CarriedOccurrence> left) {
    GoogleCalendarAPI& api = state.calendarAPI();
    const std::optional<SeriesMove::Times> movedSlot = edit.movedSlot();
    // The occurrences Google keeps apart from the rules are read before the series moves: under their
    // original starts, they no longer stand for any occurrence once it has.
    QList<Exception> exceptions;
    QList<GoogleCalendarAPI::GEvent> instances;
    QSet<QString> records;
    std::exception_ptr failure;
    const QDateTime readAt = Clock::shared().now();
    if (movedSlot) {
        try {
            std::tie(exceptions, instances) = co_await readExceptions(api, edit, edit.raw.start);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_return co_await state.failedWrite(failure);
        }
        records = recordsAmong(exceptions);
        exceptions.removeIf([&edit](const Exception& exception) { return exception.original == edit.slot; });
    }
    const QList<Leftover> leftovers = leftoversAmong(exceptions, left);
    AllEventsPlan plan;
    try {
        plan = planAllEvents(edit, movedSlot, exceptions, instances);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);  // nothing written: the rules cannot say the move
    }
    plan.carrying.append(takenOver(leftovers, plan.carrying));
    Target target;
    target.account = edit.account();
    target.calendarId = edit.calendarId();
    target.seriesId = edit.seriesId;
    target.oldSeriesId = edit.seriesId;
    target.rules = plan.rulesAfter;
    target.rulesBefore = edit.raw.recurrence;
    target.startBefore = edit.raw.start;
    target.rulesOfOld = plan.rulesAfter;
    target.shape = plan.after;
    target.oldBefore = edit.before;
    target.oldAfter = plan.after;
    target.changesKind = edit.before.span.isAllDay != plan.after.span.isAllDay;
    if (!plan.carrying.isEmpty() || !plan.restorable.isEmpty()) {
        pending.sentFirstOfSeveral();  // the series, then its occurrences
    }
    Kept kept = keptWhileWriting(state, plan.carrying, target, leftovers.size());
    const EventDraft& forSeries = plan.forSeries;
    const QStringList& rules = plan.rulesAfter.lines;
    const auto holds = [&](const QJsonObject& now) {
        return seriesHolds(now, edit.event, forSeries, rules, edit.timesOnly);
    };
    const SeriesWritten written = co_await writeSeries(api, edit, edit.query, plan.body, holds);
    failure = written.failure;
    if (failure) {
        seriesNotWritten(state, kept.entries, failure);
        co_return co_await state.failedWrite(failure);
    }
    state.lastUndo = std::nullopt;
    QList<CarriedOccurrence> entries = seriesWritten(state, std::move(kept), leftovers);
    QStringList keptElsewhere;
    if (movedSlot) {
        const ReadBefore read{edit.seriesId,   edit.raw.start, records,    plan.rulesAfter, plan.rulesBefore,
                              plan.rulesAfter, edit.before,    plan.after, readAt};
        const ChangedMeanwhile meanwhile = co_await changedMeanwhile(api, edit, read, plan.carrying);
        entries.append(keptWritten(state, meanwhile.carrying, target));
        keptElsewhere = meanwhile.keptElsewhere;
    }
    Ends ends = co_await carryToPlaces(api, CarriedOccurrences::of(state), entries, target, plan.restorable);
    ends.notKept = plan.notKept + ends.notKept;
    ends.keptElsewhere = keptElsewhere + ends.keptElsewhere;
    co_return co_await finishSeriesChange(state, pending, edit, ends, std::nullopt, std::nullopt);
}

// What a split writes: the series cut before the occurrence, and its later half from there with what
// the occurrences after it have of their own.
struct LaterHalfPlan {
    SeriesRules::Split split;
    QJsonArray cutLines;        // the series' rules, ending before the split
    SeriesShape shape;          // the later half
    SeriesRules::Series rules;  // the later half's
    // The later half as the series' rules make it before the move, with the deleted occurrences as
    // exclusions.
    SeriesRules::Series rulesBefore;
    QJsonObject body;          // the later half's, under an identifier chosen here
    QList<Carrying> carrying;  // the later occurrences to be other than the later half makes them
    QList<NamedFailure> notKept;
};

// The plan of a split at the occurrence. `exceptions`: those after it, read with `instances` before the
// series is cut. Throws SeriesRules::SeriesMoveRefusal where the later half's rules cannot say the move.
LaterHalfPlan planLaterHalf(const SeriesEdit& edit, const QList<Exception>& exceptions,
                            const QList<GoogleCalendarAPI::GEvent>& instances) {
    LaterHalfPlan plan;
    // The later half begins with the series' own values and the user's change, moved as far as the
    // occurrence was.
    const SeriesMove::Times laterTimes =
        edit.movedSlot().value_or(SeriesMove::occurrenceAt(edit.slot, edit.before.span, edit.zone));
    SeriesRules::Split& split = plan.split;
    split.lines = edit.raw.recurrence;
    split.seriesStart = edit.raw.start;
    split.seriesAllDay = edit.raw.isAllDay;
    split.zone = edit.zone;
    split.splitStart = edit.slot;
    split.newStart = laterTimes.start;
    split.newAllDay = laterTimes.isAllDay;
    plan.cutLines = QJsonArray::fromStringList(SeriesRules::earlierSeriesRules(split));
    // The later half says in its rules' own form where it went; the deleted occurrences go with them as
    // exclusions, which the move takes to their places, and every occurrence with values of its own goes
    // to its place in the later half.
    SeriesRules::Split laterSplit = split;
    laterSplit.lines.append(exclusionLines(originalsOf(exceptions, true), edit.raw.isAllDay, edit.zone));
    const SeriesRules::Series laterBefore = SeriesRules::laterHalf(laterSplit);
    const SeriesRules::Series laterAfter = SeriesRules::movedLaterHalf(laterSplit);
    const MovedPlaces places(laterBefore, laterAfter, originalsOf(exceptions, false));
    plan.rules = laterAfter;
    plan.rulesBefore = laterBefore;
    const EventDraft laterDraft = withTimes(edit.changed, laterTimes);
    plan.shape = SeriesShape{laterDraft, SeriesMove::spanOf(laterTimes, edit.moveZone), laterAfter.zone};
    const EventDraft later = withSeriesProperties(laterDraft, edit.series);
    plan.body =
        withSeriesLook(jsonObject(GoogleCalendarAPI::makeEventBody(later, laterAfter.lines)), edit.series);
    if (!later.isAllDay) {
        const QJsonObject times = MirrorPlanner::googleEventTimes(later, plan.shape.zone);
        plan.body.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
        plan.body.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
    }
    plan.body = withStoredReminderMethods(plan.body, edit.reminders);
    // The later half's identifier is chosen here, so that a series Google made although its answer was
    // lost is found again (a second one would double every later occurrence).
    plan.body.insert(QStringLiteral("id"), GoogleCalendarAPI::newEventId());
    // What the later half's occurrences are to be beside it: its first as the user made it, where that is
    // not simply the later half, and every later occurrence with values of its own at its new place.
    const Wanted first = editedOccurrence(edit.sent, split.newStart, instances, edit.slot, edit.reminders);
    const bool firstOwn = !changedFields(userFields(laterDraft), first.draft).isEmpty();
    const std::optional<OldRecord> firstRecord = editedRecord(edit, instances);
    if (firstOwn || firstRecord) {
        plan.carrying.append({first, firstOwn, firstRecord});
    }
    placeExceptions(exceptions, places, laterAfter, edit.before, plan.shape, plan.carrying, plan.notKept);
    return plan;
}

// This and the following occurrences: the series ends before the occurrence's original start, and a new
// series begins there with the series' own values and the user's change, moved as far as the occurrence
// was; the occurrence, when it has values of its own, keeps them as the later half's first.
QCoro::Task<EventWriteOutcome> changeFollowing(AppState& state, PendingGoogleWrites::Write& pending,
                                               const SeriesEdit& edit, QList<CarriedOccurrence> left) {
    GoogleCalendarAPI& api = state.calendarAPI();
    const QString splitDay = seriesDayText(edit.slot);
    // The series' exceptions from the split on, read before it is cut: Google keeps them as records of
    // their own, not as rule lines, so they would not pass to the later half by themselves. From a year
    // before: an exception may have been moved to before the split.
    QList<Exception> exceptions;
    QList<GoogleCalendarAPI::GEvent> instances;
    std::exception_ptr failure;
    const QDateTime readAt = Clock::shared().now();
    try {
        std::tie(exceptions, instances) =
            co_await readExceptions(api, edit, edit.slot.addDays(-kExceptionReach));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);
    }
    const QSet<QString> records = recordsAmong(exceptions);
    // The occurrence at the split is the later half's first, which the split itself makes.
    exceptions.removeIf([&edit](const Exception& exception) { return exception.original <= edit.slot; });
    const QList<Leftover> leftovers = leftoversAmong(exceptions, left);
    LaterHalfPlan plan;
    try {
        plan = planLaterHalf(edit, exceptions, instances);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);  // nothing written: the rules cannot say the move
    }
    plan.carrying.append(takenOver(leftovers, plan.carrying));

    // The old series' records after the cut would show beside the later half: they go once their
    // occurrences are at their places in it.
    const SeriesRules::Series cutSeries{SeriesRules::earlierSeriesRules(plan.split), edit.raw.start,
                                        edit.raw.isAllDay, edit.zone};
    Target target;
    target.account = edit.account();
    target.calendarId = edit.calendarId();
    target.seriesId = plan.body.value(QStringLiteral("id")).toString();
    target.oldSeriesId = edit.seriesId;
    target.rules = plan.rules;
    target.rulesOfOld = cutSeries;
    target.shape = plan.shape;
    target.oldBefore = edit.before;
    target.oldAfter = edit.before;  // the cut leaves the earlier half's values as they were
    target.sameSeries = false;
    target.changesKind = edit.before.span.isAllDay != plan.shape.span.isAllDay;

    // The series is cut first; from then on the later half must follow: a quit lets the split end first.
    // A try that reached Google late finds the series changed and is refused, and a repeat refused so
    // finds the cut already made.
    pending.sentFirstOfSeveral();
    Kept kept = keptWhileWriting(state, plan.carrying, target, leftovers.size());
    const QJsonArray& cutLines = plan.cutLines;
    // (No braced lists inside a co_await expression: GCC 12 cannot compile them.)
    QJsonObject cutBody;
    cutBody.insert(kRecurrence, cutLines);
    const auto cutHolds = [&cutLines](const QJsonObject& now) {
        return now.value(kRecurrence).toArray() == cutLines;
    };
    const SeriesWritten cut = co_await writeSeries(api, edit, {}, cutBody, cutHolds);
    failure = cut.failure;
    if (failure) {
        seriesNotWritten(state, kept.entries, std::exception_ptr());  // no later half was asked for
    }
    if (failure && OAuthManager::isNetworkError(failure)) {
        // Still no answer: the series may have been cut all the same.
        co_return co_await unfinishedSplit(state, pending, edit.account(), edit.seriesPath,
                                           edit.raw.recurrence, failure, false, splitDay);
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);  // refused: nothing of the split was written
    }
    state.lastUndo = std::nullopt;
    // Then the later half, under the identifier chosen for it, until an answer tells whether it was made.
    QByteArray answer;
    try {
        answer = co_await postEventBody(api, edit.account(), edit.calendarId(), plan.body, edit.query,
                                        kAnswerAttempts);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without an answer the later half may stand: the next sync finds out.
        seriesNotWritten(state, kept.entries, failure);
    }
    if (failure && OAuthManager::isNetworkError(failure)) {
        // The later half may still reach Google: giving the series its rules back could double every
        // later day. The series stays cut; the reload shows what Google holds.
        state.errorMessage =
            L(QStringLiteral("繰り返しをこの予定の前で終えましたが、以降の予定が作られたかどうか "
                             "Google から応答がありませんでした。"),
              QStringLiteral("The series was ended before this event, but Google did not answer "
                             "whether the following events were created."));
        pending.failed();
        co_await state.refresh(true);
        co_return EventWriteOutcome::part();
    }
    if (failure) {
        co_return co_await unfinishedSplit(state, pending, edit.account(), edit.seriesPath,
                                           edit.raw.recurrence, failure, true, splitDay);
    }
    const std::optional<QString> laterId = AppState::jsonResponseId(answer);
    Ends ends;
    if (laterId) {
        QList<CarriedOccurrence> entries = seriesWritten(state, std::move(kept), leftovers);
        const ReadBefore read{edit.seriesId, edit.slot,   records,    cutSeries, plan.rulesBefore,
                              plan.rules,    edit.before, plan.shape, readAt};
        const ChangedMeanwhile meanwhile = co_await changedMeanwhile(api, edit, read, plan.carrying);
        entries.append(keptWritten(state, meanwhile.carrying, target));
        Target made = target;
        made.seriesId = *laterId;
        const QHash<QString, std::optional<QString>> nothingToRestore;
        ends = co_await carryToPlaces(api, CarriedOccurrences::of(state), entries, made, nothingToRestore);
        ends.keptElsewhere = meanwhile.keptElsewhere + ends.keptElsewhere;
    } else {
        seriesNotWritten(state, kept.entries, std::exception_ptr());
    }
    ends.notKept = plan.notKept + ends.notKept;
    co_return co_await finishSeriesChange(state, pending, edit, ends, edit.slot, laterId);
}

// The change of the series from its occurrence `event`, once what an earlier change left for the next sync
// is finished or `left` to this change to take over.
QCoro::Task<EventWriteOutcome> changeSeries(AppState& state, CalendarEvent event, EventDraft sent,
                                            RepeatScope scope, GoogleCalendarAPI::QueryItems query,
                                            bool timesOnly, PendingGoogleWrites::Write& pending,
                                            QList<CarriedOccurrence> left) {
    std::optional<SeriesEdit> edit;
    std::exception_ptr failure;
    try {
        edit = co_await readSeriesEdit(state.calendarAPI(), std::move(event), std::move(sent),
                                       std::move(query), timesOnly);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);
    }
    if (scope == RepeatScope::allEvents) {
        co_return co_await changeAllEvents(state, pending, *edit, std::move(left));
    }
    co_return co_await changeFollowing(state, pending, *edit, std::move(left));
}

}  // namespace

QCoro::Task<EventWriteOutcome> AppState::updateGoogleSeries(CalendarEvent event, EventDraft sent,
                                                            RepeatScope scope,
                                                            GoogleCalendarAPI::QueryItems query,
                                                            bool timesOnly,
                                                            PendingGoogleWrites::Write pending) {
    QPointer<AppState> self(this);
    // What an earlier change of the series left for the next sync is finished first; what Google does not
    // let be finished now, this change takes over.
    const CarriedChanges::Unfinished earlier = co_await CarriedChanges::finishOfSeries(
        *this, event.accountEmail, event.calendarId, *event.recurringEventId);
    if (!self) {
        co_return EventWriteOutcome::nothing();
    }
    EventWriteOutcome outcome = EventWriteOutcome::nothing();
    if (earlier.waitingForPlace) {
        // An occurrence still on its way to its place would lose it to this change: nothing is written.
        errorMessage = notSentMessage(earlier.waitingForPlace);
        pending.failed();
    } else {
        outcome = co_await changeSeries(*this, std::move(event), std::move(sent), scope, std::move(query),
                                        timesOnly, pending, earlier.left);
        if (!self) {
            co_return outcome;
        }
    }
    CarriedChanges::endChange(*this, earlier);
    co_return outcome;
}
