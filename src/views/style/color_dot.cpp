#include "views/style/color_dot.h"

#include "foundation/color_text.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr auto kDefaultColorHex = "#4285F4";
// The image is 12 units square; the dot leaves one unit free on every side.
constexpr double kImageUnits = 12.0;

class ColorDotEngine final : public QIconEngine {
public:
    explicit ColorDotEngine(QColor color) : m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const QRectF area(rect);
        const double insetX = area.width() / kImageUnits;
        const double insetY = area.height() / kImageUnits;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawEllipse(area.adjusted(insetX, insetY, -insetX, -insetY));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    [[nodiscard]] QIconEngine* clone() const override { return new ColorDotEngine(m_color); }
    [[nodiscard]] QString key() const override { return QStringLiteral("daymosaic-color-dot"); }
    [[nodiscard]] QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(12, 12)}; }

private:
    QColor m_color;
};

}  // namespace

QIcon ColorDot::image(const std::optional<QString>& colorHex) {
    static QHash<QString, QIcon> cache;
    const QString key = colorHex.value_or(QStringLiteral("default"));
    const auto cached = cache.constFind(key);
    if (cached != cache.cend()) {
        return *cached;
    }
    const QColor color = colorFromHex(colorHex.value_or(QString::fromLatin1(kDefaultColorHex))).toQColor();
    const QIcon icon(new ColorDotEngine(color));
    cache.insert(key, icon);
    return icon;
}
