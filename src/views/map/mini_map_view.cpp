/*
 * Shows a small, fixed map of one place: the text is looked up, the tiles around the result are
 * loaded, and both are painted under a pin. Lookup and tiles arrive asynchronously, so every new
 * query raises m_generation, and an answer that carries an older number is dropped. Empty
 * coordinates mean either a lookup still running or a place not found, and m_resolving tells the
 * two apart. contentChanged() is emitted when a lookup ends and as each tile comes in.
 */
#include "views/map/mini_map_view.h"

#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "logic/map_search.h"
#include "platform/url_opener.h"
#include "services/map_tile_service.h"
#include "services/travel_time_service.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr double kMapCornerRadius = 8;
constexpr double kSymbolSize = 18;
constexpr double kMessageSize = 11;
constexpr double kLabelSize = 11;
constexpr double kAttributionSize = 9;
constexpr double kPinRadius = 7;

// Names a tile in both m_requested and m_tiles: zoom 15, x 100, y 200 becomes "15/100/200".
QString tileKeyText(const MapTiles::TileKey& key) {
    return QStringLiteral("%1/%2/%3").arg(key.zoom).arg(key.x).arg(key.y);
}

QCoro::Task<> loadTile(QPointer<MiniMapView> view, MapTiles::TileKey key,
                       std::function<void(const QImage&)> deliver) {
    const std::optional<QImage> image = co_await MapTileService::shared().tile(key);
    // The view may have been destroyed during the wait, which empties the QPointer. `deliver`
    // relies on this check and uses the view without one of its own. A tile that fails is dropped
    // quietly and its key stays in m_requested, so it is not asked for again before the next
    // lookup.
    if (view && image) {
        deliver(*image);
    }
}

}  // namespace

MiniMapView::MiniMapView(const QString& query, double height, QWidget* parent)
    : QWidget(parent), m_height(height), m_progress(new QProgressBar) {
    setAttribute(Qt::WA_TransparentForMouseEvents);  // no panning, zooming or clicks
    setFixedHeight(qRound(height));
    // An empty range turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(48, 6);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress, 0, Qt::AlignCenter);
    // Comes last because the lookup shows and hides the progress bar.
    setQuery(query);
}

QSize MiniMapView::sizeHint() const {
    return {320, qRound(m_height)};
}

int MiniMapView::zoom() const {
    if (!m_coordinate) {
        return 0;
    }
    // The shorter side decides, so that the span fits in both directions.
    return MapTiles::zoomToFit(m_coordinate->latitude, kSpanMetres, std::min(width(), height()));
}

void MiniMapView::setQuery(const QString& query) {
    m_query = query;
    lookUp();
}

void MiniMapView::lookUp() {
    // If A is looked up as 1 and B as 2, a late answer for A compares 1 with 2 and is ignored.
    // Raising the number before the check for an empty text lets clearing the query cancel a
    // running lookup too.
    const quint64 generation = ++m_generation;
    m_resolving = true;
    m_coordinate.reset();
    m_tiles.clear();
    m_requested.clear();
    m_progress->show();
    update();
    const QString place = trimmedOfSpacesAndTabs(m_query);  // line breaks are part of the place
    if (place.isEmpty()) {
        m_resolving = false;
        m_progress->hide();
        Q_EMIT contentChanged();
        return;
    }
    // The lambda captures nothing on purpose: it is a temporary that is gone once the coroutine
    // first suspends, and captures would go with it. Parameters are copied into the coroutine and
    // live as long as it does.
    [](QPointer<MiniMapView> view, QString place, quint64 generation) -> QCoro::Task<> {
        const std::optional<Coordinate> found = co_await TravelTimeService::shared().geocode(place);
        if (!view || view->m_generation != generation) {
            co_return;
        }
        // May be empty when nothing was found; requestTiles() then does nothing and the repaint
        // shows the message.
        view->m_coordinate = found;
        view->m_resolving = false;
        view->m_progress->hide();
        view->requestTiles();
        view->update();
        Q_EMIT view->contentChanged();
    }(this, place, generation);
}

void MiniMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size can change the zoom and the tiles needed; those already requested are skipped.
    requestTiles();
}

void MiniMapView::requestTiles() {
    if (!m_coordinate || width() <= 0) {
        return;
    }
    const quint64 generation = m_generation;
    for (const MapTiles::PlacedTile& placed : MapTiles::tilesForView(*m_coordinate, zoom(), QSizeF(size()))) {
        const QString key = tileKeyText(placed.key);
        if (m_requested.contains(key)) {
            continue;
        }
        // Marked before the load starts, so a resize during the wait does not request the same
        // tile twice.
        m_requested.insert(key, true);
        QPointer<MiniMapView> self(this);
        loadTile(self, placed.key, [self, key, generation](const QImage& image) {
            // The query may have changed while the tile loaded, and m_tiles then belongs to
            // another place.
            if (self->m_generation != generation) {
                return;
            }
            self->m_tiles.insert(key, image);
            self->update();
            Q_EMIT self->contentChanged();
        });
    }
}

void MiniMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kMapCornerRadius, kMapCornerRadius);
    painter.setClipPath(clip);
    if (m_coordinate) {
        paintMap(painter);
    } else {
        paintNotFound(painter);
    }
}

void MiniMapView::paintMap(QPainter& painter) {
    const QColor label = namedColor(NamedColor::label, this);
    painter.fillRect(rect(), withAlpha(label, 0.08));  // where a tile has not come (yet)
    const int z = zoom();
    // The same call as in requestTiles(), so the keys match the stored ones. Tiles still missing
    // leave the grey fill visible.
    for (const MapTiles::PlacedTile& placed : MapTiles::tilesForView(*m_coordinate, z, QSizeF(size()))) {
        const auto tile = m_tiles.constFind(tileKeyText(placed.key));
        if (tile != m_tiles.constEnd()) {
            painter.drawImage(QRectF(placed.topLeft, QSizeF(MapTiles::kTileSize, MapTiles::kTileSize)),
                              *tile);
        }
    }

    // The pin: a red head on a short stem whose foot is the place, with the place text below it.
    const QPointF foot(width() / 2.0, height() / 2.0);
    // In a view of 320 by 160 the foot is at (160, 80) and the head's centre 14 higher, at (160,
    // 66).
    const QPointF head = foot - QPointF(0, 2 * kPinRadius);
    const QColor red = namedColor(NamedColor::systemRed, this);
    painter.setPen(QPen(red.darker(130), 2));
    painter.drawLine(head, foot);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(red);
    painter.drawEllipse(head, kPinRadius, kPinRadius);

    const QFont labelFont = AppFont::pixelFont(kLabelSize, QFont::DemiBold);
    const QFontMetricsF metrics(labelFont);
    // Line breaks in the place become spaces, for a label of one line. Of the 24 pixels held back,
    // 12 are the box's own padding, which leaves at least 6 free on each side of it.
    const QString text = metrics.elidedText(m_query.simplified(), Qt::ElideRight, width() - 24);
    const QRectF box(foot.x() - metrics.horizontalAdvance(text) / 2 - 6, foot.y() + 4,
                     metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    fillRoundedRect(painter, box, 5, withAlpha(namedColor(NamedColor::windowBackground, this), 0.9));
    painter.setPen(label);
    drawTextAt(painter, box.topLeft() + QPointF(6, 2), text, labelFont);

    // Drawn last, so neither tiles nor the label can cover it. Its white ground and dark text are
    // fixed colours that do not follow the theme.
    const QString attribution = MapTileService::shared().attribution();
    if (!attribution.isEmpty()) {
        const QFont small = AppFont::pixelFont(kAttributionSize);
        const QFontMetricsF smallMetrics(small);
        const double textWidth = smallMetrics.horizontalAdvance(attribution);
        const QRectF notice(width() - textWidth - 8, height() - smallMetrics.height() - 2, textWidth + 8,
                            smallMetrics.height() + 2);
        painter.fillRect(notice, withAlpha(Qt::white, 0.75));
        painter.setPen(QColor(0x33, 0x33, 0x33));
        drawTextAt(painter, notice.topLeft() + QPointF(4, 1), attribution, small);
    }
}

void MiniMapView::paintNotFound(QPainter& painter) {
    fillRoundedRect(painter, QRectF(rect()), kMapCornerRadius,
                    withAlpha(namedColor(NamedColor::label, this), 0.05));
    if (m_resolving) {
        return;  // the progress bar shows
    }
    const QColor muted = mutedTextColor(this);
    const QString message = L(QStringLiteral("地図で場所を特定できませんでした"),
                              QStringLiteral("That place could not be found on the map"));
    const QFont font = AppFont::pixelFont(kMessageSize);
    const QFontMetricsF metrics(font);
    // Symbol, gap and text are centred as one block: in a height of 120 with a text height of 14
    // the block is 36, the symbol starts at 42 and the text at 64.
    const double blockHeight = kSymbolSize + 4 + metrics.height();
    const double top = (height() - blockHeight) / 2;
    drawSymbol(painter, QStringLiteral("mappin.slash"),
               QRectF((width() - kSymbolSize) / 2, top, kSymbolSize, kSymbolSize), muted);
    painter.setPen(muted);
    const QString shown = metrics.elidedText(message, Qt::ElideRight, width() - 16);
    drawTextAt(painter, QPointF((width() - metrics.horizontalAdvance(shown)) / 2, top + kSymbolSize + 4),
               shown, font);
}

void openInMaps(const QString& query) {
    // A query that yields no address opens nothing.
    if (const std::optional<QUrl> address = mapSearchAddress(query)) {
        UrlOpener::shared().open(*address);  // whether a browser took it is not reported
    }
}
