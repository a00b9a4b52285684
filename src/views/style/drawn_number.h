#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>

// The day number of the drawn calendar pages (the window icon and the tray's day image): the decimal
// digits of `number` as an outline in the bold weight of `family`, at a font size of `pixelSize` units,
// with the ink's bounding box centred on `centre`. An outline scales without loss, so a page drawn with
// it stays sharp at any size.
//
// Only a face installed under exactly `family` is used, else the default family: fontconfig would
// silently substitute another for a missing one, and the pages must look the same on every machine.
[[nodiscard]] QPainterPath centredNumberOutline(int number, const QString& family, double pixelSize,
                                                const QPointF& centre);
