#include "state/google_series_edit.h"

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

namespace {

// The series as an event of its own (its title, notes, place, alerts and guests, its first times);
// nothing when it does not read as one.
std::optional<EventDraft> ownDraftOf(const QJsonObject& series, const CalendarEvent& occurrence) {
    CalendarInfo calendar;
    calendar.id = occurrence.calendarId;
    const std::optional<CalendarEvent> event = GoogleCalendarAPI::makeCalendarEvent(
        GoogleCalendarJson::decodeEvent(compactJson(series)), occurrence.accountEmail, calendar);
    return event ? std::optional<EventDraft>(draftFromEvent(*event)) : std::nullopt;
}

// What a change of the whole series, or of its later half, made from one occurrence writes: the
// series' own values, with what the user changed in this editor or drag over them (an alert chosen in
// place of the one the series shows, in the series' kind), at the series' own times. The rest (the repeat
// choice, the meeting and properties asked for) is the sent draft's. What the occurrence has of its own stays
// with it.
EventDraft seriesWithUsersChanges(const EventDraft& loaded, const EventDraft& sent, const EventDraft& own) {
    return withTimes(draftOverSeries(loaded, sent, own, appTimeZone()), timesOf(own));
}

}  // namespace

Wanted editedOccurrence(const EventDraft& sent, const QDateTime& place,
                        const QList<GoogleCalendarAPI::GEvent>& instances, const QDateTime& slot,
                        const std::optional<GoogleCalendarAPI::GReminders>& seriesReminders) {
    Wanted edited;
    edited.place = place;
    edited.draft = userFields(sent);
    edited.named = titledDayText(sent.summary, sent.start);
    edited.reminders = seriesReminders;
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        if (originalStartOf(instance) == slot && instance.reminders) {
            edited.reminders = instance.reminders;
        }
    }
    return edited;
}

bool seriesHolds(const QJsonObject& now, const CalendarEvent& occurrence, const EventDraft& wanted,
                 const QStringList& rules, bool timesOnly) {
    QStringList nowRules;
    for (const QJsonValue& line : now.value(kRecurrence).toArray()) {
        nowRules.append(line.toString());
    }
    const std::optional<EventDraft> held = ownDraftOf(now, occurrence);
    if (!held || nowRules != rules) {
        return false;
    }
    return timesOnly ? timesOf(*held) == timesOf(wanted) : userFields(*held) == userFields(wanted);
}

QCoro::Task<SeriesEdit> readSeriesEdit(GoogleCalendarAPI& api, CalendarEvent event, EventDraft sent,
                                       GoogleCalendarAPI::QueryItems query, bool timesOnly) {
    SeriesEdit edit;
    edit.seriesId = *event.recurringEventId;
    edit.seriesPath = GoogleCalendarAPI::eventPath(event.calendarId, edit.seriesId);
    edit.series = co_await api.getEventJson(event.accountEmail, event.calendarId, edit.seriesId);
    const QByteArray json = compactJson(edit.series);
    edit.raw = GoogleCalendarAPI::readRawEvent(json, Clock::shared().now());
    edit.etag = etagOf(json);
    edit.reminders = GoogleCalendarJson::decodeEvent(json).reminders;
    edit.zone = seriesRulesZone(edit.series, edit.raw.isAllDay);
    // What the user changed: the draft against the event as loaded. The series takes it over its own
    // values; an occurrence changed on its own before keeps the rest of what it has.
    edit.loaded = draftFromEvent(event);
    const EventDraft own = ownDraftOf(edit.series, event).value_or(edit.loaded);
    edit.changed = seriesWithUsersChanges(edit.loaded, sent, own);
    const SeriesMove::Span span =
        SeriesMove::spanOf({edit.raw.start, edit.raw.end, edit.raw.isAllDay}, edit.zone);
    edit.before = SeriesShape{own, span, edit.zone};
    edit.loadedTimes = timesOf(edit.loaded);
    edit.sentTimes = timesOf(sent);
    edit.slot = event.originalStartTime.value_or(event.start);
    edit.moveZone = edit.sentTimes.isAllDay ? appTimeZone() : edit.zone;
    edit.occurrenceHadOwn = OccurrenceOwnFields::ownFields(userFields(edit.loaded),
                                                           userFields(occurrenceOf(edit.before, edit.slot)))
                                .any();
    edit.event = std::move(event);
    edit.sent = std::move(sent);
    edit.query = std::move(query);
    edit.timesOnly = timesOnly;
    co_return edit;
}

QCoro::Task<std::pair<QList<Exception>, QList<GoogleCalendarAPI::GEvent>>> readExceptions(
    GoogleCalendarAPI& api, const SeriesEdit& edit, QDateTime from) {
    QList<GoogleCalendarAPI::GEvent> instances =
        co_await api.listInstances(edit.account(), edit.calendarId(), edit.seriesId, from, true);
    QList<Exception> exceptions = exceptionsAmong(instances, edit.account(), edit.calendarId(), edit.before);
    co_return std::pair{std::move(exceptions), std::move(instances)};
}

QCoro::Task<SeriesWritten> writeSeries(GoogleCalendarAPI& api, const SeriesEdit& edit,
                                       GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                       std::function<bool(const QJsonObject& now)> holds) {
    std::exception_ptr failure;
    try {
        co_await patchUntilAnswered(api, edit.account(), edit.seriesPath, query, body, edit.etag);
        co_return SeriesWritten{};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!hasStatus(failure, 412) && !OAuthManager::isNetworkError(failure)) {
        co_return SeriesWritten{failure};
    }
    bool made = false;
    try {
        made = holds(co_await api.getEventJson(edit.account(), edit.calendarId(), edit.seriesId));
    } catch (...) {
    }
    co_return made ? SeriesWritten{} : SeriesWritten{failure};
}

std::optional<OldRecord> editedRecord(const SeriesEdit& edit,
                                      const QList<GoogleCalendarAPI::GEvent>& instances) {
    if (!edit.occurrenceHadOwn) {
        return std::nullopt;
    }
    OldRecord record{edit.event.id, edit.event.etag, edit.slot, userFields(edit.loaded), edit.reminders};
    CalendarInfo calendar;
    calendar.id = edit.calendarId();
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        if (instance.id != edit.event.id) {
            continue;
        }
        if (const std::optional<CalendarEvent> shown =
                GoogleCalendarAPI::makeCalendarEvent(instance, edit.account(), calendar)) {
            record.etag = instance.etag;
            record.shown = userFields(draftFromEvent(*shown));
            record.reminders = instance.reminders;
        }
    }
    return record;
}

Target targetOf(const SeriesEdit& edit, const SeriesShape& shape) {
    Target target;
    target.account = edit.account();
    target.calendarId = edit.calendarId();
    target.oldSeriesId = edit.seriesId;
    target.shape = shape;
    target.oldBefore = edit.before;
    target.changesKind = edit.before.span.isAllDay != shape.span.isAllDay;
    return target;
}

}  // namespace GoogleSeriesChange
