#include "views/style/dock_icon.h"

#include "foundation/date_formatting.h"
#include "views/style/drawn_number.h"
#include "views/style/painting.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The artwork is laid out with the origin at the bottom-left and y growing upwards; Qt's y grows
// downwards. Shapes go through these helpers; text is laid out in Qt's own orientation.
constexpr double kSide = 1024;

QPointF up(double x, double y) {
    return {x, kSide - y};
}

QRectF upRect(double x, double y, double width, double height) {
    return {x, kSide - y - height, width, height};
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void fillRadialGlow(QPainter& painter, const QColor& color, const QPointF& centre, double radius) {
    QRadialGradient gradient(centre, radius);
    QColor transparent = color;
    transparent.setAlphaF(0);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, transparent);
    painter.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), gradient);
}

// A fixed sky: the same xorshift sequence on every drawing.
class StarSequence {
public:
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return double(m_state % 100000) / 100000.0;
    }

private:
    quint64 m_state = 0x9E3779B97F4A7C15ULL;
};

void drawStars(QPainter& painter) {
    StarSequence sequence;
    for (int star = 0; star < 70; ++star) {
        const double x = 120 + 784 * sequence.next();
        const double y = 120 + 784 * sequence.next();
        const double radius = 1.2 + 3.4 * sequence.next();
        const double alpha = 0.3 + 0.6 * sequence.next();
        painter.setBrush(rgbaF(1, 1, 1, alpha));
        painter.drawEllipse(up(x, y), radius, radius);
    }
}

// Three box blurs in a row come close to a Gaussian of the given standard deviation.
void boxBlur(std::vector<float>& values, int width, int height, int radius, bool horizontal) {
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    std::vector<float> line(size_t(length), 0.0f);
    for (int lineIndex = 0; lineIndex < lines; ++lineIndex) {
        auto at = [&](int i) -> float& {
            return horizontal ? values[size_t(lineIndex) * width + i] : values[size_t(i) * width + lineIndex];
        };
        for (int i = 0; i < length; ++i) {
            line[size_t(i)] = at(i);
        }
        double sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        }
        const double window = 2.0 * radius + 1;
        for (int i = 0; i < length; ++i) {
            at(i) = float(sum / window);
            const int entering = i + radius + 1;
            const int leaving = i - radius;
            sum +=
                (entering < length ? line[size_t(entering)] : 0) - (leaving >= 0 ? line[size_t(leaving)] : 0);
        }
    }
}

// The page's soft shadow. QPainter has no shadow of its own: the shape is painted into an alpha
// mask, blurred, and drawn under the page. The mask has the pixels the painter draws to (a small icon's
// shadow is small to make), for a painter that scales alike in both directions.
void drawShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, const QPointF& offset,
                double blur) {
    const QTransform toDevice = painter.worldTransform();
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const QPainterPath deviceShape = toDevice.map(shape.translated(offset));
    const double sigma = blur / 2 * scale;
    const int margin = int(std::ceil(3 * sigma));
    const QRect area = deviceShape.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(deviceShape, Qt::black);
    }
    const int width = mask.width();
    const int height = mask.height();
    std::vector<float> alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            alpha[size_t(y) * width + x] = row[x] / 255.0f;
        }
    }
    // Box radius for three passes approximating the standard deviation.
    const int boxRadius = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, width, height, boxRadius, true);
        boxBlur(alpha, width, height, boxRadius, false);
    }
    QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double a = std::clamp(double(alpha[size_t(y) * width + x]), 0.0, 1.0) * color.alphaF();
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(a * 255))));
        }
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft(), shadow);
    painter.restore();
}

void drawDayNumber(QPainter& painter, int dayOfMonth) {
    painter.fillPath(centredNumberOutline(dayOfMonth, QStringLiteral("DejaVu Sans"), 300, up(512, 432)),
                     rgbaF(0.16, 0.2, 0.34));
}

}  // namespace

void drawDockIcon(QPainter& painter, int dayOfMonth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QPainterPath tile = roundedRect(upRect(96, 96, 832, 832), 190);
    painter.save();
    painter.setClipPath(tile, Qt::IntersectClip);
    QLinearGradient sky(up(200, 928), up(824, 96));
    sky.setColorAt(0, rgbaF(0.16, 0.11, 0.36));
    sky.setColorAt(1, rgbaF(0.03, 0.02, 0.09));
    painter.fillRect(tile.boundingRect(), sky);
    fillRadialGlow(painter, rgbaF(0.85, 0.22, 0.72, 0.38), up(320, 730), 440);
    fillRadialGlow(painter, rgbaF(0.2, 0.62, 0.98, 0.34), up(740, 300), 400);
    fillRadialGlow(painter, rgbaF(0.55, 0.35, 0.98, 0.22), up(540, 540), 320);
    drawStars(painter);
    painter.restore();

    const QColor ringColor = rgbaF(0.9, 0.93, 1.0);
    painter.fillPath(roundedRect(upRect(388, 706, 44, 96), 22), ringColor);
    painter.fillPath(roundedRect(upRect(592, 706, 44, 96), 22), ringColor);

    const QPainterPath page = roundedRect(upRect(236, 238, 552, 512), 64);
    // The shadow falls 18 units downwards.
    drawShadow(painter, page, rgbaF(0, 0, 0, 0.55), QPointF(0, 18), 46);
    painter.fillPath(page, Qt::white);

    painter.save();
    QPainterPath band;
    band.addRect(upRect(236, 636, 552, 114));
    painter.setClipPath(page.intersected(band), Qt::IntersectClip);
    QLinearGradient header(up(236, 693), up(788, 693));
    header.setColorAt(0, rgbaF(1.0, 0.42, 0.42));
    header.setColorAt(1, rgbaF(1.0, 0.35, 0.52));
    painter.fillRect(band.boundingRect(), header);
    painter.restore();

    drawDayNumber(painter, dayOfMonth);
    painter.restore();
}

QImage makeDockIconImage(int dayOfMonth, int pixelSize) {
    if (pixelSize <= 0) {
        return {};
    }
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(pixelSize / kSide, pixelSize / kSide);
    drawDockIcon(painter, dayOfMonth);
    painter.end();
    return image;
}

namespace DockIcon {
namespace {
std::optional<int> g_drawnDay;
}

bool update(const QDateTime& now) {
    const int day = AppCalendar::current().dateOf(now).day();
    if (g_drawnDay == day) {
        return false;
    }
    // The sizes desktops ask of a window icon (up to 256 pixels on a screen of double density): a page
    // of 1024 pixels would hold 4 MB for the whole run, and twice that while it is made.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage image = makeDockIconImage(day, size);
        if (image.isNull()) {
            return false;
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    QGuiApplication::setWindowIcon(icon);
    g_drawnDay = day;
    return true;
}

std::optional<int> drawnDay() {
    return g_drawnDay;
}

void resetForTesting() {
    g_drawnDay.reset();
}

}  // namespace DockIcon
