#pragma once

#include "services/google_calendar_api.h"
#include "state/carried_occurrences.h"
#include "state/google_series_exceptions.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <exception>
#include <optional>

// Carrying the occurrences of a changed Google series to their places. Every write over an occurrence and
// every removal of a record left under an old start is meant for the version read (If-Match): what another
// device changed there meanwhile goes with the occurrence to its place, and a deletion another device made
// is made at its place too, so that nothing it did is lost or undone.
namespace OccurrenceCarrying {

// An occurrence's values as CarriedOccurrence keeps them: an event body of the fields a user edits, the
// alerts with their methods; and back (none for a body that does not read as an event).
struct Fields {
    EventDraft draft;
    std::optional<GoogleCalendarAPI::GReminders> reminders;
};
[[nodiscard]] QJsonObject fieldsBody(const Fields& fields);
[[nodiscard]] std::optional<Fields> fieldsOf(const QJsonObject& body);

// How writing an occurrence ended, when Google took it.
struct Written {
    // The occurrence was deleted since this client knew it (by the user, here or on another device):
    // nothing was written, and the deletion stays.
    bool deletedSince = false;
    GoogleSeriesExceptions::Wanted target;  // else what it is now: what was asked, with any later change
};

// Takes into `entry` how writing its place ended: deleted there since, its old record only is to go;
// else the place holds what was written, which the entry wants there from now on.
void takeWritten(CarriedOccurrence& entry, const Written& written);

// Writes the occurrence `instance`, as it was listed, towards `target` (deleted, or patched with what it
// lacks; timed times in `zone`), on the condition that it is still as listed. Listed otherwise than this
// client knew the place (`target.known`), what was changed there stays over `target`, and one deleted
// there since stays deleted. Refused because it changed since (412), it is read again and what changed
// there stays over `target`, and the write goes again on the new version; an occurrence to be deleted that
// another device changed meanwhile stays as it left it (412 thrown). A write without an answer is sent
// again. Throws the failure.
QCoro::Task<Written> writeOccurrence(GoogleCalendarAPI& api, QString account, QString calendarId,
                                     GoogleCalendarAPI::GEvent instance,
                                     GoogleSeriesExceptions::Wanted target, QTimeZone zone);

// How carrying one occurrence ended.
struct CarryEnd {
    enum class Kind {
        done,              // at its place, the record left under its old start removed
        leftBehind,        // at its place, but the old record could not be removed yet: the entry stays
        notPlaced,         // its place could not be written: the old record stays as it is
        keptElsewhere,     // another device changed the old record, and its change could not go to the
                           // place: the old record stays with it
        deletedElsewhere,  // another device deleted it, and it could not be deleted at its place
    };
    Kind kind = Kind::done;
    std::exception_ptr failure;
    QString reason;  // the application's own, where Google was not asked
};

// What it is when the entry's place could not be written.
[[nodiscard]] CarryEnd::Kind notPlacedKind(const CarriedOccurrence& entry);

// The entry's place as this client last knew it (CarriedOccurrence::placeKnown), unless an old record
// that one of `entries` carries lies under that start (its values are that occurrence's own, no change
// made at the place).
[[nodiscard]] std::optional<EventDraft> knownAtPlace(const CarriedOccurrence& entry,
                                                     const QList<CarriedOccurrence>& entries);

// The occurrence at the entry's place as messages name it (title and day).
[[nodiscard]] QString placeNamed(const CarriedOccurrence& entry);

// What the entry's occurrence is to be at its place (`entries`: those of the change, as knownAtPlace
// takes them), with the deletion known there before the change.
[[nodiscard]] GoogleSeriesExceptions::Wanted wantedOf(const CarriedOccurrence& entry,
                                                      const QList<CarriedOccurrence>& entries = {});

// What the entry's occurrence shows at its place while that waits to be written: as the entry wants it
// there, with what was changed on it since (`now`: the place as loaded) over that, as the write keeps it,
// in CarriedOccurrence::wanted's form. None when the entry's values do not read.
[[nodiscard]] std::optional<QJsonObject> wantedNow(const CarriedOccurrence& entry,
                                                   const QList<CarriedOccurrence>& entries,
                                                   const EventDraft& now);

// Reads the entry's old record again before anything is written: what another device changed there since
// it was read goes into what the occurrence is to be at its place, and a deletion there makes it one to
// delete at its place. `store`'s copy follows. False when the record could not be read (nothing changes).
QCoro::Task<bool> settleOldRecord(GoogleCalendarAPI& api, CarriedOccurrences& store,
                                  CarriedOccurrence& entry);

// Carries `entry` as far as Google lets it: its place written (unless it is already), then its old
// record read again and removed, or made the series' occurrence at its start, on the condition that it
// is still as read; what another device changed or deleted there goes to the place first. `store`'s copy
// follows every step, so that what is left of it is known after a quit.
QCoro::Task<CarryEnd> carryOccurrence(GoogleCalendarAPI& api, CarriedOccurrences& store,
                                      CarriedOccurrence entry);

}  // namespace OccurrenceCarrying
