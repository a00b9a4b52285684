/*
 * Works out how an exception of a series differs from what the series' rules give, and carries
 * that difference over to a changed series. exceptionsAmong finds the differences, wantedAt lays
 * them over the changed series' values at the new place, and patchTowards turns the result into
 * the fields to write. Both sides are reduced with userFields before they are compared, so that
 * they are judged on the same fields. The functions keep no state of their own; withChangesSince
 * and isKnownDeletion set later changes apart from what was known before.
 */
#include "state/google_series_exceptions.h"

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "logic/mirror_planner.h"
#include "logic/series_rules.h"
#include "state/event_write_support.h"
#include "state/google_write_results.h"

#include <QJsonArray>
#include <QSet>

using namespace EventWrites;

namespace GoogleSeriesExceptions {

SeriesMove::Times timesOf(const EventDraft& draft) {
    // An all-day draft from 3 to 4 May has its end on 4 May and gives times that end on 5 May;
    // timed ends pass through unchanged.
    return {draft.start, draft.isAllDay ? AppCalendar::current().addDays(draft.end, 1) : draft.end,
            draft.isAllDay};
}

EventDraft withTimes(EventDraft draft, const SeriesMove::Times& times) {
    draft.start = times.start;
    // Undoes the extra day timesOf adds, so 5 May becomes 4 May again. The kind is read from
    // `times`, not from the draft, since the draft may be changing between all-day and timed.
    draft.end = times.isAllDay ? AppCalendar::current().addDays(times.end, -1) : times.end;
    draft.isAllDay = times.isAllDay;
    return draft;
}

EventDraft occurrenceOf(const SeriesShape& series, const QDateTime& place) {
    return withTimes(series.own, SeriesMove::occurrenceAt(place, series.span, series.zone));
}

QList<Exception> exceptionsAmong(const QList<GoogleCalendarAPI::GEvent>& instances, const QString& account,
                                 const QString& calendarId, const SeriesShape& series) {
    CalendarInfo calendar;
    calendar.id = calendarId;
    QList<Exception> exceptions;
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        Exception exception;
        exception.id = instance.id;
        exception.etag = instance.etag;
        exception.original = originalStartOf(instance);
        // Without a valid original start there is no occurrence to compare with, and the code
        // below dereferences originalStartTime.
        if (!exception.original.isValid()) {
            continue;
        }
        exception.originalAllDay = instance.originalStartTime->date.has_value();
        // Deleted instances are taken before any attempt to read them as events, so their `shown`,
        // `own` and `reminders` stay unset.
        if (instance.status == QLatin1String("cancelled")) {
            exception.cancelled = true;
            exceptions.append(exception);
            continue;
        }
        const std::optional<CalendarEvent> shown =
            GoogleCalendarAPI::makeCalendarEvent(instance, account, calendar);
        if (!shown) {
            continue;
        }
        exception.shown = userFields(draftFromEvent(*shown));
        // The baseline is the series at the original start, not at the shown one, so an occurrence
        // moved from 9:00 to 10:00 differs in its times.
        const EventDraft plain = userFields(occurrenceOf(series, exception.original));
        exception.own = OccurrenceOwnFields::ownFields(exception.shown, plain);
        exception.reminders = instance.reminders;
        // A record that shows the series' values only otherwise written (a guest's address in capitals, a
        // guest's own answer) has nothing of its own, but is a record all the same: it goes with the change.
        if (exception.own.any() || exception.shown != plain) {
            exceptions.append(exception);
        }
    }
    return exceptions;
}

Wanted wantedAt(const Exception& exception, const QDateTime& place, const SeriesShape& before,
                const SeriesShape& after) {
    Wanted wanted;
    wanted.place = place;
    wanted.cancelled = exception.cancelled;
    wanted.reminders = exception.reminders;
    // Starts from the changed series: if its title changes and the exception only has a place of
    // its own, the result has the new title and the old place. A deleted occurrence keeps these
    // plain values, which still give it a title and day to be named by.
    EventDraft draft = userFields(occurrenceOf(after, place));
    const EventDraft& own = exception.shown;
    if (!exception.cancelled) {
        draft = OccurrenceOwnFields::withOwnFields(draft, own, exception.own);
        // Own times cannot be copied like other fields, as they belong to the old place: shown at
        // 9:30 for an original 9:00, the occurrence goes to 14:30 when its place becomes 14:00.
        if (exception.own.times) {
            draft = withTimes(draft, SeriesMove::movedOwnTimes(timesOf(own), exception.original, place,
                                                               before.span.isAllDay != after.span.isAllDay,
                                                               after.zone, appTimeZone()));
        }
    }
    wanted.draft = draft;
    wanted.named = titledDayText(draft.summary, draft.start);
    return wanted;
}

bool isKnownDeletion(const GoogleCalendarAPI::GEvent& instance,
                     const QHash<QString, std::optional<QString>>& known) {
    // A recorded version must equal the instance's etag, so a record changed since counts as a new
    // deletion.
    const auto found = known.constFind(instance.id);
    return instance.status == QLatin1String("cancelled") && found != known.cend() &&
           (!*found || instance.etag == *found);
}

EventDraft withChangesSince(EventDraft wanted, const EventDraft& before, const EventDraft& now) {
    // `before` serves as the baseline here: if the title went from A to B while `wanted` says C, B
    // wins, and fields equal in both keep the wanted value.
    const OccurrenceOwnFields::OwnFields changed = OccurrenceOwnFields::ownFields(now, before);
    wanted = OccurrenceOwnFields::withOwnFields(wanted, now, changed);
    if (changed.times) {
        // Taken over as they are, without the shift wantedAt applies, because both drafts are
        // stored at the same place.
        wanted = withTimes(wanted, timesOf(now));
    }
    return wanted;
}

QJsonObject patchTowards(const EventDraft& actual, bool actualCancelled, const Wanted& wanted,
                         const QTimeZone& zone) {
    // wanted.cancelled is not read here, so a caller that wants a deletion has to handle it
    // separately.
    const EventDraft target = userFields(wanted.draft);
    // A deleted occurrence brought back takes every field, so that nothing of the record's past stays.
    QJsonObject patch =
        actualCancelled ? changedFields(std::nullopt, target) : changedFields(userFields(actual), target);
    if (actualCancelled) {
        // The status has to be set back as well, since fields alone would leave the occurrence
        // cancelled.
        patch.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    }
    // All-day times are dates and need no zone. Times that did not change are not added, so an
    // otherwise empty patch stays empty.
    if (patch.contains(QStringLiteral("start")) && !target.isAllDay) {
        const QJsonObject times = MirrorPlanner::googleEventTimes(target, zone);
        patch.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
        patch.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
    }
    return withStoredReminderMethods(patch, wanted.reminders);
}

}  // namespace GoogleSeriesExceptions
