#include "foundation/endpoints.h"

namespace Endpoints {

QString overrideVariable(const Endpoint& endpoint) {
    return QStringLiteral("DAYMOSAIC_%1_URL").arg(endpoint.name.toUpper());
}

QUrl root(const Endpoint& endpoint) {
    const QString overridden = qEnvironmentVariable(overrideVariable(endpoint).toUtf8().constData());
    return QUrl(overridden.isEmpty() ? endpoint.defaultRoot : overridden);
}

QUrl url(const Endpoint& endpoint, const QString& path) {
    QString base = root(endpoint).toString();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    if (path.isEmpty()) {
        return QUrl(base);
    }
    return QUrl(path.startsWith(QLatin1Char('/')) ? base + path : base + QLatin1Char('/') + path);
}

}  // namespace Endpoints
