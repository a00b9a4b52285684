#include "services/map_service_request.h"

#include "services/map_tile_service.h"
#include "services/reply_timeout.h"

#include <QCoro/QCoroTimer>

QCoro::Task<> RequestPacer::awaitTurn(QString host) {
    const Instant now = std::chrono::steady_clock::now();
    const auto reserved = m_nextStart.constFind(host);
    const Instant start = reserved == m_nextStart.cend() ? now : std::max(now, reserved.value());
    // Reserved before waiting, so that requests asked later queue behind this one.
    m_nextStart.insert(host, start + m_spacing);
    if (start > now) {
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(start - now));
    }
}

namespace MapServiceRequest {

QCoro::Task<CappedDownload> get(QNetworkAccessManager& network, RequestPacer& pacer, QUrl address) {
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        co_return CappedDownload{};  // the network manager would read files and resources too
    }
    co_await pacer.awaitTurn(address.host().toLower() + QLatin1Char(':') + QString::number(address.port()));
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, NetworkMapTileService::userAgent());
    co_return co_await cappedDownload(network, request, kMaxReplyBytes,
                                      [](QNetworkReply& reply) { ReplyTimeout::arm(&reply, kTimeout); });
}

}  // namespace MapServiceRequest
