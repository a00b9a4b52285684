#include "state/account_change_steps.h"

#include "foundation/app_error.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"

QCoro::Task<std::optional<QString>> signInReportingFailure(QPointer<AppState> state,
                                                           std::optional<QString> loginHint) {
    try {
        QString email = co_await state->oauth().signIn(loginHint);
        if (!state) {
            co_return std::nullopt;
        }
        co_return email;
    } catch (...) {
        if (state) {
            state->errorMessage = errorDescription(std::current_exception());
        }
    }
    co_return std::nullopt;
}

QCoro::Task<bool> reloadCalendarsAndEvents(QPointer<AppState> state, bool withAccounts, bool forceRefresh) {
    if (withAccounts) {
        co_await state->loadAccounts();
        if (!state) {
            co_return false;
        }
    }
    co_await state->loadCalendars();
    if (!state) {
        co_return false;
    }
    co_await state->refresh(forceRefresh);
    co_return static_cast<bool>(state);
}
