#pragma once

#include "app/app_maintenance_controller.h"
#include "app/incoming_url_handler.h"
#include "app/widget_appearance_controller.h"
#include "state/app_state.h"
#include "state/reminders_loader.h"
#include "views/settings_window.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class AppMenus;
class QWidget;
class MainWindow;
class MenuBarWindow;
class QuitAfterWrites;
class TrayItem;

// The running application: one state object for the life of the process and the three places that
// show it: the main window, the settings window and the tray item with its small window. Where the
// desktop has no tray, closing the main window quits and the small window opens from the View menu.
// The application leaves only through its quitting, which waits for the changes still being saved: the
// menus, the tray, the small window, the close button without a tray, an update's hand-over, the
// session's end and the termination signals all go through it.
class DaymosaicApp final : public QObject {
    Q_OBJECT

public:
    // `trayAvailable`: whether the desktop shows tray items (tests decide; the entry asks Qt).
    explicit DaymosaicApp(bool trayAvailable, AppStateServices services = {}, QObject* parent = nullptr);
    ~DaymosaicApp() override;

    [[nodiscard]] AppState& state() { return *m_state; }
    [[nodiscard]] MainWindow& mainWindow() { return *m_mainWindow; }
    [[nodiscard]] AppMenus& menus() { return *m_menus; }
    [[nodiscard]] TrayItem* trayItem() { return m_tray.get(); }
    [[nodiscard]] SettingsWindow* settingsWindowIfOpen() { return m_settingsWindow; }
    [[nodiscard]] MenuBarWindow& menuBarWindow();
    [[nodiscard]] QuitAfterWrites& quitting() { return *m_quitting; }
    // The update check and the snapshot tool, unless the services given at construction had their own.
    [[nodiscard]] AppMaintenanceController& maintenance() { return m_maintenance; }

    void showMainWindow();
    void showSettingsWindow();
    // Opens the small window below `anchor`, or closes it when it is open.
    void toggleMenuBarWindow(const QPoint& anchor);
    void openURL(const QUrl& url);
    // What a second launch handed over: an address of our scheme, the wish to see the main window, or
    // the quick-entry panel (toggled, with the launch's activation token).
    void handleInstanceMessage(const QByteArray& message);

Q_SIGNALS:
    // A start-up sequence that the main window's content started has finished.
    void startFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onMainContentShown();
    [[nodiscard]] QWidget* shownMainWindow() const;
    void quit();
    void leave();
    void followLanguageDirection();

    Qt::LayoutDirection m_directionBefore = QGuiApplication::layoutDirection();
    WidgetAppearanceController m_appearance;
    RemindersLoader m_reminders;
    AppMaintenanceController m_maintenance;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<AppMenus> m_menus;
    QPointer<SettingsWindow> m_settingsWindow;
    std::unique_ptr<MenuBarWindow> m_menuBarWindow;
    std::unique_ptr<TrayItem> m_tray;
    std::unique_ptr<IncomingURLHandler> m_urls;
    std::unique_ptr<QuitAfterWrites> m_quitting;
    bool m_leaving = false;
};
