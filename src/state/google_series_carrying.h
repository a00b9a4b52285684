#pragma once

#include "logic/series_rules.h"
#include "services/google_calendar_api.h"
#include "state/carried_occurrences.h"
#include "state/google_occurrence_carrying.h"
#include "state/google_series_exceptions.h"
#include "state/google_write_results.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The occurrences a change of a Google series carries to their places, from the plan made before the
// change is written to what became of each once it is: the steps of one change, and of the next sync
// for a change left half made.
namespace GoogleSeriesCarrying {

// An occurrence's record under its original start, as read before the change.
struct OldRecord {
    QString id;
    std::optional<QString> etag;
    QDateTime original;
    EventDraft shown;
    std::optional<GoogleCalendarAPI::GReminders> reminders;
};

// An occurrence to carry: what it is to be at its place (written unless `toPlace` is false: the changed
// series makes it so already) and the record it had before, when it had one.
struct Carrying {
    GoogleSeriesExceptions::Wanted wanted;
    bool toPlace = true;
    std::optional<OldRecord> old;
};

// The series that holds the places, as the change writes it.
struct Target {
    QString account;
    QString calendarId;
    QString seriesId;
    QString oldSeriesId;  // the series the old records belong to
    SeriesRules::Series rules;
    // The series' rules and first start as read before the change; none where the change makes the
    // series.
    QStringList rulesBefore;
    QDateTime startBefore;
    // The rules that decide whether an old record's start is still made: those of the series the old
    // records belong to, as the change leaves them.
    SeriesRules::Series rulesOfOld;
    GoogleSeriesExceptions::SeriesShape shape;
    // The series the old records belong to, before the change and after it (for a split: its earlier
    // half, whose values the cut leaves as they were).
    GoogleSeriesExceptions::SeriesShape oldBefore;
    GoogleSeriesExceptions::SeriesShape oldAfter;
    bool sameSeries = true;    // the old records belong to the series that holds the places
    bool changesKind = false;  // between all-day and timed
};

// Whether `series` makes each of `originals`, the original starts of records of a series that was all-day
// (or timed) as `originalsAllDay` says: Google names an occurrence by its original start, a day or a time,
// and an all-day series makes no time, a timed one no day.
[[nodiscard]] QList<bool> makesRecordStarts(const SeriesRules::Series& series,
                                            const QList<QDateTime>& originals, bool originalsAllDay);
// The same for records as Google lists them, each by the form of its own original start.
[[nodiscard]] QList<bool> makesRecordStarts(const SeriesRules::Series& series,
                                            const QList<GoogleCalendarAPI::GEvent>& records);

// The entries to keep while the change is written, one per carried occurrence; none of them is known to
// hold the series written yet.
[[nodiscard]] QList<CarriedOccurrence> entriesOf(const QList<Carrying>& carrying, const Target& target);

// What became of the carried occurrences, as the messages name them.
struct Ends {
    QList<NamedFailure> notKept;           // at their places without what they have of their own
    QStringList leftBehind;                // old records still on Google, hidden until a sync removes them
    QStringList keptElsewhere;             // old records another device changed, left with that change
    QList<NamedFailure> deletedElsewhere;  // deleted on another device, still at their places
    // Google asked for them to be tried later, or did not answer: the next sync goes on with them.
    QList<NamedFailure> toFinish;

    [[nodiscard]] bool any() const {
        return !notKept.isEmpty() || !leftBehind.isEmpty() || !keptElsewhere.isEmpty() ||
               !deletedElsewhere.isEmpty() || !toFinish.isEmpty();
    }
};

// After the series is written: every entry's old record read again (what another device did there since
// goes with the occurrence), the places written together, then each old record removed or made the
// series' occurrence at its start. `restorable`: as placeOccurrences takes it. The entries that end leave
// `store`; those whose old record could not be removed stay there, for the next sync.
QCoro::Task<Ends> carryToPlaces(GoogleCalendarAPI& api, CarriedOccurrences& store,
                                QList<CarriedOccurrence> entries, Target target,
                                QHash<QString, std::optional<QString>> restorable);

// Takes in what became of one entry (as the store holds it now): it leaves the store, but for one whose
// old record is left behind, or one that met an answer to try later at any step, which stays for the next
// sync (named among `ends` where `reportWaiting`).
void takeEnd(Ends& ends, CarriedOccurrences& store, const CarriedOccurrence& entry,
             const OccurrenceCarrying::CarryEnd& end, bool reportWaiting);

// The old record as it shows (title and day), as messages name it.
[[nodiscard]] QString oldRecordNamed(const CarriedOccurrence& entry);

// Which change the message is about: all events, the later half of a split from `from`, or an earlier
// change the next sync went on with.
struct ChangeMade {
    enum class Kind { allEvents, following, earlier };
    Kind kind = Kind::allEvents;
    QDateTime from;
};

// The message for what a change left undone; empty when nothing.
[[nodiscard]] QString endsMessage(const Ends& ends, const ChangeMade& change);

}  // namespace GoogleSeriesCarrying
