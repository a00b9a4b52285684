// What the state shows right after a Google write: the written event at once, or why the write failed.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "logic/event_merge.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

using namespace EventWrites;

QCoro::Task<EventWriteOutcome> AppState::failedWrite(std::exception_ptr failure) {
    if (hasStatus(failure, 412)) {
        co_await refresh(true);
        errorMessage =
            L(QStringLiteral("この予定はほかの場所で変更されました。最新の内容を読み込みました。"),
              QStringLiteral("This event was changed elsewhere. The latest version has been loaded."));
    } else {
        errorMessage = errorDescription(failure);
    }
    co_return EventWriteOutcome::nothing();
}

namespace {

std::optional<CalendarInfo> googleCalendar(const QList<CalendarInfo>& known, const QString& account,
                                           const QString& calendarId) {
    const auto calendar = std::find_if(known.begin(), known.end(), [&](const CalendarInfo& candidate) {
        return candidate.provider == CalendarProvider::google && candidate.accountEmail == account &&
               candidate.id == calendarId;
    });
    return calendar != known.end() ? std::optional<CalendarInfo>(*calendar) : std::nullopt;
}

}  // namespace

QCoro::Task<> AppState::showWrittenEvent(QString account, QString calendarId, QByteArray answer) {
    const std::optional<CalendarInfo> calendar = googleCalendar(calendars.value(), account, calendarId);
    if (!calendar) {
        co_return;
    }
    if (!jsonObject(answer).value(QStringLiteral("recurrence")).toArray().isEmpty()) {
        const std::optional<QString> id = jsonResponseId(answer);
        if (id) {
            const QStringList series{*id};
            co_await showWrittenSeries(account, calendarId, series);
        }
        co_return;
    }
    std::optional<CalendarEvent> shown;
    try {
        shown =
            GoogleCalendarAPI::makeCalendarEvent(GoogleCalendarJson::decodeEvent(answer), account, *calendar);
    } catch (...) {
        co_return;  // the refresh shows it
    }
    if (!shown) {
        co_return;
    }
    events = mergeEvents(events.value(), {*shown}, loadedSeriesKeys(account, calendarId, {shown->id}));
    rebuildDayIndex();
    updateNextEvent();
}

QCoro::Task<> AppState::showWrittenSeries(QString account, QString calendarId, QStringList seriesIds) {
    const std::optional<CalendarInfo> calendar = googleCalendar(calendars.value(), account, calendarId);
    if (!calendar) {
        co_return;
    }
    const EventWindow window = visibleWindow();
    QList<CalendarEvent> occurrences;
    try {
        for (const QString& seriesId : seriesIds) {
            const QList<GoogleCalendarAPI::GEvent> instances = co_await calendarAPI().listInstances(
                account, calendarId, seriesId, window.start, false, window.end);
            for (const GoogleCalendarAPI::GEvent& instance : instances) {
                if (std::optional<CalendarEvent> shown =
                        GoogleCalendarAPI::makeCalendarEvent(instance, account, *calendar)) {
                    occurrences.append(*shown);
                }
            }
        }
    } catch (...) {
        co_return;  // the refresh shows them
    }
    events = mergeEvents(events.value(), occurrences, loadedSeriesKeys(account, calendarId, seriesIds));
    rebuildDayIndex();
    updateNextEvent();
}

QSet<QString> AppState::loadedSeriesKeys(const QString& account, const QString& calendarId,
                                         const QStringList& seriesIds) const {
    QSet<QString> keys;
    for (const CalendarEvent& event : events.value()) {
        const bool ofSeries = seriesIds.contains(event.id) ||
                              (event.recurringEventId && seriesIds.contains(*event.recurringEventId));
        if (ofSeries && event.provider == CalendarProvider::google && event.accountEmail == account &&
            event.calendarId == calendarId) {
            keys.insert(event.eventKey());
        }
    }
    return keys;
}

void AppState::showRemovedEvent(const CalendarEvent& event) {
    events = mergeEvents(events.value(), {}, {event.eventKey()});
    rebuildDayIndex();
    updateNextEvent();
}
