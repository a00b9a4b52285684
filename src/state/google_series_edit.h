#pragma once

// A change of a Google series made from one of its occurrences: the series as read just before the change
// with what the user did to the occurrence, the series' occurrences read with it, and the series write
// meant for the version read.

#include "logic/series_move.h"
#include "logic/series_rules.h"
#include "services/google_calendar_api.h"
#include "state/carried_occurrences.h"
#include "state/google_series_carrying.h"
#include "state/google_series_exceptions.h"
#include "state/google_write_results.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <utility>

namespace GoogleSeriesChange {

using GoogleSeriesCarrying::Carrying;
using GoogleSeriesCarrying::OldRecord;
using GoogleSeriesCarrying::Target;
using GoogleSeriesExceptions::Exception;
using GoogleSeriesExceptions::SeriesShape;
using GoogleSeriesExceptions::Wanted;

inline const QString kRecurrence = QStringLiteral("recurrence");

// The occurrence the user changed, as the user made it, at `place` in the changed series; its alerts
// keep the methods its record (the instance at `slot`), else the series, holds.
Wanted editedOccurrence(const EventDraft& sent, const QDateTime& place,
                        const QList<GoogleCalendarAPI::GEvent>& instances, const QDateTime& slot,
                        const std::optional<GoogleCalendarAPI::GReminders>& seriesReminders);

// Whether the series as Google holds it now is what the change meant it to be: its fields (only its
// times, for `timesOnly`) and its rules.
bool seriesHolds(const QJsonObject& now, const CalendarEvent& occurrence, const EventDraft& wanted,
                 const QStringList& rules, bool timesOnly);

// A change of a Google series made from one of its occurrences: the series as read just before, and what
// the user did to the occurrence.
struct SeriesEdit {
    CalendarEvent event;  // the occurrence, as loaded
    EventDraft sent;      // as the user left it
    GoogleCalendarAPI::QueryItems query;
    bool timesOnly = false;
    QString seriesId;
    QString seriesPath;
    QJsonObject series;  // as read
    GoogleCalendarAPI::RawEvent raw;
    std::optional<QString> etag;  // every series write is meant for the series as read
    std::optional<GoogleCalendarAPI::GReminders> reminders;
    QTimeZone zone;      // the zone its rules run in
    EventDraft loaded;   // the occurrence as loaded, as a draft
    EventDraft changed;  // the series' own values with the user's changes over them, at its own times
    SeriesShape before;  // the series as its occurrences are judged against it
    SeriesMove::Times loadedTimes;
    SeriesMove::Times sentTimes;
    QDateTime slot;  // where the series' rules place the occurrence
    // The days an occurrence made all-day lands on are those the application shows; a timed move keeps
    // the wall-clock times of the series' own zone.
    QTimeZone moveZone;
    bool occurrenceHadOwn = false;  // the occurrence showed values of its own

    [[nodiscard]] QString calendarId() const { return event.calendarId; }
    [[nodiscard]] QString account() const { return event.accountEmail; }
    // Where the series' occurrence at the slot goes: as far as the occurrence moved, in the series' own
    // length and kind unless the user changed the occurrence's; nothing when its times did not change.
    [[nodiscard]] std::optional<SeriesMove::Times> movedSlot() const {
        return SeriesMove::movedOccurrence(slot, before.span, loadedTimes, sentTimes, moveZone);
    }
};

// The series of the occurrence `event` read, and the change described against it; throws what the read
// throws.
QCoro::Task<SeriesEdit> readSeriesEdit(GoogleCalendarAPI& api, CalendarEvent event, EventDraft sent,
                                       GoogleCalendarAPI::QueryItems query, bool timesOnly);

// The exceptions of the series among its occurrences from `from` on, with the instances they were read
// from; throws what the read throws.
QCoro::Task<std::pair<QList<Exception>, QList<GoogleCalendarAPI::GEvent>>> readExceptions(
    GoogleCalendarAPI& api, const SeriesEdit& edit, QDateTime from);

// The outcome of a series write: nothing when it was made, else why not.
struct SeriesWritten {
    std::exception_ptr failure;
};

// Writes `body` to the series, meant for the version read and sent again while no answer comes. Refused
// because the series changed (412), or still unanswered, it counts as made when the series now `holds`
// what was meant: a try whose answer was lost, or the network layer's repeat after a dropped connection,
// made it.
QCoro::Task<SeriesWritten> writeSeries(GoogleCalendarAPI& api, const SeriesEdit& edit,
                                       GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                       std::function<bool(const QJsonObject& now)> holds);

// The record of the occurrence the user changed as read before the change, when it has one (it had
// values or times of its own).
std::optional<OldRecord> editedRecord(const SeriesEdit& edit,
                                      const QList<GoogleCalendarAPI::GEvent>& instances);

// The series that is to hold the places of the occurrences the change carries, in `shape`, with what the
// edit tells of the series their old records belong to; the caller gives its rules and identifier.
Target targetOf(const SeriesEdit& edit, const SeriesShape& shape);

}  // namespace GoogleSeriesChange
