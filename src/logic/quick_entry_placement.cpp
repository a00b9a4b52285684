/*
 * Picks a screen by its index in the list, then computes the panel's corner from that screen's
 * available area.
 */
#include "logic/quick_entry_placement.h"

#include <cmath>

std::optional<qsizetype> quickEntryScreen(const QList<PanelScreen>& screens, std::optional<QPoint> pointer) {
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    for (qsizetype index = 0; index < screens.size(); ++index) {
        if (screens[index].holdsFocusedWindow) {
            return index;
        }
    }
    if (pointer) {
        for (qsizetype index = 0; index < screens.size(); ++index) {
            // The full geometry counts here, so a pointer over a dock still finds its screen; one
            // outside all screens falls through to the first.
            if (screens[index].geometry.contains(*pointer)) {
                return index;
            }
        }
    }
    return 0;
}

std::optional<QPoint> quickEntryPanelPosition(const QList<PanelScreen>& screens,
                                              std::optional<QPoint> pointer, QSize panelSize) {
    const std::optional<qsizetype> index = quickEntryScreen(screens, pointer);
    if (!index) {
        return std::nullopt;
    }
    const QRect area = screens[*index].availableArea;
    const double left = area.x() + area.width() / 2.0 - panelSize.width() / 2.0;
    // For an area 1000 high from y 0 this is 500 - 180 = 320, so a panel 200 high gets its top at
    // 120.
    const double bottom = area.y() + area.height() / 2.0 - 0.18 * area.height();
    return QPoint(int(std::lround(left)), int(std::lround(bottom - panelSize.height())));
}
