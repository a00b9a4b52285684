#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include "patience.h"

#include <functional>
#include <optional>

class QTcpSocket;

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // the request target as sent (path and query, still percent-encoded)
    QString path;       // decoded path without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// What the fake server answers.
struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;    // answer after this delay
    bool hang = false;  // never answer (the client's timeout must act)
    // With `hang`: called once the client has closed the connection (given up waiting).
    std::function<void()> afterClientGaveUp;
    bool held = false;  // answered only when the test calls releaseHeld()
    // With `held`: the answer is made only then, by this (a request that reaches its server late).
    std::function<ScriptedResponse()> madeWhenReleased;
    bool dropConnection = false;  // close the connection without answering
    // When >= 0: send only this many bytes of the answer, then close the connection. Cut inside the body,
    // the client gets the status and an error; Qt resends a request whose connection closes before the
    // headers are complete (as with dropConnection).
    int cutOffAfterBytes = -1;
    // Sends the body in chunks of this many bytes with "Transfer-Encoding: chunked" and no length.
    int chunkSize = 0;
    // Announces this length without sending a body (the answer to a HEAD request).
    std::optional<qint64> announcedLength;
    // When > 0: sends the headers (with the body's length) at once, then the body one byte every this
    // many milliseconds, so that data keeps moving while the whole takes long.
    int trickleIntervalMs = 0;
};

// An answer of `bytes` bytes ("x") that arrives one byte every `intervalMs` milliseconds.
[[nodiscard]] ScriptedResponse tricklingAnswer(int bytes, int intervalMs,
                                               const QByteArray& contentType = "text/html");

// A JSON answer: the object in compact form as "application/json; charset=utf-8".
[[nodiscard]] ScriptedResponse jsonAnswer(int status, const QJsonObject& body);

// An HTTP/1.1 server on 127.0.0.1 with a free port. Answers per method and path from a script, records
// every request, keeps connections alive and serves several requests on each. Unscripted requests get 404.
class FakeHttpServer : public QObject {
    Q_OBJECT

public:
    FakeHttpServer();
    ~FakeHttpServer() override;

    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] QString url(const QString& path = {}) const;

    // The answer to every request for method and path (the last call for a pair wins).
    void on(const QByteArray& method, const QString& path, ScriptedResponse response);
    // One-shot answers, used in order before the standing answer of the same pair.
    void enqueue(const QByteArray& method, const QString& path, ScriptedResponse response);
    // Consulted first; returning nullopt falls back to the script.
    void setHandler(std::function<std::optional<ScriptedResponse>(const RecordedRequest&)> handler);

    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;
    [[nodiscard]] int connectionCount() const { return m_connectionCount; }
    // Answers held back (`held`) and not yet released; releaseHeld() sends them in the order they came.
    [[nodiscard]] int heldCount() const { return int(m_held.size()); }
    void releaseHeld();
    // Runs the event loop until `count` requests have arrived or the timeout passes.
    bool waitForRequests(int count, int timeoutMs = kTestPatienceMs);

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    ScriptedResponse answerFor(const RecordedRequest& request);
    void send(QTcpSocket* socket, const ScriptedResponse& response, bool closeAfter);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QMap<std::pair<QByteArray, QString>, ScriptedResponse> m_standing;
    QMap<std::pair<QByteArray, QString>, QList<ScriptedResponse>> m_queued;
    std::function<std::optional<ScriptedResponse>(const RecordedRequest&)> m_handler;
    QList<RecordedRequest> m_requests;
    struct Held {
        QPointer<QTcpSocket> socket;
        ScriptedResponse response;
        bool closeAfter = false;
    };
    QList<Held> m_held;
    int m_connectionCount = 0;
};
