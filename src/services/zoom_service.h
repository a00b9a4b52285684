#pragma once

#include "foundation/app_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// The user's own Zoom server-to-server app, as typed into the settings.
struct ZoomCredentials {
    QString accountId;
    QString clientId;
    QString clientSecret;

    // None of the three is empty (as stored: nothing is trimmed here).
    [[nodiscard]] bool isComplete() const {
        return !accountId.isEmpty() && !clientId.isEmpty() && !clientSecret.isEmpty();
    }
    bool operator==(const ZoomCredentials&) const = default;
};

// JSON form: {"accountId", "clientId", "clientSecret"}, each a string; anything else does not decode.
[[nodiscard]] QByteArray encodeZoomCredentials(const ZoomCredentials& credentials);
[[nodiscard]] std::optional<ZoomCredentials> decodeZoomCredentials(const QByteArray& json);

// A meeting made in Zoom.
struct ZoomMeeting {
    QString joinURL;
    QString meetingID;  // decimal digits; empty when Zoom named none
    std::optional<QString> passcode;
    bool operator==(const ZoomMeeting&) const = default;
};

// A failure of Zoom, of its relay, or of reading their answers.
class ZoomError : public AppError {
public:
    enum class Kind {
        http,           // the status and the answer's text
        decode,         // the answer's text, or what was missing from it
        notConfigured,  // neither a sign-in nor complete credentials
        noRelay,        // this build has no relay for the browser sign-in
    };

    [[nodiscard]] static ZoomError http(int status, const QString& text);
    [[nodiscard]] static ZoomError decode(const QString& text);
    [[nodiscard]] static ZoomError notConfigured();
    [[nodiscard]] static ZoomError noRelay();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString& text() const { return m_text; }

private:
    ZoomError(Kind kind, int status, QString text, QString japanese, QString english,
              QList<FormatArg> arguments);

    Kind m_kind;
    int m_status = 0;
    QString m_text;
};

// Whether `error` says that the stored Zoom connection is no longer accepted, so that the user has to
// connect again: `notConfigured`, and an `http` 400 or 401 whose text (in any case) holds
// "invalid_grant", "invalid token" or "invalid access token".
[[nodiscard]] bool isZoomConnectionLostError(const std::exception_ptr& error);

// The one object through which the application talks to Zoom: the user's connection through the
// product's relay (a browser sign-in), or the user's own server-to-server credentials. Keyring reads that
// fail read as missing items; a keyring write that fails throws SecretStoreError and changes nothing.
class ZoomService {
public:
    virtual ~ZoomService() = default;

    // Whether the application can make meetings: a user connection, else complete credentials.
    virtual QCoro::Task<bool> isConfigured() = 0;
    // A relay session, or tokens of an earlier version that can be turned into one.
    virtual QCoro::Task<bool> hasUserConnection() = 0;
    // The stored credentials as saved, complete or not.
    virtual QCoro::Task<std::optional<ZoomCredentials>> storedCredentials() = 0;
    // Stores the credentials and forgets the access token made from earlier ones.
    virtual QCoro::Task<> saveCredentials(ZoomCredentials credentials) = 0;
    // Forgets the access token, then deletes the stored credentials.
    virtual QCoro::Task<> removeCredentials() = 0;

    // Whether a browser sign-in started here waits for Zoom's answer (which may also come as a hand-off
    // through the application's own address).
    [[nodiscard]] virtual bool isConnectionPending() const = 0;
    // The browser sign-in; on success a relay session is stored. A sign-in still waiting fails.
    virtual QCoro::Task<> connect() = 0;
    // Turns a hand-off value from the application's address into a stored relay session for the sign-in that
    // waits here, which ends with this outcome. `state` must be that sign-in's state (compared in constant
    // time); otherwise, and when none waits, throws OAuthError::badResponse ("state mismatch"), sends nothing
    // and leaves a waiting sign-in waiting.
    virtual QCoro::Task<> redeemHandoff(QString handoff, QString state) = 0;
    // Ends the user connection at the relay (failures ignored) and forgets it here. Never fails.
    virtual QCoro::Task<> disconnect() = 0;

    // The connected account's address, or the chooser's "Connected" when Zoom names none.
    virtual QCoro::Task<QString> fetchAccountEmail() = 0;
    // A scheduled meeting of at least 15 minutes; `timeZone` is an IANA identifier.
    virtual QCoro::Task<ZoomMeeting> createMeeting(QString topic, QDateTime start, int durationMinutes,
                                                   QString timeZone) = 0;
    // Deletes a meeting by its number (ASCII digits; a number without any sends nothing).
    virtual QCoro::Task<> deleteMeeting(QString meetingID) = 0;

    // Whether `error`, raised by this service, says that the user has to connect Zoom again.
    [[nodiscard]] virtual bool isConnectionLost(const std::exception_ptr& error) const {
        return isZoomConnectionLostError(error);
    }

    // The process-wide service: the network one unless replaced. setShared does not take ownership.
    static ZoomService& shared();
    static void setShared(ZoomService* service);
};

// A meeting answer of Zoom or the relay: "join_url" (string, required here), "id" (a JSON integer) and
// "password" (string), both optional. Throws ZoomError::decode with the answer's text when it is no such
// object, and with "The response had no join_url" when the link is missing.
[[nodiscard]] ZoomMeeting parseMeetingResponse(const QByteArray& body);

// A meeting number as people read it: more than nine digits in groups of 3, 4 and the rest; otherwise
// the text unchanged.
[[nodiscard]] QString formatZoomMeetingID(const QString& meetingID);

// The join text: the link, then the grouped meeting number and the passcode when there are such.
[[nodiscard]] QString zoomJoinText(const ZoomMeeting& meeting);

// The notes of an event with a meeting's join text: the join text alone when the notes are absent or
// blank, else the notes, a blank line and the join text.
[[nodiscard]] QString zoomInvitationText(const ZoomMeeting& meeting, const std::optional<QString>& notes);
