#pragma once

#include <QTabWidget>
#include <QWidget>

class AppState;

// The settings window: one tab per pane (General, Appearance, Accounts, Zoom, Booking Links,
// Language). Its texts and layout direction follow the interface language.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(AppState& state, QWidget* parent = nullptr);

    [[nodiscard]] QTabWidget& tabs() { return *m_tabs; }

private:
    void retitle();

    AppState& m_state;
    QTabWidget* m_tabs;
};
