#pragma once

#include "logic/view_style.h"

#include <QColor>

class AppState;
class QWidget;

// The view style the state's settings ask for: the theme of `themeId`, the text scale, the item
// opacity and the event fill strength.
[[nodiscard]] ViewStyle viewStyleOf(const AppState& state);

// The accent of the current theme; the widget's palette highlight (the desktop's accent) when the
// theme has none.
[[nodiscard]] QColor themeAccentColor(const AppState& state, const QWidget* widget);
