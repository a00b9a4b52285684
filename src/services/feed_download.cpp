#include "services/feed_download.h"

#include "services/network_error.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <memory>

namespace {

QPointer<QNetworkAccessManager> s_network;

}  // namespace

QCoro::Task<CappedDownload> feedDownload(QNetworkRequest request, std::chrono::milliseconds timeout,
                                         qint64 maxBytes, std::function<void(QNetworkReply&)> onStarted) {
    auto timedOut = std::make_shared<bool>(false);
    // Named, not a temporary of the awaited call: g++ 12 destroys such temporaries twice.
    const std::function<void(QNetworkReply&)> armTimeout =
        [timeout, timedOut, onStarted = std::move(onStarted)](QNetworkReply& reply) {
            ReplyTimeout::arm(&reply, timeout);
            QObject::connect(&reply, &QNetworkReply::finished, &reply,
                             [&reply, timedOut] { *timedOut = ReplyTimeout::expired(reply); });
            if (onStarted) {
                onStarted(reply);
            }
        };
    const CappedDownload download =
        co_await cappedDownload(serviceNetworkManager(s_network), std::move(request), maxBytes, armTimeout);
    if (!download.tooLarge && !download.status) {
        throw NetworkError(NetworkError::kindOf(download.error, *timedOut), download.errorText);
    }
    co_return download;
}
