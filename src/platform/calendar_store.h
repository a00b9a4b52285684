#pragma once

#include "platform/calendar_store_error.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The computer's own calendar store, as the calendar service sees it: sources, calendars, the events
// of a period (one record per occurrence) and the writes on them. Every call is synchronous and works
// on small local files; the services wrap it.

// Whether the application may use the store's events (or its reminders). The numbers are the ones the
// application state's tables use. This store only ever reports notDetermined and fullAccess; the other
// values are read back when someone writes them into the store's state file.
enum class StoreAccessStatus { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

// What kind of account a source is. This store has one source of type local.
enum class StoreSourceType { local, exchange, calDAV, mobileMe, subscribed, birthdays };

struct StoreSource {
    QString id;
    QString title;
    StoreSourceType type = StoreSourceType::local;

    bool operator==(const StoreSource&) const = default;
};

struct StoreCalendar {
    QString id;  // stable; never a path to be joined by callers
    QString title{};
    std::optional<QColor> color{};
    bool allowsContentModifications = true;
    std::optional<StoreSource> source{};

    bool operator==(const StoreCalendar&) const = default;
};

enum class StoreParticipantStatus {
    unknown,
    pending,
    accepted,
    declined,
    tentative,
    delegated,
    completed,
    inProcess
};
enum class StoreParticipantRole { unknown, required, optional, chair, nonParticipant };

struct StoreParticipant {
    QString url;  // as written, usually "mailto:..."
    std::optional<QString> name;
    StoreParticipantStatus status = StoreParticipantStatus::unknown;
    StoreParticipantRole role = StoreParticipantRole::unknown;
    bool isCurrentUser = false;  // the store knows no "self": always false

    bool operator==(const StoreParticipant&) const = default;
};

// An alarm is either relative to the event's start (seconds, negative before it) or at a fixed instant,
// in which case the relative offset is 0. An alarm whose action is NONE (RFC 9074) never goes off: it
// marks an event whose alerts were turned off, which would otherwise read as one with the calendar's
// default alerts.
struct StoreAlarm {
    qint64 relativeOffsetSeconds = 0;
    std::optional<QDateTime> absoluteDate;
    bool marksNoAlerts = false;

    bool operator==(const StoreAlarm&) const = default;
};

// One occurrence of an event. Instants are UTC. An all-day event starts at 00:00 of its first day in
// the application time zone and ends at 00:00 after its last day: the end is already exclusive.
struct StoreEvent {
    QString id;                       // this occurrence; unique in the store and stable across reads
    std::optional<QString> seriesId;  // the series it belongs to, for occurrences of a repeating event
    QString calendarId;
    std::optional<QString> title;
    std::optional<QString> notes;
    std::optional<QString> location;
    std::optional<QUrl> url;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    std::optional<QString> timeZoneId;  // the zone of a timed start, absent for floating and all-day times
    std::optional<QList<StoreAlarm>> alarms;  // absent when the event has no alarm list at all
    QList<StoreParticipant> attendees;
    std::optional<StoreParticipant> organizer;
    QStringList recurrenceRules;  // "FREQ=WEEKLY;BYDAY=MO", one per rule of the series
    bool hasRecurrenceRules = false;
    bool isDetached = false;                  // an occurrence changed on its own
    std::optional<QDateTime> occurrenceDate;  // the original start of an occurrence of a series
    // The file that holds the event ("collection/name.ics") when the store keeps that file as it is (its
    // text is not UTF-8, so what was read of it is a guess): every write of the event is refused.
    std::optional<QString> readOnlyFile;

    bool operator==(const StoreEvent&) const = default;
};

// The fields of an event a write sets besides its times and rules.
struct StoreEventFields {
    QString title;
    // The title stays as written, also where the event has none (its title is then what the reader
    // shows in its place, and only names new alarms).
    bool keepsTitle = false;
    std::optional<QString> notes;     // absent clears
    std::optional<QString> location;  // absent clears
    // Absent keeps the alarms as they are; otherwise one alarm per entry, seconds relative to the start.
    // An empty list marks the event as having no alerts (an alarm of action NONE); a list with entries
    // takes that mark away.
    std::optional<QList<qint64>> alarmOffsetsSeconds;
    // With the alarms kept: the calendar's default alerts were chosen, so a mark of no alerts goes.
    bool removesNoAlertsMark = false;
    // The guests, as ATTENDEE lines. A guest the event lists already keeps its line as written; the lines
    // of guests left out go; lines that name no mail address are never touched.
    QList<StoreParticipant> attendees;

    bool operator==(const StoreEventFields&) const = default;
};

// What a write sets. Times are instants; for an all-day draft only the days count: the first day is the
// day of `start` and the last day the day of `end` in the application time zone (inclusive, as the
// application's drafts give it).
struct StoreEventDraft : StoreEventFields {
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    // Rule lines ("RRULE:FREQ=WEEKLY;BYDAY=TU"), several allowed. A new event repeats by them, and so does
    // an event that did not repeat before; a series keeps its own rules. A line that is no readable RRULE
    // refuses the write.
    QStringList recurrenceRules;
    // For a change of a series made from one of its occurrences that was changed on its own before (whose
    // title, notes, place, alarms or guests need not be the series'): what the series takes of those, the
    // series' own with the user's changes. Absent: the series takes the draft's.
    std::optional<StoreEventFields> seriesFields;

    bool operator==(const StoreEventDraft&) const = default;
};

// The whole text of one calendar file of a collection, as it lies on disk: what an undo puts back.
struct StoreItemFile {
    QString calendarId;
    QString fileName;                // within the calendar's folder
    std::optional<QByteArray> text;  // absent: there is no such file

    bool operator==(const StoreItemFile&) const = default;
};

// What changed on disk that no read has seen yet, as a store tells its listener.
struct StoreChanges {
    QStringList calendarIds;           // calendars whose events changed, and lists whose to-dos did
    bool calendarListChanged = false;  // calendars were added or removed

    bool operator==(const StoreChanges&) const = default;
};

// How far a change to an occurrence of a repeating event reaches. A change of a series made from one
// occurrence moves the series as far as the occurrence moves (whole days and the rest of the clock
// shift). The series takes the occurrence's new length only where that length changed, and becomes
// all-day or timed only where the occurrence did; an occurrence that keeps its times leaves the series'
// times as they are written. The occurrence itself, when it was changed on its own before, takes the
// draft as it is.
enum class StoreSpan {
    thisEvent,     // only this occurrence
    futureEvents,  // this and the following occurrences: the series is split here
    allEvents,     // the whole series, shifted by this occurrence's change
};

class CalendarStore {
public:
    virtual ~CalendarStore() = default;

    [[nodiscard]] virtual StoreAccessStatus eventAccessStatus() const = 0;
    // Grants full access, setting the store up with one calendar the first time. False when the store
    // cannot be set up.
    virtual bool requestEventAccess() = 0;

    [[nodiscard]] virtual QList<StoreSource> sources() const = 0;
    // Calendars of events, in a stable order.
    [[nodiscard]] virtual QList<StoreCalendar> eventCalendars() const = 0;
    // The calendar that new events go to when none is chosen, absent when there is no calendar. It stays
    // the same while it exists: a calendar that appears later never takes its place.
    [[nodiscard]] virtual std::optional<StoreCalendar> defaultEventCalendar() const = 0;
    // Returns the new calendar's identifier. Throws CalendarStoreError (sourceNotFound, writeFailed).
    virtual QString createCalendar(const QString& title, const QString& sourceId,
                                   const std::optional<QColor>& color) = 0;

    // Every occurrence in the given calendars that overlaps [from, to); unknown identifiers are ignored.
    [[nodiscard]] virtual QList<StoreEvent> events(const QStringList& calendarIds, const QDateTime& from,
                                                   const QDateTime& to) const = 0;
    // The occurrences `events` finds, handed to `take` a part at a time in the same order, the
    // occurrences of one event together; `take` may move them out, so that a long read is never held
    // whole beside what is made of it.
    virtual void visitEvents(const QStringList& calendarIds, const QDateTime& from, const QDateTime& to,
                             const std::function<void(QList<StoreEvent>& occurrences)>& take) const {
        QList<StoreEvent> found = events(calendarIds, from, to);
        take(found);
    }
    // The occurrence, or the event, of that identifier. The identifier of an event that repeats (one that
    // was read before another program made it a series) gives the series as one event, under that
    // identifier, at the start and with the fields its master has: what a write under it changes.
    [[nodiscard]] virtual std::optional<StoreEvent> event(const QString& eventId) const = 0;

    // The writes throw CalendarStoreError: calendarNotFound, eventNotFound, invalidRecurrence or
    // writeFailed. Returns the new event's identifier.
    virtual QString createEvent(const QString& calendarId, const StoreEventDraft& draft) = 0;
    // Returns the identifier of the later half when the change split a series in two (the series that
    // starts at the occurrence); none for every other change.
    virtual std::optional<QString> updateEvent(const QString& eventId, const StoreEventDraft& draft,
                                               StoreSpan span) = 0;
    // An event that is already gone is nothing to do.
    virtual void removeEvent(const QString& eventId, StoreSpan span) = 0;
    // Moves the whole event (all its occurrences) to another calendar; returns its new identifier.
    virtual QString moveEvent(const QString& eventId, const QString& targetCalendarId) = 0;

    // The file that holds the event (its series, overrides and every property another program wrote);
    // none for an event the store does not know.
    [[nodiscard]] virtual std::optional<StoreItemFile> eventFile(const QString& eventId) const = 0;
    // The file of that name in the calendar now (absent text: there is none). Throws CalendarStoreError
    // calendarNotFound, or eventNotFound for a name that is no calendar file's.
    [[nodiscard]] virtual StoreItemFile calendarFile(const QString& calendarId,
                                                     const QString& fileName) const = 0;
    // Writes the text as the whole file (absent text: removes the file). Throws CalendarStoreError
    // calendarNotFound, eventNotFound for a name that is no calendar file's, or writeFailed.
    virtual void replaceCalendarFile(const StoreItemFile& file) = 0;
    // From now on (on the thread that calls this), `onChanged` hears of calendars that changed on disk
    // since they were last read, and of calendars added or removed, shortly after the change: those made
    // by other programs. Changes that a read has already seen, such as the store's own writes read back,
    // are not told. Collections that were never read (to-do lists among them) are told of every change. A
    // store that cannot watch tells nothing. A later call replaces the earlier one.
    virtual void watchChanges(std::function<void(const StoreChanges& changes)> onChanged) {
        Q_UNUSED(onChanged);
    }
};
