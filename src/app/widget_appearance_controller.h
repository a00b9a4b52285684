#pragma once

#include "state/appearance_controller.h"

// What the state asks of the application's look, carried out on the windows: the light or dark
// palettes, the window icon with today's date and the font family of every view.
class WidgetAppearanceController final : public AppearanceController {
public:
    void applyAppearance(std::optional<ColorScheme> themeScheme) override;
    void updateDockIcon(const QDateTime& now) override;
    void setFontFamily(const QString& familyId) override;

    // Widgets that set no font of their own (menus, lists, buttons) take the chosen family too, so that
    // Japanese text is never left to the desktop's fallback, which may pick a Mincho face for kanji.
    static void applyApplicationFont();
};
