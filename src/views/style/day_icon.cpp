#include "views/style/day_icon.h"

#include "views/style/app_font.h"
#include "views/style/drawn_number.h"
#include "views/style/painting.h"

#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The picture is laid out with the origin at the bottom-left and y growing upwards; Qt's y grows
// downwards, so every figure goes through this mirror.
constexpr double kIconCardWidth = 18;
constexpr double kIconCardHeight = 16;

QRectF cardUpRect(double x, double y, double width, double height) {
    return {x, kIconCardHeight - y - height, width, height};
}

QPointF cardUp(double x, double y) {
    return {x, kIconCardHeight - y};
}

// Draws in the picture's own 18 × 16 units.
void drawCard(QPainter& painter, int day) {
    QPainterPath card;
    card.addRoundedRect(cardUpRect(0.75, 0.75, 16.5, 14.5), 3.5, 3.5);
    painter.fillPath(card, Qt::white);

    painter.save();
    painter.setClipPath(card, Qt::IntersectClip);
    const QRectF band = cardUpRect(0.75, 10.25, 16.5, 5);
    QLinearGradient bandColors(band.topLeft(), band.topRight());
    bandColors.setColorAt(0, rgbaF(1.0, 0.42, 0.42));
    bandColors.setColorAt(1, rgbaF(1.0, 0.35, 0.52));
    painter.fillRect(band, bandColors);
    painter.restore();

    QPen outline(rgbaF(0, 0, 0, 0.22));
    outline.setWidthF(0.75);
    painter.strokePath(card, outline);

    // Centred on the card's middle, and between the card's bottom (0.75) and the band's bottom (10.25).
    painter.fillPath(
        centredNumberOutline(day, AppFont::faceFamily(QStringLiteral("system")), 9, cardUp(9.0, 5.5)),
        rgbaF(0.16, 0.20, 0.34));
}

QPixmap renderPixmap(int day, const QSize& size, qreal scale) {
    const QSize pixels = size * scale;
    if (pixels.isEmpty()) {
        return {};
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawDayIcon(painter, QRectF(QPointF(0, 0), QSizeF(pixels)), day);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

class DayIconEngine final : public QIconEngine {
public:
    explicit DayIconEngine(int day) : m_day(day) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        drawDayIcon(*painter, rect, m_day);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return renderPixmap(m_day, size, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
        return renderPixmap(m_day, size, scale);
    }
    [[nodiscard]] QIconEngine* clone() const override { return new DayIconEngine(m_day); }
    [[nodiscard]] QString key() const override { return QStringLiteral("daymosaic-day"); }
    [[nodiscard]] QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(18, 16), QSize(36, 32), QSize(72, 64)};
    }

private:
    int m_day;
};

}  // namespace

void drawDayIcon(QPainter& painter, const QRectF& target, int day) {
    const double scale = std::min(target.width() / kIconCardWidth, target.height() / kIconCardHeight);
    if (!(scale > 0)) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(target.center() - QPointF(kIconCardWidth * scale / 2, kIconCardHeight * scale / 2));
    painter.scale(scale, scale);
    drawCard(painter, day);
    painter.restore();
}

QIcon makeDayIcon(int day) {
    static std::optional<std::pair<int, QIcon>> cache;
    if (cache && cache->first == day) {
        return cache->second;
    }
    cache.emplace(day, QIcon(new DayIconEngine(day)));
    return cache->second;
}
