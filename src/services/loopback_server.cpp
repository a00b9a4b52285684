#include "services/loopback_server.h"

#include "foundation/printf_format.h"
#include "foundation/secret_comparison.h"
#include "foundation/text_chooser.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QUrl>

#include <utility>

namespace {

// One query item as the redirect carries it: a name without "=" has no value, "name=" an empty one.
struct QueryItem {
    QString name;
    std::optional<QString> value;
};

QString percentDecoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The query items of a request target such as "/?code=abc&state=xyz"; none when it has no query.
// Written by hand because QUrlQuery gives "code" and "code=" the same empty value.
std::optional<QList<QueryItem>> queryItems(const QString& target) {
    const qsizetype questionMark = target.indexOf(QLatin1Char('?'));
    if (questionMark < 0) {
        return std::nullopt;
    }
    QString query = target.mid(questionMark + 1);
    if (const qsizetype hash = query.indexOf(QLatin1Char('#')); hash >= 0) {
        query.truncate(hash);
    }
    QList<QueryItem> items;
    if (query.isEmpty()) {
        return items;
    }
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0) {
            items.append({percentDecoded(piece), std::nullopt});
        } else {
            items.append({percentDecoded(piece.left(equals)), percentDecoded(piece.mid(equals + 1))});
        }
    }
    return items;
}

// The value of the first item with exactly this name, if that item has a value.
std::optional<QString> firstValue(const QList<QueryItem>& items, const QString& name) {
    for (const QueryItem& item : items) {
        if (item.name == name) {
            return item.value;
        }
    }
    return std::nullopt;
}

QByteArray pageFor(const QString& message) {
    const QString page =
        QStringLiteral(
            "<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\">\n"
            "<title>Daymosaic 認証</title>\n"
            "<style>body{font-family:-apple-system,sans-serif;background:#0b0a1a;color:#f0f0f5;\n"
            "display:flex;align-items:center;justify-content:center;height:100vh;margin:0}\n"
            ".card{background:rgba(255,255,255,.06);border:1px solid rgba(255,255,255,.15);\n"
            "padding:40px 48px;border-radius:16px;text-align:center;font-size:16px;line-height:1.7}"
            "</style></head>\n"
            "<body><div class=\"card\">") +
        message + QStringLiteral("</div></body></html>");
    return page.toUtf8();
}

QString notUnderstoodMessage() {
    return L(QStringLiteral("リクエストを解釈できませんでした。"),
             QStringLiteral("The request could not be understood."));
}

}  // namespace

LoopbackListenError::LoopbackListenError(const QString& reason)
    : AppError(formatPrintf(QStringLiteral("ローカルの待ち受けを開始できませんでした: %@"), {reason}),
               formatPrintf(QStringLiteral("The local listener could not be started: %@"), {reason})) {}

LoopbackServer::LoopbackServer(std::optional<QString> expectedState, QObject* parent)
    : QObject(parent), m_expectedState(std::move(expectedState)) {
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] { finish(OAuthError::noCode()); });
    connect(&m_listener, &QTcpServer::newConnection, this, &LoopbackServer::acceptConnections);
}

LoopbackServer::~LoopbackServer() {
    finish(OAuthError::noCode());
    // Open connections go before the members their handlers use. An answer still being written (the
    // sign-in that waited may end, and destroy the server, before the page is out) is let go on its own.
    const QList<QTcpSocket*> sockets = m_listener.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect();
        if (m_pendingRequests.contains(socket) || socket->bytesToWrite() == 0) {
            delete socket;
            continue;
        }
        socket->setParent(nullptr);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
        QTimer::singleShot(m_requestTimeLimit, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

QCoro::Task<quint16> LoopbackServer::start(std::optional<quint16> port) {
    // The loopback address only: nothing else on the network may deliver a code to us.
    if (!m_listener.listen(QHostAddress(QHostAddress::LocalHost), port.value_or(0))) {
        throw LoopbackListenError(m_listener.errorString());
    }
    m_waitTimer.start(m_waitLimit);
    co_return m_listener.serverPort();
}

QCoro::Task<QString> LoopbackServer::waitForCode() {
    if (m_finished) {
        throw OAuthError::noCode();
    }
    if (m_waiter) {
        // One waiter at a time; an earlier one is not left hanging.
        deliver(std::exchange(m_waiter, nullptr), OAuthError::noCode());
    }
    auto waiter = std::make_shared<Waiter>();
    m_waiter = waiter;
    // Named locals: g++ 12 destroys temporaries of a co_await expression twice.
    WaiterAwaitable awaitable{waiter};
    QString code = co_await awaitable;
    co_return code;
}

QString LoopbackServer::WaiterAwaitable::await_resume() const {
    const Result& result = *waiter->result;
    if (const auto* error = std::get_if<OAuthError>(&result)) {
        throw *error;
    }
    return std::get<QString>(result);
}

void LoopbackServer::acceptConnections() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        // Each connection may hold a request head for the request time limit: a few at once are enough for
        // a browser, and more are refused so that nobody can pile them up.
        if (m_openConnections >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        m_pendingRequests.insert(socket, {});
        socket->setReadBufferSize(kMaxRequestHeadBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A failing or closing connection ends only itself; the listener keeps waiting.
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            m_pendingRequests.remove(socket);
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pendingRequests.remove(socket);
            socket->deleteLater();
        });
        // A browser may open connections it never uses, and a peer may stop half-way.
        QTimer::singleShot(m_requestTimeLimit, socket, [this, socket] {
            if (m_pendingRequests.remove(socket)) {
                socket->abort();
                socket->deleteLater();
            }
        });
    }
}

void LoopbackServer::readRequest(QTcpSocket* socket) {
    const auto pending = m_pendingRequests.find(socket);
    if (pending == m_pendingRequests.end()) {
        socket->readAll();  // already answered: what follows the head is of no interest
        return;
    }
    QByteArray& received = pending.value();
    received += socket->read(kMaxRequestHeadBytes - received.size());
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (received.size() >= kMaxRequestHeadBytes) {
            m_pendingRequests.erase(pending);
            respond(socket, notUnderstoodMessage());
        }
        return;
    }
    const QByteArray head = received.left(headEnd);
    m_pendingRequests.erase(pending);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString requestText = decoder(head);
    if (decoder.hasError()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    handleRequest(requestText, socket);
}

void LoopbackServer::handleRequest(const QString& requestText, QTcpSocket* socket) {
    const QStringList lines = requestText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList requestLine =
        lines.isEmpty() ? QStringList() : lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (requestLine.size() < 2) {
        respond(socket, notUnderstoodMessage());
        return;
    }
    const QString target = requestLine.at(1);
    if (!QUrl(QStringLiteral("http://localhost") + target, QUrl::StrictMode).isValid()) {
        respond(socket, notUnderstoodMessage());
        return;
    }
    const std::optional<QList<QueryItem>> items = queryItems(target);
    const QList<QueryItem> itemList = items.value_or(QList<QueryItem>());

    // Only a request with a query can be a redirect: one without (the browser's icon request, which may
    // come first) is answered below and the listener keeps waiting. Every redirect, an error one too,
    // must carry the sign-in's state; one that does not came from elsewhere (another program, or a web page
    // through an image address) and ends nothing.
    if (m_expectedState && items) {
        const std::optional<QString> state = firstValue(itemList, QStringLiteral("state"));
        if (!state || !sameSecret(*state, *m_expectedState)) {
            respond(socket, L(QStringLiteral("戻りの合言葉が一致しませんでした。もう一度お試しください。"),
                              QStringLiteral("The sign-in could not be verified. Please try again.")));
            return;
        }
    }
    if (const std::optional<QString> error = firstValue(itemList, QStringLiteral("error"))) {
        // The value comes from whoever sent the request: escape it before it goes into the page.
        respond(socket, Lf(QStringLiteral("認証がキャンセルされました（%@）。"),
                           QStringLiteral("Sign-in was cancelled (%@)."), error->toHtmlEscaped()));
        finish(OAuthError::badResponse(QStringLiteral("oauth error: ") + *error));
        return;
    }
    if (const std::optional<QString> code = firstValue(itemList, QStringLiteral("code"))) {
        respond(
            socket,
            L(QStringLiteral("認証が完了しました。<br>このウィンドウを閉じて、カレンダーに戻ってください。"),
              QStringLiteral("You are signed in.<br>Close this window and go back to Daymosaic.")));
        finish(*code);
        return;
    }
    respond(socket, L(QStringLiteral("認証コードが見つかりませんでした。"),
                      QStringLiteral("No authorization code was found.")));
}

void LoopbackServer::respond(QTcpSocket* socket, const QString& message) {
    const QByteArray page = pageFor(message);
    QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    response += QByteArray::number(page.size());
    response += "\r\nConnection: close\r\n\r\n";
    response += page;
    socket->write(response);
    socket->disconnectFromHost();  // after the answer has been written
}

void LoopbackServer::finish(Result result) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_waitTimer.stop();
    m_listener.close();
    if (m_waiter) {
        deliver(std::exchange(m_waiter, nullptr), std::move(result));
    }
}

void LoopbackServer::deliver(const std::shared_ptr<Waiter>& waiter, Result result) {
    waiter->result = std::move(result);
    if (waiter->handle) {
        // Resumed from the event loop, never from inside a handler of this server: the sign-in that
        // resumes may destroy the server.
        QTimer::singleShot(0, [waiter] { waiter->handle.resume(); });
    }
}
