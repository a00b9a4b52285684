#pragma once

#include "foundation/replaceable_shared.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

// The user's Zoom connection and meetings. One shared instance; failures throw AppError subclasses.
class ZoomService {
public:
    struct Meeting {
        QString id;
        QString joinUrl;
        bool operator==(const Meeting&) const = default;
    };

    virtual ~ZoomService() = default;

    // Whether a connection of the user exists or complete server-to-server credentials are stored.
    virtual QCoro::Task<bool> isConfigured() = 0;
    [[nodiscard]] virtual std::optional<QString> accountEmail() const = 0;
    // Whether a connection the user started in the browser is waiting for its hand-off.
    [[nodiscard]] virtual bool isConnectionPending() const = 0;
    // Redeems the one-time hand-off value received through the application address; returns the
    // account's e-mail when known. Ends the waiting connection whatever the outcome, so that a value is
    // taken at most once.
    virtual QCoro::Task<std::optional<QString>> redeemHandoff(QString handoff) = 0;
    // Runs the interactive connection in the browser.
    virtual QCoro::Task<std::optional<QString>> connect() = 0;
    virtual QCoro::Task<Meeting> createMeeting(QString topic, QDateTime start, int durationMinutes) = 0;
    virtual QCoro::Task<> deleteMeeting(QString meetingId) = 0;
    // Whether `error`, raised by this service, says that the stored connection is no longer accepted,
    // so that the user has to connect Zoom again.
    [[nodiscard]] virtual bool isConnectionLost(const std::exception_ptr& error) const {
        (void)error;
        return false;
    }

    static ZoomService& shared();
    static void setShared(ZoomService* service);
};

// Until the Zoom connection is built: never configured; every request fails.
class UnavailableZoomService final : public ZoomService {
public:
    QCoro::Task<bool> isConfigured() override;
    [[nodiscard]] std::optional<QString> accountEmail() const override { return std::nullopt; }
    [[nodiscard]] bool isConnectionPending() const override { return false; }
    QCoro::Task<std::optional<QString>> redeemHandoff(QString handoff) override;
    QCoro::Task<std::optional<QString>> connect() override;
    QCoro::Task<Meeting> createMeeting(QString topic, QDateTime start, int durationMinutes) override;
    QCoro::Task<> deleteMeeting(QString meetingId) override;
};

// The notes of an event with a meeting's join text: the join text alone when the notes are absent or
// blank, else the notes, a blank line and the join text.
[[nodiscard]] QString zoomInvitationText(const ZoomService::Meeting& meeting,
                                         const std::optional<QString>& notes);
