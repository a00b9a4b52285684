#include "foundation/app_paths.h"

#include "foundation/private_files.h"

#include <QDir>

namespace {

QString xdgFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment)) {
        return fromEnvironment;
    }
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

}  // namespace

namespace AppPaths {

QString appSupportDirectory() {
    const QString folder =
        xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/daymosaic");
    PrivateFiles::makeOwnFolder(folder);
    return folder;
}

QString configDirectory() {
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/daymosaic");
}

QString cacheDirectory() {
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/daymosaic");
}

}  // namespace AppPaths
