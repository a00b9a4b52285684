#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// One screen as the quick-entry panel sees it, in global coordinates with y growing downwards.
struct PanelScreen {
    QRect geometry;
    QRect availableArea;              // without panels and docks
    bool holdsFocusedWindow = false;  // a window of ours with the keyboard focus is on it
};

// The screen the panel opens on: the one of our focused window, else the one under the pointer, else
// the first. Nothing when there is no screen.
[[nodiscard]] std::optional<qsizetype> quickEntryScreen(const QList<PanelScreen>& screens,
                                                        std::optional<QPoint> pointer);

// The panel's top-left corner on that screen: centred horizontally in the available area, its bottom edge
// 18 % of the area's height above the area's middle. Nothing when there is no screen.
[[nodiscard]] std::optional<QPoint> quickEntryPanelPosition(const QList<PanelScreen>& screens,
                                                            std::optional<QPoint> pointer, QSize panelSize);
