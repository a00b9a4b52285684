#pragma once

// What a change of a Google series writes, planned before anything is: for all events, the series changed in
// place; for this and the following, the series cut and its later half made. Each with the occurrences
// to carry to their places.

#include "state/google_series_edit.h"
#include "state/google_series_places.h"

#include <QJsonObject>

namespace GoogleSeriesChange {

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
// SeriesRules::SeriesMoveRefusal where no rule says the move.
AllEventsPlan planAllEvents(const SeriesEdit& edit, const std::optional<SeriesMove::Times>& movedSlot,
                            const QList<Exception>& exceptions,
                            const QList<GoogleCalendarAPI::GEvent>& instances);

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
// series is cut. Throws SeriesRules::SeriesMoveRefusal where no rule says the later half moved.
LaterHalfPlan planLaterHalf(const SeriesEdit& edit, const QList<Exception>& exceptions,
                            const QList<GoogleCalendarAPI::GEvent>& instances);

}  // namespace GoogleSeriesChange
