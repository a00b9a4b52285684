#include "services/picture_downloader.h"

#include "foundation/app_error.h"
#include "services/service_network.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

constexpr int kTransferTimeoutMs = 60000;

AppError unavailable() {
    return AppError(QStringLiteral("画像を取得できませんでした。"),
                    QStringLiteral("The picture could not be downloaded."));
}

}  // namespace

QNetworkAccessManager& NetworkPictureDownloader::network() {
    return serviceNetworkManager(m_network);
}

QCoro::Task<QByteArray> NetworkPictureDownloader::download(QUrl address) {
    // Web addresses only: the network manager would also read local files and built-in resources.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        throw unavailable();
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(kTransferTimeoutMs);
    const OwnedReply reply(network().get(request));
    co_await reply.get();
    // Any HTTP answer is an answer: whether its body is a picture is the caller's question.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        co_return reply->readAll();
    }
    throw unavailable();
}
