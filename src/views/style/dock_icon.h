#pragma once

#include <QDateTime>
#include <QImage>

#include <optional>

class QPainter;

// The application icon: a calendar page showing today's day of the month on a night sky, drawn in a
// square of 1024 units. The desktop shows it as every window's icon.

// Draws the icon into the painter's current coordinate space, 1024 units square.
void drawDockIcon(QPainter& painter, int dayOfMonth);

// The icon rendered at `pixelSize` × `pixelSize`; a null image when no bitmap could be made.
[[nodiscard]] QImage makeDockIconImage(int dayOfMonth, int pixelSize);

// Keeps the window icon on today's day. The check is cheap and may run every minute; the page is
// drawn again only when the day of the month (application time zone) differs from the last one drawn.
namespace DockIcon {

// Returns whether it drew a new icon.
bool update(const QDateTime& now);
[[nodiscard]] std::optional<int> drawnDay();
void resetForTesting();

}  // namespace DockIcon
