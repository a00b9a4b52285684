#pragma once

#include <QColor>

// The colours a price chart is drawn in.
struct StockChartColors {
    QColor rising;  // a history or candle that ends at or above where it began
    QColor falling;
    QColor axisText;
    QColor gridLine;
};
