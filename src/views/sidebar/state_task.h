#pragma once

#include "state/app_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <utility>

// Runs an asynchronous operation of the state (a callable taking AppState& and returning a task) in a
// task that nobody waits for or cancels: it goes on when the view that started it goes away.
template <typename Operation>
void startStateTask(AppState& state, Operation operation) {
    [](QPointer<AppState> target, Operation run) -> QCoro::Task<> {
        if (target) {
            co_await run(*target);
        }
    }(&state, std::move(operation));
}
