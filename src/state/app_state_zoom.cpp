// The Zoom connection as the state shows it: whether one exists and for which account.
#include "foundation/app_error.h"
#include "services/zoom_service.h"
#include "state/app_state.h"

#include <QPointer>

QCoro::Task<> AppState::refreshZoomStatus() {
    QPointer<AppState> self(this);
    const bool configured = co_await zoom().isConfigured();
    if (self) {
        zoomConfigured = configured;
    }
}

namespace {

// One way of connecting: on success the state shows the account; on failure it asks the service what
// is configured now and gives the failure's message.
QCoro::Task<std::optional<QString>> finishConnection(QPointer<AppState> state,
                                                     QCoro::Task<std::optional<QString>> attempt) {
    std::optional<QString> failure;
    try {
        const std::optional<QString> email = co_await std::move(attempt);
        if (state) {
            state->zoomConfigured = true;
            state->zoomAccountEmail = email;
        }
        co_return std::nullopt;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (state) {
        co_await state->refreshZoomStatus();
    }
    co_return failure;
}

}  // namespace

QCoro::Task<std::optional<QString>> AppState::completeZoomHandoff(QString handoff) {
    return finishConnection(QPointer<AppState>(this), zoom().redeemHandoff(std::move(handoff)));
}

QCoro::Task<std::optional<QString>> AppState::connectZoom() {
    return finishConnection(QPointer<AppState>(this), zoom().connect());
}
