/*
 * Turns the plan of a series change into stored entries, brings each occurrence to its place once
 * the series is written, and words what was left undone. The plan becomes entries in entriesOf;
 * carryToPlaces settles the old records, writes the places together, then deals with each old
 * record; takeEnd sorts how an entry ended into Ends and the store, and endsMessage turns Ends
 * into text. The working copies in `entries` and the store's copies are separate, so a change to
 * one must be handed to the store before the next step relies on it.
 */
#include "state/google_series_carrying.h"

#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "state/event_write_support.h"
#include "state/google_occurrence_carrying.h"
#include "state/google_series_placing.h"
#include "state/removed_old_records.h"

#include <QUuid>

using namespace EventWrites;
using namespace GoogleSeriesExceptions;
using OccurrenceCarrying::Fields;
using OccurrenceCarrying::placeNamed;

namespace GoogleSeriesCarrying {

// The day is the record's own start, which differs from `original` when the occurrence had been
// moved. Fields that do not read leave no title, and the day then falls back to the original
// start.
QString oldRecordNamed(const CarriedOccurrence& entry) {
    const std::optional<Fields> old = OccurrenceCarrying::fieldsOf(entry.oldFields);
    return old ? titledDayText(old->draft.summary, old->draft.start)
               : titledDayText(std::nullopt, entry.original);
}

// The checks run from what must stay to what is final: a left-behind record first, whatever its
// failure, then a failure worth trying later, then the ends that remove the entry. `reportWaiting`
// only silences the two waiting cases; final ends are named regardless of it.
void takeEnd(Ends& ends, CarriedOccurrences& store, const CarriedOccurrence& entry,
             const OccurrenceCarrying::CarryEnd& end, bool reportWaiting) {
    using Kind = OccurrenceCarrying::CarryEnd::Kind;
    if (end.kind == Kind::leftBehind) {
        SyncLog::log(QStringLiteral("元の記録を削除できませんでした (次の同期で削除): ") + entry.calendarId +
                     QLatin1Char('/') + entry.oldId);
        store.release(entry.id);
        store.triedLater(entry.id);
        if (reportWaiting) {
            ends.leftBehind.append(oldRecordNamed(entry));
        }
        return;
    }
    // The failure outweighs the kind here: notPlaced, keptElsewhere and deletedElsewhere all wait
    // when it may pass, instead of being reported as settled.
    if (end.kind != Kind::done && worthTryingLater(end.failure)) {
        // Busy, or no answer: the occurrence stays on its way, shown at its place as it is to be there.
        SyncLog::log(QStringLiteral("繰り返しの変更の続きは次の同期で行います: ") + entry.calendarId +
                     QLatin1Char('/') + entry.seriesId);
        store.release(entry.id);
        store.triedLater(entry.id);
        if (reportWaiting) {
            ends.toFinish.append({placeNamed(entry), end.failure});
        }
        return;
    }
    // From here the end is final, so the entry leaves the store and no later sync takes it up.
    store.remove(entry.id);
    switch (end.kind) {
        case Kind::done:
        // leftBehind has returned above; it is listed so that the switch names every kind.
        case Kind::leftBehind:
            break;
        case Kind::notPlaced:
            ends.notKept.append({placeNamed(entry), end.failure, end.reason});
            break;
        case Kind::keptElsewhere:
            ends.keptElsewhere.append(oldRecordNamed(entry));
            break;
        case Kind::deletedElsewhere:
            ends.deletedElsewhere.append({placeNamed(entry), end.failure, end.reason});
            break;
    }
}

// Gives one answer per original, in the same order, because entriesOf reads the result by index.
// Forms that differ rule out all at once: three day originals against a timed series give false,
// false, false.
QList<bool> makesRecordStarts(const SeriesRules::Series& series, const QList<QDateTime>& originals,
                              bool originalsAllDay) {
    if (series.allDay != originalsAllDay) {
        return QList<bool>(originals.size(), false);
    }
    return SeriesRules::makesStarts(series, originals);
}

// The records may mix days and times, so the form is checked one by one after the rules are asked,
// which keeps the answers aligned with `records`.
QList<bool> makesRecordStarts(const SeriesRules::Series& series,
                              const QList<GoogleCalendarAPI::GEvent>& records) {
    QList<QDateTime> originals;
    for (const GoogleCalendarAPI::GEvent& record : records) {
        originals.append(originalStartOf(record));
    }
    QList<bool> made = SeriesRules::makesStarts(series, originals);
    for (qsizetype i = 0; i < made.size(); ++i) {
        const std::optional<GoogleCalendarAPI::GDate>& original = records[i].originalStartTime;
        // A record without an original start counts as not made. For a timed series, a record
        // whose original is a day gives true == false, so it is refused even if the rules matched
        // its date and time.
        made[i] = made[i] && original && original->date.has_value() == series.allDay;
    }
    return made;
}

// Needs two passes, since the fate of an old record depends on the places of all the others,
// including those later in the list. The entries keep the order of `carrying`.
QList<CarriedOccurrence> entriesOf(const QList<Carrying>& carrying, const Target& target) {
    QList<QDateTime> places;
    QList<QDateTime> originals;
    for (const Carrying& one : carrying) {
        // Only places that will be written are collected: without a write there, no other
        // occurrence needs the old record under that start.
        if (one.toPlace) {
            places.append(one.wanted.place);
        }
        // A null start holds the position of an occurrence without an old record. With originals
        // A, null, C, made[2] still answers for C; made[1] is not read.
        originals.append(one.old ? one.old->original : QDateTime());
    }
    const QList<bool> made = makesRecordStarts(target.rulesOfOld, originals, target.oldBefore.span.isAllDay);
    QList<CarriedOccurrence> entries;
    for (qsizetype i = 0; i < carrying.size(); ++i) {
        const Carrying& one = carrying[i];
        CarriedOccurrence entry;
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.account = target.account;
        entry.calendarId = target.calendarId;
        entry.seriesId = target.seriesId;
        entry.seriesRules = target.rules.lines;
        entry.seriesStart = target.rules.start;
        entry.seriesRulesBefore = target.rulesBefore;
        entry.seriesStartBefore = target.startBefore;
        entry.zone = QString::fromUtf8(target.shape.zone.id());
        entry.place = one.wanted.place;
        entry.placeAllDay = target.rules.allDay;
        entry.placeDeleted = one.wanted.deletionsKnown;
        // Both stages say that the series write has no answer yet; they differ in whether the
        // place still has to be written afterwards.
        entry.stage = one.toPlace ? CarriedOccurrence::Stage::seriesUnanswered
                                  : CarriedOccurrence::Stage::seriesUnansweredPlaced;
        entry.wanted = OccurrenceCarrying::fieldsBody({one.wanted.draft, one.wanted.reminders});
        entry.carries = one.wanted.cancelled ? CarriedOccurrence::Carries::deletionElsewhere
                                             : CarriedOccurrence::Carries::change;
        entry.seriesChangesKind = target.changesKind;
        if (one.toPlace) {
            // The values the changed series itself gives at this place, kept as what this client
            // knows there, so that a later difference can be told as someone's change. No
            // reminders are stated.
            entry.placeKnown = OccurrenceCarrying::fieldsBody(
                {userFields(occurrenceOf(target.shape, one.wanted.place)), {}});
        }
        if (const std::optional<OldRecord>& old = one.old) {
            entry.oldId = old->id;
            entry.oldEtag = old->etag.value_or(QString());
            entry.oldSeriesId = target.oldSeriesId;
            entry.oldFields = OccurrenceCarrying::fieldsBody({old->shown, old->reminders});
            entry.original = old->original;
            entry.originalAllDay = target.oldBefore.span.isAllDay;
            // This body, oldPlain and oldFields all take the record's own reminders, so a
            // comparison among them shows no difference in alerts.
            entry.oldSeriesBefore = OccurrenceCarrying::fieldsBody(
                {userFields(occurrenceOf(target.oldBefore, old->original)), old->reminders});
            entry.oldPlain = OccurrenceCarrying::fieldsBody(
                {userFields(occurrenceOf(target.oldAfter, old->original)), old->reminders});
            // A record under a day of an all-day series is no occurrence of it made timed (nor the reverse):
            // it is removed like any other the changed rules no longer make.
            const bool placeForm = target.oldBefore.span.isAllDay == target.rules.allDay;
            // Being needed for another comes before being made plain. If Monday's occurrence goes
            // to Tuesday and Tuesday's to Wednesday in the same series, Tuesday's old record lies
            // under a written place and must not be removed or reset. In a split the old records
            // belong to another series, so a matching start means nothing.
            if (target.sameSeries && placeForm && places.contains(old->original)) {
                entry.oldFate = CarriedOccurrence::OldFate::keptForAnother;
            } else if (made[i]) {
                // The changed rules still make this start, so the record is to become the series'
                // plain occurrence. When neither case holds, the entry keeps its default fate.
                entry.oldFate = CarriedOccurrence::OldFate::madePlain;
            }
        } else {
            // Without an old record the place stands in as the original start, and oldId stays
            // empty.
            entry.original = one.wanted.place;
        }
        entries.append(entry);
    }
    return entries;
}

// The entries, target and restorable records are taken by value so that they live through the
// suspensions; `api` and `store` are references and must outlive the task. All old records are
// settled before any place is written, because that can still change what a place is to hold.
QCoro::Task<Ends> carryToPlaces(GoogleCalendarAPI& api, CarriedOccurrences& store,
                                QList<CarriedOccurrence> entries, Target target,
                                QHash<QString, std::optional<QString>> restorable) {
    Ends ends;
    // Records to restore are reason enough to go on, even with no entries.
    if (entries.isEmpty() && restorable.isEmpty()) {
        co_return ends;
    }
    const QString account = target.account;
    const QString calendarId = target.calendarId;
    // What another device did to the old records since they were read goes with their occurrences.
    for (CarriedOccurrence& entry : entries) {
        (void)co_await OccurrenceCarrying::settleOldRecord(api, store, entry);
    }
    // `wantedEntries` leads from a position in `wanted` back to `entries`. If entry 0 is already
    // placed and 1 and 2 are not, it holds 1, 2, and the result at position 0 belongs to entry 1.
    QList<Wanted> wanted;
    QList<qsizetype> wantedEntries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i].isPlaced()) {
            wanted.append(OccurrenceCarrying::wantedOf(entries[i], entries));
            wantedEntries.append(i);
        }
    }
    if (!wanted.isEmpty() || !restorable.isEmpty()) {
        const Placing placing = co_await placeOccurrences(api, account, calendarId, target.seriesId,
                                                          target.shape, target.rules, wanted, restorable);
        // These failures come from `restorable`, not from an entry, so they are reported directly
        // without takeEnd.
        ends.notKept.append(placing.notRestored);
        // The records removed once that were written stand for occurrences again.
        RemovedOldRecords::of(*store.parent())
            .forget(account, calendarId, placing.written() + placing.restored);
        for (qsizetype w = 0; w < wanted.size(); ++w) {
            CarriedOccurrence& entry = entries[wantedEntries[w]];
            if (const std::optional<NamedFailure>& failure = placing.notPlaced[w]) {
                OccurrenceCarrying::CarryEnd end;
                end.kind = OccurrenceCarrying::notPlacedKind(entry);
                end.failure = failure->failure;
                end.reason = failure->reason;
                // The old record is not touched in this run: the entry stays unplaced and is
                // dropped from the list below, while takeEnd decides whether the store keeps it.
                takeEnd(ends, store, entry, end, true);
                continue;
            }
            OccurrenceCarrying::takeWritten(entry, placing.outcomes[w].written);
            store.update(entry);
            // The record written is no longer the old one of the occurrence it held before.
            for (CarriedOccurrence& other : entries) {
                // In the Monday to Tuesday example, writing Tuesday's place can reuse the record
                // that Tuesday's own entry still names as old. Its id is cleared there, or the
                // later step would act on a record that now holds another occurrence. The empty
                // check keeps a missing id from matching an empty one.
                if (other.oldFate == CarriedOccurrence::OldFate::keptForAnother && !other.oldId.isEmpty() &&
                    other.oldId == placing.outcomes[w].record) {
                    other.oldId.clear();
                    store.update(other);
                }
            }
        }
        // Removal waits until the loop is over, as `wantedEntries` holds positions that it would
        // shift.
        entries.removeIf([](const CarriedOccurrence& entry) { return !entry.isPlaced(); });
    }
    for (const CarriedOccurrence& entry : std::as_const(entries)) {
        const OccurrenceCarrying::CarryEnd end =
            co_await OccurrenceCarrying::carryOccurrence(api, store, entry);
        // carryOccurrence works on its own copy and records its steps in the store, so `entry`
        // here is out of date and the store's version is taken.
        takeEnd(ends, store, store.current(entry), end, true);
    }
    co_return ends;
}

// The first sentence says how the change itself went, and the rest add one sentence per kind of
// leftover. With nothing left undone no sentence is added, even for a change that succeeded.
QString endsMessage(const Ends& ends, const ChangeMade& change) {
    using Kind = ChangeMade::Kind;
    QStringList sentences;
    if (!ends.notKept.isEmpty()) {
        const NamedFailures named = namedWithReasons(ends.notKept);
        switch (change.kind) {
            case Kind::following:
                sentences.append(
                    Lf(QStringLiteral("%1$@ 以降の予定は変更しましたが、以下の予定は個別の内容を保て"
                                      "ませんでした: %2$@。%3$@"),
                       QStringLiteral("The events from %1$@ on were changed, but these events could "
                                      "not keep what they have of their own: %2$@. %3$@"),
                       seriesDayText(change.from), named.items, named.sharedReason));
                break;
            case Kind::allEvents:
                sentences.append(
                    Lf(QStringLiteral("すべての予定を変更しましたが、以下の予定は個別の内容を保てません"
                                      "でした: %1$@。%2$@"),
                       QStringLiteral("All events were changed, but these events could not keep what "
                                      "they have of their own: %1$@. %2$@"),
                       named.items, named.sharedReason));
                break;
            case Kind::earlier:
                sentences.append(
                    Lf(QStringLiteral("繰り返しの予定の前回の変更を最後まで書き込めなかったため、以下の"
                                      "予定は元の日に残っています: %1$@。%2$@"),
                       QStringLiteral("An earlier change of a repeating event could not be finished, "
                                      "so these events stay on their old day: %1$@. %2$@"),
                       named.items, named.sharedReason));
                break;
        }
    } else if (ends.any() && change.kind == Kind::following) {
        // Reached when every place was kept but something else is to report: the reader first
        // learns that the change stands. An earlier change gets no such sentence.
        sentences.append(Lf(QStringLiteral("%@ 以降の予定を変更しました。"),
                            QStringLiteral("The events from %@ on were changed."),
                            seriesDayText(change.from)));
    } else if (ends.any() && change.kind == Kind::allEvents) {
        sentences.append(
            L(QStringLiteral("すべての予定を変更しました。"), QStringLiteral("All events were changed.")));
    }
    const QString separator = L(QStringLiteral("、"), QStringLiteral(", "));
    if (!ends.leftBehind.isEmpty()) {
        sentences.append(
            Lf(QStringLiteral("以下の予定の元の記録を Google から削除できなかったため、次の同期で"
                              "削除するまで表示しません: %@。"),
               QStringLiteral("The old records of these events could not be removed from Google "
                              "yet, so they are hidden until the next sync removes them: %@."),
               ends.leftBehind.join(separator)));
    }
    if (!ends.keptElsewhere.isEmpty()) {
        sentences.append(
            Lf(QStringLiteral("以下の予定は変更の途中で別の端末で変更されたため、その内容のまま元の"
                              "日に残しました: %@。"),
               QStringLiteral("These events were changed on another device meanwhile, so they "
                              "stay on their old day as that device left them: %@."),
               ends.keptElsewhere.join(separator)));
    }
    if (!ends.toFinish.isEmpty()) {
        // The reasons are worded through waitReason here, since these writes are still to come.
        const NamedFailures named = namedWithReasons(ends.toFinish, waitReason);
        sentences.append(Lf(QStringLiteral("以下の予定への変更の残りは、次の同期で書き込みます: %1$@。%2$@"),
                            QStringLiteral("The rest of the change to these events will be written at the "
                                           "next sync: %1$@. %2$@"),
                            named.items, named.sharedReason));
    }
    if (!ends.deletedElsewhere.isEmpty()) {
        const NamedFailures named = namedWithReasons(ends.deletedElsewhere);
        sentences.append(Lf(QStringLiteral("以下の予定は変更の途中で別の端末で削除されましたが、移動先の日で"
                                           "削除できませんでした: %1$@。%2$@"),
                            QStringLiteral("These events were deleted on another device meanwhile, but could "
                                           "not be deleted on their new day: %1$@. %2$@"),
                            named.items, named.sharedReason));
    }
    // An empty shared reason leaves a space after the full stop in the English text, which is cut
    // before the sentences are joined.
    for (QString& sentence : sentences) {
        sentence = sentence.trimmed();
    }
    return joinedSentences(sentences);
}

}  // namespace GoogleSeriesCarrying
