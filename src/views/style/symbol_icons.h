#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Icons for the symbol names the views are described with ("bell.fill", "cloud.sun.fill", ...):
// an icon of the freedesktop theme where the Adwaita theme has a fitting one, otherwise one of our
// own drawings. Both are monochrome; the icons returned here paint in the palette's text colour
// (highlighted text when selected, the disabled text colour when disabled), so that they read on
// light and dark themes alike.
//
// An unknown name gives a null icon.
[[nodiscard]] QIcon symbolIcon(const QString& symbolName);

// The symbol drawn in one colour, for views that tint symbols themselves (accent, calendar colour,
// muted text). Null for an unknown name.
[[nodiscard]] QPixmap symbolPixmap(const QString& symbolName, int pixelSize, const QColor& color,
                                   qreal devicePixelRatio = 1.0);

// Whether the name is one this map knows.
[[nodiscard]] bool isKnownSymbol(const QString& symbolName);
