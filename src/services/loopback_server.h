#pragma once

#include "foundation/app_error.h"
#include "services/oauth_error.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <variant>

class QTcpSocket;

// The listener could not be opened on the loopback address (a fixed port already taken, for example).
class LoopbackListenError : public AppError {
public:
    explicit LoopbackListenError(const QString& reason);
};

// The one-shot HTTP listener on 127.0.0.1 that receives the browser's redirect at the end of an OAuth
// sign-in. It answers every request with a small page in the interface language and hands the
// authorisation code, or the failure, once to the waiting sign-in; then it stops listening. Requests
// without a code (a browser's icon request) are answered and the listener keeps waiting. With an expected
// state, a request with a query that does not carry it (a code or an error alike) is answered and ends
// nothing. At most kMaxConnections connections are open at once; more are closed at once.
//
// Lives on the thread that runs its event loop (the main thread). Destroying it closes the listener, and a
// sign-in still waiting then fails with OAuthError::noCode.
class LoopbackServer : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxRequestHeadBytes = 65536;
    static constexpr int kMaxConnections = 8;
    static constexpr std::chrono::milliseconds kDefaultWaitLimit = std::chrono::minutes(10);
    static constexpr std::chrono::milliseconds kDefaultRequestTimeLimit = std::chrono::seconds(30);

    // `expectedState`: the "state" value that the redirect must carry; none means no state check.
    explicit LoopbackServer(std::optional<QString> expectedState = std::nullopt, QObject* parent = nullptr);
    ~LoopbackServer() override;

    // Listens on 127.0.0.1 at `port`, or at a free port when none (or 0) is given, and returns the port.
    // Throws LoopbackListenError when the port cannot be bound. Starts the wait limit.
    QCoro::Task<quint16> start(std::optional<quint16> port = std::nullopt);

    // The authorisation code of the redirect. Throws OAuthError::badResponse for an error redirect
    // ("oauth error: " and the provider's error), and OAuthError::noCode when the listener has already
    // finished or the wait limit has passed.
    QCoro::Task<QString> waitForCode();

    // Tests shorten these. The wait limit counts from start(); the request limit from each connection.
    void setWaitLimit(std::chrono::milliseconds limit) { m_waitLimit = limit; }
    void setRequestTimeLimit(std::chrono::milliseconds limit) { m_requestTimeLimit = limit; }

    [[nodiscard]] bool isListening() const { return m_listener.isListening(); }

private:
    using Result = std::variant<QString, OAuthError>;

    // Shared with the suspended waitForCode, which must not touch the server after it resumes: the
    // server may be gone by then.
    struct Waiter {
        std::coroutine_handle<> handle;
        std::optional<Result> result;
    };
    struct WaiterAwaitable {
        std::shared_ptr<Waiter> waiter;
        [[nodiscard]] bool await_ready() const noexcept { return waiter->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
        QString await_resume() const;
    };

    void acceptConnections();
    void readRequest(QTcpSocket* socket);
    void handleRequest(const QString& requestText, QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QString& message);
    void finish(Result result);
    static void deliver(const std::shared_ptr<Waiter>& waiter, Result result);

    QTcpServer m_listener;
    QTimer m_waitTimer;
    QHash<QTcpSocket*, QByteArray> m_pendingRequests;  // bytes received so far, until the head is complete
    std::shared_ptr<Waiter> m_waiter;
    int m_openConnections = 0;
    bool m_finished = false;
    std::optional<QString> m_expectedState;
    std::chrono::milliseconds m_waitLimit = kDefaultWaitLimit;
    std::chrono::milliseconds m_requestTimeLimit = kDefaultRequestTimeLimit;
};
