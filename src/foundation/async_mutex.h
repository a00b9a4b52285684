#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>
#include <utility>

// Lets one coroutine at a time through a stretch of work that waits in between (a read, change and
// write of a stored value, for example); the others wait in the order they came. Main thread only.
//
//     const AsyncMutex::Lock lock = co_await m_mutex.lock();
//
// The mutex must outlive every coroutine that holds or waits for it.
class AsyncMutex {
public:
    class Lock {
    public:
        explicit Lock(AsyncMutex* mutex) : m_mutex(mutex) {}
        Lock(Lock&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        Lock& operator=(Lock&&) = delete;
        ~Lock() {
            if (m_mutex) {
                m_mutex->unlock();
            }
        }

    private:
        AsyncMutex* m_mutex;
    };

    class Awaiter {
    public:
        explicit Awaiter(AsyncMutex& mutex) : m_mutex(mutex) {}
        bool await_ready() noexcept { return !std::exchange(m_mutex.m_locked, true); }
        void await_suspend(std::coroutine_handle<> waiter) { m_mutex.m_waiting.push_back(waiter); }
        Lock await_resume() noexcept { return Lock(&m_mutex); }

    private:
        AsyncMutex& m_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    [[nodiscard]] Awaiter lock() { return Awaiter(*this); }
    [[nodiscard]] bool isLocked() const { return m_locked; }

private:
    void unlock() {
        if (m_waiting.empty()) {
            m_locked = false;
            return;
        }
        // Handed straight to the next waiter, which goes on at the next turn of the event loop rather than
        // inside the coroutine that let go.
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};
