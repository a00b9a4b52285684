#pragma once

#include "logic/series_rule_move.h"
#include "services/google_calendar_api.h"
#include "state/google_series_exceptions.h"
#include "state/google_write_results.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

// Writing the occurrences of a changed Google series that are to be other than the series makes them:
// Google keeps each one as an exception under its start by the series' rules.

// Brings the occurrences of the series `seriesId` (of the shape `series`, its rules `rules`) to what
// `wanted` asks, each at its place: a deleted one is deleted there, any other is patched with what it
// lacks. With `othersPlain`, every occurrence the rules make from their start on that none of them stands
// for but that shows other values than the series' (an exception record left under a start that the
// changed rules make again) gets the series' values back; a record under a start the rules do not make
// (orphaned by the change) is left alone, so that a deleted occurrence never comes back there. A write
// without an answer is sent again. Every one is tried; returns those that could not be written, named.
QCoro::Task<QList<NamedFailure>> placeOccurrences(GoogleCalendarAPI& api, QString account, QString calendarId,
                                                  QString seriesId,
                                                  GoogleSeriesExceptions::SeriesShape series,
                                                  SeriesRules::Series rules,
                                                  QList<GoogleSeriesExceptions::Wanted> wanted,
                                                  bool othersPlain);
