#include "foundation/endpoints.h"

#include <QHostAddress>

#ifndef DAYMOSAIC_BOOKING_ROOT
#define DAYMOSAIC_BOOKING_ROOT ""
#endif
#ifndef DAYMOSAIC_UPDATE_ROOT
#define DAYMOSAIC_UPDATE_ROOT ""
#endif

const Endpoint& bookingEndpoint() {
    static const Endpoint endpoint{QStringLiteral("BOOKING"), QStringLiteral(DAYMOSAIC_BOOKING_ROOT)};
    return endpoint;
}

const Endpoint& updateEndpoint() {
    static const Endpoint endpoint{QStringLiteral("UPDATE"), QStringLiteral(DAYMOSAIC_UPDATE_ROOT)};
    return endpoint;
}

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

bool isSecureAddress(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) {
        return false;
    }
    if (address.scheme() == u"https") {
        return true;
    }
    const QString host = address.host();
    const bool loopback = host == u"localhost" || QHostAddress(host).isLoopback();
    return address.scheme() == u"http" && loopback;
}

std::optional<QUrl> secureRoot(const Endpoint& endpoint) {
    const QUrl address = root(endpoint);
    if (!isSecureAddress(address)) {
        return std::nullopt;
    }
    return address;
}

}  // namespace Endpoints
