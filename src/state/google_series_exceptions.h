#pragma once

#include "logic/occurrence_own_fields.h"
#include "logic/series_move.h"
#include "models/event_draft.h"
#include "services/google_calendar_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// The occurrences of a Google series that Google keeps apart from its rules (deleted ones, and those with
// values of their own), and what each of them is to be at the occurrence that a change of the series gives
// it: a change for all events, or for the later half of a split, reaches what they have in common with the
// series and never what they have of their own.
namespace GoogleSeriesExceptions {

// A series as its occurrences are judged against it: its own values (at its first occurrence's times),
// how long each occurrence lasts, and the zone its rules run in.
struct SeriesShape {
    EventDraft own;
    SeriesMove::Span span;
    QTimeZone zone;
};

// An event's times; all-day ones from the start of their first day to the start of the day after their
// last (a draft carries its last day).
[[nodiscard]] SeriesMove::Times timesOf(const EventDraft& draft);
[[nodiscard]] EventDraft withTimes(EventDraft draft, const SeriesMove::Times& times);

// The series' occurrence that starts at `place`: the series' own values at that place.
[[nodiscard]] EventDraft occurrenceOf(const SeriesShape& series, const QDateTime& place);

// One occurrence that Google keeps as an exception of its series.
struct Exception {
    QString id;
    QDateTime original;           // where the series' rules placed it
    bool originalAllDay = false;  // that start is a day (else a time)
    bool cancelled = false;
    EventDraft shown;  // as it shows (not for a deleted one)
    OccurrenceOwnFields::OwnFields own;
    std::optional<QString> etag;                             // the version read
    std::optional<GoogleCalendarAPI::GReminders> reminders;  // as stored, each alert with its method
};

// The exceptions among a series' instances as events.instances lists them with the deleted ones: the
// deleted occurrences, and those that show other values than the series gives them.
[[nodiscard]] QList<Exception> exceptionsAmong(const QList<GoogleCalendarAPI::GEvent>& instances,
                                               const QString& account, const QString& calendarId,
                                               const SeriesShape& series);

// What an occurrence of a changed series is to be.
struct Wanted {
    QDateTime place;  // its start by the changed series' rules
    bool cancelled = false;
    EventDraft draft;  // the whole occurrence (not for a deleted one)
    // The alerts as they were stored: those it keeps keep their methods (an e-mail stays an e-mail).
    std::optional<GoogleCalendarAPI::GReminders> reminders;
    QString named;  // as a message names it
    // The place as this client last knew it (the changed series' own occurrence there, or what this
    // client wrote there), where it holds no record read before the change: what an occurrence there shows
    // otherwise was changed there since (by the user, here or on another device), and a deletion there was
    // made since, unless it is one of `deletionsKnown`.
    std::optional<EventDraft> known;
    // Deleted records this client knew of before the change, by identifier with the version read (none:
    // any version, a record this application removed): they hid no occurrence of the changed series.
    QHash<QString, std::optional<QString>> deletionsKnown;
};

// Whether `instance` is deleted as this client knew it before the change: one of `known`, in the version
// read.
[[nodiscard]] bool isKnownDeletion(const GoogleCalendarAPI::GEvent& instance,
                                   const QHash<QString, std::optional<QString>>& known);

// `wanted`, what an occurrence is to be, with what changed on it from `before` to `now` (both as stored at
// its place) over it: a later change stays, and `wanted` keeps only what that change did not touch.
[[nodiscard]] EventDraft withChangesSince(EventDraft wanted, const EventDraft& before, const EventDraft& now);

// What `exception` of the series `before` is to be at `place`, an occurrence of the changed series
// `after`: the changed series' values there, with what the exception has of its own over them. Its own
// times move as far as its place moved (by whole days where the series changed between all-day and timed).
[[nodiscard]] Wanted wantedAt(const Exception& exception, const QDateTime& place, const SeriesShape& before,
                              const SeriesShape& after);

// The patch that makes `actual`, an occurrence as Google holds it (`actualCancelled` when deleted), what
// `wanted` asks; empty when it is that already. Timed times are written in `zone`.
[[nodiscard]] QJsonObject patchTowards(const EventDraft& actual, bool actualCancelled, const Wanted& wanted,
                                       const QTimeZone& zone);

}  // namespace GoogleSeriesExceptions
