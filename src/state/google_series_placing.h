#pragma once

#include "logic/series_rule_move.h"
#include "services/google_calendar_api.h"
#include "state/google_occurrence_carrying.h"
#include "state/google_series_exceptions.h"
#include "state/google_write_results.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Writing the occurrences of a changed Google series that are to be other than the series makes them:
// Google keeps each one as an exception under its start by the series' rules.

// Brings the occurrences of the series `seriesId` (of the shape `series`, its rules `rules`) to what
// `wanted` asks, each at its place: a deleted one is deleted there, any other is patched with what it
// lacks. Each of `restorable` (deleted records read before the change, by identifier with the version read;
// none for a record this application removed, in any version while it is deleted) that lies under a start
// the changed rules make again and that none of `wanted` stands for is brought back with the series'
// values there, unless it changed since it was read; any other record is left alone, so
// that a deleted occurrence never comes back where it was deleted and nothing another device changed
// meanwhile is written over. Each write is meant for the occurrence as listed
// (OccurrenceCarrying::writeOccurrence): what the user changed there since stays, and a deletion there
// that is none of `restorable` stays. Every one is tried.
struct Placing {
    // For each of `wanted`: why its place does not hold it, named; none where it does.
    QList<std::optional<NamedFailure>> notPlaced;
    // For each of `wanted`: the record its place is (empty: none), and whether the occurrence was deleted
    // there since (nothing written there), else what its place holds now: what was asked, with what was
    // changed there since.
    struct Outcome {
        QString record;
        OccurrenceCarrying::Written written;
    };
    QList<Outcome> outcomes;
    QStringList restored;             // the deleted records brought back
    QList<NamedFailure> notRestored;  // deleted records that could not be brought back, named

    // The records the places are.
    [[nodiscard]] QStringList written() const;
};
QCoro::Task<Placing> placeOccurrences(GoogleCalendarAPI& api, QString account, QString calendarId,
                                      QString seriesId, GoogleSeriesExceptions::SeriesShape series,
                                      SeriesRules::Series rules, QList<GoogleSeriesExceptions::Wanted> wanted,
                                      QHash<QString, std::optional<QString>> restorable);
