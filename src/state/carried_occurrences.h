#pragma once

#include "foundation/record_coding.h"
#include "foundation/stored_record_list.h"
#include "models/calendar_event.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// An occurrence of a changed Google series on its way to its place in the changed series: from just before
// the change is written until the place holds what the occurrence is to be there and the record left under
// its old start (one the changed rules no longer make) is removed. Kept in a file of the data folder, so
// that a change left half made (the user quit anyway, Google refused a removal) is finished by the next
// sync, and so that the record left behind never shows beside the occurrence it became meanwhile.
struct CarriedOccurrence {
    QString id;  // of this entry
    QString account;
    QString calendarId;
    // The series that holds the place, with its rules and first start as the change writes them: the next
    // sync goes on only while the series is still so.
    QString seriesId;
    QStringList seriesRules;
    QDateTime seriesStart;
    // The series' rules and first start before the change; none where the change makes the series (a
    // split's later half). A series still so, or none at all, never took the change.
    QStringList seriesRulesBefore;
    QDateTime seriesStartBefore;
    QString zone;     // the zone the series' rules run in: timed times are written in it
    QDateTime place;  // the occurrence's start by those rules
    // Whether that start is a day (else a time), as the series makes its starts; none in an entry kept
    // before that was recorded. Google names an occurrence by its start in its series' form: a record
    // under a day and one under a time of the same moment are two.
    std::optional<bool> placeAllDay;

    // How far carrying the occurrence has come. Only the transitions below move it on.
    enum class Stage {
        // No answer has told yet that the series holds the change: Google may still hold it as it was,
        // where the old record is the occurrence, so the record shows until a read finds the series as
        // written. Its place is to be written then, or (the second) the changed series makes it so.
        seriesUnanswered,
        seriesUnansweredPlaced,
        toPlace,       // its place is still to be written; the old record not read since the series stood
        toPlaceRead,   // the same, the old record read since: what another device did there is in `wanted`
        placedUnread,  // the place holds it; the old record is still to be read, then removed or made plain
        // The place holds it and the old record was read since the series stood: that record stands for
        // nothing any more, so removing it (or making it plain) is all that is left, and its deletion
        // elsewhere does just that.
        placed,
        removalSent,  // that removal went out and no answer came: gone afterwards, it is gone by this client
    };
    Stage stage = Stage::seriesUnanswered;
    // What `wanted` holds: what this change makes the occurrence, or what another device did to its old
    // record meanwhile (its change over that, or its deletion, which is made at the place too). A deletion
    // found at the place itself (the user's, here or on another device) is carried as the latter.
    enum class Carries { change, changeElsewhere, deletionElsewhere };
    Carries carries = Carries::change;
    // What the occurrence is to be at its place: an event body of the fields a user edits, its alerts with
    // their methods (GoogleCalendarAPI::makeEventBody's form).
    QJsonObject wanted;
    // The record the occurrence had under its original start before the change (none when it had none),
    // its version and its fields as read, in the same form as `wanted`: what another device changed since
    // shows against them.
    QString oldId;
    QString oldEtag;
    // The series that record belongs to (for a split, the series split); empty in an entry kept before it
    // was recorded, which reads as `seriesId`.
    QString oldSeriesId;
    QJsonObject oldFields;
    QDateTime original;  // where the rules placed it before the change
    // A day (or a time), as the series before the change made its starts; none in an entry kept before
    // that was recorded.
    std::optional<bool> originalAllDay;
    // What becomes of that record once the place holds the occurrence.
    enum class OldFate {
        removed,         // the changed rules no longer make its start: it would show beside the occurrence
        madePlain,       // they make it again: it shows the series' values there (`oldPlain`)
        keptForAnother,  // another occurrence is carried there: its writes are that one's
    };
    OldFate oldFate = OldFate::removed;
    // The series' occurrence at the old record's start before the change and after it, in the same form:
    // what the change alone makes the record show (Google gives a changed occurrence the series' new
    // values in what it shares with it), and what a record made plain takes.
    QJsonObject oldSeriesBefore;
    QJsonObject oldPlain;
    bool seriesChangesKind = false;  // the change made the series all-day or timed: own times move by days
    // The place as this client last knew it, in the same form as `wanted`: the changed series' own
    // occurrence there, and once the place is written, what was written. An occurrence that shows otherwise
    // there was changed since (by another device), and keeps that change. Empty in an entry kept before it
    // was recorded.
    QJsonObject placeKnown;
    // A record under the place's start that was deleted when the change was read (by identifier, with the
    // version read; none: any version): it hid no occurrence of the changed series, so the change brings it
    // back. Any other deletion found there was made since, by the user here or on another device, and stays.
    QHash<QString, std::optional<QString>> placeDeleted;

    [[nodiscard]] QString oldSeries() const { return oldSeriesId.isEmpty() ? seriesId : oldSeriesId; }

    [[nodiscard]] bool seriesUnanswered() const {
        return stage == Stage::seriesUnanswered || stage == Stage::seriesUnansweredPlaced;
    }
    [[nodiscard]] bool isPlaced() const {
        return stage == Stage::seriesUnansweredPlaced || stage == Stage::placedUnread ||
               stage == Stage::placed || stage == Stage::removalSent;
    }
    [[nodiscard]] bool oldRecordReadSinceSeriesStood() const {
        return stage == Stage::toPlaceRead || stage == Stage::placed || stage == Stage::removalSent;
    }
    [[nodiscard]] bool wantedDeleted() const { return carries == Carries::deletionElsewhere; }

    // The transitions.
    void seriesStood();
    void oldRecordRead();
    // Another device changed the old record: `wantedNow` holds its change over what was wanted, and
    // `oldNow` the record as it is now; the place is to be written again.
    void oldRecordChangedElsewhere(QJsonObject wantedNow, QJsonObject oldNow);
    // Another device deleted the occurrence: it is to be deleted at its place, and has no old record left.
    void oldRecordDeletedElsewhere();
    void placeWritten();
    // The occurrence was found deleted at its place since this client knew it there (or gone with its
    // series): nothing is written there, and its old record is only to go.
    void placeFoundDeleted();
    void removalWentOut() { stage = Stage::removalSent; }
    // Refused: the record was not removed.
    void removalRefused();
    // Takes over from `earlier`, an entry of an earlier change for the same old record, how far its removal
    // had come.
    void takesOverFrom(const CarriedOccurrence& earlier);
    bool operator==(const CarriedOccurrence&) const = default;
};

[[nodiscard]] QJsonObject toJson(const CarriedOccurrence& carried);
template <>
std::optional<CarriedOccurrence> fromJson<CarriedOccurrence>(const QJsonObject& object);

// The carried occurrences of one state object, made on first use from the file
// "google_series_cleanups.json" of the data folder (written atomically, for the owner only) and written
// back at every change. Main thread only.
class CarriedOccurrences final : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static CarriedOccurrences& of(QObject& state);

    [[nodiscard]] QList<CarriedOccurrence> all() const { return m_entries; }
    // The entry as stored now (the steps change it there); `entry` itself when it is no longer.
    [[nodiscard]] CarriedOccurrence current(const CarriedOccurrence& entry) const;
    // Those no running change holds.
    [[nodiscard]] QList<CarriedOccurrence> unheld() const;
    // Adds the entries, held by the caller until release().
    void addHeld(const QList<CarriedOccurrence>& entries);
    // Holds an entry a step of the caller's works on, until release().
    void hold(const QString& id);
    void release(const QString& id);
    void update(const CarriedOccurrence& entry);
    void remove(const QString& id);
    // The entries `earlier` (an earlier change's) hand their work over to `entries`, which this change
    // holds: in one write of the file, so that the records stay hidden throughout.
    void handOver(const QStringList& earlier, const QList<CarriedOccurrence>& entries);

    // The loaded event as it is to show while the entries are on their way, once the series is known to
    // hold the change: none for a record left behind that an entry is to remove, or for an occurrence
    // deleted on another device whose place still waits for that deletion; an occurrence whose place
    // still waits to be written shows what it is to be there, so that what it has of its own shows
    // once, at its place, until the next sync writes it.
    [[nodiscard]] std::optional<CalendarEvent> shown(const CalendarEvent& event) const;
    // `events` so.
    [[nodiscard]] QList<CalendarEvent> shown(const QList<CalendarEvent>& events) const;

    // Google asked for the entry to be tried later (busy, a limit, no answer): the next sync tries it, and
    // after every further such answer in a row the syncs leave it alone for twice as long as before (two
    // minutes, four, up to an hour), as Google asks of clients when it is busy. Kept while the application
    // runs: started again, it tries every entry at once.
    void triedLater(const QString& id);
    // Those no running change holds whose wait is over.
    [[nodiscard]] QList<CarriedOccurrence> due() const;

private:
    using QObject::QObject;
    void load();
    void save();

    struct Wait {
        int answers = 0;  // answers to try later in a row
        QDateTime until;
    };

    StoredRecordList<CarriedOccurrence> m_file{StoredRecordFile{"google_series_cleanups.json"}};
    QList<CarriedOccurrence> m_entries;
    QSet<QString> m_held;
    QHash<QString, Wait> m_waits;
};
