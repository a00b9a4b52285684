#include "logic/hover_placement.h"

#include <algorithm>

namespace {

constexpr double kPointerGap = 16;
constexpr double kMargin = 8;

}  // namespace

QPointF hoverCardPosition(const QPointF& pointer, const QSizeF& cardSize, const QRectF& visibleArea) {
    const double width = cardSize.width();
    const double height = cardSize.height();

    double x = pointer.x() + kPointerGap;
    if (pointer.x() + kPointerGap + width > visibleArea.right()) {
        x = pointer.x() - width - kPointerGap;
    }
    double y = pointer.y() + kPointerGap;
    if (y + height > visibleArea.bottom()) {
        y = pointer.y() - height - kPointerGap;
    }

    x = std::min(std::max(x, visibleArea.left() + kMargin),
                 std::max(visibleArea.right() - width - kMargin, visibleArea.left() + kMargin));
    // The vertical limits are measured from the bottom edge, so that a card taller than the area keeps
    // its lower edge on the bottom margin (and its top runs off the area) rather than the other way.
    const double fromBottom = visibleArea.bottom() - (y + height);
    const double keptFromBottom =
        std::min(std::max(fromBottom, kMargin), std::max(visibleArea.height() - height - kMargin, kMargin));
    y = visibleArea.bottom() - height - keptFromBottom;
    return {x, y};
}
