#pragma once

#include "foundation/app_error.h"

#include <QNetworkReply>
#include <QString>

#include <optional>

// A request that got no HTTP answer at all: the one transport-failure type of every client. A reply
// that carries an HTTP status is judged by its status instead, even when Qt also reports an error.
class NetworkError : public AppError {
public:
    enum class Kind {
        timedOut,           // no data for the client's timeout (or the socket's own)
        hostNotFound,       // the name did not resolve
        connectionRefused,  // nothing listens, or the way there is closed
        connectionLost,     // the connection closed or the network went away before the answer
        tls,                // the secure connection could not be made
        other,              // anything else, with Qt's text
    };

    explicit NetworkError(Kind kind, QString detail = {});

    // The transport failure of a finished reply that has no HTTP status; nothing when Qt reported no
    // error. A reply aborted by its own timeout (ReplyTimeout) counts as timed out; any other
    // cancellation (the client's own abort) is `other`, never a timeout.
    [[nodiscard]] static std::optional<NetworkError> fromReply(const QNetworkReply& reply);
    [[nodiscard]] static Kind kindOf(QNetworkReply::NetworkError error, bool abortedByTimeout);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // Qt's own error text (English), for logs.
    [[nodiscard]] const QString& detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};
