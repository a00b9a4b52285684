#pragma once

#include "logic/view_style.h"

class AppState;

// The view style the state's settings ask for: the theme of `themeId`, the text scale, the item
// opacity and the event fill strength.
[[nodiscard]] ViewStyle viewStyleOf(const AppState& state);
