#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Room left free around a window that is made to fit a screen, for the desktop's window frame.
inline constexpr int kWindowFitMargin = 40;

// A window size made to fit the available area of a screen (without panels and docks): each side at
// most the area's less the margin, and at least the minimum where the area allows it. An empty area
// (no screen) leaves the size as wanted.
[[nodiscard]] QSize fittedWindowSize(QSize wanted, QSize minimum, const QRect& available);

// A window frame for that area: the size fitted as above, at `place` moved just far enough that the
// whole window lies inside the area, or centred in the area without a place.
[[nodiscard]] QRect fittedWindowFrame(QSize wanted, std::optional<QPoint> place, QSize minimum,
                                      const QRect& available);

// A window's inner rectangle moved, and shrunk where it must be, so that it lies inside the available area
// together with the desktop's frame around it.
[[nodiscard]] QRect windowInsideArea(const QRect& inner, const QMargins& frame, const QRect& available);
