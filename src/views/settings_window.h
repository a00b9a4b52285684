#pragma once

#include <QPointer>
#include <QTabWidget>
#include <QWidget>

class AppState;
class QScreen;
class ZoomPane;

// The settings window: one tab per pane (General, Appearance, Accounts, Zoom, Booking Links,
// Language), each pane in a scroll area but Appearance, whose two columns scroll each on their own. The
// window is 1040 wide and as high as the selected tab would like, within the screen it is on; it follows the
// tab, the news rows of General, the Zoom credentials group and moves to another screen. Its texts and layout
// direction follow the interface language in place: the selected tab and what the panes hold stay.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 1040;

    explicit SettingsWindow(AppState& state, QWidget* parent = nullptr);

    [[nodiscard]] QTabWidget& tabs() { return *m_tabs; }
    // The pane of a tab (inside its scroll area where it has one).
    [[nodiscard]] QWidget* pane(int index) const;
    // The height the window takes for the selected tab now.
    [[nodiscard]] int wantedHeight() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retitle();
    // Takes the wanted height when it changed, or always when `force`.
    void fitHeight(bool force);

    AppState& m_state;
    QTabWidget* m_tabs;
    ZoomPane* m_zoom = nullptr;
    QPointer<QWindow> m_watchedWindow;
    int m_fittedHeight = 0;
};
