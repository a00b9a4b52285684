#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("daymosaic"));
    QApplication::setApplicationDisplayName(QStringLiteral("Daymosaic"));
    QApplication::setApplicationVersion(QStringLiteral(DAYMOSAIC_VERSION));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    LocaleSettings::shared();

    QMainWindow window;
    window.setWindowTitle(L(QStringLiteral("Daymosaic"), QStringLiteral("Daymosaic")));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
