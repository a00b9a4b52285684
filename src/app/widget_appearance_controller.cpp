#include "app/widget_appearance_controller.h"

#include "views/style/app_font.h"
#include "views/style/dock_icon.h"
#include "views/style/window_appearance.h"

#include <QApplication>

void WidgetAppearanceController::applyAppearance(std::optional<ColorScheme> themeScheme) {
    WindowAppearance::shared().apply(themeScheme);
}

void WidgetAppearanceController::updateDockIcon(const QDateTime& now) {
    DockIcon::update(now);
}

void WidgetAppearanceController::setFontFamily(const QString& familyId) {
    AppFont::setCurrentFamilyId(familyId);
    applyApplicationFont();
}

void WidgetAppearanceController::applyApplicationFont() {
    static const qreal baseSize = QApplication::font().pointSizeF();
    QApplication::setFont(AppFont::font(baseSize));
}
