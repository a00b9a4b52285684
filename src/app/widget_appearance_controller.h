#pragma once

#include "state/appearance_controller.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>

// What the state asks of the application's look, carried out on the windows: the light or dark
// palettes, the window icon with today's date and the font family of every view.
class WidgetAppearanceController final : public AppearanceController {
public:
    WidgetAppearanceController() = default;
    WidgetAppearanceController(const WidgetAppearanceController&) = delete;
    WidgetAppearanceController& operator=(const WidgetAppearanceController&) = delete;
    ~WidgetAppearanceController() override { QObject::disconnect(m_dockIconWait); }

    void applyAppearance(std::optional<ColorScheme> themeScheme) override;
    void updateDockIcon(const QDateTime& now) override;
    void setFontFamily(const QString& familyId) override;

    // Widgets that set no font of their own (menus, lists, buttons) take the chosen family too, so that
    // Japanese text is never left to the desktop's fallback, which may pick a Mincho face for kanji.
    static void applyApplicationFont();

private:
    QDateTime m_pendingDockIconTime;
    QMetaObject::Connection m_dockIconWait;
};
