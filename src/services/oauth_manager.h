#pragma once

#include "foundation/replaceable_shared.h"
#include "services/oauth_token.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// The Google token manager: one stored token per account (e-mail address), access tokens with
// refresh, the browser sign-in and the user's profile. One shared instance, used on the main thread.
class OAuthManager {
public:
    struct Profile {
        QString email;
        std::optional<QString> name;
        std::optional<QString> givenName;
        std::optional<QString> familyName;
        std::optional<QString> picture;  // address of the user's picture

        bool operator==(const Profile&) const = default;
    };

    virtual ~OAuthManager() = default;

    // Drops every stored token when the client identifier in use differs from the one stored beside
    // them, then remembers the one in use. Never fails.
    virtual QCoro::Task<> resetIfClientChanged() = 0;
    // The e-mail addresses that have a stored token, without repeats, in ascending text order.
    virtual QCoro::Task<QStringList> allAccounts() = 0;
    // Runs the browser sign-in; stores the token under the e-mail that signed in and returns it.
    // Throws OAuthError, the listener's and network errors.
    virtual QCoro::Task<QString> signIn(std::optional<QString> loginHint) = 0;
    // The account's stored token record; nothing when none is stored or it cannot be read. Never fails.
    virtual QCoro::Task<std::optional<OAuthToken>> loadToken(QString email) = 0;
    // Removes the account's stored token; never fails, also when nothing was stored.
    virtual QCoro::Task<> deleteToken(QString email) = 0;
    // A valid access token for the account, refreshed when needed. Throws OAuthError.
    virtual QCoro::Task<QString> validAccessToken(QString email) = 0;
    // A new access token for the account after a server refused `rejected` (dropped before its expiry):
    // renewed even though the stored record has time left, unless the stored token is no longer
    // `rejected` (renewed or signed in anew meanwhile), which is then returned. Throws OAuthError.
    // Managers that cannot renew early answer with validAccessToken.
    virtual QCoro::Task<QString> renewAccessToken(QString email, QString rejected);
    virtual QCoro::Task<Profile> fetchProfile(QString email) = 0;

    static OAuthManager& shared();
    static void setShared(OAuthManager* manager);

    // A rejected refresh token ("invalid_grant"), a missing refresh token, or HTTP 401 from the Calendar
    // interface: the account must sign in again.
    [[nodiscard]] static bool isInvalidGrant(const std::exception_ptr& error);
    // No answer at all because the connection failed (timed out, host not found, refused or lost, secure
    // connection failed): the computer is offline. Never true where isInvalidGrant is.
    [[nodiscard]] static bool isNetworkError(const std::exception_ptr& error);
};
