#pragma once

#include "foundation/endpoints.h"
#include "foundation/replaceable_shared.h"
#include "logic/map_tiles.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// The raster tile server of the small maps: tiles at "<root>/<z>/<x>/<y>.png".
inline const Endpoint kMapTilesEndpoint{QStringLiteral("MAP_TILES"),
                                        QStringLiteral("https://tile.openstreetmap.org")};

// Map tiles for the small maps. One shared instance.
class MapTileService {
public:
    virtual ~MapTileService() = default;
    // The tile's picture; nothing when the server has none or cannot be reached.
    virtual QCoro::Task<std::optional<QImage>> tile(MapTiles::TileKey key) = 0;
    // The notice the tiles' licence asks to show on the map; empty when none is known.
    [[nodiscard]] virtual QString attribution() const = 0;

    static MapTileService& shared();
    static void setShared(MapTileService* service);
};

// Over HTTP from the `Endpoints` row, identifying the application in its User-Agent (the usage policy
// of OpenStreetMap's own tile server asks for that, and for the notice below). Tiles are kept in memory
// for the rest of the run, so that every small map of a place asks for them once.
class NetworkMapTileService final : public MapTileService {
public:
    QCoro::Task<std::optional<QImage>> tile(MapTiles::TileKey key) override;
    [[nodiscard]] QString attribution() const override;

    // The address of a tile below a root.
    [[nodiscard]] static QUrl tileAddress(const QUrl& root, MapTiles::TileKey key);
    // "© OpenStreetMap contributors" for OpenStreetMap's servers, else empty.
    [[nodiscard]] static QString attributionFor(const QUrl& root);
    // "Daymosaic/<version> (desktop calendar)".
    [[nodiscard]] static QByteArray userAgent();

private:
    QNetworkAccessManager& network();

    QPointer<QNetworkAccessManager> m_network;
    QCache<QString, QImage> m_tiles{16 * 1024};  // cost in KiB
};

inline MapTileService& MapTileService::shared() {
    return ReplaceableShared<MapTileService, NetworkMapTileService>::get();
}

inline void MapTileService::setShared(MapTileService* service) {
    ReplaceableShared<MapTileService, NetworkMapTileService>::set(service);
}
