// New events: from a typed sentence, from a prepared draft, and the Zoom meeting a new or changed event
// may ask for. Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "services/google_calendar_api.h"
#include "services/zoom_service.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonDocument>

#include <algorithm>

using namespace EventWrites;

namespace {

// The meeting Zoom is asked for: as long as the event, at least 15 minutes; an hour for all-day events.
int meetingMinutes(const EventDraft& draft) {
    if (draft.isAllDay) {
        return 60;
    }
    return std::max<qint64>(15, draft.start.secsTo(draft.end) / 60);
}

QCoro::Task<EventDraft> defaultZoomDraft(ZoomService& zoom, EventDraft draft) {
    const ZoomService::Meeting meeting =
        co_await zoom.createMeeting(draft.summary, draft.start, meetingMinutes(draft));
    draft.description = zoomInvitationText(meeting, draft.description);
    if (!meeting.id.isEmpty()) {
        // The mark that this application made the meeting for this event (deleting the event may delete
        // the meeting only then).
        QMap<QString, QString> properties = draft.privateProps.value_or(QMap<QString, QString>());
        properties.insert(GoogleCalendarAPI::kZoomMeetingIdKey, meeting.id);
        draft.privateProps = properties;
    }
    co_return draft;
}

}  // namespace

std::optional<QString> AppState::jsonResponseId(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue id = document.isObject() ? document.object().value(QStringLiteral("id")) : QJsonValue();
    if (!id.isString()) {
        return std::nullopt;
    }
    return id.toString();
}

QCoro::Task<bool> AppState::createEvent(ParsedEvent parsed) {
    const std::optional<CalendarInfo> calendar = defaultTargetCalendar();
    if (!calendar) {
        errorMessage =
            L(QStringLiteral("予定を作成できるカレンダーがありません。アカウントを接続してください。"),
              QStringLiteral("There is no calendar to create events in. Connect an account."));
        co_return false;
    }
    const bool zoomWish = parsed.isZoom && zoomConfigured.value();
    // An untitled event gets the fixed title in every interface language.
    co_return co_await insertEvent(*calendar, draftFromParsed(parsed, QStringLiteral("予定")), zoomWish,
                                   false);
}

QCoro::Task<bool> AppState::insertEvent(CalendarInfo calendar, EventDraft draft, bool addZoom,
                                        bool notifyGuests) {
    if (calendar.provider == CalendarProvider::eventKit) {
        co_return co_await createEventKitEvent(calendar, draft);
    }
    const EventDraft sent = co_await addZoomMeeting(draft, addZoom);
    QByteArray answer;
    try {
        answer = co_await postEvent(calendarAPI(), calendar.accountEmail, calendar.id, sent,
                                    writeQuery(notifyGuests, sent));
    } catch (...) {
        errorMessage = errorDescription(std::current_exception());
        co_return false;
    }
    if (const std::optional<QString> id = jsonResponseId(answer)) {
        // No mirror group: undoing this insert must never take other events with it, even when the draft
        // carries a group's tags.
        lastUndo = UndoAction{UndoAction::Created{calendar.accountEmail, calendar.id, *id, sent.summary,
                                                  CalendarProvider::google, std::nullopt}};
    }
    co_await refresh(true);
    co_return true;
}

QCoro::Task<EventDraft> AppState::addZoomMeeting(EventDraft draft, bool wanted) {
    if (!wanted) {
        co_return draft;
    }
    std::exception_ptr failure;
    try {
        if (zoomDraftMaker) {
            co_return co_await (*zoomDraftMaker)(draft);
        }
        co_return co_await defaultZoomDraft(zoom(), draft);
    } catch (...) {
        failure = std::current_exception();
    }
    if (zoom().isConnectionLost(failure)) {
        const bool configured = co_await zoom().isConfigured();
        zoomConfigured = configured;
        zoomAccountEmail = std::nullopt;
        // clang-format off
        errorMessage = L(QStringLiteral("Zoom との繋ぎが切れていたので、Zoom 会議なしで予定を保存します。設定の Zoom から繋ぎ直してください。"),
                         QStringLiteral("The connection to Zoom has expired, so the event is saved without a Zoom meeting. Reconnect Zoom in Settings."));
        // clang-format on
    } else {
        // clang-format off
        errorMessage = Lf(QStringLiteral("Zoom 会議を作れなかったので、Zoom 会議なしで予定を保存します: %@"),
                          QStringLiteral("The Zoom meeting could not be created, so the event is saved without it: %@"),
                          errorDescription(failure));
        // clang-format on
    }
    co_return draft;
}
