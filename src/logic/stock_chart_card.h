#pragma once

#include <QSizeF>

// The stock chart card over a window area of `offered` size: 60 points smaller each way, at most
// 1000 × 760, never negative.
[[nodiscard]] QSizeF stockChartCardSize(const QSizeF& offered);
