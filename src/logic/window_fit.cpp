#include "logic/window_fit.h"

#include <algorithm>

namespace {

int fittedSide(int wanted, int minimum, int room) {
    const int most = std::max(1, room - kWindowFitMargin);
    return std::max(std::min(wanted, most), std::min(minimum, room));
}

int placedStart(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

QSize fittedWindowSize(QSize wanted, QSize minimum, const QRect& available) {
    if (available.isEmpty()) {
        return wanted;
    }
    return {fittedSide(wanted.width(), minimum.width(), available.width()),
            fittedSide(wanted.height(), minimum.height(), available.height())};
}

QRect fittedWindowFrame(QSize wanted, std::optional<QPoint> place, QSize minimum, const QRect& available) {
    const QSize size = fittedWindowSize(wanted, minimum, available);
    if (available.isEmpty()) {
        return {place.value_or(QPoint()), size};
    }
    if (!place) {
        QRect centred(QPoint(), size);
        centred.moveCenter(available.center());
        return centred;
    }
    return {QPoint(placedStart(place->x(), size.width(), available.x(), available.width()),
                   placedStart(place->y(), size.height(), available.y(), available.height())),
            size};
}

QRect windowInsideArea(const QRect& inner, const QMargins& frame, const QRect& available) {
    const QRect area = available.marginsRemoved(frame);
    if (area.isEmpty()) {
        return inner;
    }
    const QSize size = inner.size().boundedTo(area.size());
    return {QPoint(placedStart(inner.x(), size.width(), area.x(), area.width()),
                   placedStart(inner.y(), size.height(), area.y(), area.height())),
            size};
}
