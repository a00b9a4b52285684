#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "foundation/app_paths.h"
#include "foundation/locale_settings.h"
#include "foundation/preferences_migration.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("daymosaic"));
    QApplication::setApplicationDisplayName(QStringLiteral("Daymosaic"));
    QApplication::setApplicationVersion(QStringLiteral(DAYMOSAIC_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("daymosaic"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    // One instance per user and configuration: a second launch hands its address over and ends.
    const QString socketPath = SingleInstance::socketPath(AppPaths::configDirectory());
    const QByteArray message = SingleInstance::messageForArguments(QApplication::arguments());
    if (SingleInstance::handOver(socketPath, message)) {
        return 0;
    }
    SingleInstance instance;
    instance.listen(socketPath);

    LocaleSettings::shared();
    PreferencesMigration().run();

    DaymosaicApp daymosaic(QSystemTrayIcon::isSystemTrayAvailable());
    QObject::connect(&instance, &SingleInstance::messageReceived, &daymosaic,
                     &DaymosaicApp::handleInstanceMessage);
    daymosaic.showMainWindow();
    if (message != SingleInstance::kShowMessage) {
        daymosaic.openURL(QUrl::fromEncoded(message));
    }
    return QApplication::exec();
}
