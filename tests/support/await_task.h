#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include "patience.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Runs the event loop until `task` finishes and returns its result or rethrows its exception.
// (QCoro::waitFor never returns when the task throws.) Throws std::runtime_error when the task has not
// finished after `timeoutMs`; the abandoned coroutine then keeps only shared state alive.
namespace AwaitTaskDetail {

template <typename T>
struct State {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<State<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T value = co_await std::move(task);
            state->result.emplace(std::move(value));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}

}  // namespace AwaitTaskDetail

template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = kTestPatienceMs) {
    auto state = std::make_shared<AwaitTaskDetail::State<T>>();
    auto runner = AwaitTaskDetail::capture<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) {
        throw std::runtime_error("the task did not finish in time");
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*state->result);
    }
}
