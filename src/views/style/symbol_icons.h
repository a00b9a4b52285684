#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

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

// The symbol in its own colours, as the weather symbols and the sunrise are shown: the sun orange, clouds
// grey, rain blue, snow and sleet pale blue, fog grey. Symbols without colours of their own are drawn in
// `fallback`. Null for an unknown name.
[[nodiscard]] QPixmap multicolorSymbolPixmap(const QString& symbolName, int pixelSize, const QColor& fallback,
                                             qreal devicePixelRatio = 1.0);
[[nodiscard]] std::optional<QColor> symbolOwnColor(const QString& symbolName);

// The symbol as a layout direction shows it: an arrow or chevron pointing left or right points the other
// way right to left, where going back (to earlier days, to the previous page) is going right, as Qt's own
// calendar turns its month arrows.
[[nodiscard]] QString directionalSymbol(const QString& symbolName, Qt::LayoutDirection direction);

// Whether the name is one this map knows.
[[nodiscard]] bool isKnownSymbol(const QString& symbolName);
