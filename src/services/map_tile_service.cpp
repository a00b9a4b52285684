#include "services/map_tile_service.h"

#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <memory>

namespace {

constexpr std::chrono::seconds kTileTimeout(30);

QString cacheKey(const QUrl& address) {
    return address.toString(QUrl::FullyEncoded);
}

}  // namespace

QNetworkAccessManager& NetworkMapTileService::network() {
    return serviceNetworkManager(m_network);
}

QUrl NetworkMapTileService::tileAddress(const QUrl& root, MapTiles::TileKey key) {
    QString base = root.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return QUrl(base + QStringLiteral("/%1/%2/%3.png").arg(key.zoom).arg(key.x).arg(key.y));
}

QString NetworkMapTileService::attributionFor(const QUrl& root) {
    const QString host = root.host().toLower();
    if (host == QLatin1String("openstreetmap.org") || host.endsWith(QLatin1String(".openstreetmap.org"))) {
        return QStringLiteral(
            "© OpenStreetMap contributors");  // the licence's own wording, in every language
    }
    return {};
}

QByteArray NetworkMapTileService::userAgent() {
    return "Daymosaic/" DAYMOSAIC_VERSION " (desktop calendar)";
}

QString NetworkMapTileService::attribution() const {
    return attributionFor(Endpoints::root(kMapTilesEndpoint));
}

QCoro::Task<std::optional<QImage>> NetworkMapTileService::tile(MapTiles::TileKey key) {
    const QUrl root = Endpoints::root(kMapTilesEndpoint);
    const QString scheme = root.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        co_return std::nullopt;  // the network manager would read files and resources too
    }
    const QUrl address = tileAddress(root, key);
    if (const QImage* kept = m_tiles.object(cacheKey(address))) {
        co_return *kept;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    const OwnedReply reply(network().get(request));
    ReplyTimeout::arm(reply.get(), kTileTimeout);
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        co_return std::nullopt;
    }
    QImage image;
    if (!image.loadFromData(reply->readAll())) {
        co_return std::nullopt;
    }
    m_tiles.insert(cacheKey(address), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    co_return image;
}
