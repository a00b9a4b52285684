#include "services/zoom_oauth_client.h"

#include "foundation/persisted.h"

// Given by the build for this one file (src/CMakeLists.txt); empty when the build names none.
#ifndef DAYMOSAIC_ZOOM_CLIENT_ID
#define DAYMOSAIC_ZOOM_CLIENT_ID ""
#endif
#ifndef DAYMOSAIC_ZOOM_RELAY_ROOT
#define DAYMOSAIC_ZOOM_RELAY_ROOT ""
#endif

const Endpoint kZoomRelayEndpoint{QStringLiteral("ZOOM_RELAY"), QStringLiteral(DAYMOSAIC_ZOOM_RELAY_ROOT)};

QString ZoomOAuthClient::clientId(const PreferencesStore& store) {
    return defaultsString(kClientIdKey, store).value_or(builtInClientId());
}

QString ZoomOAuthClient::builtInClientId() {
    return QStringLiteral(DAYMOSAIC_ZOOM_CLIENT_ID);
}

QUrl ZoomOAuthClient::relayRoot() {
    return Endpoints::root(kZoomRelayEndpoint);
}
