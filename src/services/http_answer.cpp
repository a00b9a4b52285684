#include "services/http_answer.h"

#include "services/network_error.h"
#include "services/service_network.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QStringDecoder>

#include <memory>

QCoro::Task<HttpAnswer> httpAnswerOf(QNetworkReply* started) {
    const OwnedReply reply(started);
    co_await reply.get();
    // Qt gives local files a status of 200 too: only an answer over HTTP counts as one.
    const QString scheme = reply->url().scheme();
    const bool overHttp = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (overHttp && status.isValid()) {
        co_return HttpAnswer{status.toInt(), reply->readAll()};
    }
    if (std::optional<NetworkError> failure = NetworkError::fromReply(*reply)) {
        throw *failure;
    }
    throw NetworkError(NetworkError::Kind::other, QStringLiteral("no response"));
}

QString utf8TextOrEmpty(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}
