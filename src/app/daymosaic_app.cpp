#include "app/daymosaic_app.h"

#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/main_window_frame.h"
#include "app/main_window_modals.h"
#include "app/open_editor_question.h"
#include "app/quit_after_writes.h"
#include "app/single_instance.h"
#include "app/tray_item.h"
#include "foundation/app_language.h"
#include "foundation/locale_settings.h"
#include "platform/notifier.h"
#include "services/quick_entry_controller.h"
#include "services/speech_dictation.h"
#include "state/maintenance_controller.h"
#include "views/document_import/document_import_view.h"
#include "views/editor/event_edit_view.h"
#include "views/menu_bar_window.h"
#include "views/palette/command_palette.h"
#include "views/paste_to_event/paste_to_event_view.h"
#include "views/settings_window.h"
#include "views/slot_finder_view.h"
#include "views/stocks/stock_chart_view.h"
#include "views/window_to_front.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QSessionManager>
#include <QThread>

namespace {

AppStateServices withApplicationServices(AppStateServices services, AppearanceController* appearance,
                                         ReminderRefresher* reminders, MaintenanceController* maintenance) {
    if (!services.maintenance) {
        services.maintenance = maintenance;
    }
    if (!services.appearance) {
        services.appearance = appearance;
    }
    if (!services.reminders) {
        services.reminders = reminders;
    }
    return services;
}

// What the main window's sheets and overlays show. The palette's settings command opens the settings
// window as the menus do.
MainWindowModals::Makers contentMakers(std::function<void()> openSettings) {
    MainWindowModals::Makers makers;
    makers.editor = &EventEditView::make;
    makers.slotFinder = [](AppState& state, MainWindowModals::Dismissal onDismiss, QWidget* parent) {
        return new SlotFinderView(state, std::move(onDismiss), parent);
    };
    makers.stockChart = [](AppState& state, const QString& symbol, MainWindowModals::Dismissal onDismiss,
                           QWidget* parent) {
        return new StockChartView(state, symbol, std::move(onDismiss), parent);
    };
    makers.documentImport = [](AppState& state, MainWindowModals::Dismissal onDismiss, QWidget* parent) {
        return new DocumentImportView(state, std::move(onDismiss), parent);
    };
    makers.pasteToEvent = [](AppState& state, std::function<void(const ParsedEvent&)> onOpenEditor,
                             MainWindowModals::Dismissal onDismiss, QWidget* parent) {
        return new PasteToEventView(state, std::move(onOpenEditor), std::move(onDismiss), parent);
    };
    makers.commandPalette = [openSettings = std::move(openSettings)](
                                AppState& state,
                                std::function<void(const std::optional<ParsedEvent>&)> onOpenEditor,
                                std::function<void(const CalendarEvent&)> onOpenExistingEvent,
                                MainWindowModals::Dismissal onClose, QWidget* parent) -> QWidget* {
        return new CommandPalette(state,
                                  PaletteActions{std::move(onOpenEditor), std::move(onOpenExistingEvent),
                                                 std::move(onClose), openSettings},
                                  parent);
    };
    return makers;
}

// Sees the application object's quit events: those that Qt sends for the session ("die") or the
// platform. Whatever the object watches, it lets through.
class ApplicationQuitFilter final : public QObject {
public:
    ApplicationQuitFilter(std::function<bool()> onQuit, QObject* parent)
        : QObject(parent), m_onQuit(std::move(onQuit)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && m_onQuit()) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_onQuit;
};

}  // namespace

DaymosaicApp::DaymosaicApp(bool trayAvailable, AppStateServices services, QObject* parent)
    : QObject(parent),
      m_state(std::make_unique<AppState>(
          withApplicationServices(services, &m_appearance, &m_reminders, &m_maintenance))) {
    WidgetAppearanceController::applyApplicationFont();
    // Every window reads in the language's direction: the editor, the sheets, the questions and Qt's own
    // dialogs take the application's, whether or not Qt has a catalogue of the language.
    followLanguageDirection();
    connect(&LocaleSettings::shared(), &LocaleSettings::codeChanged, this,
            &DaymosaicApp::followLanguageDirection);
    m_mainWindow = std::make_unique<MainWindow>(*m_state);
    m_quitting = std::make_unique<QuitAfterWrites>(*m_state, [this] { leave(); });
    // An open editor is asked first, over the main window, as its own close would ask.
    m_quitting->setAskOpenWindows([this](std::function<void(bool)> answer) {
        if (OpenEditorQuestion::wouldAsk(*m_mainWindow)) {
            showMainWindow();
        }
        OpenEditorQuestion::ask(*m_mainWindow, std::move(answer));
    });
    // A write that failed while quitting waited: its alert is on the main window.
    connect(m_quitting.get(), &QuitAfterWrites::calledOff, this, &DaymosaicApp::showMainWindow);
    m_maintenance.setAlertParent(m_mainWindow.get());
    // An installed update starts its new copy only once the changes made here are saved.
    m_maintenance.setWayOut([this] { return m_quitting->letWritesEnd(shownMainWindow()); },
                            [this] { m_quitting->leaveAfterHandOver(shownMainWindow()); });
    // The session's end: its request to save is answered once the writes on their way have ended, and
    // its "die" (a quit event sent to the application object, which would close every window and end
    // the event loop) leaves as a termination signal does.
    new ApplicationQuitFilter(
        [this] {
            if (m_leaving) {
                return false;
            }
            m_quitting->requestUnattended();
            return true;
        },
        this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { m_quitting->letWritesEndBeforeTheSessionEnds(); });
    }
    m_mainWindow->modals().setMakers(contentMakers([this] { showSettingsWindow(); }));
    AppMenus::Hooks menuHooks{[this] { showSettingsWindow(); }, [this] { quit(); }, {}};
    if (!trayAvailable) {
        menuHooks.showMenuBarWindow = [this] {
            const QRect frame = m_mainWindow->geometry();
            toggleMenuBarWindow(QPoint(frame.center().x(), frame.top()));
        };
    }
    m_menus = std::make_unique<AppMenus>(*m_state, menuHooks);
    m_menus->populate(m_mainWindow->menuBar(), m_mainWindow->undoAction());
    // Ctrl+= enlarges the text and Ctrl+Q quits also while a sheet such as the editor is up: the quit
    // asks the editor first, as the tray's Quit does.
    m_mainWindow->modals().addSheetAction(m_menus->action(QStringLiteral("largerText")));
    m_mainWindow->modals().addSheetAction(m_menus->action(QStringLiteral("quit")));
    m_urls = std::make_unique<IncomingURLHandler>(*m_state, [this] { showSettingsWindow(); });
    m_state->activateMainWindow = [this] { showMainWindow(); };
    // A click on one of our notifications brings the calendar forward.
    connect(&Notifier::shared(), &Notifier::activated, this, [this] { m_state->activateMainWindow(); });

    connect(m_mainWindow.get(), &MainWindow::contentShown, this, &DaymosaicApp::onMainContentShown);
    // The application leaves only through its quitting, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    if (trayAvailable) {
        m_tray = std::make_unique<TrayItem>(
            *m_state, TrayItem::Hooks{[this](const QPoint& anchor) { toggleMenuBarWindow(anchor); },
                                      [this] { showMainWindow(); }, [this] { showSettingsWindow(); },
                                      [this] { quit(); }});
    } else {
        // Nothing else would be left to reach the application from: closing the window quits.
        m_mainWindow->installEventFilter(this);
    }
}

bool DaymosaicApp::eventFilter(QObject* watched, QEvent* event) {
    // Leaving, the event loop's end closes every window: the close goes through then.
    if (watched == m_mainWindow.get() && event->type() == QEvent::Close && !m_leaving) {
        // The window stays while quitting waits for the last changes, with the saving window over it, as
        // for File > Quit; if a change fails, its message is seen there.
        event->ignore();
        quit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

DaymosaicApp::~DaymosaicApp() {
    delete m_settingsWindow;
    QGuiApplication::setLayoutDirection(m_directionBefore);
}

void DaymosaicApp::followLanguageDirection() {
    QGuiApplication::setLayoutDirection(
        isRightToLeftLanguage(LocaleSettings::shared().code()) ? Qt::RightToLeft : Qt::LeftToRight);
}

MenuBarWindow& DaymosaicApp::menuBarWindow() {
    if (!m_menuBarWindow) {
        m_menuBarWindow = std::make_unique<MenuBarWindow>(
            *m_state, MenuBarWindow::Hooks{[this] { showMainWindow(); }, [this] { showSettingsWindow(); },
                                           [this] { quit(); }});
    }
    return *m_menuBarWindow;
}

void DaymosaicApp::showMainWindow() {
    bringWindowToFront(m_mainWindow.get());
}

void DaymosaicApp::showSettingsWindow() {
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(*m_state);
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void DaymosaicApp::toggleMenuBarWindow(const QPoint& anchor) {
    MenuBarWindow& window = menuBarWindow();
    if (window.isVisible()) {
        window.hide();
    } else {
        window.popUp(anchor);
    }
}

void DaymosaicApp::openURL(const QUrl& url) {
    m_urls->open(url);
}

void DaymosaicApp::handleInstanceMessage(const QByteArray& message) {
    if (const std::optional<ActivationToken> token = SingleInstance::quickEntryRequest(message)) {
        m_state->quickEntry().toggle(*token);
        return;
    }
    if (message == SingleInstance::kShowMessage) {
        showMainWindow();
        return;
    }
    openURL(QUrl::fromEncoded(message));
}

void DaymosaicApp::onMainContentShown() {
    QPointer<DaymosaicApp> self(this);
    [](QPointer<DaymosaicApp> app, QPointer<AppState> state) -> QCoro::Task<> {
        if (!state) {
            co_return;
        }
        co_await state->start();
        if (app) {
            Q_EMIT app->startFinished();
        }
    }(self, QPointer<AppState>(m_state.get()));
    m_state->maintenance().checkForUpdates(true);
}

QWidget* DaymosaicApp::shownMainWindow() const {
    return m_mainWindow->isVisible() ? m_mainWindow.get() : nullptr;
}

void DaymosaicApp::quit() {
    m_quitting->request(shownMainWindow());
}

void DaymosaicApp::leave() {
    if (m_mainWindow && m_mainWindow->isVisible()) {
        MainWindowFrame::remember(*m_mainWindow);  // the windows are not closed one by one
    }
    OpenEditorQuestion::noteDroppedChanges(*m_mainWindow);
    m_leaving = true;
    // Not quit(), which any window can refuse by refusing its close (an editor with typed changes
    // does): the writes were waited for, and the editors asked when anyone could answer.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
    }
}
