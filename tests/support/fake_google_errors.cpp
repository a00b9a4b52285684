/*
 * Builds the JSON error answers of the fake Google server in two stages. First an error value is
 * made: `standardError` picks it by status, `forbidden` refines the 403 by reason, and
 * `invalidParameter` names a faulty parameter. Then `errorResponse` turns such a value into a
 * whole HTTP answer, with `errorBody` writing the JSON. The functions share no state and only
 * return errors; throwing one is left to the caller, which may change its fields first.
 */
#include "support/fake_google_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fake_google {

// Fields a case does not set keep the defaults of `GoogleError`, so the domain is "global" except
// for 429, and only 401 and 412 name a location.
GoogleError standardError(int status) {
    GoogleError error;
    error.status = status;
    switch (status) {
        case 400:
            error.reason = QStringLiteral("badRequest"), error.message = QStringLiteral("Bad Request");
            break;
        case 401:
            error.reason = QStringLiteral("authError");
            error.message = QStringLiteral("Invalid Credentials");
            error.location = QStringLiteral("Authorization");
            error.locationType = QStringLiteral("header");
            break;
        case 403:
            error.reason = QStringLiteral("forbidden"), error.message = QStringLiteral("Forbidden");
            break;
        case 404:
            error.reason = QStringLiteral("notFound"), error.message = QStringLiteral("Not Found");
            break;
        case 409:
            error.reason = QStringLiteral("duplicate");
            error.message = QStringLiteral("The requested identifier already exists.");
            break;
        case 410:
            error.reason = QStringLiteral("deleted");
            error.message = QStringLiteral("Resource has been deleted");
            break;
        case 412:
            error.reason = QStringLiteral("conditionNotMet");
            error.message = QStringLiteral("Precondition Failed");
            error.location = QStringLiteral("If-Match");
            error.locationType = QStringLiteral("header");
            break;
        case 429:
            error.domain = QStringLiteral("usageLimits");
            error.reason = QStringLiteral("rateLimitExceeded");
            error.message = QStringLiteral("Rate Limit Exceeded");
            break;
        case 503:
            error.reason = QStringLiteral("backendError");
            error.message = QStringLiteral("The service is currently unavailable.");
            break;
        default:
            // Statuses without a case of their own are split at 500: 500 and 502 become
            // "backendError", 418 becomes "badRequest". The status itself is kept as given.
            error.reason = status >= 500 ? QStringLiteral("backendError") : QStringLiteral("badRequest");
            error.message = status >= 500 ? QStringLiteral("Backend Error") : QStringLiteral("Bad Request");
            break;
    }
    return error;
}

// Starts from the plain 403 and replaces the reason. A reason that is not in the table is still
// used, with the domain "global" and the message "Forbidden".
GoogleError forbidden(const QString& reason) {
    struct Known {
        const char* reason;
        const char* domain;
        const char* message;
    };
    static const Known known[] = {
        {"rateLimitExceeded", "usageLimits", "Rate Limit Exceeded"},
        {"userRateLimitExceeded", "usageLimits", "User Rate Limit Exceeded"},
        {"quotaExceeded", "usageLimits", "Calendar usage limits exceeded."},
        {"dailyLimitExceeded", "usageLimits", "Daily Limit Exceeded"},
        {"requiredAccessLevel", "calendar", "You need to have writer access to this calendar."},
        {"forbiddenForNonOrganizer", "calendar",
         "Shared properties can only be changed by the organizer of the event."},
    };
    GoogleError error = standardError(403);
    error.reason = reason;
    // The reasons in the table are distinct, so at most one row applies and the loop needs no
    // early exit.
    for (const Known& each : known) {
        if (reason == QLatin1String(each.reason)) {
            error.domain = QString::fromLatin1(each.domain);
            error.message = QString::fromLatin1(each.message);
        }
    }
    return error;
}

// An empty message is replaced by one made from the name: "timeMin" gives "Invalid value for:
// timeMin".
GoogleError invalidParameter(const QString& name, const QString& message) {
    GoogleError error;
    error.status = 400;
    error.reason = QStringLiteral("invalid");
    error.message = message.isEmpty() ? QStringLiteral("Invalid value for: ") + name : message;
    error.location = name;
    error.locationType = QStringLiteral("parameter");
    return error;
}

// The message is written twice, in the detail and at the top level. The location fields are left
// out when empty, so a client never sees them as empty strings.
QByteArray errorBody(const GoogleError& error) {
    QJsonObject detail{{QStringLiteral("domain"), error.domain},
                       {QStringLiteral("reason"), error.reason},
                       {QStringLiteral("message"), error.message}};
    if (!error.locationType.isEmpty()) {
        detail.insert(QStringLiteral("locationType"), error.locationType);
    }
    if (!error.location.isEmpty()) {
        detail.insert(QStringLiteral("location"), error.location);
    }
    const QJsonObject body{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("errors"), QJsonArray{detail}},
                                              {QStringLiteral("code"), error.status},
                                              {QStringLiteral("message"), error.message}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

ScriptedResponse errorResponse(const GoogleError& error) {
    ScriptedResponse response;
    response.status = error.status;
    response.body = errorBody(error);
    response.contentType = "application/json; charset=UTF-8";
    // Decided by the status alone, so a 401 put together by hand gets the header as well as one
    // from `standardError`.
    if (error.status == 401) {
        response.headers.append(std::pair<QByteArray, QByteArray>(
            "WWW-Authenticate", R"(Bearer realm="https://accounts.google.com/", error="invalid_token")"));
    }
    return response;
}

}  // namespace fake_google
