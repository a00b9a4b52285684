#include "services/oauth_manager.h"

#include "services/calendar_api_error.h"
#include "services/oauth_error.h"

using SharedOAuthManager = ReplaceableShared<OAuthManager, UnavailableOAuthManager>;

OAuthManager& OAuthManager::shared() {
    return SharedOAuthManager::get();
}

void OAuthManager::setShared(OAuthManager* manager) {
    SharedOAuthManager::set(manager);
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

QCoro::Task<> UnavailableOAuthManager::resetIfClientChanged() {
    co_return;
}

QCoro::Task<QStringList> UnavailableOAuthManager::allAccounts() {
    co_return QStringList();
}

QCoro::Task<QString> UnavailableOAuthManager::signIn(std::optional<QString>) {
    throw OAuthError::noCode();
    co_return QString();
}

QCoro::Task<> UnavailableOAuthManager::deleteToken(QString) {
    co_return;
}

QCoro::Task<QString> UnavailableOAuthManager::validAccessToken(QString) {
    throw OAuthError::noRefreshToken();
    co_return QString();
}

QCoro::Task<OAuthManager::Profile> UnavailableOAuthManager::fetchProfile(QString) {
    throw OAuthError::noRefreshToken();
    co_return Profile();
}
