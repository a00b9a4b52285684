#pragma once

#include "logic/map_tiles.h"
#include "platform/locator.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QProgressBar;

// Where an event takes place: a small map of raster tiles, 900 metres across, centred on the place
// with a labelled pin; "That place could not be found on the map" when the place cannot be looked up.
// The map does not react to the pointer. The place's coordinate comes from the travel-time service,
// the tiles from the map tile service.
class MiniMapView final : public QWidget {
    Q_OBJECT

public:
    MiniMapView(const QString& query, double height, QWidget* parent = nullptr);

    // A new place text starts a new look-up; the result of an earlier one is dropped.
    void setQuery(const QString& query);

    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] bool isResolving() const { return m_resolving; }
    [[nodiscard]] const std::optional<Coordinate>& coordinate() const { return m_coordinate; }
    [[nodiscard]] int zoom() const;
    [[nodiscard]] int loadedTileCount() const { return int(m_tiles.size()); }

    [[nodiscard]] QSize sizeHint() const override;

    // The region the map shows around the place, north to south and east to west.
    static constexpr double kSpanMetres = 900;

Q_SIGNALS:
    // A look-up or a tile finished; the map shows what it has.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void lookUp();
    void requestTiles();
    void paintMap(QPainter& painter);
    void paintNotFound(QPainter& painter);

    QString m_query;
    double m_height;
    std::optional<Coordinate> m_coordinate;
    bool m_resolving = true;
    quint64 m_generation = 0;  // the look-up whose answer counts
    QHash<QString, QImage> m_tiles;
    QHash<QString, bool> m_requested;
    QProgressBar* m_progress;
};

// Opens a web map's search for the place (the `Endpoints` row of the map search); nothing for a place of
// blanks.
void openInMaps(const QString& query);
