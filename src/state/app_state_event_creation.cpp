// New events: from a typed sentence and from a prepared draft (with the Zoom meeting it may ask for).
// Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "services/google_calendar_api.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QJsonDocument>

using namespace EventWrites;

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
    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(draft.summary);
    // The same creation tried again after a failure keeps the identifier of the first try, so that an
    // event Google made although its answer was lost is found and not made twice.
    const QString creation = calendar.accountEmail + QStringLiteral("::") + calendar.id +
                             QStringLiteral("::") +
                             QString::fromUtf8(GoogleCalendarAPI::makeEventBody(draft));
    QHash<QString, QString>& unconfirmed = EventWriteQueue::of(*this).unconfirmedCreates;
    if (!draft.id) {
        draft.id = unconfirmed.value(creation, GoogleCalendarAPI::newEventId());
        unconfirmed.insert(creation, *draft.id);
    }
    const EventDraft sent = co_await addZoomMeeting(draft, addZoom);
    QByteArray answer;
    try {
        answer = co_await postEvent(calendarAPI(), calendar.accountEmail, calendar.id, sent,
                                    writeQuery(notifyGuests, sent));
    } catch (...) {
        errorMessage = writeFailureMessage(std::current_exception());
        co_return false;
    }
    unconfirmed.remove(creation);
    if (const std::optional<QString> id = jsonResponseId(answer)) {
        // No mirror group: undoing this insert must never take other events with it, even when the draft
        // carries a group's tags.
        lastUndo = UndoAction{UndoAction::Created{calendar.accountEmail, calendar.id, *id, sent.summary,
                                                  CalendarProvider::google, std::nullopt}};
    }
    pending.done();
    co_await showWrittenEvent(calendar.accountEmail, calendar.id, answer);
    co_await refresh(true);
    co_return true;
}
