#include "app/daymosaic_app.h"
#include "app/local_stores.h"
#include "app/main_window.h"
#include "app/panel_quick_entry_controller.h"
#include "app/quit_after_writes.h"
#include "app/single_instance.h"
#include "app/termination_signals.h"
#include "foundation/app_paths.h"
#include "foundation/locale_settings.h"
#include "foundation/preferences_migration.h"
#include "foundation/qt_translations.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
    // Before the display connection takes it out of the environment.
    const ActivationToken launchToken = ActivationToken::ofLaunch();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("daymosaic"));
    QApplication::setApplicationDisplayName(QStringLiteral("Daymosaic"));
    QApplication::setApplicationVersion(QStringLiteral(DAYMOSAIC_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("daymosaic"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    // One instance per user and configuration: a second launch hands its request over and ends.
    const QString socketPath = SingleInstance::socketPath(AppPaths::configDirectory());
    const QByteArray message = SingleInstance::messageForArguments(QApplication::arguments(), launchToken);
    if (SingleInstance::handOver(socketPath, message)) {
        return 0;
    }
    SingleInstance instance;
    instance.listen(socketPath);
    const LocalStores localStores;

    LocaleSettings::shared();
    const QtTranslations qtTranslations;
    PreferencesMigration().run();

    // Made before the state object, whose settings hook registers its key.
    PanelQuickEntryController quickEntry(HotKeyRegistrar::forThisSession());
    QuickEntryController::setShared(&quickEntry);

    DaymosaicApp daymosaic(QSystemTrayIcon::isSystemTrayAvailable());
    // An installed update hands the socket over to the new copy.
    daymosaic.maintenance().setSingleInstance(&instance, socketPath);
    QObject::connect(&instance, &SingleInstance::messageReceived, &daymosaic,
                     &DaymosaicApp::handleInstanceMessage);
    // Ended by the session or from a terminal: the last changes are saved as far as time allows.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &daymosaic,
                     [&daymosaic] { daymosaic.quitting().requestUnattended(); });
    daymosaic.showMainWindow();
    if (SingleInstance::quickEntryRequest(message)) {
        // A fresh start from the key binding: the main window took the launch's token; the panel follows.
        quickEntry.toggle();
    } else if (message != SingleInstance::kShowMessage) {
        daymosaic.openURL(QUrl::fromEncoded(message));
    }
    const int result = QApplication::exec();
    QuickEntryController::setShared(nullptr);
    return result;
}
