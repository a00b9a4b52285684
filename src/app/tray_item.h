#pragma once

#include "logic/menu_bar_label.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <optional>

class AppState;

// The application's tray item: today's day (or the weather) as its icon and the label's texts (the
// temperature, the next event with its countdown, a quote) as its tooltip, drawn again on every state
// change and every minute so that the countdown and the day move on. A click opens the small window;
// the context menu reaches the small window, the main window and the settings, and quits, since some
// trays never report a click.
class TrayItem final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const QPoint& anchor)> toggleMenuBarWindow;
        std::function<void()> showMainWindow;
        std::function<void()> showSettings;
        std::function<void()> quit;
    };

    TrayItem(AppState& state, Hooks hooks, QObject* parent = nullptr);

    // The label for the state now.
    [[nodiscard]] MenuBarLabel label() const;
    [[nodiscard]] QSystemTrayIcon& trayIcon() { return m_trayIcon; }
    [[nodiscard]] QMenu& contextMenu() { return m_menu; }
    void refresh();

private:
    void retitle();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    AppState& m_state;
    Hooks m_hooks;
    QSystemTrayIcon m_trayIcon;
    QMenu m_menu;
    QTimer m_tick;
    QAction* m_openWindow;
    QAction* m_openMain;
    QAction* m_openSettings;
    QAction* m_quit;
    std::optional<MenuBarLabel> m_shown;
};
