/*
 * Sorts the exceptions of a changing series into what its plan needs: deletions become EXDATE
 * lines, records with values of their own become carryings, and deleted records become a table of
 * versions that may be restored. A planner first gets deletions from deletedOccurrences and turns
 * them into rule lines with exclusionLines, moves the rules, and then hands the resulting
 * MovedPlaces to placeExceptions. Nothing here talks to Google or keeps state between calls.
 * Results are returned or appended to the caller's lists, and takeRemovedRecords also shortens the
 * list it is given.
 */
#include "state/google_series_places.h"

#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "logic/mirror_planner.h"
#include "logic/stored_event_changes.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_json.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonArray>

#include <algorithm>

using namespace EventWrites;
using namespace GoogleSeriesCarrying;
using namespace GoogleSeriesExceptions;

namespace GoogleSeriesChange {

// Each start is converted to the zone first, since the day or wall time must be the series' own.
// 23:30 UTC on 1 March 2024 in Europe/Berlin gives 20240302 for an all-day series and
// 20240302T003000 for a timed one.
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

QList<QDateTime> originalsOf(const QList<Exception>& exceptions, bool cancelled) {
    QList<QDateTime> originals;
    for (const Exception& exception : exceptions) {
        if (exception.cancelled == cancelled) {
            originals.append(exception.original);
        }
    }
    return originals;
}

QList<QDateTime> deletedOccurrences(const QList<Exception>& exceptions, const SeriesRules::Series& series) {
    QList<QDateTime> deleted;
    // One pass for each kind of start, because makesRecordStarts takes a single all-day flag for
    // its whole list.
    for (const bool allDay : {false, true}) {
        QList<QDateTime> originals;
        for (const Exception& exception : exceptions) {
            if (exception.cancelled && exception.originalAllDay == allDay) {
                originals.append(exception.original);
            }
        }
        const QList<bool> made = makesRecordStarts(series, originals, allDay);
        for (qsizetype i = 0; i < originals.size(); ++i) {
            if (made[i]) {
                deleted.append(originals[i]);
            }
        }
    }
    // The two passes append timed starts before all-day ones, so sorting puts the result in order
    // of time.
    std::sort(deleted.begin(), deleted.end());
    return deleted;
}

void placeExceptions(const QList<Exception>& exceptions, const MovedPlaces& places,
                     const SeriesRules::Series& rulesAfter, const SeriesShape& before,
                     const SeriesShape& after, QList<Carrying>& carrying, QList<NamedFailure>& notKept) {
    // The pointers lead into `exceptions`, which must stay unchanged while they are used. Index i
    // means the same exception in `kept`, `keptPlaces` and `made`.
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
    // Having a place is not enough: the rules must also make a start there, or the exception ends
    // in `notKept` like one without a place.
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

QHash<QString, std::optional<QString>> deletedRecords(const QList<Exception>& exceptions) {
    QHash<QString, std::optional<QString>> deleted;
    for (const Exception& exception : exceptions) {
        if (exception.cancelled) {
            deleted.insert(exception.id, exception.etag);
        }
    }
    return deleted;
}

// Call this before deletedOccurrences, or these records would be counted as deletions and
// excluded.
QHash<QString, std::optional<QString>> takeRemovedRecords(QList<Exception>& exceptions,
                                                          const QSet<QString>& removed) {
    QHash<QString, std::optional<QString>> taken;
    for (const QString& id : removed) {
        // Every identifier starts without a version, and the pass below fills in those listed as
        // deleted. With `removed` holding a and b, and only a listed, a gets its etag and b stays
        // at none.
        taken.insert(id, std::nullopt);
    }
    exceptions.removeIf([&](const Exception& exception) {
        if (!exception.cancelled || !removed.contains(exception.id)) {
            return false;
        }
        taken.insert(exception.id, exception.etag);
        return true;
    });
    return taken;
}

}  // namespace GoogleSeriesChange
