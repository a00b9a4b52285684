#include "logic/flow_rows.h"

#include <algorithm>
#include <cmath>

namespace FlowRows {

Placement place(const QList<QSizeF>& idealSizes, qreal spacing, std::optional<qreal> width) {
    const bool bounded = width && std::isfinite(*width);
    const qreal limit = bounded ? *width : 0;
    Placement placement;
    placement.origins.reserve(idealSizes.size());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    for (const QSizeF& ideal : idealSizes) {
        if (bounded && x > 0 && x + ideal.width() > limit) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        placement.origins.append(QPointF(x, y));
        x += ideal.width() + spacing;
        rowHeight = std::max(rowHeight, ideal.height());
    }
    placement.size = QSizeF(bounded ? limit : x, y + rowHeight);
    return placement;
}

}  // namespace FlowRows
