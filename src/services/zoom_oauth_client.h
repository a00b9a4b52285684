#pragma once

#include "foundation/endpoints.h"
#include "platform/preferences_store.h"

#include <QString>

// Zoom's own addresses: the authorisation page and token endpoint ("/oauth/authorize", "/oauth/token")
// and the REST interface ("/v2/..."), each a root address before the path.
inline const Endpoint kZoomOAuthEndpoint{QStringLiteral("ZOOM_OAUTH"), QStringLiteral("https://zoom.us")};
inline const Endpoint kZoomApiEndpoint{QStringLiteral("ZOOM_API"), QStringLiteral("https://api.zoom.us")};
// The product's web service that carries out Zoom's sign-in and the signed-in user's operations
// ("/api/zoom/...", and its page "/zoom/callback"). Its default root is fixed when the application is built
// (the CMake cache variable DAYMOSAIC_ZOOM_RELAY_ROOT) and is empty unless given there.
extern const Endpoint kZoomRelayEndpoint;

// The application's registered Zoom app for the browser sign-in. Its identifier is the setting
// "zoomOAuthClientId"; the default is fixed when the application is built (DAYMOSAIC_ZOOM_CLIENT_ID) and
// is empty unless given there.
struct ZoomOAuthClient {
    static inline const QString kClientIdKey = QStringLiteral("zoomOAuthClientId");

    // The identifier in use: the setting, else the build's default.
    [[nodiscard]] static QString clientId(const PreferencesStore& store = PreferencesStore::shared());
    [[nodiscard]] static QString builtInClientId();
    // The relay's root in use (an override, else the build's default); empty when this build has none.
    [[nodiscard]] static QUrl relayRoot();
};
