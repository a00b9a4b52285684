#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <memory>
#include <type_traits>

// One thread with its own event loop that runs the calls given to it one after the other, in the order
// given. The local calendar store lives there: reading a large calendar never holds up the window, and no
// two calls touch the store at once.
class StoreThread {
public:
    StoreThread();
    ~StoreThread();  // runs the calls already given, then stops
    StoreThread(const StoreThread&) = delete;
    StoreThread& operator=(const StoreThread&) = delete;

    // Queues the job; the future gives its result, or the exception it threw.
    template <typename Job>
    QFuture<std::invoke_result_t<Job>> run(Job job) {
        using Result = std::invoke_result_t<Job>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        QMetaObject::invokeMethod(
            m_context,
            [promise, job = std::move(job)]() mutable {
                try {
                    if constexpr (std::is_void_v<Result>) {
                        job();
                    } else {
                        promise->addResult(job());
                    }
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    }

    // Runs the job on the thread and waits for it: for the store's quick calls whose callers need the
    // answer at once. Rethrows what the job threw.
    template <typename Job>
    std::invoke_result_t<Job> runAndWait(Job job) {
        if (QThread::currentThread() == &m_thread) {
            return job();
        }
        QFuture<std::invoke_result_t<Job>> future = run(std::move(job));
        if constexpr (std::is_void_v<std::invoke_result_t<Job>>) {
            future.waitForFinished();
        } else {
            return future.result();
        }
    }

    // An object that lives on the thread, for signals and timers that must run there.
    [[nodiscard]] QObject* context() const { return m_context; }

private:
    QThread m_thread;
    QObject* m_context = nullptr;
};
