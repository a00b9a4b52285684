#pragma once

#include "logic/color_scheme.h"

#include <QPalette>

// The application's own light and dark palettes for the Fusion style, built from the named colours.
// Text roles hold the label colours already laid over their background, so widgets that derive
// shades from them work with opaque colours.
[[nodiscard]] QPalette appPalette(ColorScheme scheme);
