#pragma once

#include "platform/locator.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

// Square raster map tiles of the Web Mercator projection, addressed by zoom, column and row ("z/x/y").
namespace MapTiles {

inline constexpr int kTileSize = 256;  // points per tile side
inline constexpr int kMaximumZoom = 19;

struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};

// A tile and where its top-left corner lies in a view.
struct PlacedTile {
    TileKey key;
    QPointF topLeft;
    bool operator==(const PlacedTile&) const = default;
};

// The point of the world map at `zoom`, in points from the map's top-left corner.
[[nodiscard]] QPointF worldPoint(const Coordinate& coordinate, int zoom);

// The largest zoom at which a square of `spanMetres` around `latitude` fits into `viewPoints`, limited
// to 0 ... kMaximumZoom.
[[nodiscard]] int zoomToFit(double latitude, double spanMetres, double viewPoints);

// The tiles that cover a view of `viewSize` centred on `centre`: rows beyond the poles are left out,
// columns wrap around the date line.
[[nodiscard]] QList<PlacedTile> tilesForView(const Coordinate& centre, int zoom, const QSizeF& viewSize);

}  // namespace MapTiles
