#pragma once

// Where the occurrences of a Google series go when it changes, and what those with records of their own
// (changed or deleted on their own) are to be at their places.

#include "state/google_series_edit.h"

namespace GoogleSeriesChange {

// EXDATE lines of the series' own form for these original starts.
QStringList exclusionLines(const QList<QDateTime>& originals, bool allDay, const QTimeZone& zone);

// The original starts of the exceptions that were deleted (`cancelled`), or of those that were not.
QList<QDateTime> originalsOf(const QList<Exception>& exceptions, bool cancelled);

// The original starts of the occurrences of `series` that were deleted: the deleted records under starts
// the series makes. One under a start of the other kind (a time in an all-day series, a day in a timed
// one), or one the rules no longer make, stands for no occurrence: it is what a change left behind and
// removed, or a deletion an earlier change already carried to its place, and no deletion to carry again.
QList<QDateTime> deletedOccurrences(const QList<Exception>& exceptions, const SeriesRules::Series& series);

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
                     const SeriesShape& after, QList<Carrying>& carrying, QList<NamedFailure>& notKept);

// The deleted records among the exceptions, with the versions read: where the changed rules make their
// starts again, they are brought back.
QHash<QString, std::optional<QString>> deletedRecords(const QList<Exception>& exceptions);

// The records of `removed` (old records this application removed once), taken out of `exceptions` where
// they are among them: they are no deletion of the user's. Each with the version read where it was
// listed, else none (any version of it, as it is still deleted): where the changed rules make its start
// again, it is brought back.
QHash<QString, std::optional<QString>> takeRemovedRecords(QList<Exception>& exceptions,
                                                          const QSet<QString>& removed);

}  // namespace GoogleSeriesChange
