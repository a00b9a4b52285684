#include "services/google_oauth_client.h"

#include "foundation/persisted.h"

// Given by the build for this one file (src/CMakeLists.txt); empty when the build names no client.
#ifndef DAYMOSAIC_GOOGLE_CLIENT_ID
#define DAYMOSAIC_GOOGLE_CLIENT_ID ""
#endif
#ifndef DAYMOSAIC_GOOGLE_CLIENT_SECRET
#define DAYMOSAIC_GOOGLE_CLIENT_SECRET ""
#endif

GoogleOAuthClient GoogleOAuthClient::current(const PreferencesStore& store) {
    return {defaultsString(kClientIdKey, store).value_or(builtInClientId()),
            defaultsString(kClientSecretKey, store).value_or(builtInClientSecret())};
}

QString GoogleOAuthClient::builtInClientId() {
    return QStringLiteral(DAYMOSAIC_GOOGLE_CLIENT_ID);
}

QString GoogleOAuthClient::builtInClientSecret() {
    return QStringLiteral(DAYMOSAIC_GOOGLE_CLIENT_SECRET);
}

GoogleClientNotConfiguredError::GoogleClientNotConfiguredError()
    : AppError(QStringLiteral("Google のクライアント ID が未設定です。googleClientId "
                              "を設定するか、DAYMOSAIC_GOOGLE_CLIENT_ID を指定してビルドしてください。"),
               QStringLiteral(
                   "No Google client ID: set googleClientId, or build with DAYMOSAIC_GOOGLE_CLIENT_ID.")) {}
