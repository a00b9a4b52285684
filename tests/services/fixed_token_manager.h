#pragma once

#include "services/oauth_error.h"
#include "services/oauth_manager.h"

#include <QHash>
#include <QStringList>

#include <exception>

// A token manager that hands out one fixed token per account ("token-" and the address unless set),
// counts the requests for tokens, and can fail them. Installs itself as the shared one for its lifetime.
class FixedTokenManager final : public OAuthManager {
public:
    FixedTokenManager() { OAuthManager::setShared(this); }
    ~FixedTokenManager() override { OAuthManager::setShared(nullptr); }
    FixedTokenManager(const FixedTokenManager&) = delete;
    FixedTokenManager& operator=(const FixedTokenManager&) = delete;

    QHash<QString, QString> tokens;
    QStringList tokenRequests;
    std::exception_ptr failure;

    QCoro::Task<> resetIfClientChanged() override { co_return; }
    QCoro::Task<QStringList> allAccounts() override { co_return tokens.keys(); }
    QCoro::Task<QString> signIn(std::optional<QString>) override {
        throw OAuthError::noCode();
        co_return QString();
    }
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString) override { co_return std::nullopt; }
    QCoro::Task<> deleteToken(QString email) override {
        tokens.remove(email);
        co_return;
    }
    QCoro::Task<QString> validAccessToken(QString email) override {
        tokenRequests.append(email);
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return tokens.value(email, QStringLiteral("token-") + email);
    }
    QCoro::Task<Profile> fetchProfile(QString) override {
        throw OAuthError::noRefreshToken();
        co_return Profile();
    }
};
