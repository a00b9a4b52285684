#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 412:
            return "Precondition Failed";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

FakeHttpServer::FakeHttpServer() {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const {
    return m_server.serverPort();
}

QString FakeHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, ScriptedResponse response) {
    m_standing.insert({method, path}, std::move(response));
}

void FakeHttpServer::enqueue(const QByteArray& method, const QString& path, ScriptedResponse response) {
    m_queued[{method, path}].append(std::move(response));
}

void FakeHttpServer::setHandler(
    std::function<std::optional<ScriptedResponse>(const RecordedRequest&)> handler) {
    m_handler = std::move(handler);
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QByteArray& method, const QString& path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.method == method && request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (m_requests.size() < count && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        connect(this, &FakeHttpServer::requestReceived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= count;
}

void FakeHttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    while (true) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const QUrl target(QString::fromUtf8(requestLine.value(1)));
        request.path = target.path(QUrl::FullyDecoded);
        request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
        }
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        const bool closeAfter = request.header("connection").toLower() == "close";
        m_requests.append(request);
        const ScriptedResponse response = answerFor(request);
        Q_EMIT requestReceived();
        if (response.hang) {
            if (response.afterClientGaveUp) {
                connect(socket, &QTcpSocket::disconnected, this, response.afterClientGaveUp,
                        Qt::SingleShotConnection);
            }
            continue;
        }
        if (response.held) {
            m_held.append({QPointer<QTcpSocket>(socket), response, closeAfter});
            continue;
        }
        if (response.dropConnection) {
            socket->abort();
            return;
        }
        if (response.delayMs > 0) {
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(response.delayMs, this, [this, guarded, response, closeAfter] {
                if (guarded) {
                    send(guarded, response, closeAfter);
                }
            });
        } else {
            send(socket, response, closeAfter);
        }
        if (closeAfter) {
            return;
        }
    }
}

void FakeHttpServer::releaseHeld() {
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held& answer : held) {
        const ScriptedResponse response =
            answer.response.madeWhenReleased ? answer.response.madeWhenReleased() : answer.response;
        if (answer.socket) {
            send(answer.socket, response, answer.closeAfter);
        }
    }
}

ScriptedResponse FakeHttpServer::answerFor(const RecordedRequest& request) {
    if (m_handler) {
        if (auto answer = m_handler(request)) {
            return *answer;
        }
    }
    const std::pair<QByteArray, QString> key{request.method, request.path};
    if (auto queued = m_queued.find(key); queued != m_queued.end() && !queued->isEmpty()) {
        return queued->takeFirst();
    }
    if (auto standing = m_standing.find(key); standing != m_standing.end()) {
        return standing.value();
    }
    ScriptedResponse notFound;
    notFound.status = 404;
    notFound.body = R"({"error":{"code":404,"message":"Not Found"}})";
    return notFound;
}

void FakeHttpServer::send(QTcpSocket* socket, const ScriptedResponse& response, bool closeAfter) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) {
        out += "Content-Type: " + response.contentType + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    if (response.chunkSize > 0) {
        out += "Transfer-Encoding: chunked\r\n";
    } else {
        out +=
            "Content-Length: " + QByteArray::number(response.announcedLength.value_or(response.body.size())) +
            "\r\n";
    }
    out += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    if (response.chunkSize > 0) {
        for (qsizetype at = 0; at < response.body.size(); at += response.chunkSize) {
            const QByteArray chunk = response.body.mid(at, response.chunkSize);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        out += "0\r\n\r\n";
    } else if (!response.announcedLength && response.trickleIntervalMs <= 0) {
        out += response.body;
    }
    if (response.cutOffAfterBytes >= 0) {
        out.truncate(response.cutOffAfterBytes);
    }
    socket->write(out);
    if (response.trickleIntervalMs > 0 && !response.announcedLength) {
        auto* drip = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = response.body] {
            if (*sent >= body.size()) {
                drip->stop();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        drip->start(response.trickleIntervalMs);
        return;  // the connection stays open while the body drips
    }
    if (closeAfter || response.cutOffAfterBytes >= 0) {
        socket->disconnectFromHost();
    }
}

ScriptedResponse tricklingAnswer(int bytes, int intervalMs, const QByteArray& contentType) {
    ScriptedResponse response;
    response.body = QByteArray(bytes, 'x');
    response.contentType = contentType;
    response.trickleIntervalMs = intervalMs;
    return response;
}

ScriptedResponse jsonAnswer(int status, const QJsonObject& body) {
    ScriptedResponse response;
    response.status = status;
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    response.contentType = "application/json; charset=utf-8";
    return response;
}
