#pragma once

#include "logic/app_theme.h"

// The values every view reads from the window it sits in: the current theme, the text scale, the
// opacity of event items and the strength of their fill. The root of each window sets them from the
// application state; a view with no root setting above it reads these defaults.
struct ViewStyle {
    AppTheme theme = builtInThemes().first();
    double fontScale = 1.0;
    double itemOpacity = 1.0;
    double eventFillStrength = 1.0;

    bool operator==(const ViewStyle&) const = default;
};
