#pragma once

#include <coroutine>
#include <vector>

// A suspension point that the test releases by hand: a request waiting on it resumes inside open(),
// so a test decides exactly what runs while a load is waiting.
class Gate {
public:
    void open() {
        m_open = true;
        const std::vector<std::coroutine_handle<>> waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const std::coroutine_handle<> handle : waiting) {
            handle.resume();
        }
    }
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] bool hasWaiter() const { return !m_waiting.empty(); }

    struct Awaiter {
        Gate& gate;
        [[nodiscard]] bool await_ready() const noexcept { return gate.m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter wait() { return Awaiter{*this}; }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};
