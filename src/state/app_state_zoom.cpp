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

QCoro::Task<std::optional<QString>> AppState::completeZoomHandoff(QString handoff) {
    QPointer<AppState> self(this);
    std::optional<QString> failure;
    try {
        const std::optional<QString> email = co_await zoom().redeemHandoff(std::move(handoff));
        if (self) {
            zoomConfigured = true;
            zoomAccountEmail = email;
        }
        co_return std::nullopt;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (self) {
        co_await refreshZoomStatus();
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> AppState::connectZoom() {
    QPointer<AppState> self(this);
    std::optional<QString> failure;
    try {
        const std::optional<QString> email = co_await zoom().connect();
        if (self) {
            zoomConfigured = true;
            zoomAccountEmail = email;
        }
        co_return std::nullopt;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (self) {
        co_await refreshZoomStatus();
    }
    co_return failure;
}
