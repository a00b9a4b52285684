#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <memory>
#include <optional>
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

    // Runs the job on the thread as a task of the caller's; its result is moved, not copied, to the caller,
    // and what it threw is thrown there.
    template <typename Job>
    QCoro::Task<std::invoke_result_t<Job>> runAsTask(Job job) {
        using Result = std::invoke_result_t<Job>;
        if constexpr (std::is_void_v<Result>) {
            return awaitDone(run(std::move(job)));
        } else {
            auto result = std::make_shared<std::optional<Result>>();
            QFuture<void> done = run([result, job = std::move(job)]() mutable { result->emplace(job()); });
            return awaitResult<Result>(std::move(done), std::move(result));
        }
    }

    // Runs the job on the thread and waits for it: for the store's quick calls whose callers need the
    // answer at once. Rethrows what the job threw. Waits without QFuture, whose wait would reach for
    // Qt's global thread pool, gone when the last shared service ends after main().
    template <typename Job>
    std::invoke_result_t<Job> runAndWait(Job job) {
        using Result = std::invoke_result_t<Job>;
        if (QThread::currentThread() == &m_thread || !m_thread.isRunning()) {
            return job();
        }
        std::exception_ptr failure;
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(
                m_context,
                [&] {
                    try {
                        job();
                    } catch (...) {
                        failure = std::current_exception();
                    }
                },
                Qt::BlockingQueuedConnection);
            if (failure) {
                std::rethrow_exception(failure);
            }
        } else {
            std::optional<Result> result;
            QMetaObject::invokeMethod(
                m_context,
                [&] {
                    try {
                        result.emplace(job());
                    } catch (...) {
                        failure = std::current_exception();
                    }
                },
                Qt::BlockingQueuedConnection);
            if (failure) {
                std::rethrow_exception(failure);
            }
            return std::move(*result);
        }
    }

    // An object that lives on the thread, for signals and timers that must run there.
    [[nodiscard]] QObject* context() const { return m_context; }

private:
    static QCoro::Task<> awaitDone(QFuture<void> done) {
        co_await done;  // rethrows what the job threw
    }
    template <typename Result>
    static QCoro::Task<Result> awaitResult(QFuture<void> done,
                                           std::shared_ptr<std::optional<Result>> result) {
        co_await done;
        co_return std::move(**result);
    }

    QThread m_thread;
    QObject* m_context = nullptr;
};
