#include "services/oauth_manager.h"

#include "services/calendar_api_error.h"
#include "services/google_oauth_manager.h"
#include "services/network_error.h"
#include "services/oauth_error.h"

using SharedOAuthManager = ReplaceableShared<OAuthManager, GoogleOAuthManager>;

OAuthManager& OAuthManager::shared() {
    return SharedOAuthManager::get();
}

void OAuthManager::setShared(OAuthManager* manager) {
    SharedOAuthManager::set(manager);
}

QCoro::Task<QString> OAuthManager::renewAccessToken(QString email, QString /*rejected*/) {
    QString accessToken = co_await validAccessToken(email);
    co_return accessToken;
}

bool OAuthManager::isInvalidGrant(const std::exception_ptr& error) {
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const OAuthError& oauth) {
        return (oauth.kind() == OAuthError::Kind::tokenRefreshFailed &&
                oauth.payload().contains(QLatin1String("invalid_grant"))) ||
               oauth.kind() == OAuthError::Kind::noRefreshToken;
    } catch (const CalendarAPIError& api) {
        return api.kind() == CalendarAPIError::Kind::http && api.status() == 401;
    } catch (...) {
        return false;
    }
}

bool OAuthManager::isNetworkError(const std::exception_ptr& error) {
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError& network) {
        return network.kind() != NetworkError::Kind::other;
    } catch (...) {
        return false;
    }
}
