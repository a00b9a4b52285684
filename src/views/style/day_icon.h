#pragma once

#include <QIcon>

class QPainter;
class QRectF;

// The tray's date picture: a small tear-off calendar page, a white rounded card with a red band along
// its top edge and the day of the month in dark blue below the band. It is 18 × 16 units and drawn
// afresh at every size it is shown at, so it stays sharp at any scale; it keeps its own colours on
// light and dark panels alike.

// The icon for a day of the month (any integer is drawn as its decimal digits). The last icon made is
// kept: asking again for the same day gives the same icon (same cacheKey()), another day replaces it.
// GUI thread only.
[[nodiscard]] QIcon makeDayIcon(int day);

// Draws the picture scaled to fit `target` with its proportions kept, centred in it.
void drawDayIcon(QPainter& painter, const QRectF& target, int day);
