#include "services/network_error.h"

#include "services/reply_timeout.h"

namespace {

struct Texts {
    QString japanese;
    QString english;
};

Texts textsFor(NetworkError::Kind kind) {
    switch (kind) {
        case NetworkError::Kind::timedOut:
            return {QStringLiteral("リクエストがタイムアウトしました。"),
                    QStringLiteral("The request timed out.")};
        case NetworkError::Kind::hostNotFound:
            return {QStringLiteral("サーバが見つかりませんでした。"),
                    QStringLiteral("The server could not be found.")};
        case NetworkError::Kind::connectionRefused:
            return {QStringLiteral("サーバに接続できませんでした。"),
                    QStringLiteral("Could not connect to the server.")};
        case NetworkError::Kind::connectionLost:
            return {QStringLiteral("ネットワーク接続が切れました。"),
                    QStringLiteral("The network connection was lost.")};
        case NetworkError::Kind::tls:
            return {QStringLiteral("サーバへの安全な接続を確立できませんでした。"),
                    QStringLiteral("A secure connection to the server could not be made.")};
        case NetworkError::Kind::other:
            break;
    }
    return {QStringLiteral("ネットワークエラーが起きました：%@"),
            QStringLiteral("A network error occurred: %@")};
}

AppError makeBase(NetworkError::Kind kind, const QString& detail) {
    Texts texts = textsFor(kind);
    if (kind == NetworkError::Kind::other) {
        return AppError(texts.japanese, texts.english, {detail});
    }
    return AppError(texts.japanese, texts.english);
}

}  // namespace

NetworkError::NetworkError(Kind kind, QString detail)
    : AppError(makeBase(kind, detail)), m_kind(kind), m_detail(std::move(detail)) {}

NetworkError::Kind NetworkError::kindOf(QNetworkReply::NetworkError error, bool abortedByTimeout) {
    switch (error) {
        case QNetworkReply::TimeoutError:
            return Kind::timedOut;
        case QNetworkReply::OperationCanceledError:
            return abortedByTimeout ? Kind::timedOut : Kind::other;
        case QNetworkReply::HostNotFoundError:
            return Kind::hostNotFound;
        case QNetworkReply::ConnectionRefusedError:
            return Kind::connectionRefused;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            return Kind::connectionLost;
        case QNetworkReply::SslHandshakeFailedError:
            return Kind::tls;
        default:
            return Kind::other;
    }
}

std::optional<NetworkError> NetworkError::fromReply(const QNetworkReply& reply) {
    if (reply.error() == QNetworkReply::NoError) {
        return std::nullopt;
    }
    return NetworkError(kindOf(reply.error(), ReplyTimeout::expired(reply)), reply.errorString());
}
