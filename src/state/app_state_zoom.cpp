// The Zoom connection as the state shows it (whether one exists and for which account), the operations of
// the settings pane and the address handler, and the meeting a new or changed event may ask for.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "platform/secret_store.h"
#include "services/google_calendar_api.h"
#include "services/zoom_service.h"
#include "state/app_state.h"

#include <QPointer>

#include <algorithm>

QCoro::Task<> AppState::refreshZoomStatus() {
    QPointer<AppState> self(this);
    const bool configured = co_await zoom().isConfigured();
    if (self) {
        zoomConfigured = configured;
    }
}

namespace {

// One way of connecting: on success the state shows a connection and the account it reaches, so that the
// user sees whose Zoom was connected; on failure it asks the service what is configured now and gives the
// failure's message. A keyring that refused the session changed nothing, so nothing is asked then.
QCoro::Task<std::optional<QString>> finishConnection(QPointer<AppState> state, QCoro::Task<> attempt) {
    std::exception_ptr failure;
    try {
        co_await std::move(attempt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (!state) {
            co_return std::nullopt;
        }
        state->zoomConfigured = true;
        state->zoomAccountEmail = std::nullopt;
        std::optional<QString> email;
        try {
            email = co_await state->zoom().fetchAccountEmail();
        } catch (...) {
            // The connection stands; the status then reads "Connected" without an address.
        }
        if (state) {
            state->zoomAccountEmail = email;
        }
        co_return std::nullopt;
    }
    bool refused = false;
    try {
        std::rethrow_exception(failure);
    } catch (const SecretStoreError&) {
        refused = true;
    } catch (...) {
    }
    if (state && !refused) {
        co_await state->refreshZoomStatus();
    }
    co_return errorDescription(failure);
}

}  // namespace

QCoro::Task<std::optional<QString>> AppState::completeZoomHandoff(QString handoff, QString state) {
    return finishConnection(QPointer<AppState>(this),
                            zoom().redeemHandoff(std::move(handoff), std::move(state)));
}

QCoro::Task<std::optional<QString>> AppState::connectZoom() {
    return finishConnection(QPointer<AppState>(this), zoom().connect());
}

QCoro::Task<> AppState::disconnectZoom() {
    QPointer<AppState> self(this);
    co_await zoom().disconnect();
    const bool configured = co_await zoom().isConfigured();
    if (self) {
        zoomConfigured = configured;
        zoomAccountEmail = std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> AppState::saveZoomCredentials(QString accountId, QString clientId,
                                                                  QString clientSecret) {
    const ZoomCredentials credentials{accountId.trimmed(), clientId.trimmed(), clientSecret.trimmed()};
    if (!credentials.isComplete()) {
        co_return L(QStringLiteral("Account ID・Client ID・Client Secret をすべて入力してください。"),
                    QStringLiteral("Enter the Account ID, Client ID and Client Secret."));
    }
    QPointer<AppState> self(this);
    std::exception_ptr refused;
    try {
        co_await zoom().saveCredentials(credentials);
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        co_return errorDescription(refused);
    }
    if (self) {
        zoomConfigured = true;
    }
    std::exception_ptr failure;
    QString email;
    try {
        email = co_await zoom().fetchAccountEmail();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        zoomAccountEmail = failure ? std::nullopt : std::optional<QString>(email);
    }
    if (failure) {
        co_return errorDescription(failure);
    }
    co_return std::nullopt;
}

QCoro::Task<> AppState::removeZoomCredentials() {
    QPointer<AppState> self(this);
    co_await zoom().removeCredentials();
    if (self) {
        zoomConfigured = false;
        zoomAccountEmail = std::nullopt;
    }
}

// --- The meeting of an event ----------------------------------------------------------------------------

QCoro::Task<EventDraft> AppState::defaultZoomDraftMaker(EventDraft draft) {
    // As long as the event in whole minutes, at least 15; an hour for all-day events.
    const int minutes =
        draft.isAllDay ? 60 : static_cast<int>(std::max<qint64>(15, draft.start.secsTo(draft.end) / 60));
    const ZoomMeeting meeting =
        co_await zoom().createMeeting(draft.summary, draft.start, minutes, timeZoneIdentifier.value());
    draft.description = zoomInvitationText(meeting, draft.description);
    if (!meeting.meetingID.isEmpty()) {
        // The mark that this application made the meeting for this event (deleting the event may delete
        // the meeting only then).
        QMap<QString, QString> properties = draft.privateProps.value_or(QMap<QString, QString>());
        properties.insert(GoogleCalendarAPI::kZoomMeetingIdKey, meeting.meetingID);
        draft.privateProps = properties;
    }
    co_return draft;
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
        co_return co_await defaultZoomDraftMaker(draft);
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
