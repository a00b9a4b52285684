#include "views/style/state_view_style.h"

#include "state/app_state.h"

ViewStyle viewStyleOf(const AppState& state) {
    ViewStyle style;
    style.theme = AppTheme::themeForId(state.themeId.value());
    style.fontScale = state.fontScale.value();
    style.itemOpacity = state.itemOpacity.value();
    style.eventFillStrength = state.eventFillStrength.value();
    return style;
}
