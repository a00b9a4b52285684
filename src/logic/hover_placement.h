#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the floating hover card goes, in screen coordinates with y growing downwards: 16 points right
// of the pointer and with its top 16 points below it; left of the pointer when it would pass the right
// edge, above it when it would pass the bottom; then kept 8 points inside the visible area. A card
// wider or taller than the area minus its margins is pinned to the left and to the bottom margin.
[[nodiscard]] QPointF hoverCardPosition(const QPointF& pointer, const QSizeF& cardSize,
                                        const QRectF& visibleArea);
