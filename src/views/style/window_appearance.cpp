#include "views/style/window_appearance.h"

#include "platform/color_scheme_watcher.h"
#include "views/style/app_palette.h"
#include "views/style/app_style.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace {

WindowAppearance* g_replacement = nullptr;

void useApplicationStyle() {
    if (!isApplicationStyle(QApplication::style())) {
        QApplication::setStyle(makeApplicationStyle());
    }
}

}  // namespace

WindowAppearance::WindowAppearance(ColorSchemeWatcher& desktop, QObject* parent)
    : QObject(parent), m_desktop(desktop) {
    connect(&m_desktop, &ColorSchemeWatcher::changed, this, &WindowAppearance::onDesktopChanged);
}

WindowAppearance& WindowAppearance::shared() {
    if (g_replacement) {
        return *g_replacement;
    }
    static PortalColorSchemeWatcher* desktop = new PortalColorSchemeWatcher();
    static WindowAppearance* appearance = new WindowAppearance(*desktop);
    return *appearance;
}

void WindowAppearance::setShared(WindowAppearance* appearance) {
    g_replacement = appearance;
}

ColorScheme WindowAppearance::desktopColorScheme() const {
    return m_desktop.prefersDark() ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme WindowAppearance::effectiveColorScheme() const {
    return m_themeScheme.value_or(desktopColorScheme());
}

void WindowAppearance::apply(std::optional<ColorScheme> themeScheme) {
    m_themeScheme = themeScheme;
    applyPalettes();
}

void WindowAppearance::followSystemAppearance(QWidget* window) {
    if (!window) {
        return;
    }
    m_systemWindows.append(window);
    window->setPalette(appPalette(desktopColorScheme()));
}

void WindowAppearance::onDesktopChanged() {
    // Before the first apply nothing of the application's look is ours to change.
    if (m_applied) {
        applyPalettes();
    }
}

void WindowAppearance::applyPalettes() {
    useApplicationStyle();
    const ColorScheme effective = effectiveColorScheme();
    const std::optional<ColorScheme> previous = m_applied;
    if (previous != effective) {
        QApplication::setPalette(appPalette(effective));
    }
    m_applied = effective;

    m_systemWindows.removeAll(nullptr);
    const QPalette desktopPalette = appPalette(desktopColorScheme());
    for (const QPointer<QWidget>& window : std::as_const(m_systemWindows)) {
        window->setPalette(desktopPalette);
    }

    if (previous && *previous != effective) {
        Q_EMIT effectiveColorSchemeChanged();
    }
}
