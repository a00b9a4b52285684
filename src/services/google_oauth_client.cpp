#include "services/google_oauth_client.h"

#include "foundation/persisted.h"
#include "platform/preferences_store.h"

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

// clang-format off
GoogleClientNotConfiguredError::GoogleClientNotConfiguredError()
    : AppError(QStringLiteral("Google のアカウントを繋ぐには、ご自分の Google OAuth クライアント（デスクトップアプリ）が必要です。アプリを終了してから、設定ファイル %@ に googleClientId と googleClientSecret を書き込み、もう一度起動してください（README の「Google accounts: the OAuth client」を参照）。DAYMOSAIC_GOOGLE_CLIENT_ID を指定してビルドすることもできます。"),
               QStringLiteral("Connecting a Google account needs a Google OAuth client (desktop app) of your own. Quit the application, add googleClientId and googleClientSecret to the settings file %@, then start it again (see “Google accounts: the OAuth client” in the README). You can also build with DAYMOSAIC_GOOGLE_CLIENT_ID."),
               {FormatArg(JsonFilePreferencesStore::defaultFilePath())}) {}
// clang-format on
