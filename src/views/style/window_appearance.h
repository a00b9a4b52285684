#pragma once

#include "logic/color_scheme.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class ColorSchemeWatcher;
class QWidget;

// The light or dark look of the application. A theme with a scheme fixes it; the "system" theme (no
// scheme) follows the desktop's preference. Widgets are drawn by the Fusion style with the
// application's own palettes, applied to the whole application, so windows opened later get them
// too. Windows registered with followSystemAppearance() always follow the desktop.
class WindowAppearance final : public QObject {
    Q_OBJECT

public:
    // Does not take ownership of the watcher.
    explicit WindowAppearance(ColorSchemeWatcher& desktop, QObject* parent = nullptr);

    // The process-wide instance, following the desktop portal; tests may replace it (nullptr restores).
    static WindowAppearance& shared();
    static void setShared(WindowAppearance* appearance);

    // Applies the theme's scheme, or follows the desktop when it has none.
    void apply(std::optional<ColorScheme> themeScheme);

    [[nodiscard]] ColorScheme effectiveColorScheme() const;
    [[nodiscard]] ColorScheme desktopColorScheme() const;

    void followSystemAppearance(QWidget* window);

Q_SIGNALS:
    // The application's effective scheme changed after it was first applied.
    void effectiveColorSchemeChanged();

private:
    void onDesktopChanged();
    void applyPalettes();

    ColorSchemeWatcher& m_desktop;
    std::optional<ColorScheme> m_themeScheme;
    std::optional<ColorScheme> m_applied;
    QList<QPointer<QWidget>> m_systemWindows;
};
