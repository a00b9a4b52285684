#pragma once

// Another device's change to an occurrence made after a series change read the occurrences and before its
// series write: found afterwards, and carried with its occurrence.

#include "state/google_series_edit.h"

namespace GoogleSeriesChange {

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

QSet<QString> recordsAmong(const QList<Exception>& exceptions);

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

QCoro::Task<ChangedMeanwhile> changedMeanwhile(GoogleCalendarAPI& api, const SeriesEdit& edit,
                                               ReadBefore read, QList<Carrying> carried);

}  // namespace GoogleSeriesChange
