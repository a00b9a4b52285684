#pragma once

#include "logic/color_scheme.h"

#include <QColor>
#include <QPalette>

class QWidget;

// The desktop colours the views are described with, in their light and dark forms. Views take them
// from here (never from hand-written values) so that every window agrees on them.
enum class NamedColor {
    label,
    secondaryLabel,
    tertiaryLabel,
    separator,
    systemRed,
    systemBlue,
    systemGreen,
    systemOrange,
    systemPink,
    controlAccent,
    windowBackground,
    controlBackground,
};

[[nodiscard]] QColor namedColor(NamedColor color, ColorScheme scheme);

// The scheme a palette stands for: dark when its window colour is dark.
[[nodiscard]] ColorScheme colorSchemeOf(const QPalette& palette);

// The palette of what a widget is drawn over: its own, unless its window colour is see-through (a style
// sheet's `background: transparent`, a translucent fill), then that of the nearest ancestor whose window
// colour is opaque; the application's when there is none.
[[nodiscard]] QPalette paletteBehind(const QWidget* widget);
// The scheme of the palette behind the widget.
[[nodiscard]] ColorScheme colorSchemeOf(const QWidget* widget);

// The colour for the scheme of the widget's palette (a window that follows the desktop rather than
// the theme has a palette of its own), or of the application's palette.
[[nodiscard]] QColor namedColor(NamedColor color, const QWidget* widget);
[[nodiscard]] QColor namedColor(NamedColor color);

// Secondary texts (captions, times, notes): the label colour at opacity 0.74.
[[nodiscard]] QColor mutedTextColor(ColorScheme scheme);
[[nodiscard]] QColor mutedTextColor(const QWidget* widget);
[[nodiscard]] QColor mutedTextColor();

// Fainter texts: the label colour at opacity 0.6.
[[nodiscard]] QColor faintTextColor(ColorScheme scheme);
[[nodiscard]] QColor faintTextColor(const QWidget* widget);
[[nodiscard]] QColor faintTextColor();

// Sets the colour a widget writes its text in (labels, check boxes, frames' lines), leaving the rest of
// its palette alone.
void setTextColor(QWidget* widget, const QColor& color);
