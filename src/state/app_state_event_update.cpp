// Changing an existing event with the repeat scope the user chose: one event, a whole series moved by
// one occurrence's change, or a series split in two. Nothing here throws: failures end in
// `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/mirror_planner.h"
#include "logic/series_rules.h"
#include "services/google_calendar_api.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonArray>

using namespace EventWrites;

namespace {

const QString kRecurrence = QStringLiteral("recurrence");

// What a drag changes: the event as it was, with the new times.
EventDraft timesChanged(const CalendarEvent& event, const EventDraft& draft) {
    EventDraft sent = draftFromEvent(event);
    sent.start = draft.start;
    sent.end = draft.end;
    sent.isAllDay = draft.isAllDay;
    return sent;
}

QJsonObject timesOnlyBody(const EventDraft& draft) {
    return MirrorPlanner::googleEventTimes(draft);
}

// The zone a stored series' rules run in: its start's own zone, else the application's.
QTimeZone seriesZone(const QJsonObject& series) {
    const QString name =
        series.value(QStringLiteral("start")).toObject().value(QStringLiteral("timeZone")).toString();
    const QTimeZone zone(name.toUtf8());
    return !name.isEmpty() && zone.isValid() ? zone : appTimeZone();
}

// The draft of the later half of a split: it keeps the series' private properties (mirror tags
// among them) but for its Zoom mark, which stays with the earlier half the meeting was made for.
EventDraft withSeriesProperties(EventDraft draft, const QJsonObject& series) {
    return withStoredProperties(std::move(draft), series, {GoogleCalendarAPI::kZoomMeetingIdKey});
}

// The body of the later half with the series' colour, free/busy and guest permissions, which a draft
// does not hold: the two halves look and behave alike.
QJsonObject withSeriesLook(QJsonObject body, const QJsonObject& series) {
    for (const QString key :
         {QStringLiteral("colorId"), QStringLiteral("transparency"), QStringLiteral("guestsCanModify"),
          QStringLiteral("guestsCanInviteOthers"), QStringLiteral("guestsCanSeeOtherGuests")}) {
        if (!body.contains(key) && series.contains(key)) {
            body.insert(key, series.value(key));
        }
    }
    return body;
}

// The series moved by the occurrence's change: the same calendar days and clock time, the occurrence's
// new length.
EventDraft seriesDraft(EventDraft sent, const CalendarEvent& occurrence,
                       const GoogleCalendarAPI::RawEvent& series) {
    const QTimeZone zone = appTimeZone();
    const AppCalendar calendar(zone);
    const SeriesRules::TimeShift shift = SeriesRules::timeShift(occurrence.start, sent.start, zone);
    const QDateTime start = SeriesRules::shifted(series.start, shift, zone);
    if (sent.isAllDay) {
        const int days = int(calendar.dateOf(sent.start).daysTo(calendar.dateOf(sent.end)));
        sent.end = calendar.addDays(start, days);
    } else {
        sent.end = start.addSecs(sent.start.secsTo(sent.end));
    }
    sent.start = start;
    sent.recurrence = std::nullopt;
    return sent;
}

}  // namespace

QCoro::Task<EventWriteOutcome> AppState::updateEvent(CalendarEvent event, EventDraft draft, bool addZoom,
                                                     RepeatScope scope, bool notifyGuests, bool timesOnly) {
    if (event.provider == CalendarProvider::eventKit) {
        co_return co_await updateEventKitEvent(event, draft, static_cast<int>(scope));
    }
    // (No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.)
    EventDraft sent = timesChanged(event, draft);
    if (!timesOnly) {
        sent = co_await addZoomMeeting(draft, addZoom);
    }
    const bool plainSingle = scope == RepeatScope::thisEvent && !event.recurringEventId;
    if (plainSingle) {
        lastUndo = UndoAction{UndoAction::Updated{event, sent}};
    } else {
        lastUndo = std::nullopt;
    }

    GoogleCalendarAPI& api = calendarAPI();
    const QString& account = event.accountEmail;
    const GoogleCalendarAPI::QueryItems query = writeQuery(notifyGuests, sent);
    const GoogleCalendarAPI::QueryItems timesQuery =
        GoogleCalendarAPI::writeQueryItems(notifyValue(notifyGuests, sent), false);

    // One event at its own identifier: an occurrence alone, a single event, or a series addressed by
    // its own identifier.
    if (scope == RepeatScope::thisEvent || !event.recurringEventId) {
        const QString path = GoogleCalendarAPI::eventPath(event.calendarId, event.id);
        try {
            if (timesOnly) {
                co_await patchEvent(api, account, path, timesQuery, timesOnlyBody(sent));
            } else {
                co_await putOverStored(api, account, event.calendarId, event.id, sent, query);
            }
        } catch (...) {
            errorMessage = errorDescription(std::current_exception());
            co_return EventWriteOutcome::nothing();
        }
        if (plainSingle && event.mirrorGroup) {
            co_await updateMirrorCopies(*event.mirrorGroup, event, sent, timesOnly);
        }
        co_await refresh(true);
        co_return EventWriteOutcome::all();
    }

    const QString seriesId = *event.recurringEventId;
    const QString seriesPath = GoogleCalendarAPI::eventPath(event.calendarId, seriesId);
    QJsonObject series;
    GoogleCalendarAPI::RawEvent raw;
    try {
        series = co_await api.getEventJson(account, event.calendarId, seriesId);
        raw = GoogleCalendarAPI::readRawEvent(compactJson(series), Clock::shared().now());
    } catch (...) {
        errorMessage = errorDescription(std::current_exception());
        co_return EventWriteOutcome::nothing();
    }

    if (scope == RepeatScope::allEvents) {
        const EventDraft moved = seriesDraft(sent, event, raw);
        try {
            if (timesOnly) {
                co_await patchEvent(api, account, seriesPath, timesQuery, timesOnlyBody(moved));
            } else {
                const QJsonObject body = GoogleCalendarAPI::mergeEventBody(
                    series, jsonObject(GoogleCalendarAPI::makeEventBody(moved, raw.recurrence)));
                co_await api.sendRequest(account, request("PUT", seriesPath, query, compactJson(body)));
            }
        } catch (...) {
            errorMessage = errorDescription(std::current_exception());
            co_return EventWriteOutcome::nothing();
        }
        co_await refresh(true);
        co_return EventWriteOutcome::all();
    }

    // This and the following occurrences: the series ends before the occurrence, and a new series
    // begins with the draft and carries on to where the old one ended.
    const QTimeZone zone = appTimeZone();
    SeriesRules::Split split;
    split.lines = raw.recurrence;
    split.seriesStart = raw.start;
    split.seriesAllDay = raw.isAllDay;
    split.zone = raw.isAllDay ? zone : seriesZone(series);
    split.splitStart = event.start;
    split.newStart = sent.start;
    split.newAllDay = sent.isAllDay;
    const QStringList laterLines = SeriesRules::newSeriesRules(split);
    const EventDraft later = withSeriesProperties(sent, series);
    try {
        const QJsonObject ended{
            {kRecurrence, QJsonArray::fromStringList(SeriesRules::earlierSeriesRules(split))}};
        co_await patchEvent(api, account, seriesPath, {}, ended);
    } catch (...) {
        errorMessage = errorDescription(std::current_exception());
        co_return EventWriteOutcome::nothing();
    }
    std::exception_ptr failure;
    QByteArray answer;
    try {
        answer = co_await api.sendRequest(
            account, request("POST", GoogleCalendarAPI::eventsPath(event.calendarId), query,
                             compactJson(withSeriesLook(
                                 jsonObject(GoogleCalendarAPI::makeEventBody(later, laterLines)), series))));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without the new series the later occurrences would be gone: give the old one its rules back.
        bool restored = true;
        try {
            const QJsonObject rules{{kRecurrence, QJsonArray::fromStringList(raw.recurrence)}};
            co_await patchEvent(api, account, seriesPath, {}, rules);
        } catch (...) {
            restored = false;
        }
        errorMessage = restored
                           ? errorDescription(failure)
                           : Lf(QStringLiteral("以降の予定を作れず、元の繰り返しも戻せませんでした: %@"),
                                QStringLiteral("The following events could not be created, and the series "
                                               "could not be given back its repeats: %@"),
                                errorDescription(failure));
        co_await refresh(true);
        co_return restored ? EventWriteOutcome::nothing() : EventWriteOutcome::part();
    }
    co_await refresh(true);
    co_return EventWriteOutcome::all(jsonResponseId(answer));
}
