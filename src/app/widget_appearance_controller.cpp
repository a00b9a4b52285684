#include "app/widget_appearance_controller.h"

#include "views/style/app_font.h"
#include "views/style/dock_icon.h"
#include "views/style/window_appearance.h"

void WidgetAppearanceController::applyAppearance(std::optional<ColorScheme> themeScheme) {
    WindowAppearance::shared().apply(themeScheme);
}

void WidgetAppearanceController::updateDockIcon(const QDateTime& now) {
    DockIcon::update(now);
}

void WidgetAppearanceController::setFontFamily(const QString& familyId) {
    AppFont::setCurrentFamilyId(familyId);
}
