#include "views/style/state_view_style.h"

#include "state/app_state.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

ViewStyle viewStyleOf(const AppState& state) {
    ViewStyle style;
    style.theme = AppTheme::themeForId(state.themeId.value());
    style.fontScale = state.fontScale.value();
    style.itemOpacity = state.itemOpacity.value();
    style.eventFillStrength = state.eventFillStrength.value();
    return style;
}

QColor themeAccentColor(const AppState& state, const QWidget* widget) {
    const std::optional<QColor> accent = AppTheme::themeForId(state.themeId.value()).accent;
    if (accent) {
        return *accent;
    }
    return widget ? widget->palette().color(QPalette::Highlight)
                  : QGuiApplication::palette().color(QPalette::Highlight);
}
