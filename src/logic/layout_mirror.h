#pragma once

#include <QPointF>
#include <QRectF>

// Where a painted view shows what it lays out from its leading edge. Views work out their parts as a
// left-to-right layout of the span [left, left + width); in a right-to-left interface each part is
// shown reflected within that span, as Qt mirrors its own widgets (the leading edge is then the right
// one). Texts keep their reading order: only where they start moves.
struct LayoutMirror {
    double left = 0;
    double width = 0;
    bool rightToLeft = false;

    // The shown left edge of a part that starts `logicalLeft` and is `partWidth` wide.
    [[nodiscard]] double x(double logicalLeft, double partWidth = 0) const {
        return rightToLeft ? 2 * left + width - logicalLeft - partWidth : logicalLeft;
    }
    [[nodiscard]] QRectF rect(const QRectF& logical) const {
        return rightToLeft ? QRectF(x(logical.left(), logical.width()), logical.top(), logical.width(),
                                    logical.height())
                           : logical;
    }
    // The top-left corner of a part `partWidth` wide whose logical top-left corner is given.
    [[nodiscard]] QPointF topLeft(const QPointF& logical, double partWidth) const {
        return QPointF(x(logical.x(), partWidth), logical.y());
    }
    // A horizontal distance as the layout counts it: positive towards the trailing edge.
    [[nodiscard]] double forward(double shownDistance) const {
        return rightToLeft ? -shownDistance : shownDistance;
    }
};
