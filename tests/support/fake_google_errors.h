#pragma once

#include "support/fake_http_server.h"

#include <QString>

// Google's JSON error answers, for the fake Google server.
namespace fake_google {

// One error as Google reports it: {"error": {"errors": [{domain, reason, message, ...}], "code", "message"}}.
// Route handlers of the fake throw it; the server turns it into the answer.
struct GoogleError {
    int status = 400;
    QString reason;
    QString message;
    QString domain = QStringLiteral("global");
    QString location;      // the offending parameter or header, when Google names one
    QString locationType;  // "parameter" or "header"
};

// What Google answers for a status when nothing more specific applies: 401 "authError" "Invalid
// Credentials", 404 "notFound", 410 "deleted", 412 "conditionNotMet", 429 "rateLimitExceeded",
// 500 "backendError", and so on.
[[nodiscard]] GoogleError standardError(int status);

// A 403 as Google answers it for `reason`: "rateLimitExceeded" and "userRateLimitExceeded" (domain
// "usageLimits") when a rate limit is reached and the request may be tried again later;
// "requiredAccessLevel" for a write to a calendar the caller may only read, "forbiddenForNonOrganizer"
// for a change only the organizer may make, "quotaExceeded" for the daily limit (domains "calendar",
// "calendar" and "usageLimits").
[[nodiscard]] GoogleError forbidden(const QString& reason);

// 400 "invalid" naming a query parameter, as Google reports a malformed one.
[[nodiscard]] GoogleError invalidParameter(const QString& name, const QString& message = {});

[[nodiscard]] QByteArray errorBody(const GoogleError& error);
// The whole answer, with "WWW-Authenticate" on a 401 as Google sends it.
[[nodiscard]] ScriptedResponse errorResponse(const GoogleError& error);

}  // namespace fake_google
