#include "logic/stock_chart_card.h"

#include <algorithm>

QSizeF stockChartCardSize(const QSizeF& offered) {
    return {std::clamp(offered.width() - 60.0, 0.0, 1000.0), std::clamp(offered.height() - 60.0, 0.0, 760.0)};
}
