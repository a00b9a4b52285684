#pragma once

// The clean-up entries (CarriedOccurrences) of one series change, from before its first write: kept while
// the series is written, taken over from an earlier change whose records are still left, and given up or
// let go on once the series write's outcome is known.

#include "state/google_series_edit.h"

class AppState;

namespace GoogleSeriesChange {

// A record an earlier change of the series left under an old start, whose removal is still to come, as
// this change lists it among the series' occurrences, with the entry that is to remove it.
struct Leftover {
    CarriedOccurrence entry;
    Exception record;
};

// The leftovers among `exceptions`, taken out of them: they are no occurrences, but what an earlier change
// left behind.
QList<Leftover> leftoversAmong(QList<Exception>& exceptions, const QList<CarriedOccurrence>& waiting);

// The change takes over what the earlier one was still to do to each leftover: it goes with the occurrence
// it was left by (as this change carries that one, else as the earlier change left it), and what becomes
// of the record (removed, made the changed series' occurrence under its start, or written as another's)
// is decided as for any record the change carries.
QList<Carrying> takenOver(const QList<Leftover>& leftovers, const QList<Carrying>& carrying);

// Entries for the records another device made while the series was written (they were not read before),
// kept from the moment they are found: the series stands, so their old records are hidden.
QList<CarriedOccurrence> keepFoundAfterWriting(AppState& state, const QList<Carrying>& carrying,
                                               const Target& target);

// The occurrences a change carries, kept from before its first write until each has ended: a quit or a
// refusal on the way leaves them for the next sync. The entries taking over leftovers come last, and are
// kept only once the series is written: until then the earlier change's entries go on hiding them.
struct ChangeEntries {
    QList<CarriedOccurrence> carried;
    QList<CarriedOccurrence> takingOver;
};

ChangeEntries keepWhileWriting(AppState& state, const QList<Carrying>& carrying, const Target& target,
                               qsizetype takenOverCount);

// The series write stands: the old records no longer stand for their occurrences (they are hidden from now
// on where they are to go), and the earlier change's entries hand their leftovers over to those taking
// them over. Returns every entry the change carries on with.
QList<CarriedOccurrence> seriesStands(AppState& state, ChangeEntries kept, const QList<Leftover>& leftovers);

// The series write failed: refused, nothing of the change stands and the entries go; without an answer
// it may stand all the same, and the next sync finds out.
void seriesNotWritten(AppState& state, const QList<CarriedOccurrence>& entries,
                      const std::exception_ptr& failure);

}  // namespace GoogleSeriesChange
