/*
 * Brings the listed instances of a changed series to their wanted values and restores known
 * deletions the rules make again. placeOccurrences lists the series once, matches each instance by
 * its original start, and writes the matches one after another through
 * OccurrenceCarrying::writeOccurrence. Failures are stored beside the occurrence instead of being
 * thrown, so the remaining ones are still tried. `notPlaced` and `outcomes` run parallel to
 * `wanted`, while restored deletions are reported in lists of their own. Once the task is done,
 * written() gathers the records from the outcomes.
 */
#include "state/google_series_placing.h"

#include "services/oauth_manager.h"
#include "state/event_write_support.h"
#include "state/google_occurrence_carrying.h"
#include "state/google_series_carrying.h"

#include <algorithm>

using namespace EventWrites;
using namespace GoogleSeriesExceptions;

QStringList Placing::written() const {
    QStringList records;
    for (const Outcome& outcome : outcomes) {
        // The record is empty where the write failed, no instance was found, or the occurrence was
        // deleted meanwhile. Restored deletions are not included, as they stand in `restored`.
        if (!outcome.record.isEmpty()) {
            records.append(outcome.record);
        }
    }
    return records;
}

// All but `api` is taken by value, so the coroutine keeps its own copies across each suspension.
// `api` must outlive the task.
QCoro::Task<Placing> placeOccurrences(GoogleCalendarAPI& api, QString account, QString calendarId,
                                      QString seriesId, SeriesShape series, SeriesRules::Series rules,
                                      QList<Wanted> wanted,
                                      QHash<QString, std::optional<QString>> restorable) {
    Placing placing;
    // Both lists get their full size now, so that results can be set by index and an untouched
    // entry reads as no failure and no record.
    placing.notPlaced = QList<std::optional<NamedFailure>>(wanted.size(), std::nullopt);
    placing.outcomes = QList<Placing::Outcome>(wanted.size());
    const bool othersPlain = !restorable.isEmpty();
    if (wanted.isEmpty() && !othersPlain) {
        co_return placing;
    }
    // Only around the wanted places, unless the deleted records are to be looked at too.
    QDateTime first = rules.start;
    std::optional<QDateTime> until;
    if (!othersPlain) {
        // `wanted` cannot be empty here because of the early return above. Places on 10 May and 20
        // May are listed from 9 May to 21 May, a day of margin on both sides. With deletions to
        // restore, the listing runs from the series' start with no end.
        first = wanted.first().place;
        QDateTime last = first;
        for (const Wanted& one : std::as_const(wanted)) {
            first = std::min(first, one.place);
            last = std::max(last, one.place);
        }
        until = last.addDays(1);
    }
    QList<GoogleCalendarAPI::GEvent> instances;
    try {
        instances = co_await api.listInstances(account, calendarId, seriesId, first.addDays(-1), true, until);
    } catch (...) {
        // Without the listing no place can be judged, so every wanted occurrence gets this same
        // failure under its own name.
        const std::exception_ptr failure = std::current_exception();
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            placing.notPlaced[i] = NamedFailure(wanted[i].named, failure);
        }
        co_return placing;
    }
    QList<QDateTime> originals;
    for (const GoogleCalendarAPI::GEvent& instance : std::as_const(instances)) {
        originals.append(originalStartOf(instance));
    }
    // Stays empty when there is nothing to restore, so `made[index]` may be read only after
    // `othersPlain` has been checked, as the condition below does.
    const QList<bool> made =
        othersPlain ? GoogleSeriesCarrying::makesRecordStarts(rules, instances) : QList<bool>();
    QList<bool> found(wanted.size(), false);
    for (qsizetype index = 0; index < instances.size(); ++index) {
        const GoogleCalendarAPI::GEvent& instance = instances[index];
        const QDateTime& original = originals[index];
        // Under a start of the series' own form: a record under a day in a timed series (or the reverse)
        // is no occurrence of it, whatever moment it names.
        const auto match = std::find_if(wanted.cbegin(), wanted.cend(), [&](const Wanted& one) {
            return hasOriginalStart(instance, one.place, rules.allDay);
        });
        Wanted target;
        if (match != wanted.cend()) {
            // Marked before the write, so that a failed write keeps its own reason and is not
            // reported at the end as having no occurrence.
            found[match - wanted.cbegin()] = true;
            target = *match;
            // A deletion read before the change may lie at the wanted place itself. Adding the
            // restorable ones lets the write tell it from a deletion made since.
            target.deletionsKnown.insert(restorable);
        } else if (othersPlain && original.isValid() && made[index] &&
                   isKnownDeletion(instance, restorable)) {
            // Nobody asked for other values here, so the draft is what the series makes at this
            // start, with the reminders of the listed instance.
            target.place = original;
            target.draft = occurrenceOf(series, original);
            target.reminders = instance.reminders;
            target.named = titledDayText(target.draft.summary, target.draft.start);
        } else {
            continue;
        }
        std::exception_ptr failure;
        OccurrenceCarrying::Written written;
        try {
            written = co_await OccurrenceCarrying::writeOccurrence(api, account, calendarId, instance, target,
                                                                   series.zone);
        } catch (...) {
            failure = std::current_exception();
        }
        if (match == wanted.cend()) {
            if (failure) {
                // A deletion that turns out to be made since goes into neither list: it was left
                // as it is, which is no failure.
                placing.notRestored.append({target.named, failure});
            } else if (!written.deletedSince) {
                placing.restored.append(instance.id);
            }
        } else if (failure) {
            placing.notPlaced[match - wanted.cbegin()] = NamedFailure(target.named, failure);
        } else {
            // Where the occurrence was deleted meanwhile, the record stays empty but `written`
            // still carries the flag, so a caller can tell this from a place never reached.
            placing.outcomes[match - wanted.cbegin()] = {written.deletedSince ? QString() : instance.id,
                                                         written};
        }
    }
    // An occurrence the changed series does not make (its rules end before it): nothing holds it. A
    // deleted one that nothing holds is deleted.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // If the rules end on 1 June, an occurrence wanted on 8 June matches no instance and is
        // named here.
        if (!found[i] && !wanted[i].cancelled) {
            placing.notPlaced[i] = withoutOccurrenceInChangedSeries(wanted[i].named);
        }
    }
    co_return placing;
}
