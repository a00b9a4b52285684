#pragma once

#include "foundation/replaceable_shared.h"
#include "logic/color_scheme.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the state asks of the application's look: the light or dark appearance of every window, the
// drawn date of the application icon and the font family. The views implement it; the state never
// includes a view.
class AppearanceController {
public:
    virtual ~AppearanceController() = default;
    // The theme's own scheme, or nothing to follow the desktop's.
    virtual void applyAppearance(std::optional<ColorScheme> themeScheme) = 0;
    virtual void updateDockIcon(const QDateTime& now) = 0;
    virtual void setFontFamily(const QString& familyId) = 0;

    static AppearanceController& shared();
    static void setShared(AppearanceController* controller);
};

// Without windows (tests, before the application entry connects the views): nothing to draw.
class HeadlessAppearanceController final : public AppearanceController {
public:
    void applyAppearance(std::optional<ColorScheme>) override {}
    void updateDockIcon(const QDateTime&) override {}
    void setFontFamily(const QString&) override {}
};

inline AppearanceController& AppearanceController::shared() {
    return ReplaceableShared<AppearanceController, HeadlessAppearanceController>::get();
}

inline void AppearanceController::setShared(AppearanceController* controller) {
    ReplaceableShared<AppearanceController, HeadlessAppearanceController>::set(controller);
}
