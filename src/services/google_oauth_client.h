#pragma once

#include "foundation/app_error.h"
#include "platform/preferences_store.h"

#include <QString>

// The desktop OAuth client registered with Google that signs accounts in and renews their tokens. Its
// identifier and secret are the settings "googleClientId" and "googleClientSecret"; their defaults are
// fixed when the application is built (the CMake cache variables DAYMOSAIC_GOOGLE_CLIENT_ID and
// DAYMOSAIC_GOOGLE_CLIENT_SECRET) and are empty unless given there. The secret is never logged.
struct GoogleOAuthClient {
    static inline const QString kClientIdKey = QStringLiteral("googleClientId");
    static inline const QString kClientSecretKey = QStringLiteral("googleClientSecret");

    QString clientId;
    QString clientSecret;

    [[nodiscard]] bool isConfigured() const { return !clientId.isEmpty(); }

    // The client in use: the settings, else the build's defaults.
    [[nodiscard]] static GoogleOAuthClient current(
        const PreferencesStore& store = PreferencesStore::shared());
    [[nodiscard]] static QString builtInClientId();
    [[nodiscard]] static QString builtInClientSecret();
};

// A sign-in was asked for while no client identifier is configured.
class GoogleClientNotConfiguredError : public AppError {
public:
    GoogleClientNotConfiguredError();
};
