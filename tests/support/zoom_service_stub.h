#pragma once

#include "services/zoom_service.h"

// A Zoom service with nothing stored and no network: not configured, nothing pending; reading the account
// or making a meeting fails with ZoomError::notConfigured, everything else does nothing. Fakes of the
// state tests derive from it and override what their test looks at.
class ZoomServiceStub : public ZoomService {
public:
    QCoro::Task<bool> isConfigured() override { co_return false; }
    QCoro::Task<bool> hasUserConnection() override { co_return false; }
    QCoro::Task<std::optional<ZoomCredentials>> storedCredentials() override { co_return std::nullopt; }
    QCoro::Task<> saveCredentials(ZoomCredentials) override { co_return; }
    QCoro::Task<> removeCredentials() override { co_return; }
    [[nodiscard]] bool isConnectionPending() const override { return false; }
    QCoro::Task<> connect() override { co_return; }
    QCoro::Task<> redeemHandoff(QString, QString) override { co_return; }
    QCoro::Task<> disconnect() override { co_return; }
    QCoro::Task<QString> fetchAccountEmail() override {
        throw ZoomError::notConfigured();
        co_return QString();
    }
    QCoro::Task<ZoomMeeting> createMeeting(QString, QDateTime, int, QString) override {
        throw ZoomError::notConfigured();
        co_return ZoomMeeting();
    }
    QCoro::Task<> deleteMeeting(QString) override { co_return; }
};
