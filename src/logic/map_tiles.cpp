/*
 * Does the arithmetic for a tiled map view. zoomToFit picks a zoom level, worldPoint projects a
 * coordinate to points at that zoom, and tilesForView uses that projection to list the tiles under
 * a view with their positions in it.
 */
#include "logic/map_tiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Metres per point at zoom 0 on the equator: the equator's length over one tile.
constexpr double kEquatorMetresPerPoint = 156543.03392;
constexpr double kMaximumLatitude = 85.05112878;  // where the square projection ends

}  // namespace

namespace MapTiles {

QPointF worldPoint(const Coordinate& coordinate, int zoom) {
    const double size = std::ldexp(double(kTileSize), zoom);
    const double latitude =
        std::clamp(coordinate.latitude, -kMaximumLatitude, kMaximumLatitude) * std::numbers::pi / 180;
    const double x = (coordinate.longitude + 180) / 360 * size;
    // Latitude 0 and longitude 0 at zoom 0 give (128, 128), the middle of the single tile. The
    // clamp keeps the logarithm finite near the poles.
    const double y =
        (1 - std::log(std::tan(latitude) + 1 / std::cos(latitude)) / std::numbers::pi) / 2 * size;
    return {x, y};
}

int zoomToFit(double latitude, double spanMetres, double viewPoints) {
    // Written as negations so that NaN is turned away too.
    if (!(spanMetres > 0) || !(viewPoints > 0)) {
        return 0;
    }
    const double metresPerPointAtZoom0 =
        kEquatorMetresPerPoint *
        std::cos(std::clamp(latitude, -kMaximumLatitude, kMaximumLatitude) * std::numbers::pi / 180);
    // On the equator, 1000 metres in 500 points give log2(78271.5), about 16.26, so zoom 16.
    const double zoom = std::floor(std::log2(metresPerPointAtZoom0 * viewPoints / spanMetres));
    if (!std::isfinite(zoom)) {
        return 0;
    }
    return int(std::clamp(zoom, 0.0, double(kMaximumZoom)));
}

QList<PlacedTile> tilesForView(const Coordinate& centre, int zoom, const QSizeF& viewSize) {
    const QPointF middle = worldPoint(centre, zoom);
    const QPointF origin = middle - QPointF(viewSize.width() / 2, viewSize.height() / 2);
    const int tilesPerSide = 1 << zoom;
    const int firstColumn = int(std::floor(origin.x() / kTileSize));
    // A right edge exactly on a tile border does not pull in the next tile: 512 gives column 1.
    const int lastColumn = int(std::ceil((origin.x() + viewSize.width()) / kTileSize)) - 1;
    const int firstRow = std::max(0, int(std::floor(origin.y() / kTileSize)));
    const int lastRow =
        std::min(tilesPerSide - 1, int(std::ceil((origin.y() + viewSize.height()) / kTileSize)) - 1);
    QList<PlacedTile> tiles;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // The remainder of a negative column is negative in C++, hence the second step: column
            // -1 of 2 becomes 1. The position keeps the unwrapped column, so one tile can appear
            // several times in a wide view.
            const int wrapped = ((column % tilesPerSide) + tilesPerSide) % tilesPerSide;
            tiles.append({{zoom, wrapped, row},
                          QPointF(column * double(kTileSize), row * double(kTileSize)) - origin});
        }
    }
    return tiles;
}

}  // namespace MapTiles
