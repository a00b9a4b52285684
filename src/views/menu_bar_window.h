#pragma once

#include <QWidget>

#include <functional>

class AppState;
class QToolButton;

// The small window that the tray item opens: a frameless popup whose footer opens the calendar,
// refreshes, opens the settings and quits. Each time it comes on screen it brings the events up to
// date when the last update is older than ten seconds.
class MenuBarWindow final : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> openCalendar;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    MenuBarWindow(AppState& state, Hooks hooks, QWidget* parent = nullptr);

    // Shows the window with its top edge at `anchor` (the tray icon), kept inside that screen.
    void popUp(const QPoint& anchor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retitle();

    AppState& m_state;
    Hooks m_hooks;
    QToolButton* m_openCalendar;
    QToolButton* m_refresh;
    QToolButton* m_settings;
    QToolButton* m_quit;
};
