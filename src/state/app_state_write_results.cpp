// What the state shows right after a Google write: the written event at once, or why the write failed.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "logic/event_merge.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonArray>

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

void AppState::showWrittenEvent(const QString& account, const QString& calendarId, const QByteArray& answer) {
    const QList<CalendarInfo> known = calendars.value();
    const auto calendar = std::find_if(known.begin(), known.end(), [&](const CalendarInfo& candidate) {
        return candidate.provider == CalendarProvider::google && candidate.accountEmail == account &&
               candidate.id == calendarId;
    });
    if (calendar == known.end()) {
        return;
    }
    // A series is shown by its occurrences, which the refresh lists.
    if (!jsonObject(answer).value(QStringLiteral("recurrence")).toArray().isEmpty()) {
        return;
    }
    std::optional<CalendarEvent> written;
    try {
        written =
            GoogleCalendarAPI::makeCalendarEvent(GoogleCalendarJson::decodeEvent(answer), account, *calendar);
    } catch (...) {
        return;  // the refresh shows it
    }
    if (!written) {
        return;
    }
    events = mergeEvents(events.value(), {*written}, {});
    rebuildDayIndex();
    updateNextEvent();
}

void AppState::showRemovedEvent(const CalendarEvent& event) {
    events = mergeEvents(events.value(), {}, {event.eventKey()});
    rebuildDayIndex();
    updateNextEvent();
}
