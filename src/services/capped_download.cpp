#include "services/capped_download.h"

#include "services/reply_timeout.h"

#include <QCoro/QCoroNetworkReply>
#include <QRegularExpression>

#include <memory>

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QNetworkReply* start(QNetworkAccessManager& network, const QByteArray& method, const QNetworkRequest& request,
                     const QByteArray& body) {
    if (method == "GET") {
        return network.get(request);
    }
    if (method == "POST") {
        return network.post(request, body);
    }
    if (method == "PUT") {
        return network.put(request, body);
    }
    if (method == "DELETE" && body.isEmpty()) {
        return network.deleteResource(request);
    }
    return network.sendCustomRequest(request, method, body);
}

}  // namespace

QCoro::Task<CappedDownload> cappedDownload(QNetworkAccessManager& network, QNetworkRequest request,
                                           qint64 maxBytes, std::function<void(QNetworkReply&)> onStarted) {
    return cappedRequest(network, QByteArrayLiteral("GET"), std::move(request), {}, maxBytes,
                         std::move(onStarted));
}

QCoro::Task<CappedDownload> cappedRequest(QNetworkAccessManager& network, QByteArray method,
                                          QNetworkRequest request, QByteArray body, qint64 maxBytes,
                                          std::function<void(QNetworkReply&)> onStarted) {
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(start(network, method, request, body));
    QNetworkReply* rawReply = reply.get();

    auto tooLarge = std::make_shared<bool>(false);
    const auto stopWhenTooLarge = [rawReply, tooLarge, maxBytes](qint64 size) {
        if (size > maxBytes && !*tooLarge) {
            *tooLarge = true;
            rawReply->abort();
        }
    };
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, rawReply, [rawReply, stopWhenTooLarge] {
        const QVariant declared = rawReply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid()) {
            stopWhenTooLarge(declared.toLongLong());
        }
    });
    QObject::connect(rawReply, &QNetworkReply::downloadProgress, rawReply,
                     [stopWhenTooLarge](qint64 received, qint64) { stopWhenTooLarge(received); });
    if (onStarted) {
        onStarted(*rawReply);
    }

    if (!rawReply->isFinished()) {
        co_await rawReply;
    }

    CappedDownload result;
    result.finalUrl = rawReply->url();
    result.contentType = lastContentType(rawReply->header(QNetworkRequest::ContentTypeHeader).toString());
    result.entityTag = rawReply->rawHeader("ETag");
    result.lastModified = rawReply->rawHeader("Last-Modified");
    if (*tooLarge) {
        result.tooLarge = true;
        co_return result;
    }
    const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString scheme = rawReply->url().scheme();
    // Qt also reports an error for 4xx and 5xx answers (codes from 201 on): those keep their status.
    // A connection lost or aborted after the headers (below 200), or a broken answer, cuts the body.
    const QNetworkReply::NetworkError error = rawReply->error();
    const bool bodyCut = (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
                         error == QNetworkReply::ProtocolFailure;
    if (status.isValid() && !bodyCut && (scheme == u"http" || scheme == u"https")) {
        result.status = status.toInt();
    } else {
        result.error = rawReply->error() == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError
                                                                   : rawReply->error();
        result.errorText = rawReply->errorString();
        result.timedOut = ReplyTimeout::expired(*rawReply);
        co_return result;
    }
    result.body = rawReply->readAll();
    if (result.body.size() > maxBytes) {
        result.body.clear();
        result.tooLarge = true;
    }
    co_return result;
}

QString lastContentType(const QString& header) {
    static const QRegularExpression mediaTypeStart(QStringLiteral(
        R"re((?:^|,)\s*[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+(?=\s*(?:;|,|$)))re"));
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = mediaTypeStart.globalMatch(header); it.hasNext();) {
        last = it.next().capturedStart();
    }
    QStringView rest = QStringView(header).mid(last);
    if (rest.startsWith(u',')) {
        rest = rest.mid(1);
    }
    return rest.trimmed().toString();
}

QString charsetOfContentType(const QString& contentType) {
    static const QRegularExpression charset(QStringLiteral(R"re(;\s*charset\s*=\s*"?([^";\s]+)"?)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(contentType);
    return match.hasMatch() ? match.captured(1) : QString();
}
